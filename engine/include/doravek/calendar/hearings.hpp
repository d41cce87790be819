#pragma once
// Hearings read out of reminders, and the days on which two of them are too close for one lawyer to
// attend both. Labels come from UYAP imports, the assistant and hand entry: outside text, parsed
// without trusting its shape.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::calendar {

struct hearing_label {
  std::string mahkeme;  // court parts joined with " · "
  std::string esas_no;  // "YYYY/N", empty when the label has none
};

struct hearing {
  std::string id;
  std::string gun;   // YYYY-MM-DD
  std::string saat;  // free text; its first H:MM or HH:MM is the time
  std::string mahkeme;
  std::string esas_no;
};

struct conflict_group {
  std::string gun;
  std::vector<hearing> durusmalar;
  int en_kisa_ara_dk = 0;
};

inline constexpr int default_conflict_window_minutes = 120;

hearing_label parse_hearing_label(std::string_view label);

// A reminder of any kind but `sure` that came from UYAP or names a hearing in its label.
bool is_hearing(std::string_view kind, std::string_view source, std::string_view label);

// Minutes after midnight of the first H:MM / HH:MM in the text, when it names a real time.
std::optional<int> first_time_minutes(std::string_view saat);

std::vector<conflict_group> find_conflicts(const std::vector<hearing>& items,
                                           int window_minutes = default_conflict_window_minutes);

// The request handed to petition drafting for an excuse petition for `target`, one of `group`.
std::string excuse_instruction(const hearing& target, const conflict_group& group);

}  // namespace doravek::calendar
