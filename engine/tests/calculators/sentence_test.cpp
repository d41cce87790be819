#include "doravek/calculators/sentence.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace doravek::calculators {
namespace {

calendar_date d(int y, unsigned m, unsigned day) { return calendar_date(y, m, day); }

const std::string no_crime_date =
    "Suç tarihi girilmedi: geçiş hükümleri (geç. m.6, m.9/4, m.10/6) uygulanmadı ve 4/6/2025 sonrası kurallar "
    "esas alındı. Suç tarihini girerseniz sonuç lehe değişebilir.";
const std::string second_repeat_warning =
    "İkinci tekerrürde 3/4 oranı 4/6/2025’te (7550 sayılı Kanun) eklendi; daha önce işlenen suçlarda uygulanıp "
    "uygulanmayacağı tartışmalıdır. Araç temkinli olarak 3/4 ile hesapladı.";
const std::string crime_on_30_march =
    "Suç 30/3/2020 tarihinde işlenmiş; geç. m.6 \"30/3/2020 tarihine kadar\" dediği için bu gün kapsamda "
    "sayıldı, infaz savcılığıyla teyit edin.";
const std::string terror_always =
    "Tutuklu veya hükümlüyken firar/ayaklanmadan mahkûm olan, üç defa hücre hapsi alan ya da kesinleşmeden "
    "sonra yeniden terör suçu işleyen terör hükümlüleri koşullu salıverilmeden yararlanamaz (3713 sk. m.17).";
const std::string no_early_release =
    "Bu suç türü geç. m.10/6’daki 3 yıl erken denetimli serbestlikten yararlanamaz (istisna listesi).";
const std::string age_70_no_effect =
    "70 yaş hükmü yalnız 30/3/2020’ye kadar işlenen ve geç. m.6/2 istisnalarına girmeyen suçlarda uygulanır; bu "
    "dosyada etkisi yok.";

sentence_inputs fixed_term(std::string category, std::int64_t years, calendar_date entry,
                           std::optional<calendar_date> crime = std::nullopt) {
  sentence_inputs in;
  in.suc_turu = std::move(category);
  in.ceza_yil = years;
  in.hapis_baslangic = entry;
  in.suc_tarihi = crime;
  return in;
}

bool has(const std::vector<std::string>& list, const std::string& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}
bool has_prefix(const std::vector<std::string>& list, const std::string& prefix) {
  return std::any_of(list.begin(), list.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
}

TEST(Sentence, GeneralTenYearsFrom2026) {
  const auto r = sentence_execution(fixed_term("genel", 10, d(2026, 1, 1)));
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(r->baslangic, d(2026, 1, 1));
  EXPECT_EQ(r->toplam_gun, 3652);
  EXPECT_EQ(r->ceza_bitis, d(2036, 1, 1));
  ASSERT_TRUE(r->ks);
  EXPECT_EQ(r->ks->gun, 1826);
  EXPECT_EQ(r->ks->tarih, d(2031, 1, 1));
  EXPECT_EQ(r->ks->yazi, "Cezanın 1/2’si");
  EXPECT_EQ(r->ks->dayanak, "m.107/2");
  ASSERT_TRUE(r->ds);
  EXPECT_EQ(r->ds->tarih, d(2030, 1, 1));
  EXPECT_EQ(r->ds->kapi_ay, 12);
  EXPECT_EQ(r->ds->dayanak, "m.105/A/1");  // the minimum stay of 183 days does not move it
  EXPECT_EQ(r->ds->aciklama, "Koşullu salıverilmeye 1 yıl kala");
  EXPECT_FALSE(r->ds_erken);
  EXPECT_EQ(r->uyarilar, std::vector<std::string>{no_crime_date});
  EXPECT_EQ(r->uygulananlar,
            (std::vector<std::string>{
                "Denetimli serbestlik: Koşullu salıverilmeye 1 yıl kala (m.105/A/1).",
                "4/6/2025 ve sonrası suçlarda koşullu salıverilmeye kadar cezaevinde geçirilecek sürenin en az onda "
                "biri, en az 5 gün cezaevinde geçirilmelidir (m.105/A/1, 7550): 183 gün."}));
  EXPECT_EQ(sentence_duration_text(*r->toplam_gun), "10 yıl 2 gün");
}

TEST(Sentence, RatioChangesInOrder) {
  struct ratio_case {
    const char* name;
    sentence_inputs in;
    const char* text;
    const char* basis;
    std::int64_t days;  // of a 10-year term from 2026-01-01 (3 652 days)
  };
  auto repeat = [](recidivism r, const char* category, std::optional<calendar_date> crime = std::nullopt) {
    auto in = fixed_term(category, 10, d(2026, 1, 1), crime);
    in.tekerrur = r;
    return in;
  };
  auto organised = [](const char* category) {
    auto in = fixed_term(category, 10, d(2026, 1, 1));
    in.orgut_faaliyeti = true;
    return in;
  };
  const ratio_case cases[] = {
      {"first repeat keeps 2/3", repeat(recidivism::ilk, "kasten_oldurme"), "Cezanın 2/3’ü", "m.107/2-a, m.108/1-d", 2435},
      {"second repeat", repeat(recidivism::ikinci, "kasten_oldurme"), "Cezanın 3/4’ü", "m.107/2-a, m.108/3", 2739},
      {"first repeat raises 1/2", repeat(recidivism::ilk, "genel"), "Cezanın 2/3’ü", "m.107/2, m.108/1-d", 2435},
      {"organisation raises", organised("genel"), "Cezanın 2/3’ü", "m.107/2, m.107/4", 2435},
      {"organisation at 2/3 already", organised("kasten_oldurme"), "Cezanın 2/3’ü", "m.107/2-a", 2435},
      {"organisation never lowers", organised("uyusturucu_188"), "Cezanın 3/4’ü", "m.108/9", 2739},
      {"terror", fixed_term("teror", 10, d(2026, 1, 1)), "Cezanın 3/4’ü", "3713 sk. m.17", 2739},
      {"transitional 9/4 the day before", fixed_term("cocuk_istismari_103", 10, d(2026, 1, 1), d(2014, 6, 27)),
       "Cezanın 2/3’ü", "m.108/9, geç. m.9/4", 2435},
      {"transitional 9/4 not on the day", fixed_term("cocuk_istismari_103", 10, d(2026, 1, 1), d(2014, 6, 28)),
       "Cezanın 3/4’ü", "m.108/9", 2739},
      {"9/4 then a repeat", repeat(recidivism::ikinci, "uyusturucu_188", d(2014, 1, 1)), "Cezanın 3/4’ü",
       "m.108/9, geç. m.9/4, m.108/3", 2739},
  };
  for (const auto& c : cases) {
    const auto r = sentence_execution(c.in);
    ASSERT_TRUE(r && r->ks) << c.name;
    EXPECT_EQ(r->ks->yazi, c.text) << c.name;
    EXPECT_EQ(r->ks->dayanak, c.basis) << c.name;
    EXPECT_EQ(r->ks->gun, c.days) << c.name;  // days rounded up: 3652 × 2/3 = 2434.67
  }

  const auto second = sentence_execution(repeat(recidivism::ikinci, "kasten_oldurme"));
  EXPECT_TRUE(has(second->uyarilar, second_repeat_warning));
  EXPECT_TRUE(has(second->uygulananlar, "İkinci defa tekerrür: oran 3/4 (m.108/3)."));
  EXPECT_TRUE(has(sentence_execution(repeat(recidivism::ikinci, "genel", d(2025, 6, 3)))->uyarilar,
                  second_repeat_warning));
  EXPECT_FALSE(has(sentence_execution(repeat(recidivism::ikinci, "genel", d(2025, 6, 4)))->uyarilar,
                   second_repeat_warning));
  const auto organisation = sentence_execution(organised("kasten_oldurme"));
  EXPECT_TRUE(has(organisation->uygulananlar, "Örgüt faaliyeti: oran en az 2/3 (m.107/4)."));
  const auto terror = sentence_execution(fixed_term("teror", 10, d(2026, 1, 1)));
  EXPECT_TRUE(has(terror->uygulananlar, "Terör suçu: süreli hapiste oran 3/4 (3713 sk. m.17, m.107/4 yollamasıyla)."));
  EXPECT_FALSE(has(terror->uygulananlar, "Örgüt faaliyeti: oran en az 2/3 (m.107/4)."));
  EXPECT_TRUE(has(terror->uyarilar, terror_always));
}

TEST(Sentence, TermByCalendarAndThirtyDayMonths) {
  auto in = fixed_term("genel", 1, d(2026, 1, 31));
  in.ceza_ay = 1;
  const auto r = sentence_execution(in);
  ASSERT_TRUE(r);
  // 13 calendar months end on 28 February 2027 (393 days); 12 months + 30 days give 395
  EXPECT_EQ(r->toplam_gun, 395);
  EXPECT_EQ(r->ceza_bitis, d(2027, 3, 2));
  EXPECT_TRUE(has(r->uyarilar,
                  "Ay kısmı takvim ayıyla 393, 30 günlük ayla 395 gün ediyor; araç geç olanı esas aldı. "
                  "Müddetnamedeki tarih birkaç gün farklı olabilir."));
  EXPECT_EQ(r->ks->gun, 198);  // 197.5 rounded up

  // A leap day entry: twelve calendar months end on 28 February.
  auto leap = fixed_term("genel", 0, d(2024, 2, 29));
  leap.ceza_ay = 12;
  const auto l = sentence_execution(leap);
  ASSERT_TRUE(l);
  EXPECT_EQ(l->toplam_gun, 365);  // calendar 365, 30-day months 360
  EXPECT_EQ(l->ceza_bitis, d(2025, 2, 28));

  auto days_only = fixed_term("genel", 0, d(2026, 3, 1));
  days_only.ceza_gun = 45;
  const auto g = sentence_execution(days_only);
  EXPECT_EQ(g->toplam_gun, 45);
  EXPECT_FALSE(has_prefix(g->uyarilar, "Ay kısmı"));
}

TEST(Sentence, CustodyAndSeveralSentencesCap) {
  auto custody = fixed_term("genel", 10, d(2026, 1, 1));
  custody.mahsup_gun = 100;
  const auto c = sentence_execution(custody);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->baslangic, d(2025, 9, 23));
  EXPECT_EQ(c->uygulananlar.front(),
            "100 günlük önceki gözaltı/tutukluluk mahsup edildi (TCK m.63); hesap 23.09.2025 tarihinden başlıyor.");
  custody.mahsup_gun = -5;
  EXPECT_EQ(sentence_execution(custody)->baslangic, d(2026, 1, 1));

  auto several = fixed_term("genel", 60, d(2026, 1, 1));
  several.birden_fazla_ceza = true;
  const auto s = sentence_execution(several);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ks->tarih, d(2054, 1, 1));  // 28 years, not 30
  EXPECT_EQ(s->ks->dayanak, "m.107/2, m.107/3-e");
  EXPECT_TRUE(has(s->uygulananlar,
                  "Birden fazla süreli cezada koşullu salıverilme için cezaevinde geçirilecek süre en fazla 28 yıl; "
                  "üst sınır uygulandı."));
  several.tekerrur = recidivism::ilk;
  const auto repeat = sentence_execution(several);
  EXPECT_EQ(repeat->ks->tarih, d(2058, 1, 1));  // 32 years
  EXPECT_EQ(repeat->ks->dayanak, "m.107/2, m.108/1-d, m.107/4-e / m.108/1-c");

  several.ceza_yil = 50;  // 25 years to serve: under the cap
  several.tekerrur = recidivism::yok;
  EXPECT_EQ(sentence_execution(several)->ks->dayanak, "m.107/2");
}

TEST(Sentence, LifeSentences) {
  struct life_case {
    const char* name;
    const char* category;
    penalty_kind kind;
    recidivism repeat;
    bool organisation, several;
    const char* text;  // nothing: no conditional release
    const char* basis;
  } const cases[] = {
      {"life", "genel", penalty_kind::muebbet, recidivism::yok, false, false, "24 yıl (sabit süre)", "m.107/2"},
      {"aggravated", "kasten_oldurme", penalty_kind::agir_muebbet, recidivism::yok, false, false,
       "30 yıl (sabit süre)", "m.107/2"},
      {"m.108/9 crime", "cocuk_istismari_103", penalty_kind::muebbet, recidivism::yok, false, false,
       "33 yıl (sabit süre)", "m.108/9 yollamasıyla m.108/1"},
      {"repeat", "cocuk_istismari_103", penalty_kind::agir_muebbet, recidivism::ilk, false, false,
       "39 yıl (sabit süre)", "m.108/1"},
      {"terror life", "teror", penalty_kind::muebbet, recidivism::yok, false, false, "30 yıl (sabit süre)",
       "m.107/4, 3713 sk. m.17"},
      {"organisation aggravated", "genel", penalty_kind::agir_muebbet, recidivism::yok, true, false,
       "36 yıl (sabit süre)", "m.107/4"},
      {"several", "genel", penalty_kind::muebbet, recidivism::yok, false, true, "30 yıl (sabit süre)",
       "m.107/2, m.107/3 üst sınır"},
      {"several organised", "genel", penalty_kind::agir_muebbet, recidivism::yok, true, true, "40 yıl (sabit süre)",
       "m.107/4, m.107/4 üst sınır"},
      {"several under repeat years", "genel", penalty_kind::muebbet, recidivism::ilk, false, true,
       "33 yıl (sabit süre)", "m.108/1"},
      {"terror aggravated", "teror", penalty_kind::agir_muebbet, recidivism::yok, false, false, nullptr, nullptr},
      {"state security organised", "devlet_guvenligi", penalty_kind::agir_muebbet, recidivism::yok, true, false,
       nullptr, nullptr},
  };
  for (const auto& c : cases) {
    sentence_inputs in;
    in.suc_turu = c.category;
    in.ceza_turu = c.kind;
    in.tekerrur = c.repeat;
    in.orgut_faaliyeti = c.organisation;
    in.birden_fazla_ceza = c.several;
    in.hapis_baslangic = d(2026, 2, 28);
    const auto r = sentence_execution(in);
    ASSERT_TRUE(r) << c.name;
    EXPECT_FALSE(r->ceza_bitis) << c.name;
    EXPECT_FALSE(r->toplam_gun) << c.name;
    if (!c.text) {
      EXPECT_FALSE(r->ks) << c.name;
      EXPECT_FALSE(r->ds) << c.name;
      EXPECT_FALSE(r->ds_erken) << c.name;
      continue;
    }
    ASSERT_TRUE(r->ks) << c.name;
    EXPECT_EQ(r->ks->yazi, c.text) << c.name;
    EXPECT_EQ(r->ks->dayanak, c.basis) << c.name;
    EXPECT_EQ(r->ks->tarih.month(), 2u) << c.name;
    EXPECT_EQ(r->ks->tarih.day(), 28u) << c.name;
    EXPECT_EQ(r->ks->gun, days_between(d(2026, 2, 28), r->ks->tarih).value) << c.name;
  }

  sentence_inputs terror;
  terror.suc_turu = "teror";
  terror.ceza_turu = penalty_kind::agir_muebbet;
  terror.hapis_baslangic = d(2026, 1, 1);
  const auto t = sentence_execution(terror);
  EXPECT_TRUE(has(t->uyarilar,
                  "3713 sayılı Kanun m.17: ağırlaştırılmış müebbet hapse mahkûm terör hükümlüleri koşullu "
                  "salıverilmeden yararlanamaz; ceza ölünceye kadar sürer."));
  EXPECT_EQ(t->uyarilar.back(), terror_always);

  sentence_inputs child = terror;
  child.suc_turu = "kasten_oldurme";
  EXPECT_TRUE(has(sentence_execution(child)->uyarilar,
                  "Suç çocuğa karşı işlendiyse süre 39 yıldır (m.108/8); bu durumda sonuç geç olur."));
  child.ceza_turu = penalty_kind::muebbet;
  EXPECT_TRUE(has(sentence_execution(child)->uyarilar,
                  "Suç çocuğa karşı işlendiyse süre 33 yıldır (m.108/8); bu durumda sonuç geç olur."));
  child.tekerrur = recidivism::ilk;
  EXPECT_FALSE(has_prefix(sentence_execution(child)->uyarilar, "Suç çocuğa karşı"));

  sentence_inputs state = terror;
  state.suc_turu = "devlet_guvenligi";
  const auto s = sentence_execution(state);
  ASSERT_TRUE(s->ks);
  EXPECT_TRUE(has(s->uyarilar,
                  "Suç bir örgütün faaliyeti çerçevesinde işlendiyse ağırlaştırılmış müebbette koşullu salıverilme "
                  "hiç uygulanmaz (m.107/16)."));
  state.orgut_faaliyeti = true;
  EXPECT_TRUE(has(sentence_execution(state)->uyarilar,
                  "Devletin güvenliğine, anayasal düzene veya millî savunmaya karşı suçun örgüt faaliyeti "
                  "çerçevesinde işlenmesi nedeniyle ağırlaştırılmış müebbet hapiste koşullu salıverilme hükümleri "
                  "uygulanmaz (m.107/16)."));
}

TEST(Sentence, SupervisedReleaseWindows) {
  // genel, 10 years from 2021-01-01: conditional release on 2026-01-01
  struct window_case {
    const char* name;
    const char* category;
    std::optional<calendar_date> crime;
    special_status status;
    int months;
    const char* basis;
    calendar_date date;
  } const cases[] = {
      {"normal", "genel", d(2021, 1, 1), special_status::yok, 12, "m.105/A/1", d(2025, 1, 1)},
      {"mother", "genel", d(2021, 1, 1), special_status::kadin_0_6, 24, "m.105/A/3-a", d(2024, 1, 1)},
      {"ill", "genel", d(2021, 1, 1), special_status::agir_hasta, 36, "m.105/A/3-b", d(2023, 1, 1)},
      {"30 March 2020 itself", "genel", d(2020, 3, 30), special_status::yok, 36, "geç. m.6/1", d(2023, 1, 1)},
      {"31 March 2020", "genel", d(2020, 3, 31), special_status::yok, 12, "m.105/A/1", d(2025, 1, 1)},
      {"6/2-a with age 70", "genel", d(2019, 5, 1), special_status::yas70, 48, "geç. m.6/2-a", d(2022, 1, 1)},
      {"excluded from 6/1 and 6/2", "kasten_oldurme", d(2019, 5, 1), special_status::yas70, 12, "m.105/A/1",
       d(2026, 9, 2)},
      {"excluded from 6/1 only", "yaralama_yakin", d(2019, 5, 1), special_status::kadin_0_6, 48, "geç. m.6/2-a",
       d(2022, 1, 1)},
      {"6/2-b: supervised from the start", "genel", d(2019, 5, 1), special_status::yas65_agir_hasta, 0,
       "geç. m.6/2-b", d(2021, 1, 1)},
  };
  for (const auto& c : cases) {
    auto in = fixed_term(c.category, 10, d(2021, 1, 1), c.crime);
    in.ozel_durum = c.status;
    const auto r = sentence_execution(in);
    ASSERT_TRUE(r && r->ds) << c.name;
    EXPECT_EQ(r->ds->kapi_ay, c.months) << c.name;
    EXPECT_EQ(r->ds->dayanak, c.basis) << c.name;
    EXPECT_EQ(r->ds->tarih, c.date) << c.name;
  }

  auto on_the_day = fixed_term("genel", 10, d(2021, 1, 1), d(2020, 3, 30));
  const auto r = sentence_execution(on_the_day);
  EXPECT_TRUE(has(r->uyarilar, crime_on_30_march));
  EXPECT_TRUE(has(r->uygulananlar,
                  "Denetimli serbestlik: 30/3/2020’ye kadar işlenen suç: koşullu salıverilmeye 3 yıl kala (geç. m.6/1)."));
  on_the_day.suc_tarihi = d(2020, 3, 29);
  EXPECT_FALSE(has(sentence_execution(on_the_day)->uyarilar, crime_on_30_march));

  auto seventy = fixed_term("genel", 10, d(2021, 1, 1));
  seventy.ozel_durum = special_status::yas70;
  EXPECT_TRUE(has(sentence_execution(seventy)->uyarilar, age_70_no_effect));
  seventy.suc_tarihi = d(2019, 5, 1);
  EXPECT_FALSE(has(sentence_execution(seventy)->uyarilar, age_70_no_effect));
}

TEST(Sentence, MinimumStayMovesAnEarlySupervisedDate) {
  // one year from 2026-01-01: conditional release after 183 days, its window reaches before the start
  const auto r = sentence_execution(fixed_term("genel", 1, d(2026, 1, 1)));
  ASSERT_TRUE(r && r->ds);
  EXPECT_EQ(r->ks->gun, 183);
  EXPECT_EQ(r->ds->tarih, d(2026, 1, 20));  // start + 19 days (18.3 rounded up)
  EXPECT_EQ(r->ds->dayanak, "m.105/A/1, m.105/A/1 onda bir");

  auto month = fixed_term("genel", 0, d(2026, 1, 1));
  month.ceza_ay = 1;
  const auto m = sentence_execution(month);
  EXPECT_EQ(m->ks->gun, 16);
  EXPECT_EQ(m->ds->tarih, d(2026, 1, 6));  // never under 5 days
  EXPECT_TRUE(has(m->uygulananlar,
                  "4/6/2025 ve sonrası suçlarda koşullu salıverilmeye kadar cezaevinde geçirilecek sürenin en az onda "
                  "biri, en az 5 gün cezaevinde geçirilmelidir (m.105/A/1, 7550): 5 gün."));

  // crimes before 4 June 2025 keep the old rule
  const auto old = sentence_execution(fixed_term("genel", 1, d(2026, 1, 1), d(2025, 6, 3)));
  EXPECT_EQ(old->ds->tarih, d(2026, 1, 1));
  EXPECT_FALSE(has_prefix(old->uygulananlar, "4/6/2025 ve sonrası"));
  EXPECT_TRUE(has_prefix(sentence_execution(fixed_term("genel", 1, d(2026, 1, 1), d(2025, 6, 4)))->uygulananlar,
                         "4/6/2025 ve sonrası"));
}

TEST(Sentence, EarlySupervisedReleaseOfTheTransitionalRule) {
  const auto r = sentence_execution(fixed_term("genel", 10, d(2021, 1, 1), d(2022, 5, 1)));
  ASSERT_TRUE(r && r->ds_erken);
  EXPECT_EQ(r->ds->tarih, d(2025, 1, 1));
  EXPECT_EQ(r->ds_erken->kapi_ay, 48);
  EXPECT_EQ(r->ds_erken->dayanak, "geç. m.10/6");
  EXPECT_EQ(r->ds_erken->tarih, d(2022, 1, 1));  // conditional release minus 48 months
  EXPECT_EQ(r->ds_erken->kosul,
            "31/7/2023 ve öncesinde işlenen suç: talep hâlinde ve en az 3 ay açık ceza infaz kurumunda kalmış olmak "
            "şartıyla denetimli serbestlikten 3 yıl erken yararlanılır. Kapalı kurumdaki hükümlü 3 ayını geçirip "
            "açığa ayrılmasına 3 yıl veya daha az kalmışsa açığa ayrılabilir. Tarih, bu en kısa sürelerle "
            "hesaplandı.");

  // a short term: one month in closed prison, and the 4-month floor decides
  const auto s = sentence_execution(fixed_term("genel", 4, d(2023, 1, 1), d(2023, 7, 31)));
  ASSERT_TRUE(s && s->ds_erken);
  EXPECT_EQ(s->ds_erken->tarih, d(2023, 5, 1));
  EXPECT_NE(s->ds_erken->kosul.find("Kapalı kurumdaki hükümlü 1 ayını"), std::string::npos);

  // the 30/3/2020 window widens the early one too
  const auto w = sentence_execution(fixed_term("genel", 20, d(2021, 1, 1), d(2020, 1, 1)));
  ASSERT_TRUE(w && w->ds_erken);
  EXPECT_EQ(w->ds_erken->kapi_ay, 72);
  EXPECT_EQ(w->ds_erken->tarih, d(2025, 1, 2));  // release 2031-01-02 minus 6 years

  EXPECT_FALSE(sentence_execution(fixed_term("genel", 10, d(2024, 1, 1), d(2023, 8, 1)))->ds_erken);
  for (const char* excluded : {"kasten_oldurme_82_def", "teror"}) {
    const auto e = sentence_execution(fixed_term(excluded, 10, d(2021, 1, 1), d(2022, 5, 1)));
    EXPECT_FALSE(e->ds_erken) << excluded;
    EXPECT_TRUE(has(e->uyarilar, no_early_release)) << excluded;
  }
  auto organised = fixed_term("genel", 10, d(2021, 1, 1), d(2022, 5, 1));
  organised.orgut_faaliyeti = true;
  EXPECT_TRUE(has(sentence_execution(organised)->uyarilar, no_early_release));
}

TEST(Sentence, InvalidInputs) {
  struct invalid_case {
    sentence_inputs in;
    const char* message;
  };
  auto with = [](auto change) {
    auto in = fixed_term("genel", 10, d(2026, 1, 1));
    change(in);
    return in;
  };
  const invalid_case cases[] = {
      {with([](sentence_inputs& i) { i.suc_turu = "hirsizlik"; }), "Suç türü seçin."},
      {with([](sentence_inputs& i) { i.hapis_baslangic.reset(); }), "Cezaevine giriş tarihi geçersiz."},
      {with([](sentence_inputs& i) { i.hapis_baslangic = calendar_date(2026, 2, 30); }),
       "Cezaevine giriş tarihi geçersiz."},
      {with([](sentence_inputs& i) { i.suc_tarihi = calendar_date(2025, 13, 1); }), "Suç tarihi geçersiz."},
      {with([](sentence_inputs& i) { i.ceza_yil = 0; }), "Ceza süresi pozitif olmalı."},
      {with([](sentence_inputs& i) { i.ceza_ay = -1; }), "Ceza süresi pozitif olmalı."},
  };
  for (const auto& c : cases) {
    const auto r = sentence_execution(c.in);
    ASSERT_FALSE(r) << c.message;
    EXPECT_EQ(r.error().code, "GECERSIZ_GIRDI");
    EXPECT_EQ(r.error().message, c.message);
  }
  // a life sentence has no term to validate
  auto life = fixed_term("genel", 0, d(2026, 1, 1));
  life.ceza_turu = penalty_kind::muebbet;
  EXPECT_TRUE(sentence_execution(life));
  // a crime after the entry date is suspicious but computed
  const auto late = sentence_execution(fixed_term("genel", 1, d(2026, 1, 1), d(2026, 1, 2)));
  ASSERT_TRUE(late);
  EXPECT_TRUE(has(late->uyarilar, "Suç tarihi cezaevine giriş tarihinden sonra görünüyor; tarihleri kontrol edin."));
}

TEST(Sentence, DurationTextAndCategoryTable) {
  struct duration_case {
    std::int64_t days;
    const char* text;
  } const cases[] = {{0, "0 gün"}, {3652, "10 yıl 2 gün"}, {400, "1 yıl 1 ay 5 gün"}, {30, "1 ay"}, {365, "1 yıl"}};
  for (const auto& c : cases) EXPECT_EQ(sentence_duration_text(c.days), c.text);

  ASSERT_EQ(sentence_categories().size(), 18u);
  // the groups come in display order, each category inside its group
  std::size_t group = 0;
  for (const auto& c : sentence_categories()) {
    while (group < sentence_category_groups().size() && sentence_category_groups()[group] != c.group) ++group;
    ASSERT_LT(group, sentence_category_groups().size()) << c.id;
  }
  EXPECT_EQ(find_sentence_category("teror")->label, "Terör suçları (3713 sayılı Kanun kapsamı)");
  EXPECT_EQ(find_sentence_category("yok"), nullptr);
}

}  // namespace
}  // namespace doravek::calculators
