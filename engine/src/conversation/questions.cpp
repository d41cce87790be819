/*
 * Extracts the choice cards that an assistant answer embeds as fenced blocks opened by ```secim at
 * the start of a line, each holding JSON with soru, secenekler and coklu. parse_questions reads
 * them into at most four deduplicated entries, each with two to six cleaned options.
 * strip_questions removes the blocks for display. compose_question_answers turns the user's picks
 * back into text lines. An unclosed block ends parsing, and stripping removes it through to the
 * end of the text.
 */
#include "doravek/conversation/questions.hpp"

#include <algorithm>
#include <vector>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"
#include "json_util.hpp"

namespace doravek::conversation {
namespace {

using detail::json;
using detail::text_field;

constexpr std::string_view fence = "```";
constexpr std::size_t max_options = 6, max_questions = 4;
// These lengths are counted in UTF-16 units, one for each option and one for each soru.
constexpr std::size_t option_units = 140, question_units = 300;

struct block {
  std::size_t begin;           // start of the opening line
  std::size_t body_begin;      // after the opening line
  std::size_t body_end;        // the closing fence, or npos while unclosed
  std::size_t end;             // after the closing fence, or the end of the text
};

bool line_start(std::string_view text, std::size_t pos) { return pos == 0 || text[pos - 1] == '\n'; }

std::vector<block> find_blocks(std::string_view text) {
  std::vector<block> blocks;
  const std::string opener = std::string(fence) + "secim";
  std::size_t pos = 0;
  while ((pos = text.find(opener, pos)) != std::string_view::npos) {
    // An opener in the middle of a line is skipped, and the search continues after it.
    if (!line_start(text, pos)) {
      pos += opener.size();
      continue;
    }
    const std::size_t eol = text.find('\n', pos);
    const std::size_t body = eol == std::string_view::npos ? text.size() : eol + 1;
    // The closing fence is the next ``` anywhere after the opening line, not necessarily on a line
    // of its own.
    const std::size_t close = text.find(fence, body);
    if (close == std::string_view::npos) {
      // An unclosed block runs to the end of the text, so no later block can follow it.
      blocks.push_back({pos, body, std::string_view::npos, text.size()});
      break;
    }
    blocks.push_back({pos, body, close, close + fence.size()});
    pos = close + fence.size();
  }
  return blocks;
}

// "diğer", "Diğer (belirtiniz)", "(diğer)": the free answer the card offers on its own.
bool only_other(std::string_view option) {
  std::string lower = text::to_lower_tr(option);
  // One pair of enclosing parentheses is removed before the check.
  if (lower.size() >= 2 && lower.front() == '(' && lower.back() == ')') lower = lower.substr(1, lower.size() - 2);
  lower = detail::trim_js(lower);
  if (!lower.starts_with("diğer")) return false;
  const std::string rest = detail::trim_js(std::string_view(lower).substr(std::string_view("diğer").size()));
  // E.g. "Diğer (belirtiniz)" leaves "(belirtiniz)" and counts, while "diğerleri" leaves "leri"
  // and does not.
  return rest.empty() || (rest.front() == '(' && rest.back() == ')');
}

std::string clean_option(std::string_view raw) {
  std::string option = detail::trim_js(raw);
  std::u32string chars = text::decode_utf8(option);
  const std::u32string suffix = U" / diğer";
  // The comparison is by code points, so ğ counts as one character; e.g. "Kira / Diğer" becomes
  // "Kira".
  if (chars.size() >= suffix.size()) {
    std::u32string tail = chars.substr(chars.size() - suffix.size());
    for (char32_t& c : tail) c = text::lower_tr(c);
    if (tail == suffix) option = detail::trim_js(text::encode_utf8(chars.substr(0, chars.size() - suffix.size())));
  }
  return option;
}

json read_question(const json& item) {
  if (!item.is_object()) return nullptr;
  // The soru is trimmed and then cut to 300 units; an empty one drops the whole item.
  const std::string soru = detail::utf16_prefix(detail::trim_js(text_field(item, "soru")), question_units);
  if (soru.empty()) return nullptr;
  std::vector<std::string> options;
  if (const json* list = detail::field(item, "secenekler"); list && list->is_array()) {
    for (const json& entry : *list) {
      if (!entry.is_string()) continue;
      const std::string option = clean_option(entry.get<std::string>());
      if (option.empty() || only_other(option)) continue;
      // Exact duplicates are dropped, compared after cleaning but before cutting.
      if (std::find(options.begin(), options.end(), option) != options.end()) continue;
      options.push_back(option);
    }
  }
  // Cutting runs after deduplication, so two options that differ only beyond 140 units can both
  // remain.
  for (std::string& option : options) option = detail::utf16_prefix(option, option_units);
  if (options.size() > max_options) options.resize(max_options);
  // The item is dropped when fewer than two options are left.
  if (options.size() < 2) return nullptr;
  return {{"soru", soru}, {"secenekler", options}, {"coklu", detail::bool_field(item, "coklu")}};
}

}  // namespace

json parse_questions(std::string_view answer) {
  json questions = json::array();
  std::vector<std::string> seen;
  for (const block& b : find_blocks(answer)) {
    // An unclosed block is always the last one, so stopping here skips no block.
    if (b.body_end == std::string_view::npos) break;
    const std::string_view body = answer.substr(b.body_begin, b.body_end - b.body_begin);
    const json parsed = json::parse(body, nullptr, false);
    if (parsed.is_discarded()) continue;
    // A single object is treated as a one-item list.
    const json items = parsed.is_array() ? parsed : json::array({parsed});
    for (const json& item : items) {
      // The limit counts accepted questions across all blocks.
      if (questions.size() >= max_questions) return questions;
      json question = read_question(item);
      if (question.is_null()) continue;
      // Duplicates are detected by the lowercased soru, so a later question that differs only in
      // case is dropped.
      const std::string key = text::to_lower_tr(question["soru"].get<std::string>());
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(key);
      questions.push_back(std::move(question));
    }
  }
  return questions;
}

std::string strip_questions(std::string_view answer) {
  std::string kept;
  std::size_t pos = 0;
  for (const block& b : find_blocks(answer)) {
    // Keeps the text between blocks; an unclosed block removes everything from its opener onward.
    kept.append(answer.substr(pos, b.begin - pos));
    pos = b.end;
  }
  if (pos < answer.size()) kept.append(answer.substr(pos));
  std::string out;
  std::size_t run = 0;
  for (const char c : kept) {
    // Runs of line feeds are cut to two, which leaves at most one blank line where a block was
    // removed.
    run = c == '\n' ? run + 1 : 0;
    if (run <= 2) out += c;
  }
  return detail::trim_js(out);
}

std::string compose_question_answers(const json& answers) {
  std::string out;
  if (!answers.is_array()) return out;
  for (const json& answer : answers) {
    std::vector<std::string> choices;
    if (const json* chosen = detail::field(answer, "secilen"); chosen && chosen->is_array())
      for (const json& c : *chosen)
        if (c.is_string()) choices.push_back(c.get<std::string>());
    // Free text that is not blank after trimming comes after the chosen options.
    if (const std::string free = detail::trim_js(text_field(answer, "serbest")); !free.empty())
      choices.push_back(free);
    // E.g. soru "X?" with picks A and B gives "X? Cevabım: A, B"; with no picks the line ends
    // after the colon and its space.
    std::string line = text_field(answer, "soru") + " Cevabım: ";
    for (std::size_t i = 0; i < choices.size(); ++i) line += (i ? ", " : "") + choices[i];
    out += (out.empty() ? "" : "\n") + line;
  }
  return out;
}

}  // namespace doravek::conversation
