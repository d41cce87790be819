#include "doravek/conversation/pattern.hpp"

#include <gtest/gtest.h>

using doravek::conversation::pattern;

namespace {

struct pattern_case {
  const char* source;
  bool ignore_case;
  const char* text;
  bool found;
};

TEST(Pattern, MatchesLikeTheRegularExpressionItTranscribes) {
  const pattern_case cases[] = {
      // alternation inside groups with optional tails and backtracking
      {"a(?:bc|b)c", false, "xabcx", true},
      {"a(?:bc|b)c", false, "xabx", false},
      // \p{L} on Turkish letters, negative look-ahead after a greedy run
      {"aç(?:[ıi]n)?(?![\\p{L}])", true, "dosyayı AÇIN lütfen", true},
      {"aç(?:[ıi]n)?(?![\\p{L}])", true, "açıklar mısın", false},
      {"(?:^|[^\\p{L}])düzenle\\p{L}*", true, "Düzenleyelim", true},
      {"(?:^|[^\\p{L}])düzenle\\p{L}*", true, "yeniden-düzenle", true},
      {"(?:^|[^\\p{L}])düzenle\\p{L}*", true, "yenidendüzenle", false},
      // \s* between words, bounded repetition, digits
      {"karşı\\s*argüman", true, "KARŞI   ARGÜMAN ver", true},
      {"\\[[A-ZÇĞİÖŞÜ][A-ZÇĞİÖŞÜ_]{2,15}_\\d{1,3}\\]", false, "Sayın [MÜVEKKİL_12],", true},
      {"\\[[A-ZÇĞİÖŞÜ][A-ZÇĞİÖŞÜ_]{2,15}_\\d{1,3}\\]", false, "[AB_1]", false},
      {"\\[[A-ZÇĞİÖŞÜ][A-ZÇĞİÖŞÜ_]{2,15}_\\d{1,3}\\]", false, "[TCKN_1234]", false},
      {"\\[[A-ZÇĞİÖŞÜ][A-ZÇĞİÖŞÜ_]{2,15}_\\d{1,3}\\]", false, "[tckn_1]", false},
      // word boundaries count Turkish letters as word characters
      {"\\bşunu\\b", true, "şunu aç", true},
      {"\\bbunu\\b", true, "bunuç", false},
      // the dotted and dotless i are one letter when case is ignored
      {"incele", true, "İNCELE", true},
      {"incele", true, "INCELE", true},
  };
  for (const auto& c : cases) {
    const pattern p(c.source, c.ignore_case ? pattern::case_mode::ignore_case : pattern::case_mode::exact);
    EXPECT_EQ(p.search(c.text), c.found) << c.source << " on " << c.text;
  }
}

}  // namespace
