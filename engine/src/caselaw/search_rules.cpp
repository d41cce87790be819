#include "doravek/caselaw/search_rules.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "doravek/caselaw/case_numbers.hpp"
#include "doravek/caselaw/decision_fields.hpp"
#include "text_util.hpp"

namespace doravek::caselaw {
namespace {

bool blank(char32_t c) { return c == U' ' || c == U'\t' || c == 0xA0; }

bool starts_word(const std::u32string& f, std::size_t pos, std::u32string_view word) {
  return f.compare(pos, word.size(), word) == 0;
}

// A placeholder of the masking ("[KISI_1]"): capitals and underscores, then digits.
std::size_t placeholder_end(const std::u32string& s, std::size_t pos) {
  if (s[pos] != U'[') return 0;
  std::size_t p = pos + 1;
  bool letters = false;
  while (p < s.size() && (text::is_upper_tr(s[p]) || s[p] == U'_')) ++p, letters = true;
  std::size_t digits = p;
  while (p < s.size() && text::is_digit(s[p])) ++p;
  if (!letters || p == digits || p >= s.size() || s[p] != U']') return 0;
  return p + 1;
}

const std::set<std::u32string>& stop_words() {
  static const std::set<std::u32string> words = {
      U"ve", U"ile", U"veya", U"ya", U"da", U"de", U"ki", U"bu", U"su", U"o", U"bir", U"icin", U"gibi", U"olan", U"olarak",
      U"olup", U"ise", U"ama", U"fakat", U"ancak", U"mi", U"mu", U"ne", U"nasil", U"hangi", U"neden", U"kadar", U"daha",
      U"cok", U"en", U"her", U"tum", U"butun", U"hakkinda", U"iliskin", U"dair", U"gore", U"karsi", U"sonra", U"once",
      U"var", U"yok", U"midir", U"mudur", U"nedir", U"olur", U"olursa", U"olmasi", U"karar", U"kararlar", U"karari",
      U"kararlari", U"yargitay", U"emsal", U"dava", U"davasi", U"dosya", U"ilgili", U"uzerine", U"tarafindan", U"verilen",
      U"ait", U"edilen", U"edilmesi", U"yapilan", U"sayili", U"maddesi", U"madde", U"kanunun", U"kanun", U"sekilde",
      U"nin", U"nun", U"in", U"un", U"ın", U"mahkemesi", U"mahkeme", U"hukuk", U"dairesi", U"daire", U"esas", U"no",
  };
  return words;
}

std::u32string stem(const std::u32string& word) {
  if (word.size() <= 4) return word;
  return word.substr(0, std::max<std::size_t>(4, word.size() - 2));
}

}  // namespace

std::optional<year_range> years_in_query(std::string_view text, int this_year) {
  const std::u32string s = text::decode_utf8(text.substr(0, std::min<std::size_t>(text.size(), 200000)));
  const std::u32string f = detail::fold32(s);
  std::optional<year_range> out;
  for (std::size_t i = 0; i + 4 <= s.size(); ++i) {
    if (!text::is_digit(s[i]) || (i > 0 && (detail::word_char(s[i - 1])))) continue;
    std::size_t end = i;
    while (end < s.size() && text::is_digit(s[end])) ++end;
    const std::size_t next = end;
    if (end - i != 4) {
      i = end;
      continue;
    }
    i = end - 1;
    // Part of a number or a date: "12.03.2019", "2019/1234", "2019.5", "1.2019".
    const std::size_t start = next - 4;
    if (start > 0 && (s[start - 1] == U'.' || s[start - 1] == U'/' || s[start - 1] == U',' || s[start - 1] == U'-') && start > 1 && text::is_digit(s[start - 2])) continue;
    if (next < s.size() && (s[next] == U'.' || s[next] == U'/' || s[next] == U',') && next + 1 < s.size() && text::is_digit(s[next + 1])) continue;
    if (next < s.size() && s[next] == U'/') continue;
    if (next < s.size() && text::is_letter(s[next])) continue;
    // A law number: "2004 sayılı", "6100 s.k.", "5237 sk".
    std::size_t after = next;
    while (after < s.size() && blank(s[after])) ++after;
    if (starts_word(f, after, U"sayili") || starts_word(f, after, U"s.k") || starts_word(f, after, U"sk ") || (starts_word(f, after, U"sk") && after + 2 == f.size()))
      continue;
    // Right after "E." or "K." ("E. 2019/5", "K.2021").
    std::size_t before = start;
    while (before > 0 && blank(s[before - 1])) --before;
    if (before > 0 && s[before - 1] == U'.') --before;
    if (before > 0 && (f[before - 1] == U'e' || f[before - 1] == U'k') && (before == 1 || !text::is_letter(f[before - 2])) && before < start) continue;
    const int year = std::stoi(detail::utf8(s.substr(start, 4)));
    if (year < 1950 || year > this_year) continue;
    if (!out) out = year_range{year, year};
    out->from = std::min(out->from, year);
    out->to = std::max(out->to, year);
  }
  return out;
}

std::vector<std::string> map_court_filters(const std::vector<std::string>& courts) {
  std::vector<std::string> out;
  for (const auto& c : courts) {
    const std::string key(search_court_key(c));
    if (!key.empty() && std::find(out.begin(), out.end(), key) == out.end()) out.push_back(key);
  }
  return out;
}

step_bounds first_step_bounds(int chips) {
  const int min_ms = chips <= 0 ? 600 : std::min(1200, 250 + 220 * chips);
  return {min_ms, 8000};
}

int first_step_end_ms(int chips, int stream_end_ms) {
  const step_bounds b = first_step_bounds(chips);
  if (stream_end_ms < 0) return b.max_ms;
  return std::clamp(stream_end_ms, b.min_ms, b.max_ms);
}

// Live results already listed (same id, or same court and case number) are dropped. With the
// semantic kind and an order from the server, the whole list follows that order (unlisted ones
// after, in their places); otherwise semantic results go after the archive's and other live
// results before them.
json merge_live(const json& archive, const json& live, std::string_view live_kind, const json& live_order) {
  std::set<std::string> ids, cases;
  const auto text_of = [](const json& d, const char* key) { return d.contains(key) && d[key].is_string() ? d[key].get<std::string>() : std::string(); };
  for (const auto& d : archive) {
    if (!d.is_object()) continue;
    ids.insert(text_of(d, "id"));
    if (!text_of(d, "case_number").empty()) cases.insert(text_of(d, "court") + "|" + text::fold(text_of(d, "case_number")));
  }
  json fresh = json::array();
  for (const auto& d : live) {
    if (!d.is_object()) continue;
    const std::string id = text_of(d, "id");
    const std::string number = text_of(d, "case_number");
    if (ids.count(id) || (!number.empty() && cases.count(text_of(d, "court") + "|" + text::fold(number)))) continue;
    ids.insert(id);
    if (!number.empty()) cases.insert(text_of(d, "court") + "|" + text::fold(number));
    fresh.push_back(d);
  }
  json merged = json::array();
  const bool semantic = live_kind == "semantic";
  if (semantic) {
    for (const auto& d : archive) merged.push_back(d);
    for (const auto& d : fresh) merged.push_back(d);
  } else {
    for (const auto& d : fresh) merged.push_back(d);
    for (const auto& d : archive) merged.push_back(d);
  }
  if (!semantic || !live_order.is_array() || live_order.empty()) return merged;
  std::map<std::string, std::size_t> rank;
  for (std::size_t i = 0; i < live_order.size(); ++i)
    if (live_order[i].is_string()) rank.emplace(live_order[i].get<std::string>(), i);
  std::vector<std::pair<std::size_t, std::size_t>> keys;  // (rank or past the end, position)
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const auto found = rank.find(text_of(merged[i], "id"));
    keys.emplace_back(found == rank.end() ? live_order.size() + i : found->second, i);
  }
  std::stable_sort(keys.begin(), keys.end());
  json ordered = json::array();
  for (const auto& [r, i] : keys) ordered.push_back(merged[i]);
  return ordered;
}

std::string decision_context_label(const json& decision) {
  const auto text_of = [&](const char* key) {
    return decision.contains(key) && decision[key].is_string() ? std::string(text::trim(decision[key].get<std::string>())) : std::string();
  };
  std::vector<std::string> parts;
  if (const std::string court = text_of("court"); !court.empty()) parts.emplace_back(court_name(court));
  for (const char* key : {"chamber", "case_number"})
    if (std::string v = text_of(key); !v.empty()) parts.push_back(v);
  if (std::string date = text_of("case_date"); date.size() >= 10 && date[4] == '-' && date[7] == '-')
    parts.push_back(date.substr(8, 2) + "." + date.substr(5, 2) + "." + date.substr(0, 4));
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " · ") + p;
  if (std::string title = text_of("title"); !title.empty()) out += " · " + title;
  return out;
}

json inferred_filters(std::string_view text, int this_year) {
  json out = json::object();
  if (const auto years = years_in_query(text, this_year)) {
    out["dateFrom"] = std::to_string(years->from) + "-01-01";
    out["dateTo"] = std::to_string(years->to) + "-12-31";
  }
  const std::u32string s = text::decode_utf8(text.substr(0, std::min<std::size_t>(text.size(), 20000)));
  const std::u32string f = detail::fold32(s);
  const std::string folded = detail::utf8(f);
  struct court_word {
    const char* word;
    const char* key;
  };
  static constexpr court_word words[] = {
      {"yargitay", "yargitay"}, {"danistay", "danistay"}, {"anayasa mahkemesi", "aym"}, {"aym", "aym"},
      {"bolge adliye", "bam"},  {"istinaf", "bam"},       {"uyusmazlik mahkemesi", "uyusmazlik"},
  };
  json courts = json::array();
  for (const auto& w : words) {
    const std::size_t at = folded.find(w.word);
    if (at == std::string::npos) continue;
    if (at > 0 && std::isalnum(static_cast<unsigned char>(folded[at - 1]))) continue;
    if (std::find(courts.begin(), courts.end(), w.key) == courts.end()) courts.push_back(w.key);
  }
  if (!courts.empty()) out["court"] = courts;
  // "4. Hukuk Dairesi", "4. HD", "6. Ceza Dairesi", "6. CD", "Hukuk Genel Kurulu".
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (!text::is_digit(f[i]) || (i > 0 && detail::word_char(f[i - 1]))) continue;
    std::size_t p = i;
    while (p < f.size() && text::is_digit(f[p]) && p - i < 2) ++p;
    if (p >= f.size() || f[p] != U'.') continue;
    ++p;
    while (p < f.size() && blank(f[p])) ++p;
    const std::string number = detail::utf8(f.substr(i, f.find(U'.', i) - i));
    const auto word_end = [&](std::size_t at) { return at >= f.size() || !text::is_letter(f[at]); };
    if (starts_word(f, p, U"hukuk dairesi") || (starts_word(f, p, U"hd") && word_end(p + 2))) {
      out["chamber"] = number + ". Hukuk Dairesi";
      break;
    }
    if (starts_word(f, p, U"ceza dairesi") || (starts_word(f, p, U"cd") && word_end(p + 2))) {
      out["chamber"] = number + ". Ceza Dairesi";
      break;
    }
  }
  if (!out.contains("chamber")) {
    if (folded.find("hukuk genel kurulu") != std::string::npos) out["chamber"] = "Hukuk Genel Kurulu";
    else if (folded.find("ceza genel kurulu") != std::string::npos) out["chamber"] = "Ceza Genel Kurulu";
  }
  return out;
}

std::vector<std::string> content_words(std::string_view text) {
  const std::u32string s = text::decode_utf8(text);
  const std::u32string f = detail::fold32(s);
  std::vector<std::string> out;
  std::u32string word;
  const auto flush = [&] {
    if (word.size() >= 3 && !stop_words().count(word) && !std::all_of(word.begin(), word.end(), [](char32_t c) { return text::is_digit(c); }))
      out.push_back(detail::utf8(word));
    word.clear();
  };
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (const std::size_t end = placeholder_end(s, i)) {
      flush();
      i = end - 1;
      continue;
    }
    if (detail::word_char(f[i])) word += f[i];
    else flush();
  }
  flush();
  return out;
}

std::string derived_query(std::string_view document_text, std::size_t max_words) {
  const std::string_view head = document_text.substr(0, std::min<std::size_t>(document_text.size(), 150000));
  std::map<std::string, int> counts;
  std::vector<std::string> order;
  for (const auto& w : content_words(head)) {
    if (w.size() < 4) continue;
    if (counts[w]++ == 0) order.push_back(w);
  }
  std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) { return counts[a] > counts[b]; });
  std::string out;
  for (std::size_t i = 0; i < order.size() && i < max_words; ++i) out += (out.empty() ? "" : " ") + order[i];
  return out;
}

std::vector<passage> rank_passages(std::string_view decision_text, std::string_view question, std::size_t limit) {
  std::vector<std::u32string> stems;
  for (const auto& w : content_words(question)) {
    const std::u32string st = stem(text::decode_utf8(w));
    if (std::find(stems.begin(), stems.end(), st) == stems.end()) stems.push_back(st);
  }
  std::vector<passage> out;
  std::size_t index = 0, start = 0;
  while (start < decision_text.size()) {
    std::size_t end = decision_text.find('\n', start);
    if (end == std::string_view::npos) end = decision_text.size();
    const std::string_view paragraph = text::trim(decision_text.substr(start, end - start));
    start = end + 1;
    ++index;
    if (text::utf16_length(paragraph) < 60) continue;
    std::set<std::u32string> matched;
    int hits = 0;
    for (const auto& w : content_words(paragraph)) {
      const std::u32string word = text::decode_utf8(w);
      for (const auto& st : stems)
        if (word.compare(0, st.size(), st) == 0) matched.insert(st), ++hits;
    }
    if (matched.empty()) continue;
    const double score = static_cast<double>(matched.size()) + 0.05 * std::min(hits, 20);
    out.push_back({index - 1, std::string(paragraph), score});
  }
  std::stable_sort(out.begin(), out.end(), [](const passage& a, const passage& b) { return a.score > b.score; });
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace doravek::caselaw
