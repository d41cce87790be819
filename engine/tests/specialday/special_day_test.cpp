/*
 * Tests that greeting_for maps a calendar date to an optional greeting with an id, a kind and a
 * text, and gives no value on ordinary days. The cases cover a remembrance day against
 * celebrations, the last day of a multi-day holiday and the day after it, two occasions on one
 * date joined into one id with "+", and texts that carry an ordinal year number.
 */
#include "doravek/specialday/special_day.hpp"

#include <gtest/gtest.h>

namespace doravek::specialday {
namespace {

TEST(SpecialDay, ChoosesTheGreetingOfTheDay) {
  const struct {
    int y, m, d;
    const char* id;  // nullptr: no banner
    const char* kind;
    const char* text_start;
  } cases[] = {
      {2026, 11, 10, "10-kasim", "remembrance", "Cumhuriyetimizin kurucusu Gazi Mustafa Kemal Atatürk'ü aramızdan ayrılışının 88. yılında"},
      {2027, 3, 9, "ramazan-bayrami", "celebration", "Ramazan Bayramınız mübarek olsun."},
      {2027, 3, 11, "ramazan-bayrami", "celebration", "Ramazan"},
      {2027, 3, 12, nullptr, nullptr, nullptr},  // the fourth day is no longer Ramazan Bayramı
      {2027, 5, 19, "kurban-bayrami+19-mayis", "celebration", "Kurban Bayramınız mübarek olsun. 19 Mayıs"},
      {2027, 5, 20, nullptr, nullptr, nullptr},
      {2026, 10, 29, "29-ekim", "celebration", "Cumhuriyetimizin 103. yılında 29 Ekim"},
      {2026, 9, 1, "adli-yil", "celebration", "Yeni adli yıl başladı. 2026-2027 adli yılının"},
      {2026, 12, 15, nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const auto got = greeting_for(c.y, c.m, c.d);
    // A null id marks a date that must yield no value, so kind and text are left unused for that
    // row.
    if (c.id == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.y << "-" << c.m << "-" << c.d;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(got->id, c.id);
    EXPECT_EQ(got->kind, c.kind);
    // rfind with position 0 can only match at the very start, so this checks a prefix of the
    // greeting rather than the whole text.
    EXPECT_EQ(got->text.rfind(c.text_start, 0), 0u) << got->text;
  }
}

TEST(SpecialDay, RemembranceStandsAlone) {
  const auto got = greeting_for(2026, 11, 10);
  ASSERT_TRUE(got.has_value());
  // The remembrance text must not contain the celebratory word "kutlu", even though other
  // greetings may.
  EXPECT_EQ(got->text.find("kutlu"), std::string::npos);
}

}  // namespace
}  // namespace doravek::specialday
