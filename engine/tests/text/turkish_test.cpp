/*
 * Tests the Turkish-aware text helpers: case mapping that keeps dotted İ/i and dotless I/ı apart,
 * capitalisation, letter and space classes, fold and trim. Letters outside Turkish follow ordinary
 * Unicode case rules, as the German, Cyrillic and Latin-extended rows show.
 */
#include "doravek/text/turkish.hpp"

#include <gtest/gtest.h>

namespace doravek::text {
namespace {

// One input and its expected output, shared by the table-driven checks below.
struct case_pair {
  const char* input;
  const char* expected;
};

TEST(TurkishCase, LowerAndUpperKeepTheDottedAndDotlessI) {
  const case_pair lower[] = {
      {"İSTANBUL", "istanbul"},   {"ISPARTA", "ısparta"},     {"ÇĞÖŞÜ", "çğöşü"},
      {"IĞDIR İLİ", "ığdır ili"}, {"Â Î Û", "â î û"},         {"Ärger ÀÉ", "ärger àé"},
      {"ДОБРО", "добро"},         {"123 - ?", "123 - ?"},
  };
  for (const auto& c : lower) EXPECT_EQ(to_lower_tr(c.input), c.expected) << c.input;

  const case_pair upper[] = {
      {"istanbul", "İSTANBUL"}, {"ısparta", "ISPARTA"}, {"çğöşü", "ÇĞÖŞÜ"},
      {"straße", "STRASSE"},    {"ÿ", "Ÿ"},             {"ž ĺ", "Ž Ĺ"},
  };
  // Upper-casing may lengthen the text: "straße" becomes "STRASSE", so callers cannot assume byte
  // or letter counts are kept.
  for (const auto& c : upper) EXPECT_EQ(to_upper_tr(c.input), c.expected) << c.input;
}

TEST(TurkishCase, CapitalizeUsesTurkishRules) {
  EXPECT_EQ(capitalize_tr("İSTANBUL"), "İstanbul");
  EXPECT_EQ(capitalize_tr("ıĞDIR"), "Iğdır");
  EXPECT_EQ(capitalize_tr("izmir"), "İzmir");
  EXPECT_EQ(capitalize_tr(""), "");
}

TEST(TurkishCase, LetterClasses) {
  EXPECT_TRUE(is_upper_tr(U'İ'));
  EXPECT_TRUE(is_upper_tr(U'I'));
  EXPECT_TRUE(is_lower_tr(U'ı'));
  EXPECT_TRUE(is_lower_tr(U'ß'));
  EXPECT_FALSE(is_letter(U'5'));
  EXPECT_FALSE(is_letter(U'-'));
  EXPECT_TRUE(is_letter(U'ş'));
  // U+00A0 no-break space and U+2009 thin space both count as space for splitting and trimming.
  EXPECT_TRUE(is_space(0x00A0));
  EXPECT_TRUE(is_space(0x2009));
  EXPECT_FALSE(is_space(0x200B));  // zero-width space is not white space in JavaScript either
}

TEST(TurkishFold, FoldsCaseMarksAndSpace) {
  const case_pair cases[] = {
      {"  Şükrü   ÖZTÜRK ", "sukru ozturk"},
      {"IŞIK", "isik"},
      {"İĞNE", "igne"},
      {"Hâkim\u00a0\tKâtip", "hakim katip"},
      {"Çağlayan\nAdliyesi", "caglayan adliyesi"},
      {"\u3000\u2003", ""},
      {"Émile", "émile"},  // only the Turkish marks are stripped
  };
  // fold lowercases the Turkish way, removes only the marks of ç, ğ, ı, ö, ş, ü and the circumflex
  // vowels, turns every run of white space into one ASCII space and trims the ends.
  for (const auto& c : cases) EXPECT_EQ(fold(c.input), c.expected) << c.input;
}

TEST(TurkishFold, TrimLeavesInnerSpace) {
  // trim strips Unicode white space such as U+00A0 and U+2028 only at the two ends; inner runs
  // stay as they are.
  EXPECT_EQ(trim("\u00a0 a  b \u2028"), "a  b");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim("x"), "x");
}

}  // namespace
}  // namespace doravek::text
