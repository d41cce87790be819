#include "doravek/deadlines/scan.hpp"

#include <gtest/gtest.h>

namespace doravek::deadlines {
namespace {

std::string repeat(const std::string& part, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

TEST(TextHash, SameKeyAsTheInterfaceComputes) {
  // Expected keys computed by the JavaScript expression on the same strings.
  struct hash_case {
    std::string text;
    const char* key;
  } const cases[] = {
      {"", "45h:0"},
      {"a", "3t3a:1"},
      {"Tebliğ tarihi 11.07.2026", "1ga918k:24"},
      {"İİK m.68 — süre 😀 sonu", "1yia76d:23"},  // the emoji counts as two units
      {repeat("x", 1000), "16i783p:1000"},    // wraps around 32 bits many times
  };
  for (const auto& c : cases) EXPECT_EQ(text_hash(c.text), c.key) << c.text.substr(0, 30);
  EXPECT_NE(text_hash("ab"), text_hash("ba"));
}

TEST(WorthScanning, TwoHundredUnitsAfterTrimming) {
  struct scan_case {
    std::string text;
    bool worth;
  } const cases[] = {
      {"  \n" + repeat("a", 199) + " \t\n", false},  // 199 characters without the blanks
      {"\u00a0" + repeat("a", 200), true},
      {repeat("ç", 199), false},
      {repeat("😀", 100), true},  // 200 UTF-16 units
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(worth_scanning(c.text), c.worth) << c.text.size();
}

std::vector<std::string> ids(const std::vector<const deadline_rule*>& rules) {
  std::vector<std::string> out;
  for (const auto* rule : rules) out.push_back(rule->id);
  return out;
}

TEST(SuggestRules, CitationsAndNamesRankedBestFirst) {
  struct suggest_case {
    const char* what;
    const char* answer;
    const char* question;
    std::vector<std::string> expected;
  } const cases[] = {
      {"citation and name of one rule",
       "Cevap dilekçesi süresi HMK m.127 uyarınca iki haftadır; süre dava dilekçesinin tebliğinden "
       "başlar.",
       "", {"hmk-cevap"}},
      {"a short answer yields nothing, the question still counts; possessive suffix and ordinal",
       "HMK m.127", "HMK’nın 345. maddesi neyi düzenler?", {"hmk-istinaf"}},
      {"score first, then position; at most four",
       "İstinaf süresi iki haftadır (HMK m.345). İtirazın iptali davası ise İİK m.67 uyarınca bir yıl "
       "içinde açılır; itirazın kaldırılması için İİK m.68 altı ay süre verir.",
       "",
       {"hmk-istinaf", "iik-itirazin-iptali", "iik-itirazin-kaldirilmasi", "cmk-istinaf"}},
      {"names count only next to a deadline word",
       "İstinaf başvurusunu Ankara Bölge Adliye Mahkemesine yaptık, dosya hâlâ incelemede bekliyor.",
       "", {}},
      {"the article must be the whole number",
       "Borçlu İİK m.60 hükmünü ve İİK m.6 kuralını, HMK m.1270 diye bir madde olmadığını bilmiyordu.",
       "", {"iik-mal-beyani"}},
      {"numbered laws with sk. and 'madde'",
       "Bu konuda 6502 sk. m.70 ile KVKK madde 13 birlikte değerlendirilmeli, ayrıntıya girmeden.",
       "", {"tuketici-hakem-itiraz", "kvkk-veri-sorumlusu-cevap"}},
      {"the question's rules follow the answer's, without repeats",
       "Cevap dilekçesi süresi HMK m.127 uyarınca iki haftadır; süre dava dilekçesinin tebliğinden "
       "başlar.",
       "HMK m.127 ve HMK m.345 birlikte", {"hmk-cevap", "hmk-istinaf"}},
      {"nothing to find", "Bugün hava çok güzel, adliyeye yürüyerek gittik ve döndük, sonra çay içtik.",
       "Merhaba", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(suggest_rules_for_answer(c.answer, c.question)), c.expected) << c.what;
}

}  // namespace
}  // namespace doravek::deadlines
