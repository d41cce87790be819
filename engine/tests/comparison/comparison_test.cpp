#include <gtest/gtest.h>

#include "doravek/comparison/comparison.hpp"

namespace doravek::comparison {
namespace {

// A row as "type:old|new", enough to read the order of a whole comparison at a glance.
std::string shape(const row& r) {
  switch (r.type) {
    case row_type::equal: return "=" + r.old_text;
    case row_type::added: return "+" + r.new_text;
    case row_type::removed: return "-" + r.old_text;
    case row_type::changed: return "~" + r.old_text + "|" + r.new_text;
  }
  return "?";
}

std::vector<std::string> shapes(const result& compared) {
  std::vector<std::string> out;
  for (const auto& r : compared.rows) out.push_back(shape(r));
  return out;
}

std::string lines(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += p + "\n";
  return out;
}

std::string repeat(const std::string& piece, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

std::string numbered_lines(std::size_t count, const std::string& stem = "Madde ") {
  std::string out;
  for (std::size_t i = 1; i <= count; ++i) out += stem + std::to_string(i) + " hükmü.\n";
  return out;
}

TEST(Comparison, RowsOfTheDocumentCases) {
  const std::string d1 = "Kira bedeli her ay peşin ödenir.";
  const std::string d2 = "Kiracı taşınmazı özenle kullanmakla yükümlüdür ve komşulara saygı gösterir.";
  const std::string n1 = "Taraflar arabuluculuğa başvurmayı kabul eder.";
  const std::string n2 = "Uyuşmazlıklarda İstanbul mahkemeleri yetkilidir.";
  const std::string n3 = "Kiracı taşınmazı özenle kullanmakla yükümlüdür ve komşulara saygı göstermelidir.";
  struct compare_case {
    const char* what;
    std::string old_text, new_text;
    std::vector<std::string> rows;
  };
  const compare_case cases[] = {
      {"identical documents: only equal rows", lines({"Birinci madde.", "İkinci madde."}), lines({"Birinci madde.", "İkinci madde."}),
       {"=Birinci madde.", "=İkinci madde."}},
      {"case and spacing are no difference; İ is i and I is ı",
       lines({"İSTANBUL  İLİ   KADIKÖY", "IRMAK KIYISI"}), lines({"istanbul ili kadıköy", "ırmak kıyısı"}),
       {"=İSTANBUL  İLİ   KADIKÖY", "=IRMAK KIYISI"}},
      {"but I is not i", lines({"KIRMIZI"}), lines({"kirmizi"}), {"-KIRMIZI", "+kirmizi"}},
      {"a reworded paragraph is one changed row", lines({"Açılış.", d2}), lines({"Açılış.", n3}),
       {"=Açılış.", "~" + d2 + "|" + n3}},
      {"a new paragraph in place of another is removed and added", lines({"Açılış.", d1}), lines({"Açılış.", n2}),
       {"=Açılış.", "-" + d1, "+" + n2}},
      {"only D2 pairs with N3: D1 removed, N1 and N2 added, then D2/N3 changed", lines({"Açılış.", d1, d2, "Kapanış."}),
       lines({"Açılış.", n1, n2, n3, "Kapanış."}), {"=Açılış.", "-" + d1, "+" + n1, "+" + n2, "~" + d2 + "|" + n3, "=Kapanış."}},
      {"on an LCS tie the old clause is deleted first", lines({"Alfa.", "Beta."}), lines({"Beta.", "Alfa."}),
       {"-Alfa.", "=Beta.", "+Alfa."}},
      {"a similarity of exactly 0.3 does not pair", lines({"a b c d e f"}), lines({"a b c x y z w"}),
       {"-a b c d e f", "+a b c x y z w"}},
      {"of two equally similar insertions the first is paired", lines({"a b c d"}), lines({"a b c e", "a b c f"}),
       {"~a b c d|a b c e", "+a b c f"}},
      {"two reworded paragraphs that swapped places keep the new document's order",
       lines({"a b c d", "p q r s"}), lines({"p q r t", "a b c e"}), {"+p q r t", "~a b c d|a b c e", "-p q r s"}},
      {"an empty side", "", lines({"Yeni metin."}), {"+Yeni metin."}},
  };
  for (const auto& c : cases) {
    const result got = compare(c.old_text, c.new_text);
    EXPECT_EQ(shapes(got), c.rows) << c.what;
    EXPECT_FALSE(got.truncated) << c.what;
  }
}

TEST(Comparison, SummaryCountsRowsByType) {
  const result same = compare("Aynı.\nMetin.", "aynı.\n  metin.  ");
  EXPECT_EQ(same.counts.differences(), 0u);
  const result mixed = compare(lines({"Açılış.", "Silinen paragraf burada.", "a b c d"}), lines({"Açılış.", "a b c e", "Eklenen."}));
  EXPECT_EQ(mixed.counts.added, 1u);
  EXPECT_EQ(mixed.counts.removed, 1u);
  EXPECT_EQ(mixed.counts.changed, 1u);
}

TEST(Clauses, LinesAndSentencesMeasuredInUtf16Units) {
  const std::string sentence = std::string(148, 'a') + ".";  // 149 units
  struct clause_case {
    const char* what;
    std::string text;
    std::vector<std::string> clauses;
  };
  const clause_case cases[] = {
      {"a 300-character line of two sentences is two clauses", sentence + " " + sentence + " " + std::string(1, 'b'),
       {sentence, sentence, "b"}},
      {"line breaks of any kind and blank lines separate; lines are trimmed", "  bir \r\n\r\n\n iki\rüç  ", {"bir", "iki", "üç"}},
      {"280 Turkish letters stay one clause (UTF-16, not bytes)", "  " + repeat("ş", 277) + ". ğ  ", {repeat("ş", 277) + ". ğ"}},
      {"a character outside the BMP counts two units", repeat("𝔸", 139) + ". xy", {repeat("𝔸", 139) + ".", "xy"}},
      {"a stop needs white space after it", std::string(200, 'x') + ".5 ve " + std::string(100, 'y') + "; son",
       {std::string(200, 'x') + ".5 ve " + std::string(100, 'y') + ";", "son"}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_clauses(c.text).clauses, c.clauses) << c.what;
}

TEST(Clauses, TheClauseLimitFinishesItsLineAndMarksTheRest) {
  const std::string two_sentences = std::string(149, 'a') + ". " + std::string(149, 'b') + ".";
  struct limit_case {
    const char* what;
    std::string text;
    std::size_t clauses;
    bool truncated;
  };
  const limit_case cases[] = {
      {"exactly 1 200 lines: nothing left out", numbered_lines(1200), 1200, false},
      {"1 200 lines and blank ones after: nothing left out", numbered_lines(1200) + "\n  \n", 1200, false},
      {"1 201 lines: the last is left out", numbered_lines(1201), 1200, true},
      {"the line that reaches the limit is finished", numbered_lines(1199) + two_sentences + "\nsonra", 1201, true},
      {"but one line of short sentences stops at the ceiling", numbered_lines(1199) + [] {
         std::string s;
         for (int i = 0; i < 400; ++i) s += "Cümle " + std::to_string(i) + ". ";
         return s;
       }(),
       clause_ceiling, true},
  };
  for (const auto& c : cases) {
    const clause_list got = split_clauses(c.text);
    EXPECT_EQ(got.clauses.size(), c.clauses) << c.what;
    EXPECT_EQ(got.truncated, c.truncated) << c.what;
  }
}

TEST(Comparison, ACutComparisonNeverClaimsIdentity) {
  // The same first 1 200 clauses, a different tail.
  const result cut = compare(numbered_lines(1200) + "Eski son.", numbered_lines(1200) + "Yeni son.");
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(cut.counts.differences(), 0u);
  const std::string text = conversation_text("a.docx", "b.docx", cut);
  EXPECT_TRUE(text.ends_with("\nKarşılaştırılan kısımda fark bulunamadı.")) << text;
  EXPECT_EQ(text.find("İki belge arasında"), std::string::npos);
  EXPECT_NE(text.find("yalnız ilk 1200 paragraf karşılaştırıldı"), std::string::npos);

  const result whole = compare(numbered_lines(3), numbered_lines(3));
  EXPECT_EQ(conversation_text("a.docx", "b.docx", whole),
            "Karşılaştırılan belgeler: \"a.docx\" (eski) ↔ \"b.docx\" (yeni)\nİki belge arasında fark bulunamadı.");
}

TEST(WordDiff, AlignsWordsAndMergesRemovalsBeforeAdditions) {
  const auto diff = word_diff("Kira  bedeli aylık 5000 TL", "KİRA bedeli yıllık 60000 TL olarak");
  const std::vector<word_item> old_words{{word_type::equal, "Kira"}, {word_type::equal, "bedeli"}, {word_type::remove, "aylık"},
                                         {word_type::remove, "5000"}, {word_type::equal, "TL"}};
  const std::vector<word_item> new_words{{word_type::equal, "KİRA"}, {word_type::equal, "bedeli"}, {word_type::add, "yıllık"},
                                         {word_type::add, "60000"}, {word_type::equal, "TL"}, {word_type::add, "olarak"}};
  EXPECT_EQ(diff.old_words, old_words);
  EXPECT_EQ(diff.new_words, new_words);
  EXPECT_FALSE(diff.capped);
  const std::vector<word_item> merged{{word_type::equal, "KİRA"}, {word_type::equal, "bedeli"}, {word_type::remove, "aylık"},
                                      {word_type::remove, "5000"}, {word_type::add, "yıllık"},  {word_type::add, "60000"},
                                      {word_type::equal, "TL"},   {word_type::add, "olarak"}};
  EXPECT_EQ(merge(diff.old_words, diff.new_words), merged);
}

std::string words(const std::string& stem, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += stem + std::to_string(i) + " ";
  return out;
}

TEST(WordDiff, ATableBeyondTheCapKeepsTheEndsAndJoinsTheMiddle) {
  // 50 000-character clauses without a stop: 2 × 6 000 words, far past 1.44 million cells.
  const std::string old_text = "Baş söz " + words("eski", 6000) + "son söz";
  const std::string new_text = "baş söz " + words("yeni", 6000) + "son söz";
  ASSERT_GT(old_text.size(), 40'000u);
  const auto diff = word_diff(old_text, new_text);
  EXPECT_TRUE(diff.capped);
  ASSERT_EQ(diff.old_words.size(), 5u);
  ASSERT_EQ(diff.new_words.size(), 5u);
  EXPECT_EQ(diff.old_words[1], (word_item{word_type::equal, "söz"}));
  EXPECT_EQ(diff.old_words[2].type, word_type::remove);
  EXPECT_EQ(diff.old_words[2].text, words("eski", 6000).substr(0, words("eski", 6000).size() - 1));
  EXPECT_EQ(diff.new_words[2].type, word_type::add);
  EXPECT_EQ(diff.new_words[4], (word_item{word_type::equal, "söz"}));

  // Through a whole comparison: a long clause with every tenth word reworded is one changed row
  // whose middle, from the first change to the last, is one removal.
  std::string original, revised, middle;
  for (int i = 0; i < 6000; ++i) {
    const std::string word = "kelime" + std::to_string(i);
    original += word + " ";
    revised += (i >= 10 && i % 10 == 0 ? "yeni" + std::to_string(i) : word) + " ";
    if (i >= 10 && i <= 5990) middle += (middle.empty() ? "" : " ") + word;
  }
  const result long_clause = compare(original, revised);
  ASSERT_EQ(long_clause.rows.size(), 1u);
  ASSERT_EQ(long_clause.rows[0].type, row_type::changed);
  ASSERT_EQ(long_clause.rows[0].old_words.size(), 20u);
  EXPECT_EQ(long_clause.rows[0].old_words[10], (word_item{word_type::remove, middle}));

  // Past the cap as a whole but with a small unmatched middle: still aligned word by word.
  const std::string shared = words("ortak", 1500);
  const auto exact = word_diff(shared + "eski " + shared, shared + "yeni " + shared);
  EXPECT_FALSE(exact.capped);
  EXPECT_EQ(exact.old_words.size(), 3001u);
  EXPECT_EQ(exact.old_words[1500], (word_item{word_type::remove, "eski"}));
  EXPECT_EQ(exact.new_words[1500], (word_item{word_type::add, "yeni"}));
}

TEST(ConversationText, ListsDifferencesUpTo200Lines) {
  std::string old_text, new_text;
  for (int i = 0; i < 205; ++i) new_text += "Eklenen paragraf " + std::to_string(i) + ".\n";
  const result many = compare("Açılış.\nEski kapanış cümlesi burada.", "Açılış.\nYeni bir metin.\n" + new_text);
  const std::string text = conversation_text("eski.docx", "yeni.docx", many);
  EXPECT_TRUE(text.starts_with("Karşılaştırılan belgeler: \"eski.docx\" (eski) ↔ \"yeni.docx\" (yeni)\n"
                               "Özet: 206 ekleme, 1 çıkarma, 0 değişiklik\n\nFarklar:\n- [Çıkarıldı] Eski kapanış cümlesi burada.\n"
                               "- [Eklendi] Yeni bir metin.\n"))
      << text.substr(0, 300);
  EXPECT_TRUE(text.ends_with("- [Eklendi] Eklenen paragraf 197.\n… (fark listesi kırpıldı)")) << text.substr(text.size() - 200);

  const result changed = compare("a b c d", "a b c e");
  EXPECT_EQ(conversation_text("x", "y", changed),
            "Karşılaştırılan belgeler: \"x\" (eski) ↔ \"y\" (yeni)\nÖzet: 0 ekleme, 0 çıkarma, 1 değişiklik\n\nFarklar:\n"
            "- [Değişti] Eski: a b c d → Yeni: a b c e");
}

}  // namespace
}  // namespace doravek::comparison
