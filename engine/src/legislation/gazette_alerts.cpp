#include "doravek/legislation/gazette_alerts.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::legislation {
namespace {

using json = nlohmann::json;

// Longer excerpts lose their last, possibly cut, word; the end directive is the last words.
constexpr std::size_t cut_last_word_from = 400;
constexpr long long end_words_units = 50;
// A second directive only when the excerpt says clearly more than its "MADDE <n> -" start.
constexpr std::size_t more_than_start = 10;

std::string collapse_spaces(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  bool blank = false;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t c = text::next_code_point(text, pos);
    if (text::is_space(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out.append(text.substr(start, pos - start));
  }
  return out;
}

bool is_html_page(std::string_view url) {
  const std::size_t end = url.find_first_of("?#");
  const std::string path = text::to_lower_tr(url.substr(0, end));
  const auto ends_with = [&](std::string_view tail) { return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0; };
  return ends_with(".htm") || ends_with(".html");
}

// "MADDE 12 -" (or with the en dash the Gazette prints) at the excerpt's start, as written.
std::optional<std::string> article_start(std::string_view excerpt) {
  constexpr std::string_view word = "MADDE ";
  if (excerpt.substr(0, word.size()) != word) return std::nullopt;
  std::size_t pos = word.size();
  const std::size_t digits = pos;
  while (pos < excerpt.size() && excerpt[pos] >= '0' && excerpt[pos] <= '9') ++pos;
  if (pos == digits || pos + 1 >= excerpt.size() || excerpt[pos] != ' ') return std::nullopt;
  ++pos;
  if (excerpt[pos] == '-') return std::string(excerpt.substr(0, pos + 1));
  constexpr std::string_view en_dash = "\xE2\x80\x93";
  if (excerpt.substr(pos, en_dash.size()) == en_dash) return std::string(excerpt.substr(0, pos + en_dash.size()));
  return std::nullopt;
}

// encodeURIComponent, with "-" escaped too: in a text directive a bare "-" marks a prefix or suffix.
std::string encode_part(std::string_view part) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : part) {
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      std::string_view("_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
    if (kept) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string end_words(const std::string& excerpt) {
  std::string tail = excerpt;
  if (text::utf16_length(tail) >= cut_last_word_from) {
    const std::size_t blank = tail.rfind(' ');
    if (blank != std::string::npos) tail.resize(blank);
  }
  tail = text::utf16_slice(tail, -end_words_units);
  const std::size_t blank = tail.find(' ');
  if (blank != std::string::npos) tail.erase(0, blank + 1);
  return tail;
}

std::string str(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

json str_or_null(const json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? *found : json();
}

bool is_law_category(const std::string& category) {
  const std::string upper = text::to_upper_tr(text::trim(category));
  return upper == "KANUN" || upper == "KANUN HÜKMÜNDE KARARNAME";
}

std::string shown_excerpt(const json& refs) {
  for (const bool saved_only : {true, false})
    for (const auto& ref : refs)
      if ((!saved_only || ref["savedHit"].get<bool>()) && ref["excerpt"].is_string() && !ref["excerpt"].get<std::string>().empty())
        return ref["excerpt"].get<std::string>();
  return {};
}

}  // namespace

std::string gazette_text_link(std::string_view url, std::string_view excerpt) {
  if (url.empty() || !is_html_page(url)) return std::string(url);
  const std::string collapsed = collapse_spaces(excerpt);
  const auto start = article_start(collapsed);
  if (!start) return std::string(url);
  std::string link(url.substr(0, url.find('#')));
  link += "#:~:text=" + encode_part(*start);
  if (text::utf16_length(collapsed) > text::utf16_length(*start) + more_than_start)
    link += "&text=" + encode_part(*start) + "," + encode_part(end_words(collapsed));
  return link;
}

json gazette_alerts(const json& links, const json& dismissed_item_ids, const json& saved, std::size_t limit) {
  std::set<std::string> dismissed, saved_ids, saved_laws;
  for (const auto& id : dismissed_item_ids)
    if (id.is_string()) dismissed.insert(id.get<std::string>());
  for (const auto& star : saved) {
    if (!star.is_object()) continue;
    if (const std::string id = str(star, "statute_id"); !id.empty()) saved_ids.insert(id);
    if (const std::string law = str(star, "law_number"); !law.empty()) saved_laws.insert(law);
  }

  std::vector<json> alerts;
  std::map<std::string, std::size_t> group_of;
  std::vector<std::string> dismissed_seen;
  for (const auto& row : links) {
    if (!row.is_object() || !row.contains("rg_items") || !row["rg_items"].is_object()) continue;
    const json& item = row["rg_items"];
    const std::string item_id = str(item, "id");
    if (item_id.empty()) continue;
    const std::string statute_id = str(row, "statute_id");
    const std::string law_number = str(row, "law_number");
    const bool concerns = (!statute_id.empty() && saved_ids.count(statute_id)) || (!law_number.empty() && saved_laws.count(law_number));
    if (!concerns && statute_id.empty() && !is_law_category(str(item, "category"))) continue;
    if (dismissed.count(item_id)) {
      if (std::find(dismissed_seen.begin(), dismissed_seen.end(), item_id) == dismissed_seen.end()) dismissed_seen.push_back(item_id);
      continue;
    }
    const std::string key = item_id + "|" + law_number;
    auto [slot, fresh] = group_of.try_emplace(key, alerts.size());
    if (fresh)
      alerts.push_back({{"itemId", item_id}, {"rgDate", str(item, "rg_date")}, {"rgNo", str_or_null(item, "rg_no")},
                        {"title", str(item, "title")}, {"url", str_or_null(item, "url")}, {"category", str_or_null(item, "category")},
                        {"lawNumber", str_or_null(row, "law_number")}, {"lawCode", str_or_null(row, "law_code")},
                        {"lawName", str_or_null(row, "law_name")}, {"refs", json::array()}, {"savedHit", false}});
    json& alert = alerts[slot->second];
    if (alert["lawCode"].is_null()) alert["lawCode"] = str_or_null(row, "law_code");
    if (alert["lawName"].is_null()) alert["lawName"] = str_or_null(row, "law_name");
    alert["refs"].push_back({{"article", str_or_null(row, "article_number")}, {"changeKind", str(row, "change_kind")},
                             {"excerpt", str_or_null(row, "excerpt")}, {"savedHit", concerns}});
    if (concerns) alert["savedHit"] = true;
  }

  std::stable_sort(alerts.begin(), alerts.end(), [](const json& a, const json& b) {
    if (a["savedHit"] != b["savedHit"]) return a["savedHit"].get<bool>();
    return a["rgDate"].get<std::string>() > b["rgDate"].get<std::string>();
  });
  if (alerts.size() > limit) alerts.resize(limit);
  for (auto& alert : alerts) {
    const std::string excerpt = shown_excerpt(alert["refs"]);
    alert["excerpt"] = excerpt.empty() ? json() : json(excerpt);
    alert["link"] = alert["url"].is_string() ? json(gazette_text_link(alert["url"].get<std::string>(), excerpt)) : json();
  }
  return {{"alerts", alerts}, {"dismissedItemIds", dismissed_seen}};
}

}  // namespace doravek::legislation
