/*
 * Builds the text and JSON sent to the answering service for a chat turn, and shapes streamed
 * output for display. Chat messages are filtered to user and assistant dialogue. Source markers
 * such as "[K3]" in assistant text are replaced with readable decision labels built from the
 * message's sources. The history is then cut down, either by a stored summary or by entry caps.
 * compose_query appends labelled context sections to the question, and merge_stage keeps a stage
 * list up to date from progress events. typewriter_step and typewriter_take release pending
 * streamed text in chunks that shrink as the backlog drains.
 */
#include "doravek/conversation/turn.hpp"

#include <algorithm>
#include <cmath>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"
#include "json_util.hpp"

namespace doravek::conversation {
namespace {

using detail::field;
using detail::text_field;

// Replaces a marker when no source with that marker exists or its label comes out empty.
constexpr std::string_view unknown_marker = "[önceki tur kararı]";

// Linear lookup in a fixed table; an unlisted key is shown unchanged.
std::string_view court_name(std::string_view key) {
  static const std::pair<std::string_view, std::string_view> names[] = {
      {"yargitay", "Yargıtay"},        {"danistay", "Danıştay"},
      {"aym", "Anayasa Mahkemesi"},    {"bam", "İstinaf (BAM)"},
      {"yerel", "İlk Derece"},         {"kyb", "Kanun Yararına Bozma"},
      {"bolge_adliye", "Bölge Adliye"}, {"idare", "İdare"},
      {"asliye_hukuk", "Asliye Hukuk"}, {"asliye_ceza", "Asliye Ceza"},
      {"asliye_ticaret", "Asliye Ticaret"}, {"aile", "Aile"},
      {"is", "İş"},                    {"ticaret", "Ticaret"},
      {"gib", "GİB"},                  {"rekabet", "Rekabet"},
      {"sayistay", "Sayıştay"},        {"kik", "KİK"},
      {"aihm", "AİHM"},                {"uyusmazlik", "Uyuşmazlık Mahkemesi"},
      {"kvkk", "KVKK"},
  };
  for (const auto& [k, name] : names)
    if (k == key) return name;
  return key;
}

// ISO dates are shown the Turkish way; anything else is passed on as written.
std::string display_date(std::string_view date) {
  const auto digits = [&](std::size_t from, std::size_t count) {
    for (std::size_t i = from; i < from + count; ++i)
      if (i >= date.size() || !text::is_digit(static_cast<unsigned char>(date[i]))) return false;
    return true;
  };
  // Only the first ten characters are checked, so "2021-03-05T10:00" becomes "05.03.2021" and the
  // time part is dropped.
  if (digits(0, 4) && date.size() >= 10 && date[4] == '-' && digits(5, 2) && date[7] == '-' && digits(8, 2))
    return std::string(date.substr(8, 2)) + "." + std::string(date.substr(5, 2)) + "." +
           std::string(date.substr(0, 4));
  return std::string(date);
}

// Parts that are blank after trimming are skipped, so a decision with only a court gives just the
// court name and no stray spaces.
std::string decision_label(const json& decision) {
  std::string label;
  const auto add = [&](std::string part) {
    part = detail::trim_js(part);
    if (part.empty()) return;
    if (!label.empty()) label += ' ';
    label += part;
  };
  add(std::string(court_name(text_field(decision, "court"))));
  add(text_field(decision, "chamber"));
  // The case number gets an " E." suffix only when it is non-blank.
  if (const std::string number = detail::trim_js(text_field(decision, "case_number")); !number.empty())
    add(number + " E.");
  add(display_date(text_field(decision, "case_date")));
  return label;
}

// Runs of whitespace become one space. Leading whitespace is dropped because out is still empty,
// and trailing whitespace is dropped because the pending gap is never written.
std::string collapse_space(std::string_view utf8) {
  std::string out;
  bool gap = false;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = text::next_code_point(utf8, pos);
    if (text::is_space(c)) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    text::append_utf8(out, c);
  }
  return out;
}

bool is_dialogue(const json& message) {
  const std::string kind = text_field(message, "kind");
  return kind == "user" || kind == "assistant";
}

}  // namespace

// Step is ceil(pending/15.625), at least 1 and at most pending: 100 pending units give ceil(6.4) =
// 7, and 3 give 1.
std::size_t typewriter_step(std::size_t pending_units) {
  if (pending_units == 0) return 0;
  const auto step = static_cast<std::size_t>(std::ceil(static_cast<double>(pending_units) / 15.625));
  return std::max<std::size_t>(1, std::min(step, pending_units));
}

typewriter_split typewriter_take(std::string_view pending) {
  const std::size_t step = typewriter_step(text::utf16_length(pending));
  // Whole code points are moved until the step is reached, so a surrogate pair can take one unit
  // more than the step and is never split.
  std::size_t pos = 0, moved = 0;
  while (pos < pending.size() && moved < step) moved += text::utf16_units(text::next_code_point(pending, pos));
  return {std::string(pending.substr(0, pos)), std::string(pending.substr(pos))};
}

// A stage with the event's key is replaced in place with only the copied fields. An unknown key is
// appended only when its status is "active", so late events for stages never shown are dropped.
json merge_stage(const json& stages, const json& event) {
  json merged = stages.is_array() ? stages : json::array();
  const std::string key = text_field(event, "key");
  json stage = json::object();
  for (const char* name : {"key", "label", "status", "detail"})
    if (const json* value = field(event, name)) stage[name] = *value;
  for (json& existing : merged) {
    if (text_field(existing, "key") == key) {
      existing = std::move(stage);
      return merged;
    }
  }
  if (text_field(event, "status") == "active") merged.push_back(std::move(stage));
  return merged;
}

std::string resolve_markers(std::string_view text, const json& sources) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find("[K", pos);
    if (open == std::string_view::npos) break;
    std::size_t digits = 0;
    // Up to three digits are counted so that a three-digit run can be told apart and rejected;
    // only one or two digits followed by ']' form a marker.
    while (open + 2 + digits < text.size() && digits < 3 &&
           text::is_digit(static_cast<unsigned char>(text[open + 2 + digits])))
      ++digits;
    const std::size_t close = open + 2 + digits;
    // On a malformed marker, the text is copied through "[K" and scanning resumes right after it,
    // so nothing is lost.
    if (digits < 1 || digits > 2 || close >= text.size() || text[close] != ']') {
      out.append(text.substr(pos, open + 2 - pos));
      pos = open + 2;
      continue;
    }
    out.append(text.substr(pos, open - pos));
    // The marker text keeps its digits as written, so "[K03]" looks for "K03", not "K3".
    const std::string marker = "K" + std::string(text.substr(open + 2, digits));
    std::string replacement(unknown_marker);
    // The first source whose marker matches decides the result; a match with an empty label keeps
    // unknown_marker.
    if (sources.is_array()) {
      for (const json& decision : sources) {
        if (text_field(decision, "marker") != marker) continue;
        if (const std::string label = decision_label(decision); !label.empty()) replacement = "(" + label + ")";
        break;
      }
    }
    out += replacement;
    pos = close + 1;
  }
  out.append(text.substr(pos));
  return out;
}

history_request build_history(const json& messages, const json& summary, std::string_view chat_id) {
  json all = json::array();
  if (messages.is_array()) {
    for (const json& message : messages) {
      if (!is_dialogue(message)) continue;
      const std::string kind = text_field(message, "kind");
      std::string text = text_field(message, "text");
      if (kind == "assistant") {
        // Markers are resolved only in assistant text; user text is passed unchanged.
        const json* sources = field(message, "sources");
        text = resolve_markers(text, sources ? *sources : json());
      }
      all.push_back({{"role", kind}, {"text", std::move(text)}});
    }
  }
  history_request request;
  std::size_t skipped = 0;
  const json* covered = field(summary, "covered");
  // The summary is used only when it belongs to this chat and its covered count is a number
  // between 0 and the dialogue length; otherwise every entry counts as not yet summarized.
  if (summary.is_object() && text_field(summary, "chatId") == chat_id && covered && covered->is_number() &&
      covered->get<double>() >= 0 && covered->get<double>() <= static_cast<double>(all.size())) {
    skipped = static_cast<std::size_t>(covered->get<double>());
    request.summary = text_field(summary, "text");
  }
  constexpr std::size_t max_entries = 60, kept_verbatim = 12;
  // The entries sent start after the summarized ones and are limited to the last 60.
  const std::size_t first = std::max(skipped, all.size() > max_entries ? all.size() - max_entries : 0);
  for (std::size_t i = first; i < all.size(); ++i) request.history.push_back(std::move(all[i]));
  const std::size_t sent = request.history.size();
  // covers is the index up to which a later summary may reach, leaving the last 12 sent entries
  // verbatim. With 80 entries and no summary, first is 20, sent is 60 and covers is 68. With a
  // summary covering 70, first is 70, sent is 10 and covers stays 70.
  request.covers = first + (sent > kept_verbatim ? sent - kept_verbatim : 0);
  return request;
}

json counter_history(const json& messages) {
  json picked = json::array();
  if (!messages.is_array()) return picked;
  for (const json& message : messages) {
    if (!is_dialogue(message)) continue;
    const json* meta = field(message, "variant");
    // Assistant replies marked as the "counter" variant are left out; the user messages around
    // them stay.
    if (text_field(message, "kind") == "assistant" && meta && *meta == "counter") continue;
    picked.push_back({{"role", text_field(message, "kind")}, {"text", text_field(message, "text")}});
  }
  constexpr std::size_t max_entries = 8;
  // Keeps the last eight entries and drops the oldest.
  if (picked.size() > max_entries) picked.erase(picked.begin(), picked.end() - max_entries);
  return picked;
}

// The result is the trimmed summary, if any, followed by the last four remaining dialogue lines,
// joined by blank lines.
std::string research_context(const json& messages, const json& exclude_ids, std::string_view summary_text) {
  const auto excluded = [&](const std::string& id) {
    return exclude_ids.is_array() && std::find(exclude_ids.begin(), exclude_ids.end(), id) != exclude_ids.end();
  };
  std::vector<std::string> parts;
  if (const std::string summary = detail::trim_js(summary_text); !summary.empty()) parts.push_back(summary);
  std::vector<std::string> lines;
  if (messages.is_array()) {
    for (const json& message : messages) {
      if (!is_dialogue(message) || excluded(text_field(message, "id"))) continue;
      const bool user = text_field(message, "kind") == "user";
      // Each message is collapsed to single spaces before being cut to 300 UTF-16 units, so
      // whitespace does not use up the limit.
      const std::string text = detail::utf16_prefix(collapse_space(text_field(message, "text")), 300);
      lines.push_back((user ? "Soru: " : "Cevap: ") + text);
    }
  }
  const std::size_t first = lines.size() > 4 ? lines.size() - 4 : 0;
  for (std::size_t i = first; i < lines.size(); ++i) parts.push_back(std::move(lines[i]));
  std::string context;
  for (const std::string& part : parts) context += (context.empty() ? "" : "\n\n") + part;
  return context;
}

std::string compose_query(const json& parts) {
  std::string query = text_field(parts, "question");
  // Attachments are appended directly after the question with no separator; any spacing must come
  // from the attachment text itself.
  query += text_field(parts, "attachments");
  const auto section = [&](const std::string& header, const std::string& body) {
    query += "\n\n" + header + "\n" + body;
  };

  if (const json* site = field(parts, "site"); site && site->is_object()) {
    const std::string findings = text_field(*site, "findings");
    if (!detail::trim_js(findings).empty())
      section("[Site taraması: " + text_field(*site, "site") + "]:", findings);
  }

  if (const json* context = field(parts, "caseContext"); context && context->is_object()) {
    const std::string body = text_field(*context, "text");
    if (!detail::trim_js(body).empty()) {
      std::string counts;
      const auto count = [&](const char* key, const char* noun) {
        const json* n = field(*context, key);
        // Missing, non-numeric or non-positive counts are left out. Values are read as whole
        // numbers, so 2.7 is shown as 2. With no counts at all, the header says "künye".
        if (!n || !n->is_number() || n->get<double>() <= 0) return;
        counts += (counts.empty() ? "" : ", ") + std::to_string(n->get<long long>()) + " " + noun;
      };
      count("documents", "belge");
      count("decisions", "karar");
      count("statutes", "mevzuat");
      if (counts.empty()) counts = "künye";
      if (detail::bool_field(*context, "truncated")) counts += " · kırpılmış";
      section("[Müvekkil dosyası: " + counts + "]:", body);
    }
  }

  if (const json* pinned = field(parts, "pinned"); detail::nonempty_list(pinned)) {
    std::string body;
    std::size_t total = 0;
    for (const json& item : *pinned) {
      // Each pinned item is first cut to pinned_item_units; items that are blank after the cut are
      // skipped and do not count toward the total.
      const std::string text = detail::utf16_prefix(text_field(item, "text"), pinned_item_units);
      if (detail::trim_js(text).empty()) continue;
      const std::size_t units = text::utf16_length(text);
      // The first item that would go over pinned_total_units stops the loop, so later shorter
      // items are not tried.
      if (total + units > pinned_total_units) break;
      total += units;
      body += (body.empty() ? "" : "\n\n") + text;
    }
    if (!body.empty()) section("[Eklenen bağlam: kaydedilen içerikler]:", body);
  }
  return query;
}

// The question is trimmed and cut to 60 UTF-16 units before its first code point is uppercased
// with upper_tr; empty or all-space input gives no title.
std::optional<std::string> chat_title(std::string_view question) {
  const std::string cut = detail::utf16_prefix(text::trim(question), 60);
  if (cut.empty()) return std::nullopt;
  std::size_t pos = 0;
  const char32_t first = text::next_code_point(cut, pos);
  std::string title;
  text::append_utf8(title, text::upper_tr(first));
  title.append(cut, pos);
  return title;
}

}  // namespace doravek::conversation
