#include "doravek/deadlines/rules.hpp"

#include <array>
#include <cmath>

namespace doravek::deadlines {

namespace {

const std::array<deadline_rule, 44>& table() {
  // {id, category, name, unit, amount, startEvent, legalRef, adliTatil, tatilOtelemesi,
  //  tatilDayanagi}; notes are attached below.
  static const std::array<deadline_rule, 44> rules = [] {
    std::array<deadline_rule, 44> r{{
        {"hmk-cevap", "HMK", "Cevap dilekçesi süresi", term_unit::hafta, 2,
         "Dava dilekçesinin tebliğinden", "HMK m.127", recess_kind::hmk, true, std::nullopt},
        {"hmk-bilirkisi-itiraz", "HMK", "Bilirkişi raporuna itiraz süresi", term_unit::hafta, 2,
         "Bilirkişi raporunun tebliğinden", "HMK m.281", recess_kind::hmk, true, std::nullopt},
        {"hmk-gider-avansi", "HMK", "Gider avansını tamamlama süresi", term_unit::hafta, 2,
         "Eksikliği bildiren muhtıranın tebliğinden", "HMK m.120/2", recess_kind::hmk, true,
         std::nullopt},
        {"hmk-kanun-yolu-harc", "HMK", "Kanun yolu harç ve giderlerini tamamlama süresi",
         term_unit::hafta, 1, "Eksikliği bildiren muhtıranın tebliğinden",
         "HMK m.344, temyizde m.366", recess_kind::hmk, true, std::nullopt},
        {"hmk-cevaba-cevap", "HMK", "Cevaba cevap (replik) süresi", term_unit::hafta, 2,
         "Cevap dilekçesinin tebliğinden", "HMK m.136", recess_kind::hmk, true, std::nullopt},
        {"hmk-ikinci-cevap", "HMK", "İkinci cevap (düplik) süresi", term_unit::hafta, 2,
         "Cevaba cevap dilekçesinin tebliğinden", "HMK m.136", recess_kind::hmk, true,
         std::nullopt},
        {"hmk-istinaf", "HMK", "İstinaf süresi", term_unit::hafta, 2, "Kararın tebliğinden",
         "HMK m.345", recess_kind::hmk, true, std::nullopt},
        {"hmk-istinaf-cevap", "HMK", "İstinaf cevap dilekçesi süresi", term_unit::hafta, 2,
         "İstinaf dilekçesinin tebliğinden", "HMK m.347", recess_kind::hmk, true, std::nullopt},
        {"hmk-temyiz", "HMK", "Temyiz süresi", term_unit::hafta, 2,
         "Bölge adliye mahkemesi kararının tebliğinden", "HMK m.361", recess_kind::hmk, true,
         std::nullopt},
        {"hmk-temyiz-cevap", "HMK", "Temyiz cevap dilekçesi süresi", term_unit::hafta, 2,
         "Temyiz dilekçesinin tebliğinden", "HMK m.366 yollamasıyla m.347", recess_kind::hmk, true,
         std::nullopt},
        {"hmk-karar-duzeltme", "HMK", "Karar düzeltme (eski hukuk)", term_unit::gun, 15,
         "Yargıtay kararının tebliğinden", "1086 sk. HUMK m.440 (HMK geçici m.3)", recess_kind::hmk,
         true, std::nullopt},
        {"hmk-yargılamanın-yenilenmesi", "HMK", "Yargılamanın yenilenmesi süresi", term_unit::ay, 3,
         "Yenileme sebebinin öğrenilmesinden", "HMK m.377", recess_kind::hmk, true, std::nullopt},
        {"hmk-islah", "HMK", "Islah süresi", term_unit::gun, 0, "Tahkikatın sona ermesine kadar",
         "HMK m.177", recess_kind::hmk, true, std::nullopt},
        {"hmk-yenileme", "HMK", "Dosyanın yenilenmesi (işlemden kaldırma sonrası)", term_unit::ay,
         3, "İşlemden kaldırılma tarihinden", "HMK m.150", recess_kind::hmk, true, std::nullopt},
        {"cmk-itiraz", "CMK", "İtiraz süresi", term_unit::hafta, 2, "Kararın öğrenilmesinden",
         "CMK m.268", recess_kind::cmk, true, std::nullopt},
        {"cmk-istinaf", "CMK", "İstinaf süresi", term_unit::hafta, 2,
         "Hükmün gerekçesiyle birlikte tebliğinden", "CMK m.273", recess_kind::cmk, true,
         std::nullopt},
        {"cmk-temyiz", "CMK", "Temyiz süresi", term_unit::hafta, 2,
         "Hükmün gerekçesiyle birlikte tebliğinden", "CMK m.291", recess_kind::cmk, true,
         std::nullopt},
        {"cmk-yct-itiraz", "CMK", "Yargıtay C. Başsavcılığının itiraz süresi", term_unit::ay, 3,
         "Dosyanın Başsavcılığa teslim tarihinden", "CMK m.308", recess_kind::cmk, true,
         std::nullopt},
        {"cmk-eski-hale-getirme", "CMK", "Eski hâle getirme talebi", term_unit::hafta, 2,
         "Engelin kalkmasından", "CMK m.41", recess_kind::cmk, true, std::nullopt},
        {"iik-odeme-emri-itiraz", "İİK", "Ödeme emrine itiraz (ilamsız)", term_unit::gun, 7,
         "Ödeme emrinin tebliğinden", "İİK m.62", recess_kind::yok, true, std::nullopt},
        {"iik-satis-isteme", "İİK", "Haczedilen malın satışını isteme süresi", term_unit::ay, 12,
         "Hacizden itibaren", "İİK m.106, m.110", recess_kind::yok, true, std::nullopt},
        {"iik-haciz-isteme", "İİK", "Haciz isteme süresi", term_unit::ay, 12,
         "Ödeme emrinin tebliğinden", "İİK m.78/2", recess_kind::yok, true, std::nullopt},
        {"iik-mal-beyani", "İİK", "Mal beyanı süresi", term_unit::gun, 7,
         "Ödeme emrinin tebliğinden", "İİK m.60/4, m.74", recess_kind::yok, true, std::nullopt},
        {"iik-itirazin-iptali", "İİK", "İtirazın iptali davası", term_unit::ay, 12,
         "İtirazın alacaklıya tebliğinden", "İİK m.67", recess_kind::yok, true, std::nullopt},
        {"iik-itirazin-kaldirilmasi", "İİK", "İtirazın kaldırılması talebi", term_unit::ay, 6,
         "İtirazın alacaklıya tebliğinden", "İİK m.68", recess_kind::yok, true, std::nullopt},
        {"iik-ilamlı-icra-odeme", "İİK", "İlamlı icrada ödeme süresi", term_unit::gun, 7,
         "İcra emrinin tebliğinden", "İİK m.32", recess_kind::yok, true, std::nullopt},
        {"iik-istihkak-itiraz", "İİK", "İstihkak iddiasına itiraz", term_unit::gun, 3,
         "İstihkak iddiasının bildirilmesinden", "İİK m.96", recess_kind::yok, true, std::nullopt},
        {"iik-icra-mahkemesi-sikayet", "İİK", "İcra mahkemesine şikâyet", term_unit::gun, 7,
         "Şikâyet konusu işlemin öğrenilmesinden", "İİK m.16", recess_kind::yok, true,
         std::nullopt},
        {"iyuk-iptal-davasi", "İYUK", "İptal davası açma süresi", term_unit::gun, 60,
         "İdari işlemin yazılı bildiriminden veya ilanından", "İYUK m.7", recess_kind::iyuk, true,
         std::nullopt},
        {"iyuk-tam-yargi", "İYUK", "Tam yargı davası süresi", term_unit::gun, 60,
         "İdareye başvurunun reddinin tebliğinden veya 30 günlük cevap süresinin dolmasından",
         "İYUK m.12, m.13", recess_kind::iyuk, true, std::nullopt},
        {"iyuk-istinaf", "İYUK", "İstinaf süresi", term_unit::gun, 30, "Kararın tebliğinden",
         "İYUK m.45", recess_kind::iyuk, true, std::nullopt},
        {"iyuk-temyiz", "İYUK", "Temyiz süresi", term_unit::gun, 30, "Kararın tebliğinden",
         "İYUK m.46", recess_kind::iyuk, true, std::nullopt},
        {"iyuk-yd-itiraz", "İYUK", "Yürütmenin durdurulması kararına itiraz", term_unit::gun, 7,
         "Kararın tebliğinden", "İYUK m.27", recess_kind::iyuk, true, std::nullopt},
        {"vergi-dava-acma", "Vergi", "Vergi davası açma süresi (ihbarname)", term_unit::gun, 30,
         "Vergi/ceza ihbarnamesinin tebliğinden", "İYUK m.7", recess_kind::iyuk, true,
         std::nullopt},
        {"vergi-odeme-emri-dava", "Vergi", "Ödeme emrine karşı dava süresi", term_unit::gun, 15,
         "Ödeme emrinin tebliğinden", "6183 sk. m.58", recess_kind::iyuk, true, std::nullopt},
        {"vergi-uzlasma", "Vergi", "Tarhiyat sonrası uzlaşma talebi", term_unit::gun, 30,
         "İhbarnamenin tebliğinden", "VUK ek m.1 ve Uzlaşma Yönetmeliği", recess_kind::yok, true,
         "VUK m.18"},
        {"vergi-cezalarda-indirim", "Vergi", "Cezalarda indirim başvurusu", term_unit::gun, 30,
         "İhbarnamenin tebliğinden", "VUK m.376", recess_kind::yok, true, "VUK m.18"},
        {"aym-bireysel-basvuru", "AYM", "Bireysel başvuru süresi", term_unit::gun, 30,
         "Başvuru yollarının tüketilmesinden (yol yoksa ihlalin öğrenilmesinden)",
         "6216 sk. m.47/5", recess_kind::yok, false, std::nullopt},
        {"aihm-bireysel-basvuru", "AİHM", "Bireysel başvuru süresi", term_unit::ay, 4,
         "İç hukuktaki nihai kararın tarihinden (tebliğ edilmişse tebliğinden)",
         "AİHS m.35/1 (15 No.lu Protokol)", recess_kind::yok, false, std::nullopt},
        {"kvkk-veri-sorumlusu-cevap", "KVKK", "Veri sorumlusunun başvuruya cevap süresi",
         term_unit::gun, 30, "Başvurunun veri sorumlusuna ulaşmasından", "KVKK m.13",
         recess_kind::yok, false, std::nullopt},
        {"kvkk-kurul-sikayet", "KVKK", "Kurul’a şikâyet (cevaptan itibaren)", term_unit::gun, 30,
         "Veri sorumlusunun cevabının öğrenilmesinden", "KVKK m.14/1", recess_kind::yok, false,
         std::nullopt},
        {"kvkk-kurul-sikayet-mutlak", "KVKK", "Kurul’a şikâyet (başvurudan itibaren, en son gün)",
         term_unit::gun, 60, "Veri sorumlusuna başvuru tarihinden", "KVKK m.14/1", recess_kind::yok,
         false, std::nullopt},
        {"tuketici-hakem-itiraz", "Tüketici", "Tüketici hakem heyeti kararına itiraz",
         term_unit::hafta, 2, "Kararın tebliğinden", "6502 sk. m.70/3", recess_kind::yok, true,
         std::nullopt},
        {"tuketici-ayipli-mal", "Tüketici", "Ayıplı maldan sorumluluk (zamanaşımı)", term_unit::ay,
         24, "Malın tüketiciye tesliminden", "6502 sk. m.12", recess_kind::yok, false,
         std::nullopt},
    }};
    for (deadline_rule& rule : r)
      if (rule.id == "hmk-gider-avansi")
        rule.notes = "Kesin süredir; süresinde tamamlanmazsa dava usulden reddedilir.";
    return r;
  }();
  return rules;
}

}  // namespace

std::span<const deadline_rule> rule_table() { return table(); }

const deadline_rule* find_rule(std::string_view id) {
  for (const deadline_rule& rule : table())
    if (rule.id == id) return &rule;
  return nullptr;
}

const recess_extension* recess_extension_for(recess_kind kind) {
  static const recess_extension extensions[] = {
      {recess_kind::hmk, 7, "HMK m.104", "bir hafta",
       "HMK m.103’te sayılan işlerden (ihtiyati tedbir ve haciz, nafaka, soybağı, velayet, işçi "
       "davaları, iflas ve konkordato, çekişmesiz yargı, ivedi işler gibi) değilse",
       "Dosya adli tatile tabi (HMK m.103 istisnalarından değil)"},
      {recess_kind::cmk, 3, "CMK m.331/4", "üç gün",
       "tutuklu işlerden ve ivedi sayılan işlerden değilse",
       "Dosya adli tatile tabi (tutuklu veya ivedi iş değil)"},
      {recess_kind::iyuk, 7, "İYUK m.8/3", "yedi gün",
       "görülen mahkeme adli tatilde çalışmaya ara veriyorsa (İYUK m.61: il merkezi dışında tek "
       "idare veya vergi mahkemesi olan yerler ara vermez)",
       "Mahkeme adli tatilde çalışmaya ara veriyor (İYUK m.61)"},
  };
  for (const recess_extension& e : extensions)
    if (e.kind == kind) return &e;
  return nullptr;
}

std::string_view roll_forward_citation(std::string_view category) {
  if (category == "CMK") return "CMK m.39/4";
  if (category == "İİK") return "İİK m.19";
  if (category == "İYUK" || category == "Vergi") return "İYUK m.8/2";
  return "HMK m.93";  // HMK, and by analogy AYM, AİHM, KVKK and Tüketici
}

std::string_view unit_name(term_unit unit) {
  switch (unit) {
    case term_unit::hafta:
      return "hafta";
    case term_unit::ay:
      return "ay";
    case term_unit::gun:
      break;
  }
  return "gun";
}

std::string_view recess_name(recess_kind kind) {
  switch (kind) {
    case recess_kind::hmk:
      return "hmk";
    case recess_kind::cmk:
      return "cmk";
    case recess_kind::iyuk:
      return "iyuk";
    case recess_kind::yok:
      break;
  }
  return "yok";
}

nlohmann::json to_json(const deadline_rule& rule) {
  nlohmann::json out = {{"id", rule.id},
                        {"category", rule.category},
                        {"name", rule.name},
                        {"unit", unit_name(rule.unit)},
                        {"amount", rule.amount},
                        {"startEvent", rule.start_event},
                        {"legalRef", rule.legal_ref},
                        {"adliTatil", recess_name(rule.adli_tatil)}};
  if (!rule.tatil_otelemesi) out["tatilOtelemesi"] = false;
  if (rule.tatil_dayanagi) out["tatilDayanagi"] = *rule.tatil_dayanagi;
  if (rule.notes) out["notes"] = *rule.notes;
  return out;
}

std::optional<deadline_rule> rule_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto text = [&value](const char* key) -> std::optional<std::string> {
    const auto found = value.find(key);
    if (found == value.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  deadline_rule rule;
  const auto id = text("id");
  const auto unit = text("unit");
  const auto amount = value.find("amount");
  if (!id || !unit || amount == value.end() || !amount->is_number()) return std::nullopt;
  rule.id = *id;
  if (*unit == "gun")
    rule.unit = term_unit::gun;
  else if (*unit == "hafta")
    rule.unit = term_unit::hafta;
  else if (*unit == "ay")
    rule.unit = term_unit::ay;
  else
    return std::nullopt;
  // Terms run to months or a few years; anything larger is not a rule but a broken value.
  const double n = amount->get<double>();
  if (!std::isfinite(n) || n != std::floor(n) || n < 0 || n > 10000) return std::nullopt;
  rule.amount = static_cast<int>(n);
  rule.category = text("category").value_or("");
  rule.name = text("name").value_or("");
  rule.start_event = text("startEvent").value_or("");
  rule.legal_ref = text("legalRef").value_or("");
  const std::string recess = text("adliTatil").value_or("yok");
  rule.adli_tatil = recess == "hmk"    ? recess_kind::hmk
                    : recess == "cmk"  ? recess_kind::cmk
                    : recess == "iyuk" ? recess_kind::iyuk
                                       : recess_kind::yok;
  const auto roll = value.find("tatilOtelemesi");
  rule.tatil_otelemesi = !(roll != value.end() && roll->is_boolean() && !roll->get<bool>());
  rule.tatil_dayanagi = text("tatilDayanagi");
  rule.notes = text("notes");
  return rule;
}

}  // namespace doravek::deadlines
