#pragma once
// The greeting banner of the main frame: national days, the judicial year, religious holidays.
#include <optional>
#include <string>

namespace doravek::specialday {

struct greeting {
  std::string id;    // ids of every matching day joined with "+"
  std::string kind;  // "celebration" or "remembrance"
  std::string text;  // texts joined with a space
};

// The greeting for a calendar day (the caller decides which day: today in Istanbul, or a date
// given for preview). A remembrance day stands alone; religious holidays come before fixed days.
std::optional<greeting> greeting_for(int year, int month, int day);

}  // namespace doravek::specialday
