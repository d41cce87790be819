#include "doravek/deadlines/rules.hpp"

#include <gtest/gtest.h>

#include <set>

namespace doravek::deadlines {
namespace {

TEST(RuleTable, IdsOrderAndHolidayExceptionsAsShipped) {
  const auto rules = rule_table();
  ASSERT_EQ(rules.size(), 44u);
  EXPECT_EQ(rules.front().id, "hmk-cevap");
  EXPECT_EQ(rules[11].id, "hmk-yargılamanın-yenilenmesi");  // dotless ı, stored in reminders
  EXPECT_EQ(rules[25].id, "iik-ilamlı-icra-odeme");
  EXPECT_EQ(rules.back().id, "tuketici-ayipli-mal");

  std::set<std::string> ids, no_roll;
  const std::set<std::string> categories = {"HMK", "CMK", "İİK", "İYUK", "Vergi", "AYM", "AİHM", "KVKK", "Tüketici"};
  for (const auto& rule : rules) {
    EXPECT_TRUE(ids.insert(rule.id).second) << rule.id;
    EXPECT_TRUE(categories.count(rule.category)) << rule.id;
    EXPECT_FALSE(rule.name.empty() || rule.start_event.empty() || rule.legal_ref.empty()) << rule.id;
    EXPECT_EQ(rule.amount == 0, rule.id == "hmk-islah") << rule.id;
    if (!rule.tatil_otelemesi) no_roll.insert(rule.id);
    // Only the procedural codes extend terms over the recess.
    const bool extends = rule.category == "HMK" || rule.category == "CMK" || rule.category == "İYUK" ||
                         rule.id == "vergi-dava-acma" || rule.id == "vergi-odeme-emri-dava";
    EXPECT_EQ(rule.adli_tatil != recess_kind::yok, extends) << rule.id;
    EXPECT_EQ(find_rule(rule.id), &rule);
  }
  EXPECT_EQ(no_roll, (std::set<std::string>{"aym-bireysel-basvuru", "aihm-bireysel-basvuru",
                                             "kvkk-veri-sorumlusu-cevap", "kvkk-kurul-sikayet",
                                             "kvkk-kurul-sikayet-mutlak", "tuketici-ayipli-mal"}));
  EXPECT_EQ(find_rule("vergi-uzlasma")->tatil_dayanagi, "VUK m.18");
  EXPECT_EQ(find_rule("vergi-cezalarda-indirim")->tatil_dayanagi, "VUK m.18");
  EXPECT_EQ(find_rule("hmk-gider-avansi")->notes,
            "Kesin süredir; süresinde tamamlanmazsa dava usulden reddedilir.");
  EXPECT_EQ(find_rule("kvkk-kurul-sikayet")->name, "Kurul’a şikâyet (cevaptan itibaren)");
  EXPECT_EQ(find_rule("hmk-yargilamanin-yenilenmesi"), nullptr);
}

TEST(RuleTable, SpotChecksOfTermsAndCitations) {
  struct term_case {
    const char* id;
    term_unit unit;
    int amount;
    const char* legal_ref;
    recess_kind recess;
  } const cases[] = {
      {"hmk-kanun-yolu-harc", term_unit::hafta, 1, "HMK m.344, temyizde m.366", recess_kind::hmk},
      {"hmk-karar-duzeltme", term_unit::gun, 15, "1086 sk. HUMK m.440 (HMK geçici m.3)", recess_kind::hmk},
      {"cmk-yct-itiraz", term_unit::ay, 3, "CMK m.308", recess_kind::cmk},
      {"iik-istihkak-itiraz", term_unit::gun, 3, "İİK m.96", recess_kind::yok},
      {"iik-itirazin-kaldirilmasi", term_unit::ay, 6, "İİK m.68", recess_kind::yok},
      {"iyuk-yd-itiraz", term_unit::gun, 7, "İYUK m.27", recess_kind::iyuk},
      {"vergi-odeme-emri-dava", term_unit::gun, 15, "6183 sk. m.58", recess_kind::iyuk},
      {"aihm-bireysel-basvuru", term_unit::ay, 4, "AİHS m.35/1 (15 No.lu Protokol)", recess_kind::yok},
      {"kvkk-kurul-sikayet-mutlak", term_unit::gun, 60, "KVKK m.14/1", recess_kind::yok},
      {"tuketici-ayipli-mal", term_unit::ay, 24, "6502 sk. m.12", recess_kind::yok},
  };
  for (const auto& c : cases) {
    const deadline_rule* rule = find_rule(c.id);
    ASSERT_NE(rule, nullptr) << c.id;
    EXPECT_EQ(rule->unit, c.unit) << c.id;
    EXPECT_EQ(rule->amount, c.amount) << c.id;
    EXPECT_EQ(rule->legal_ref, c.legal_ref) << c.id;
    EXPECT_EQ(rule->adli_tatil, c.recess) << c.id;
  }
}

TEST(RuleJson, RoundTripsEveryRuleAndRejectsBrokenOnes) {
  for (const auto& rule : rule_table()) {
    const auto back = rule_from_json(nlohmann::json::parse(to_json(rule).dump()));
    ASSERT_TRUE(back) << rule.id;
    EXPECT_EQ(to_json(*back), to_json(rule));
  }
  const nlohmann::json aym = to_json(*find_rule("aym-bireysel-basvuru"));
  EXPECT_EQ(aym["tatilOtelemesi"], false);
  EXPECT_FALSE(to_json(*find_rule("hmk-cevap")).contains("tatilOtelemesi"));

  for (const char* bad : {R"({"id":"x","unit":"yil","amount":1})", R"({"id":"x","unit":"gun","amount":-1})",
                          R"({"id":"x","unit":"gun","amount":1.5})", R"({"id":"x","unit":"gun","amount":1e12})",
                          R"({"unit":"gun","amount":1})", R"({"id":"x","unit":"gun","amount":"3"})", "[]"})
    EXPECT_FALSE(rule_from_json(nlohmann::json::parse(bad))) << bad;
}

TEST(RecessTable, ExtensionsByKind) {
  struct recess_case {
    recess_kind kind;
    int days;
    const char* dayanak;
    const char* sure;
  } const cases[] = {
      {recess_kind::hmk, 7, "HMK m.104", "bir hafta"},
      {recess_kind::cmk, 3, "CMK m.331/4", "üç gün"},
      {recess_kind::iyuk, 7, "İYUK m.8/3", "yedi gün"},
  };
  for (const auto& c : cases) {
    const recess_extension* e = recess_extension_for(c.kind);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->days_after_august, c.days);
    EXPECT_EQ(e->dayanak, c.dayanak);
    EXPECT_EQ(e->sure, c.sure);
  }
  EXPECT_EQ(recess_extension_for(recess_kind::yok), nullptr);
  EXPECT_EQ(roll_forward_citation("İİK"), "İİK m.19");
  EXPECT_EQ(roll_forward_citation("Vergi"), "İYUK m.8/2");
  EXPECT_EQ(roll_forward_citation("CMK"), "CMK m.39/4");
  EXPECT_EQ(roll_forward_citation("KVKK"), "HMK m.93");
}

}  // namespace
}  // namespace doravek::deadlines
