/*
 * Parses hearing labels and times, finds same-day hearings that start close together, and writes a
 * Turkish instruction for an excuse petition. parse_hearing_label splits a label on the middle-dot
 * separator, drops a leading "duruşma" part, takes the first year/number part as the esas number
 * and joins the rest into the court name. find_conflicts groups hearings by day string and sorts
 * them by the first clock time in saat. It then chains neighbours whose gap from the previous kept
 * hearing is under the window into groups of two or more. excuse_instruction lists the other
 * members of one such group.
 */
#include "doravek/calendar/hearings.hpp"

#include <algorithm>
#include <cstdio>
#include <map>

#include "doravek/legaldata/calendar_date.hpp"
#include "doravek/text/turkish.hpp"

namespace doravek::calendar {
namespace {

constexpr std::string_view separator = " · ";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Always returns at least one part. Empty parts are kept, so a trailing separator yields an empty
// last part.
std::vector<std::string_view> split_parts(std::string_view label) {
  std::vector<std::string_view> parts;
  for (;;) {
    const auto at = label.find(separator);
    parts.push_back(text::trim(label.substr(0, at)));
    if (at == std::string_view::npos) break;
    label.remove_prefix(at + separator.size());
  }
  return parts;
}

// "2024/512": a four-digit year, a slash and a file number.
bool is_esas_number(std::string_view part) {
  // The slash must be at index 4, the length 6 to 16, and every other character a digit:
  // "2024/512" passes.
  const auto slash = part.find('/');
  if (slash != 4 || part.size() < 6 || part.size() > 16) return false;
  for (std::size_t i = 0; i < part.size(); ++i)
    if (i != slash && !is_ascii_digit(part[i])) return false;
  return true;
}

std::string two_digits(int value) {
  char buffer[4];
  // value % 100 keeps the output at two digits, which fits the four-byte buffer along with the
  // terminator.
  std::snprintf(buffer, sizeof buffer, "%02d", value % 100);
  return buffer;
}

std::string clock_text(int minutes) { return two_digits(minutes / 60) + ":" + two_digits(minutes % 60); }

std::string file_text(const hearing& h) {
  std::string names = h.mahkeme;
  if (!h.esas_no.empty()) names += (names.empty() ? "" : " ") + h.esas_no;
  if (names.empty()) return "ilgili dosya";
  return names + " esas sayılı dosya";
}

std::string day_text(std::string_view gun) {
  const auto date = calendar_date::parse_iso(gun);
  // Text that is not an ISO date is shown unchanged.
  return date ? date->dmy() : std::string(gun);
}

std::string time_text(const hearing& h) {
  const auto minutes = first_time_minutes(h.saat);
  return minutes ? clock_text(*minutes) : std::string(text::trim(h.saat));
}

struct timed {
  const hearing* item;
  int minutes;
};

void close_cluster(std::vector<timed>& cluster, int smallest_gap, const std::string& gun,
                   std::vector<conflict_group>& groups) {
  // Single-hearing clusters are dropped; the cluster is cleared in every case.
  if (cluster.size() >= 2) {
    conflict_group group{gun, {}, smallest_gap};
    for (const auto& t : cluster) group.durusmalar.push_back(*t.item);
    groups.push_back(std::move(group));
  }
  cluster.clear();
}

}  // namespace

hearing_label parse_hearing_label(std::string_view label) {
  auto parts = split_parts(label);
  // Only the first part is checked, after Turkish lower-casing.
  if (!parts.empty() && text::to_lower_tr(parts.front()) == "duruşma") parts.erase(parts.begin());
  hearing_label parsed;
  for (const auto part : parts) {
    if (part.empty()) continue;
    // Only the first part that looks like an esas number is taken; any later one is added to the
    // court name.
    if (parsed.esas_no.empty() && is_esas_number(part)) {
      parsed.esas_no = std::string(part);
      continue;
    }
    if (!parsed.mahkeme.empty()) parsed.mahkeme += separator;
    parsed.mahkeme += part;
  }
  return parsed;
}

bool is_hearing(std::string_view kind, std::string_view source, std::string_view label) {
  // Deadline entries never count, and uyap-sourced entries always do.
  if (kind == "sure") return false;
  return source == "uyap" || text::to_lower_tr(label).find("duruşma") != std::string::npos;
}

std::optional<int> first_time_minutes(std::string_view saat) {
  // Each colon is tried in turn; it needs a digit before it and two digits after. "Saat
  // 9:30-10:00" yields 570. The first match that fits the pattern ends the scan, even if it is out
  // of range.
  for (std::size_t colon = saat.find(':'); colon != std::string_view::npos; colon = saat.find(':', colon + 1)) {
    if (colon == 0 || !is_ascii_digit(saat[colon - 1])) continue;
    if (colon + 2 >= saat.size()) continue;
    if (!is_ascii_digit(saat[colon + 1]) || !is_ascii_digit(saat[colon + 2])) continue;
    int hours = saat[colon - 1] - '0';
    if (colon >= 2 && is_ascii_digit(saat[colon - 2])) hours += 10 * (saat[colon - 2] - '0');
    const int minutes = 10 * (saat[colon + 1] - '0') + (saat[colon + 2] - '0');
    if (hours > 23 || minutes > 59) return std::nullopt;
    return hours * 60 + minutes;
  }
  return std::nullopt;
}

std::vector<conflict_group> find_conflicts(const std::vector<hearing>& items, int window_minutes) {
  std::map<std::string, std::vector<timed>> by_day;
  for (const auto& item : items)
    if (const auto minutes = first_time_minutes(item.saat)) by_day[item.gun].push_back({&item, *minutes});

  std::vector<conflict_group> groups;
  for (auto& [gun, day] : by_day) {
    // A stable sort keeps input order for hearings at the same minute.
    std::stable_sort(day.begin(), day.end(), [](const timed& a, const timed& b) { return a.minutes < b.minutes; });
    std::vector<timed> cluster;
    int smallest_gap = 0;
    for (const auto& current : day) {
      if (cluster.empty()) {
        cluster.push_back(current);
        continue;
      }
      const timed& previous = cluster.back();
      // The gap is measured from the last kept hearing, so a chain can span more than the window:
      // with 60 minutes, 9:00, 9:45 and 10:30 form one group.
      const int gap = current.minutes - previous.minutes;
      // A second import of the same hearing; without an esas number nothing proves it is the same.
      if (gap == 0 && !current.item->esas_no.empty() && current.item->esas_no == previous.item->esas_no) continue;
      if (gap < window_minutes) {
        // smallest_gap restarts whenever the cluster holds just one hearing.
        smallest_gap = cluster.size() == 1 ? gap : std::min(smallest_gap, gap);
        cluster.push_back(current);
        continue;
      }
      close_cluster(cluster, smallest_gap, gun, groups);
      cluster.push_back(current);
    }
    close_cluster(cluster, smallest_gap, gun, groups);
  }
  return groups;
}

std::string excuse_instruction(const hearing& target, const conflict_group& group) {
  std::string others;
  for (const auto& other : group.durusmalar) {
    // The target is skipped by id, so every entry sharing its id is left out of the list.
    if (other.id == target.id) continue;
    if (!others.empty()) others += ", ";
    others += "saat " + time_text(other) + " " + file_text(other);
  }
  return file_text(target) + " için " + day_text(target.gun) + " günü saat " + time_text(target) +
         " duruşmasına mazeret dilekçesi hazırla. Mazeret: aynı gün " + others +
         " duruşmam var. Duruşmanın ertelenmesini ya da e-Duruşma ile katılmama izin verilmesini talep et; "
         "hangisini istediğimi ve mazereti belgeleyecek bilgiyi sor.";
}

}  // namespace doravek::calendar
