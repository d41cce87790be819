/*
 * Checks how placeholder blanks in square brackets are recognised and deduplicated, where they sit
 * in UTF-16 units, and how a field name is shown in lower case.
 */
#include "doravek/petition/placeholders.hpp"

#include <gtest/gtest.h>

namespace doravek::petition {
namespace {

TEST(Placeholders, WhatCountsAsABlank) {
  struct row {
    const char* text;
    std::vector<std::string> fields;
  };
  // Counted: two or more capitals, Turkish letters, digits or underscores. Not counted: lower
  // case, spaces, one letter and empty brackets. An unclosed bracket is ignored, and duplicates
  // keep their first-seen order.
  const row rows[] = {
      {"Davacı [DAVACI_ADI], T.C. [TC_NO]", {"DAVACI_ADI", "TC_NO"}},
      {"[ŞÜPHELİ] ve [ĞÇÖ]", {"ŞÜPHELİ", "ĞÇÖ"}},
      {"[A] tek harf, [ab] küçük, [A B] boşluk, [] boş", {}},
      {"[K1] iki karakter, [2025] rakam", {"K1", "2025"}},
      {"iç içe [[TARIH]] ve açık [TARIH", {"TARIH"}},
      {"[ADRES] [ADRES] [TARIH] [ADRES]", {"ADRES", "TARIH"}},
  };
  for (const auto& r : rows) EXPECT_EQ(distinct_placeholders(r.text), r.fields) << r.text;
}

TEST(Placeholders, PositionsAreUtf16Units) {
  // "𝄞" is two units, "ş" one.
  const auto found = find_placeholders("𝄞ş [TARIH] x [TARIH]");
  ASSERT_EQ(found.size(), 2u);
  // 𝄞 (2 units), ş (1) and a space put "[" at 4; end 11 is just past the "]" of the 7-unit
  // [TARIH], and " x " moves the next one to 14.
  EXPECT_EQ(found[0].start, 4u);
  EXPECT_EQ(found[0].end, 11u);
  EXPECT_EQ(found[1].start, 14u);
}

TEST(Placeholders, ShownNameIsPlainLowerCase) {
  const std::pair<const char*, const char*> rows[] = {
      {"TARIH", "tarih"},           {"DAVACI_ADI", "davaci adi"}, {"İŞVEREN", "işveren"},
      {"ÜCRET_TUTARI", "ücret tutarı"}, {"TC_NO_2", "tc no 2"},
  };
  // "ücret tutarı" would need a dotless ı the field does not have: plain i is what comes out.
  EXPECT_EQ(shown_name("ÜCRET_TUTARI"), "ücret tutari");
  // Underscores become spaces and İ lowers to i; the ÜCRET_TUTARI row is skipped because the check
  // above expects plain i.
  for (const auto& [field, shown] : rows)
    if (std::string(field) != "ÜCRET_TUTARI") EXPECT_EQ(shown_name(field), shown) << field;
}

}  // namespace
}  // namespace doravek::petition
