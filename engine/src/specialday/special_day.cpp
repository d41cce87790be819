/*
 * Picks the greeting for a calendar day from a table of fixed yearly dates and a table of
 * religious holiday first days. greeting_for first looks for a remembrance day, which is returned
 * alone. Otherwise it collects every religious match and then every fixed match, and joins them
 * into one celebration greeting. The year changes only the wording of some fixed-day texts.
 */
#include "doravek/specialday/special_day.hpp"

#include "doravek/legaldata/calendar_date.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace doravek::specialday {
namespace {

// Month and day are matched exactly; remembrance marks a day whose greeting replaces every other
// match.
struct fixed_day {
  int month, day;
  std::string_view id;
  bool remembrance;
};

constexpr std::array fixed_days{
    fixed_day{1, 1, "yilbasi", false},        fixed_day{3, 8, "kadinlar-gunu", false},
    fixed_day{4, 5, "avukatlar-gunu", false}, fixed_day{4, 23, "23-nisan", false},
    fixed_day{5, 19, "19-mayis", false},      fixed_day{7, 20, "adli-tatil", false},
    fixed_day{8, 30, "30-agustos", false},    fixed_day{9, 1, "adli-yil", false},
    fixed_day{10, 29, "29-ekim", false},      fixed_day{11, 10, "10-kasim", true},
    fixed_day{12, 10, "insan-haklari", false},
};

// An id with no branch here falls through to the last return, so an id added to fixed_days without
// its own branch gets that text.
std::string fixed_text(std::string_view id, int year) {
  if (id == "yilbasi") return "Yeni yılınız sağlık ve huzur getirsin.";
  if (id == "kadinlar-gunu")
    return "8 Mart Dünya Kadınlar Günü kutlu olsun. Hukukun her alanında emek veren tüm kadınları saygıyla "
           "selamlıyoruz.";
  if (id == "avukatlar-gunu")
    return "5 Nisan Avukatlar Günü kutlu olsun. Hak arama özgürlüğünün güvencesi olan tüm avukatları saygıyla "
           "selamlıyoruz.";
  if (id == "23-nisan") return "23 Nisan Ulusal Egemenlik ve Çocuk Bayramı kutlu olsun.";
  if (id == "19-mayis") return "19 Mayıs Atatürk'ü Anma, Gençlik ve Spor Bayramı kutlu olsun.";
  if (id == "adli-tatil") return "Adli tatil başladı. 20 Temmuz ile 31 Ağustos arasında iyi dinlenmeler dileriz.";
  if (id == "30-agustos") return "30 Ağustos Zafer Bayramı kutlu olsun.";
  // For year 2027 this gives "2027-2028".
  if (id == "adli-yil")
    return "Yeni adli yıl başladı. " + std::to_string(year) + "-" + std::to_string(year + 1) +
           " adli yılının tüm hukuk camiasına hayırlı olmasını dileriz.";
  if (id == "29-ekim")
    return "Cumhuriyetimizin " + std::to_string(year - 1923) + ". yılında 29 Ekim Cumhuriyet Bayramı kutlu olsun.";
  // The count is year minus 1938, so 2027 gives 89.
  if (id == "10-kasim")
    return "Cumhuriyetimizin kurucusu Gazi Mustafa Kemal Atatürk'ü aramızdan ayrılışının " +
           std::to_string(year - 1938) + ". yılında saygı, özlem ve minnetle anıyoruz.";
  return "10 Aralık Dünya İnsan Hakları Günü. İnsan haklarını ve hukukun üstünlüğünü savunan herkesi saygıyla "
         "selamlıyoruz.";
}

// First days, alternating Ramazan Bayramı (3 days) and Kurban Bayramı (4 days).
constexpr std::array religious_first_days{
    calendar_date{2027, 3, 9},  calendar_date{2027, 5, 16}, calendar_date{2028, 2, 26},
    calendar_date{2028, 5, 5},  calendar_date{2029, 2, 14}, calendar_date{2029, 4, 24},
    calendar_date{2030, 2, 4},  calendar_date{2030, 4, 13},
};

}  // namespace

std::optional<greeting> greeting_for(int year, int month, int day) {
  std::vector<std::pair<std::string, std::string>> matches;  // id, text
  for (const auto& fixed : fixed_days) {
    if (fixed.month != month || fixed.day != day) continue;
    // Returns before any religious check, so nothing else is added on such a day.
    if (fixed.remembrance) return greeting{std::string(fixed.id), "remembrance", fixed_text(fixed.id, year)};
  }
  const calendar_date today(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // Even indexes are Ramazan and odd ones are Kurban; dates outside the years in the table never
  // match a religious holiday.
  for (std::size_t i = 0; i < religious_first_days.size(); ++i) {
    const bool ramazan = i % 2 == 0;
    // Ramazan covers days 0 to 2 from its first day and Kurban days 0 to 3. With a first day of
    // 2027-03-09, 2027-03-11 is day 2 and matches, but 2027-03-12 does not.
    const auto into = days_between(religious_first_days[i], today).value;
    if (into >= 0 && into < (ramazan ? 3 : 4))
      matches.emplace_back(ramazan ? "ramazan-bayrami" : "kurban-bayrami",
                           ramazan ? "Ramazan Bayramınız mübarek olsun." : "Kurban Bayramınız mübarek olsun.");
  }
  for (const auto& fixed : fixed_days)
    if (fixed.month == month && fixed.day == day) matches.emplace_back(fixed.id, fixed_text(fixed.id, year));
  if (matches.empty()) return std::nullopt;
  greeting joined{"", "celebration", ""};
  for (const auto& [id, text] : matches) {
    // Example: a day matching both a religious holiday and a fixed day gets an id like
    // "kurban-bayrami+30-agustos", with both texts joined by one space.
    joined.id += (joined.id.empty() ? "" : "+") + id;
    joined.text += (joined.text.empty() ? "" : " ") + text;
  }
  return joined;
}

}  // namespace doravek::specialday
