/*
 * Computes the earliest conditional release date and the supervised release dates for an adult
 * prison sentence, and returns Turkish explanation and warning lines with them. sentence_execution
 * first checks the inputs and moves the start date back by the credited custody days. A fixed term
 * is then scaled by a ratio from the category table, which the crime date, organisation and
 * recidivism can change; a life term gets a set number of years instead. The release date found
 * this way sets the supervised release window. Checks of the crime date against the transitional
 * cut-off dates can widen that window, push it later or add an earlier variant. The accessor
 * functions expose the static tables to callers.
 */
#include "doravek/calculators/sentence.hpp"

#include <algorithm>
#include <array>

#include "doravek/deadlines/deadline.hpp"

namespace doravek::calculators {

namespace {

// Ratios are numerator/denominator pairs that are never reduced, so they are compared by
// cross-multiplying rather than field by field.
constexpr sentence_ratio half{1, 2}, two_thirds{2, 3}, three_quarters{3, 4};

// Each category row holds one of these same views as its group, so it matches an entry of the
// groups list exactly.
constexpr std::string_view g_genel = "Genel";
constexpr std::string_view g_hayat = "Hayata ve vücut bütünlüğüne karşı";
constexpr std::string_view g_cinsel = "Cinsel suçlar";
constexpr std::string_view g_agir = "Diğer ağır suçlar";
constexpr std::string_view g_devlet = "Devlet güvenliği ve terör";

// Group order here is the order in which callers receive the groups.
constexpr std::array<std::string_view, 5> groups{g_genel, g_hayat, g_cinsel, g_agir, g_devlet};

// id, group, label, ratio, basis, child, m108_9, gec9_4, m107_16, teror, excl 6/1, 6/2, 10/6, note
const std::array<sentence_category, 18> categories{{
    {"genel", g_genel, "Diğer suçlar (genel kural)", half, "m.107/2", false, false, false, false, false, false,
     false, false,
     "Hırsızlık, dolandırıcılık, yağma, tehdit, aile dışı kasten yaralama gibi listede ayrıca sayılmayan suçlar."},
    {"kasten_oldurme", g_hayat, "Kasten öldürme (TCK 81, 82 diğer bentler, 83)", two_thirds, "m.107/2-a", true,
     false, false, false, false, true, true, false, ""},
    {"kasten_oldurme_82_def", g_hayat,
     "Kasten öldürme: üstsoy, altsoy, eş, kardeş; çocuk veya kendini savunamayan; gebe kadın (TCK 82/1-d, e, f)",
     two_thirds, "m.107/2-a", true, false, false, false, false, true, true, true, ""},
    {"deprem_oldurme_olasi", g_hayat, "Deprem kaynaklı yapı çökmesiyle öldürme, olası kast (TCK 81, 21/2)",
     two_thirds, "m.107/2-a", false, false, false, false, false, true, true, true, ""},
    {"deprem_oldurme_taksir", g_hayat, "Deprem kaynaklı yapı çökmesiyle öldürme, taksir (TCK 85)", half,
     "m.107/2", false, false, false, false, false, false, false, true, ""},
    {"yaralama_yakin", g_hayat,
     "Kasten yaralama: üstsoy, altsoy, eş, kardeş veya kendini savunamayan kişiye", half, "m.107/2", false,
     false, false, false, false, true, false, false, ""},
    {"yaralama_87_2d", g_hayat, "Neticesi sebebiyle ağırlaşmış yaralama (TCK 87/2-d)", two_thirds, "m.107/2-b",
     false, false, false, false, false, true, false, false, ""},
    {"iskence_eziyet", g_hayat, "İşkence ve eziyet (TCK 94, 95, 96)", two_thirds, "m.107/2-c", false, false,
     false, false, false, true, false, false, ""},
    {"cinsel_saldiri_102_1", g_cinsel, "Cinsel saldırı, temel hâl (TCK 102/1)", two_thirds, "m.107/2-d", false,
     false, true, false, false, true, true, true, ""},
    {"cinsel_saldiri_102_2", g_cinsel, "Nitelikli cinsel saldırı (TCK 102/2)", three_quarters, "m.108/9", false,
     true, true, false, false, true, true, true, ""},
    {"cocuk_istismari_103", g_cinsel, "Çocukların cinsel istismarı (TCK 103)", three_quarters, "m.108/9", false,
     true, true, false, false, true, true, true, ""},
    {"resit_olmayan_104_2_3", g_cinsel, "Reşit olmayanla cinsel ilişki, nitelikli (TCK 104/2-3)",
     three_quarters, "m.108/9", false, true, true, false, false, true, true, true, ""},
    {"cinsel_104_1_105", g_cinsel,
     "Reşit olmayanla cinsel ilişki temel hâl (TCK 104/1) ve cinsel taciz (TCK 105)", two_thirds, "m.107/2-d",
     false, false, true, false, false, true, true, false, ""},
    {"ozel_hayat", g_agir, "Özel hayata ve hayatın gizli alanına karşı suçlar (TCK 132-138)", two_thirds,
     "m.107/2-f", false, false, false, false, false, true, true, false, ""},
    {"uyusturucu_188", g_agir, "Uyuşturucu veya uyarıcı madde imal ve ticareti (TCK 188)", three_quarters,
     "m.108/9", false, true, true, false, false, true, false, false,
     "Kullanmak için bulundurma (TCK 191) bu kategoriye girmez; genel kurala tabidir."},
    {"devlet_guvenligi", g_devlet,
     "Devletin güvenliğine, anayasal düzene, millî savunmaya karşı suçlar (TCK 302-325)", half, "m.107/2", false,
     false, false, true, false, true, true, true,
     "Örgüt faaliyeti çerçevesinde işlendiyse aşağıdaki örgüt kutusunu işaretleyin (oran en az 2/3; "
     "ağırlaştırılmış müebbette koşullu salıverilme yok)."},
    {"casusluk_326_339", g_devlet, "Devlet sırlarına karşı suçlar ve casusluk (TCK 326-339)", two_thirds,
     "m.107/2-h", false, false, false, false, false, true, true, true, ""},
    {"teror", g_devlet, "Terör suçları (3713 sayılı Kanun kapsamı)", three_quarters, "3713 sk. m.17", false,
     false, false, false, true, true, true, true, ""},
}};

// Returned unchanged through sentence_result_notes; no calculation reads them.
constexpr std::array<std::string_view, 4> result_notes{
    "Suç tarihinde 18 yaşından küçük hükümlülerde oranlar ve gün sayımı farklıdır (m.107/2-e, g ve m.107/5, "
    "geç. m.6/4); bu araç çocuk hükümlüleri hesaplamaz.",
    "Denetimli serbestlik için iyi hâl ve açık ceza infaz kurumunda bulunma (ya da iradesi dışında ayrılamamış "
    "olma) şartı aranır (m.105/A/1-2). Açık kuruma ayrılma şartları yönetmelikle belirlenir ve bu tarihi "
    "geciktirebilir.",
    "Adli para cezasından çevrilen hapiste denetimli serbestlik uygulanmaz (m.105/A/4). Disiplin cezaları, "
    "firar ve özel infaz usulleri hesaba katılmadı.",
    "Kesin tarih, infaz savcılığının düzenlediği müddetnamededir."};

constexpr std::array<std::string_view, 2> form_notes{
    "Geçiş hükümleri (28/6/2014, 30/3/2020, 31/7/2023, 4/6/2025) tam suç tarihine göre uygulanır.",
    "Aradan tahliye edildiyse önceki günler (TCK m.63 mahsup)."};

// The dates at which transitional rules and law 7550 draw their lines.
constexpr calendar_date transitional_9_4{2014, 6, 28};
constexpr calendar_date transitional_6{2020, 3, 30};
constexpr calendar_date transitional_10_6{2023, 7, 31};
constexpr calendar_date law_7550{2025, 6, 4};

// Cross-multiplies, so 2/4 and 1/2 count as equal: 2*2 == 1*4.
bool same(sentence_ratio a, sentence_ratio b) { return a.num * b.den == b.num * a.den; }
// On a tie the first argument is returned, so larger(2/3, 2/3) yields a unchanged.
sentence_ratio larger(sentence_ratio a, sentence_ratio b) { return a.num * b.den >= b.num * a.den ? a : b; }
std::string ratio_text(sentence_ratio r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

// Adds calendar months through the deadline module's period arithmetic and keeps only the
// resulting day; the month count is narrowed to int.
calendar_date add_months(const calendar_date& day, std::int64_t months) {
  return deadlines::add_period(day, deadlines::term_unit::ay, static_cast<int>(months)).day;
}

// Comma-separated join; an empty list gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// A supervised-release option: how many months before conditional release it opens, with its legal
// basis and explanation text. When choosing, a larger month count wins.
struct window {
  int months;
  std::string dayanak, aciklama;
};

}  // namespace

// The spans view static tables, so they stay valid for the whole run.
std::span<const sentence_category> sentence_categories() { return categories; }
std::span<const std::string_view> sentence_category_groups() { return groups; }
std::span<const std::string_view> sentence_result_notes() { return result_notes; }
std::span<const std::string_view> sentence_form_notes() { return form_notes; }

// Linear search that returns the first row with a matching id, or nullptr for an unknown id.
const sentence_category* find_sentence_category(std::string_view id) {
  for (const auto& c : categories)
    if (c.id == id) return &c;
  return nullptr;
}

// Uses fixed 365-day years and 30-day months, so the text approximates a calendar length. For
// example, 400 days gives 1 yıl, 35 left, 1 ay, then 5 gün. Negative input is clamped, and zero
// prints "0 gün".
std::string sentence_duration_text(std::int64_t days) {
  if (days < 0) days = 0;
  const std::int64_t years = days / 365, months = days % 365 / 30, rest = days % 365 % 30;
  std::string out;
  const auto part = [&out](std::int64_t n, const char* unit) {
    if (n == 0) return;
    out += (out.empty() ? "" : " ") + std::to_string(n) + " " + unit;
  };
  part(years, "yıl");
  part(months, "ay");
  part(rest, "gün");
  return out.empty() ? "0 gün" : out;
}

result<sentence_result> sentence_execution(const sentence_inputs& in) {
  // Every input error shares the code GECERSIZ_GIRDI and differs only by message.
  const auto invalid = [](const char* message) { return fail("GECERSIZ_GIRDI", "calculators", message); };
  const sentence_category* category = find_sentence_category(in.suc_turu);
  if (!category) return invalid("Suç türü seçin.");
  // The entry date is required. The crime date is optional but must be a valid date if given.
  if (!in.hapis_baslangic || !in.hapis_baslangic->ok()) return invalid("Cezaevine giriş tarihi geçersiz.");
  if (in.suc_tarihi && !in.suc_tarihi->ok()) return invalid("Suç tarihi geçersiz.");
  // Any penalty kind other than sureli takes the life-sentence branch below.
  const bool fixed = in.ceza_turu == penalty_kind::sureli;
  // Rejects any negative component and an all-zero term.
  if (fixed && (in.ceza_yil < 0 || in.ceza_ay < 0 || in.ceza_gun < 0 ||
                (in.ceza_yil == 0 && in.ceza_ay == 0 && in.ceza_gun == 0)))
    return invalid("Ceza süresi pozitif olmalı.");

  sentence_result out;
  auto& applied = out.uygulananlar;
  auto& warnings = out.uyarilar;

  const calendar_date entry = *in.hapis_baslangic;
  // Negative credit is clamped to zero. Every later date counts from the backdated start, not from
  // the entry date.
  const std::int64_t custody = std::max<std::int64_t>(0, in.mahsup_gun);
  const calendar_date start = entry.plus(day_count(-custody));
  out.baslangic = start;
  if (custody > 0)
    applied.push_back(std::to_string(custody) +
                      " günlük önceki gözaltı/tutukluluk mahsup edildi (TCK m.63); hesap " + start.dmy() +
                      " tarihinden başlıyor.");

  const std::optional<calendar_date> crime = in.suc_tarihi;
  // Both helpers are false when no crime date was given. before is strict, while up_to includes
  // the key day itself, so a missing date behaves like a crime after every cut-off.
  const auto before = [&crime](const calendar_date& key) { return crime && *crime < key; };
  const auto up_to = [&crime](const calendar_date& key) { return crime && !(key < *crime); };
  if (!crime)
    warnings.push_back(
        "Suç tarihi girilmedi: geçiş hükümleri (geç. m.6, m.9/4, m.10/6) uygulanmadı ve 4/6/2025 sonrası "
        "kurallar esas alındı. Suç tarihini girerseniz sonuç lehe değişebilir.");
  else if (entry < *crime)
    warnings.push_back("Suç tarihi cezaevine giriş tarihinden sonra görünüyor; tarihleri kontrol edin.");

  // The terror category always counts as organisation activity, even if the box is unchecked.
  const bool organisation = in.orgut_faaliyeti || category->teror;
  const bool repeat = in.tekerrur != recidivism::yok;

  std::optional<calendar_date> release;
  std::int64_t release_days = 0;
  bool long_term = false;  // life, or a fixed term of at least ten years

  if (fixed) {
    // Two readings of the month part are computed. by_calendar adds real calendar months, while
    // by_30_days adds the years as calendar months and every month as 30 days. For a start of 1
    // Jan 2024 and 1 month, these give 31 and 30, so the term is 31 and a warning is added.
    const std::int64_t total_months = in.ceza_yil * 12 + in.ceza_ay;
    const std::int64_t by_calendar =
        days_between(start, add_months(start, total_months).plus(day_count(in.ceza_gun))).value;
    const std::int64_t by_30_days =
        days_between(start, add_months(start, in.ceza_yil * 12).plus(day_count(in.ceza_ay * 30 + in.ceza_gun)))
            .value;
    const std::int64_t term = std::max(by_calendar, by_30_days);
    if (by_calendar != by_30_days)
      warnings.push_back("Ay kısmı takvim ayıyla " + std::to_string(by_calendar) + ", 30 günlük ayla " +
                         std::to_string(by_30_days) +
                         " gün ediyor; araç geç olanı esas aldı. Müddetnamedeki tarih birkaç gün farklı olabilir.");
    out.toplam_gun = term;
    out.ceza_bitis = start.plus(day_count(term));
    // Ten years is measured as 120 calendar months from the start, so leap days count.
    long_term = term >= days_between(start, add_months(start, 120)).value;

    sentence_ratio ratio = category->oran;
    std::vector<std::string> basis{std::string(category->dayanak)};
    // When it applies, this rule sets the ratio to 2/3 outright, which can lower a table ratio of
    // 3/4. Organisation and recidivism run after it and can raise the ratio again.
    if (category->gec9_4 && before(transitional_9_4) && !same(ratio, two_thirds)) {
      ratio = two_thirds;
      basis.push_back("geç. m.9/4");
      applied.push_back("Suç 28/6/2014’ten önce işlendiği için oran 2/3 (geç. m.9/4).");
    }
    // Terror rows are skipped here because their table ratio already applies. The basis only gains
    // m.107/4 if the ratio actually rose, but the applied line is added either way.
    if (organisation && !category->teror) {
      const sentence_ratio raised = larger(ratio, two_thirds);
      if (!same(raised, ratio)) basis.push_back("m.107/4");
      ratio = raised;
      applied.push_back("Örgüt faaliyeti: oran en az 2/3 (m.107/4).");
    }
    if (category->teror)
      applied.push_back("Terör suçu: süreli hapiste oran 3/4 (3713 sk. m.17, m.107/4 yollamasıyla).");
    // Recidivism only raises the ratio via larger, so it never undoes a higher value set earlier.
    if (in.tekerrur == recidivism::ilk) {
      ratio = larger(ratio, two_thirds);
      basis.push_back("m.108/1-d");
      applied.push_back("Tekerrür: oran en az 2/3 (m.108/1-d).");
    } else if (in.tekerrur == recidivism::ikinci) {
      ratio = larger(ratio, three_quarters);
      basis.push_back("m.108/3");
      applied.push_back("İkinci defa tekerrür: oran 3/4 (m.108/3).");
      // The warning also appears when no crime date exists, because the calculation still uses
      // 3/4.
      if (!crime || before(law_7550))
        warnings.push_back(
            "İkinci tekerrürde 3/4 oranı 4/6/2025’te (7550 sayılı Kanun) eklendi; daha önce işlenen suçlarda "
            "uygulanıp uygulanmayacağı tartışmalıdır. Araç temkinli olarak 3/4 ile hesapladı.");
    }
    // Ceiling division, so a fractional day rounds up. For a 365-day term at 2/3: (730 + 2) / 3 =
    // 244.
    std::int64_t days = (term * ratio.num + ratio.den - 1) / ratio.den;
    if (in.birden_fazla_ceza) {
      // The cap is 32 years if any of organisation, recidivism or the m108_9 flag holds, otherwise
      // 28. It is measured in calendar months from the start.
      const int cap_years = organisation || repeat || category->m108_9 ? 32 : 28;
      const std::int64_t cap = days_between(start, add_months(start, cap_years * 12)).value;
      if (days > cap) {
        days = cap;
        basis.push_back(cap_years == 32 ? "m.107/4-e / m.108/1-c" : "m.107/3-e");
        applied.push_back("Birden fazla süreli cezada koşullu salıverilme için cezaevinde geçirilecek süre en fazla " +
                          std::to_string(cap_years) + " yıl; üst sınır uygulandı.");
      }
    }
    release = start.plus(day_count(days));
    release_days = days;
    // The suffix is ’si only for 1/2; every other ratio gets ’ü.
    out.ks = conditional_release{*release, days,
                                 "Cezanın " + ratio_text(ratio) + (same(ratio, half) ? "’si" : "’ü"), joined(basis)};
  } else {
    // Both life kinds land here, and only agir_muebbet counts as aggravated. Life always counts as
    // long term for the early window below.
    const bool aggravated = in.ceza_turu == penalty_kind::agir_muebbet;
    long_term = true;
    // In this branch and the next, release stays empty, so no release or supervised-release dates
    // are produced.
    if (category->teror && aggravated) {
      warnings.push_back(
          "3713 sayılı Kanun m.17: ağırlaştırılmış müebbet hapse mahkûm terör hükümlüleri koşullu "
          "salıverilmeden yararlanamaz; ceza ölünceye kadar sürer.");
    } else if (category->m107_16 && aggravated && in.orgut_faaliyeti) {
      warnings.push_back(
          "Devletin güvenliğine, anayasal düzene veya millî savunmaya karşı suçun örgüt faaliyeti çerçevesinde "
          "işlenmesi nedeniyle ağırlaştırılmış müebbet hapiste koşullu salıverilme hükümleri uygulanmaz "
          "(m.107/16).");
    } else {
      // The year count follows a precedence. Recidivism or the m108_9 flag comes first, then
      // organisation, then the base rule. For example, aggravated life with organisation and no
      // recidivism gives 36.
      int years = 0;
      std::string basis;
      if (repeat || category->m108_9) {
        years = aggravated ? 39 : 33;
        basis = category->m108_9 && !repeat ? "m.108/9 yollamasıyla m.108/1" : "m.108/1";
      } else if (organisation) {
        years = aggravated ? 36 : 30;
        basis = category->teror ? "m.107/4, 3713 sk. m.17" : "m.107/4";
      } else {
        years = aggravated ? 30 : 24;
        basis = "m.107/2";
      }
      // With several penalties, the branch value replaces years only when it is larger, so it can
      // raise the count but never lower it.
      if (in.birden_fazla_ceza) {
        const int cap = organisation ? (aggravated ? 40 : 34) : (aggravated ? 36 : 30);
        if (cap > years) {
          years = cap;
          basis += organisation ? ", m.107/4 üst sınır" : ", m.107/3 üst sınır";
          warnings.push_back(
              "Başka cezalarla birlikte infazda kanunun üst sınırı esas alındı; gerçek süre cezaların içtimasına "
              "göre daha kısa olabilir.");
        }
      }
      // Only added when the years did not already come from the recidivism/m108_9 branch, whose
      // counts equal the ones named in this warning.
      if (!repeat && !category->m108_9 && category->cocuga_karsi_olabilir)
        warnings.push_back(std::string("Suç çocuğa karşı işlendiyse süre ") + (aggravated ? "39" : "33") +
                           " yıldır (m.108/8); bu durumda sonuç geç olur.");
      if (category->m107_16 && aggravated)
        warnings.push_back(
            "Suç bir örgütün faaliyeti çerçevesinde işlendiyse ağırlaştırılmış müebbette koşullu salıverilme "
            "hiç uygulanmaz (m.107/16).");
      // A life release date is a whole number of calendar years after the start, and its day count
      // is derived from that date.
      release = add_months(start, std::int64_t{years} * 12);
      release_days = days_between(start, *release).value;
      out.ks = conditional_release{*release, release_days, std::to_string(years) + " yıl (sabit süre)", basis};
    }
  }

  if (release) {
    // The default window is 12 months. A candidate replaces it only if strictly larger, so among
    // equal candidates the first one pushed wins: a 36-month illness window is kept over a
    // 36-month geç. m.6/1 window.
    window chosen{12, "m.105/A/1", "Koşullu salıverilmeye 1 yıl kala"};
    std::vector<window> candidates;
    if (in.ozel_durum == special_status::kadin_0_6)
      candidates.push_back({24, "m.105/A/3-a", "0-6 yaş çocuklu kadın: koşullu salıverilmeye 2 yıl kala"});
    if (in.ozel_durum == special_status::agir_hasta || in.ozel_durum == special_status::yas65_agir_hasta)
      candidates.push_back(
          {36, "m.105/A/3-b", "Ağır hasta, engelli veya kocama: koşullu salıverilmeye 3 yıl kala"});
    // False when no crime date exists, so none of the 2020 transitional windows apply then.
    const bool by_2020 = up_to(transitional_6);
    const bool case_6_2 = by_2020 && !category->haric_6_2;
    if (by_2020) {
      // Dereferencing crime is valid here because by_2020 can only be true when a crime date
      // exists.
      if (*crime == transitional_6)
        warnings.push_back(
            "Suç 30/3/2020 tarihinde işlenmiş; geç. m.6 \"30/3/2020 tarihine kadar\" dediği için bu gün kapsamda "
            "sayıldı, infaz savcılığıyla teyit edin.");
      if (!category->haric_6_1)
        candidates.push_back({36, "geç. m.6/1", "30/3/2020’ye kadar işlenen suç: koşullu salıverilmeye 3 yıl kala"});
      if (case_6_2 && (in.ozel_durum == special_status::kadin_0_6 || in.ozel_durum == special_status::yas70))
        candidates.push_back({48, "geç. m.6/2-a",
                              "30/3/2020’ye kadar işlenen suç, 0-6 yaş çocuklu kadın veya 70 yaş: koşullu "
                              "salıverilmeye 4 yıl kala"});
    }
    if (in.ozel_durum == special_status::yas70 && !case_6_2)
      warnings.push_back(
          "70 yaş hükmü yalnız 30/3/2020’ye kadar işlenen ve geç. m.6/2 istisnalarına girmeyen suçlarda "
          "uygulanır; bu dosyada etkisi yok.");
    for (const auto& w : candidates)
      if (w.months > chosen.months) chosen = w;

    // Only possible within the 2020 transitional case. Supervision then starts on the start date
    // with a zero-month window.
    const bool whole_term_supervised = case_6_2 && in.ozel_durum == special_status::yas65_agir_hasta;
    supervised_release ds;
    if (whole_term_supervised) {
      chosen = {0, "geç. m.6/2-b", "65 yaş ve ağır hasta: koşullu salıverilmeye kadar tamamı denetimli serbestlikle"};
      ds = {start, 0, chosen.dayanak, chosen.aciklama};
    } else {
      // The window opening is clamped so it is never before the start. For example, a release two
      // years after the start with a 36-month window opens at the start.
      ds = {std::max(start, add_months(*release, -chosen.months)), chosen.months, chosen.dayanak, chosen.aciklama};
    }
    applied.push_back("Denetimli serbestlik: " + chosen.aciklama + " (" + chosen.dayanak + ").");

    // The minimum stay is one tenth of the release days rounded up, and at least 5: 1000 days
    // gives 100, and 30 days gives 3, raised to 5. It can move even the whole-term supervision
    // date later.
    if (!crime || !before(law_7550)) {
      const std::int64_t minimum = std::max<std::int64_t>(5, (release_days + 9) / 10);
      applied.push_back(
          "4/6/2025 ve sonrası suçlarda koşullu salıverilmeye kadar cezaevinde geçirilecek sürenin en az onda "
          "biri, en az 5 gün cezaevinde geçirilmelidir (m.105/A/1, 7550): " +
          std::to_string(minimum) + " gün.");
      const calendar_date earliest = start.plus(day_count(minimum));
      if (ds.tarih < earliest) {
        ds.tarih = earliest;
        ds.dayanak += ", m.105/A/1 onda bir";
      }
    }

    // The early option adds 36 months to the chosen window. Its date is the latest of the start,
    // start plus the closed-prison months plus 3, and release minus that window. It is reported
    // only if it comes before the regular date.
    if (up_to(transitional_10_6)) {
      if (category->haric_10_6 || organisation) {
        warnings.push_back(
            "Bu suç türü geç. m.10/6’daki 3 yıl erken denetimli serbestlikten yararlanamaz (istisna listesi).");
      } else if (!whole_term_supervised) {
        const int early_window = chosen.months + 36;
        const int closed_months = long_term ? 3 : 1;
        const calendar_date early = std::max({start, add_months(start, closed_months + 3),
                                              add_months(*release, -early_window)});
        if (early < ds.tarih)
          out.ds_erken = early_supervised_release{
              early, early_window, "geç. m.10/6",
              "31/7/2023 ve öncesinde işlenen suç: talep hâlinde ve en az 3 ay açık ceza infaz kurumunda kalmış "
              "olmak şartıyla denetimli serbestlikten 3 yıl erken yararlanılır. Kapalı kurumdaki hükümlü " +
                  std::to_string(closed_months) +
                  " ayını geçirip açığa ayrılmasına 3 yıl veya daha az kalmışsa açığa ayrılabilir. Tarih, bu en "
                  "kısa sürelerle hesaplandı."};
      }
    }
    // Set only when a release date exists, so a life term without release leaves the
    // supervised-release result empty.
    out.ds = ds;
  }

  // Added for every terror category, whatever the penalty kind.
  if (category->teror)
    warnings.push_back(
        "Tutuklu veya hükümlüyken firar/ayaklanmadan mahkûm olan, üç defa hücre hapsi alan ya da kesinleşmeden "
        "sonra yeniden terör suçu işleyen terör hükümlüleri koşullu salıverilmeden yararlanamaz (3713 sk. m.17).");
  return out;
}

}  // namespace doravek::calculators
