#include "doravek/calculators/json.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doravek/calculators/cover_account.hpp"
#include "doravek/calculators/fees.hpp"
#include "doravek/calculators/interest.hpp"
#include "doravek/calculators/labour.hpp"
#include "doravek/calculators/money.hpp"
#include "doravek/calculators/sentence.hpp"
#include "doravek/legaldata/snapshot.hpp"

namespace doravek::calculators {

namespace {

constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();

const json* field(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

double number(const json* value, double fallback) {
  return value && value->is_number() ? value->get<double>() : fallback;
}
double number(const json& object, const char* key, double fallback) { return number(field(object, key), fallback); }

// Amount fields of the cover account: a number, or the text as the user typed it.
double amount(const json& object, const char* key) {
  const json* value = field(object, key);
  if (!value) return 0;
  if (value->is_string()) return parse_amount(value->get_ref<const std::string&>());
  return number(value, 0);
}

std::string text(const json& object, const char* key, const std::string& fallback = "") {
  const json* value = field(object, key);
  return value && value->is_string() ? value->get<std::string>() : fallback;
}

bool flag(const json& object, const char* key) {
  const json* value = field(object, key);
  return value && value->is_boolean() && value->get<bool>();
}

std::optional<calendar_date> date(const json& value) {
  return value.is_string() ? calendar_date::parse_iso(value.get_ref<const std::string&>()) : std::nullopt;
}

json date_or_null(const std::optional<calendar_date>& day) { return day ? json(day->iso()) : json(nullptr); }

json error_json(const error& e) { return {{"kod", e.code}, {"mesaj", e.message}}; }

legaldata::fee_rate_table fee_rates(const json& rates) {
  legaldata::fee_rate_table table;
  if (!rates.is_object()) return table;
  for (const auto& [key, value] : rates.items())
    if (value.is_number()) table[key] = value.get<double>();
  return table;
}

std::vector<legaldata::tariff_step> tariff_steps(const json& steps) {
  std::vector<legaldata::tariff_step> out;
  if (!steps.is_array()) return out;
  for (const json& s : steps) {
    const json* pct = field(s, "percentage");
    if (!pct || !pct->is_number()) continue;
    const json* upper = field(s, "upperLimit");
    out.push_back({upper && upper->is_number() ? std::optional<double>(upper->get<double>()) : std::nullopt,
                   pct->get<double>()});
  }
  return out;
}

std::vector<collection> collections_of(const json& list) {
  std::vector<collection> out;
  if (!list.is_array()) return out;
  for (const json& c : list)
    if (c.is_object()) out.push_back({text(c, "tarih"), amount(c, "tutar")});
  return out;
}

cover_inputs cover_inputs_of(const json& in) {
  cover_inputs c;
  c.asil_alacak = amount(in, "asilAlacak");
  c.islemis_faiz = amount(in, "islemisFaiz");
  c.masraf = amount(in, "masraf");
  c.vekalet_ucreti = amount(in, "vekaletUcreti");
  c.takip_tarihi = text(in, "takipTarihi");
  c.hesap_tarihi = text(in, "hesapTarihi");
  c.faiz_turu = text(in, "faizTuru", "yasal");
  c.sabit_oran = number(in, "sabitOran", 0);
  if (const json* list = field(in, "tahsilatlar")) c.tahsilatlar = collections_of(*list);
  if (const json* kunye = field(in, "kunye"); kunye && kunye->is_string()) c.kunye = kunye->get<std::string>();
  return c;
}

// Whole numbers of a sentence, kept within a range where no date arithmetic can overflow.
std::int64_t whole(const json& object, const char* key, std::int64_t fallback) {
  const double n = number(object, key, static_cast<double>(fallback));
  if (!std::isfinite(n)) return fallback;
  return static_cast<std::int64_t>(std::trunc(std::clamp(n, -1e6, 1e6)));
}

json hourly_json(const hourly_item& h) { return {{"saat", h.saat}, {"saatBasiZamli", h.saat_basi_zamli}, {"tutar", h.tutar}}; }

}  // namespace

json court_fees_json(const json& value, const json& rates) {
  const auto r = court_fees(number(&value, 0), fee_rates(rates));
  return {{"davaDegeri", r.dava_degeri},       {"karar_ve_ilam_harci", r.karar_ve_ilam_harci},
          {"pesin_harc", r.pesin_harc},         {"basvurma_harci", r.basvurma_harci},
          {"toplam_pesin", r.toplam_pesin},     {"bakiye_harc", r.bakiye_harc}};
}

json attorney_fee_json(const json& value, const json& steps) {
  const auto r = attorney_fee(number(&value, 0), tariff_steps(steps));
  json rows = json::array();
  for (const auto& row : r.detay) rows.push_back({{"dilim", row.dilim}, {"tutar", row.tutar}});
  return {{"davaDegeri", r.dava_degeri}, {"vekalet_ucreti", r.vekalet_ucreti}, {"detay", rows}};
}

json vat_json(const json& base, const json& rate_percent) {
  const auto r = vat(number(&base, 0), number(&rate_percent, 0));
  return {{"matrah", r.matrah}, {"oran", r.oran}, {"kdv", r.kdv}, {"toplam", r.toplam}};
}

json interest_json(const json& principal, const json& start, const json& end, const json& type, const json& rates) {
  double p = number(&principal, not_a_number);
  if (principal.is_string()) p = parse_decimal_comma(principal.get_ref<const std::string&>()).value_or(not_a_number);
  const auto r = interest(p, date(start), date(end), type.is_string() ? type.get<std::string>() : std::string(),
                          legaldata::interest_rates_from_json(rates));
  if (!r) return error_json(r.error());
  json slices = json::array();
  for (const auto& s : r->dilimler)
    slices.push_back({{"baslangic", s.baslangic.iso()},
                      {"bitis", s.bitis.iso()},
                      {"oran", s.oran},
                      {"gunSayisi", s.gun_sayisi},
                      {"tutar", s.tutar}});
  json out = {{"anapara", r->anapara},   {"faizTuru", r->faiz_turu},     {"baslangic", r->baslangic.iso()},
              {"bitis", r->bitis.iso()}, {"toplamFaiz", r->toplam_faiz}, {"toplam", r->toplam},
              {"dilimler", slices}};
  if (r->uyari) out["uyari"] = *r->uyari;
  return out;
}

json labour_json(const json& inputs, const json& constants) {
  labour_inputs in;
  if (const json* v = field(inputs, "giris")) in.giris = date(*v);
  if (const json* v = field(inputs, "cikis")) in.cikis = date(*v);
  in.brut_ucret = number(inputs, "brutUcret", not_a_number);
  in.izin_gun = number(inputs, "izinGun", 0);
  in.fazla_mesai_saat = number(inputs, "fmSaat", 0);
  in.hafta_tatili_saat = number(inputs, "haftaTatiliSaat", 0);
  in.genel_tatil_saat = number(inputs, "genelTatilSaat", 0);
  const auto c = legaldata::labor_constants_from_json(constants.is_object() ? constants : json::object());
  const auto r = labour_receivables(in, *c);
  if (!r) return error_json(r.error());
  return {{"hizmetSuresi",
           {{"yil", r->hizmet_suresi.yil},
            {"ay", r->hizmet_suresi.ay},
            {"gun", r->hizmet_suresi.gun},
            {"toplamGun", r->hizmet_suresi.toplam_gun}}},
          {"gunlukUcret", r->gunluk_ucret},
          {"saatlikUcret", r->saatlik_ucret},
          {"kidem",
           {{"yillikBirim", r->kidem.yillik_birim},
            {"tavanaTakildi", r->kidem.tavana_takildi},
            {"tutar", r->kidem.tutar},
            {"tavan", r->kidem.tavan},
            {"tavanDonemi", date_or_null(r->kidem.tavan_donemi)}}},
          {"ihbar", {{"haftaSayisi", r->ihbar.hafta_sayisi}, {"gunSayisi", r->ihbar.gun_sayisi}, {"tutar", r->ihbar.tutar}}},
          {"yillikIzin", {{"gunSayisi", r->yillik_izin.gun_sayisi}, {"tutar", r->yillik_izin.tutar}}},
          {"fazlaMesai", hourly_json(r->fazla_mesai)},
          {"haftaTatili", hourly_json(r->hafta_tatili)},
          {"genelTatili", hourly_json(r->genel_tatil)},
          {"toplam", r->toplam}};
}

json sentence_json(const json& inputs) {
  const auto invalid = [](const char* message) { return json{{"kod", "GECERSIZ_GIRDI"}, {"mesaj", message}}; };
  sentence_inputs in;
  in.suc_turu = text(inputs, "sucTuru", "genel");
  const std::string kind = text(inputs, "cezaTuru", "sureli");
  if (kind == "sureli") in.ceza_turu = penalty_kind::sureli;
  else if (kind == "muebbet") in.ceza_turu = penalty_kind::muebbet;
  else if (kind == "agir_muebbet") in.ceza_turu = penalty_kind::agir_muebbet;
  else return invalid("Ceza türünü seçin.");
  const std::string repeat = text(inputs, "tekerrur", "yok");
  if (repeat == "yok") in.tekerrur = recidivism::yok;
  else if (repeat == "ilk") in.tekerrur = recidivism::ilk;
  else if (repeat == "ikinci") in.tekerrur = recidivism::ikinci;
  else return invalid("Tekerrür durumunu seçin.");
  const std::string status = text(inputs, "ozelDurum", "yok");
  if (status == "yok") in.ozel_durum = special_status::yok;
  else if (status == "kadin_0_6") in.ozel_durum = special_status::kadin_0_6;
  else if (status == "agir_hasta") in.ozel_durum = special_status::agir_hasta;
  else if (status == "yas70") in.ozel_durum = special_status::yas70;
  else if (status == "yas65_agir_hasta") in.ozel_durum = special_status::yas65_agir_hasta;
  else return invalid("Özel durumu seçin.");
  in.ceza_yil = whole(inputs, "cezaYil", 10);
  in.ceza_ay = whole(inputs, "cezaAy", 0);
  in.ceza_gun = whole(inputs, "cezaGun", 0);
  in.birden_fazla_ceza = flag(inputs, "birdenFazlaCeza");
  in.mahsup_gun = whole(inputs, "mahsupGun", 0);
  in.orgut_faaliyeti = flag(inputs, "orgutFaaliyeti");
  // An entry or crime date that does not parse is kept as an impossible day, which the
  // computation reports as invalid; an empty crime date means none was given.
  const calendar_date impossible(0, 0, 0);
  if (const json* v = field(inputs, "hapisBaslangic")) in.hapis_baslangic = date(*v).value_or(impossible);
  if (const json* v = field(inputs, "sucTarihi"); v && !v->is_null() && !(v->is_string() && v->get_ref<const std::string&>().empty()))
    in.suc_tarihi = date(*v).value_or(impossible);

  const auto r = sentence_execution(in);
  if (!r) return error_json(r.error());
  json out = {{"baslangic", r->baslangic.iso()},
              {"cezaBitis", date_or_null(r->ceza_bitis)},
              {"toplamGun", r->toplam_gun ? json(*r->toplam_gun) : json(nullptr)},
              {"ks", nullptr},
              {"ds", nullptr},
              {"dsErken", nullptr},
              {"uygulananlar", r->uygulananlar},
              {"uyarilar", r->uyarilar}};
  if (r->ks) out["ks"] = {{"tarih", r->ks->tarih.iso()}, {"gun", r->ks->gun}, {"yazi", r->ks->yazi}, {"dayanak", r->ks->dayanak}};
  if (r->ds)
    out["ds"] = {{"tarih", r->ds->tarih.iso()}, {"kapiAy", r->ds->kapi_ay}, {"dayanak", r->ds->dayanak}, {"aciklama", r->ds->aciklama}};
  if (r->ds_erken)
    out["dsErken"] = {{"tarih", r->ds_erken->tarih.iso()},
                      {"kapiAy", r->ds_erken->kapi_ay},
                      {"dayanak", r->ds_erken->dayanak},
                      {"kosul", r->ds_erken->kosul}};
  return out;
}

json sentence_categories_json() {
  json list = json::array();
  for (const auto& c : sentence_categories())
    list.push_back({{"id", c.id},
                    {"group", c.group},
                    {"label", c.label},
                    {"ratio", std::to_string(c.oran.num) + "/" + std::to_string(c.oran.den)},
                    {"basis", c.dayanak},
                    {"note", c.note.empty() ? json(nullptr) : json(c.note)}});
  return list;
}

json cover_account_json(const json& inputs, const json& rates) {
  const auto r = cover_account(cover_inputs_of(inputs), legaldata::interest_rates_from_json(rates));
  if (!r) return {{"hata", r.error().message}};
  json steps = json::array();
  for (const auto& s : r->adimlar)
    steps.push_back({{"tarih", s.tarih}, {"olay", s.olay}, {"asil", s.asil}, {"faiz", s.faiz}, {"masraf", s.masraf}});
  return {{"takipSonrasiFaiz", r->takip_sonrasi_faiz},
          {"tahsilatToplam", r->tahsilat_toplam},
          {"kalan",
           {{"asil", r->kalan.asil},
            {"islemisFaiz", r->kalan.islemis_faiz},
            {"takipSonrasiFaiz", r->kalan.takip_sonrasi_faiz},
            {"masraf", r->kalan.masraf},
            {"toplam", r->kalan.toplam}}},
          {"adimlar", steps},
          {"uyarilar", r->uyarilar}};
}

std::string cover_account_text_json(const json& inputs, const json& result, const std::string& interest_label) {
  cover_result r;
  r.takip_sonrasi_faiz = number(result, "takipSonrasiFaiz", 0);
  r.tahsilat_toplam = number(result, "tahsilatToplam", 0);
  if (const json* kalan = field(result, "kalan")) {
    r.kalan.asil = number(*kalan, "asil", 0);
    r.kalan.islemis_faiz = number(*kalan, "islemisFaiz", 0);
    r.kalan.takip_sonrasi_faiz = number(*kalan, "takipSonrasiFaiz", 0);
    r.kalan.masraf = number(*kalan, "masraf", 0);
    r.kalan.toplam = number(*kalan, "toplam", 0);
  }
  if (const json* notes = field(result, "uyarilar"); notes && notes->is_array())
    for (const json& n : *notes)
      if (n.is_string()) r.uyarilar.push_back(n.get<std::string>());
  return cover_account_text(cover_inputs_of(inputs), r, interest_label);
}

json prefill_json(const json& rows, const json& collections) {
  std::vector<uyap_account_row> parsed;
  if (rows.is_array())
    for (const json& row : rows)
      if (row.is_object()) parsed.push_back({text(row, "ad"), amount(row, "deger")});
  const auto p = prefill_from_uyap(parsed, collections_of(collections));
  json list = json::array();
  for (const auto& c : p.tahsilatlar) list.push_back({{"tarih", c.tarih}, {"tutar", c.tutar}});
  return {{"asilAlacak", p.asil_alacak},
          {"islemisFaiz", p.islemis_faiz},
          {"masraf", p.masraf},
          {"vekaletUcreti", p.vekalet_ucreti},
          {"tahsilatlar", list}};
}

}  // namespace doravek::calculators
