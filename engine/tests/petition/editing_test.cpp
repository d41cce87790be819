#include "doravek/petition/editing.hpp"

#include <gtest/gtest.h>

namespace doravek::petition {
namespace {

TEST(Reveal, StepsByWhatRemains) {
  const std::string text(900, 'a');
  struct row {
    std::size_t shown;
    bool extends;
    double elapsed;
    std::size_t next;
  };
  const row rows[] = {
      {0, true, 1'249, 0},    // nothing before 1,250 ms
      {0, true, 1'250, 24},   // 900 remaining: capped at 24
      {840, true, 2'000, 842}, // 60 remaining: 2
      {899, true, 2'000, 900}, // one left
      {900, true, 2'000, 900},
      {500, false, 2'000, 24}, // the text no longer extends what is shown: from the start
  };
  for (const auto& r : rows) EXPECT_EQ(reveal_next(text, r.shown, r.extends, r.elapsed), r.next) << r.shown << " " << r.elapsed;
  EXPECT_EQ(reveal_next(std::string(91, 'a'), 0, true, 5'000), 4u);  // ceil(91 / 30)
}

TEST(Reveal, NeverEndsInsideAPair) {
  // "a" then emoji pairs: a step of 2 from 0 would end inside the first pair.
  EXPECT_EQ(reveal_next("a😀😀", 0, true, 2'000), 3u);
}

TEST(Selection, FoundAtItsPlaceElseAnywhere) {
  const std::string text = "Davacı Ali. Davacı Ali. Son.";
  EXPECT_EQ(find_selection(text, "Davacı Ali", 12), 12u);
  EXPECT_EQ(find_selection(text, "Davacı Ali", 5), 0u);
  EXPECT_EQ(find_selection(text, "Son.", 400), 24u);
  EXPECT_EQ(find_selection(text, "Davalı", 0), std::nullopt);
  EXPECT_EQ(find_selection(text, "", 0), std::nullopt);
  EXPECT_EQ(find_selection("𝄞 İş", "İş", 3), 3u);
}

}  // namespace
}  // namespace doravek::petition
