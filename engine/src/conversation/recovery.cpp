/*
 * Reconciles stored chat rows with rescued answer texts and turns rows into interface messages.
 * heal_rows chooses candidate rows through heal_candidates, and heal_row decides for each one
 * whether its rescue text replaces the stored text, copying source metadata when the row has none.
 * message_from_row maps a row to a message and settles streaming rows by their age.
 * recovery_outcome and rescued_tail compare shown text with stored text, and parse_timestamp reads
 * ISO 8601 style times as epoch milliseconds.
 */
#include "doravek/conversation/recovery.hpp"

#include <algorithm>
#include <vector>

#include "doravek/conversation/pattern.hpp"
#include "doravek/text/utf.hpp"
#include "json_util.hpp"

namespace doravek::conversation {
namespace {

using detail::field;
using detail::text_field;

bool has_text(const json& row) { return !detail::trim_js(text_field(row, "text")).empty(); }
bool is_assistant(const json& row) { return text_field(row, "kind") == "assistant"; }

// Metadata keys copied together from a rescue's veri when the row's meta has no sources.
constexpr const char* source_keys[] = {"sources",      "statuteRefs",  "sourcesExplicit",      "statutesExplicit",
                                       "sourcesQuery", "sourcesFilters", "sourcesStatuteFilters"};

std::optional<int> digits(std::string_view s, std::size_t from, std::size_t count) {
  // Reading past the end gives nullopt, so parse_timestamp can probe fields of a short string.
  if (from + count > s.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
std::int64_t days_from_civil(int y, unsigned m, unsigned d) {
  // Shifts the year to begin in March, so the leap day falls at its end. E.g. 1970-01-01 gives era
  // 4, doe 135080 and finally 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::int64_t> created_at_ms(const json& row) {
  const json* value = field(row, "created_at");
  if (!value) value = field(row, "createdAt");
  if (!value) return std::nullopt;
  // A number is taken as milliseconds and truncated; a string goes through parse_timestamp.
  if (value->is_number()) return static_cast<std::int64_t>(value->get<double>());
  if (value->is_string()) return parse_timestamp(value->get<std::string>());
  return std::nullopt;
}

void copy_if_present(const json& from, std::string_view from_key, json& to, const std::string& to_key) {
  // A null value counts as absent, so it never overwrites the target.
  if (const json* value = field(from, from_key); value && !value->is_null()) to[to_key] = *value;
}

}  // namespace

bool has_leftover_placeholder(std::string_view text) {
  static const pattern placeholder(R"(\[[A-ZÇĞİÖŞÜ][A-ZÇĞİÖŞÜ_]{2,15}_\d{1,3}\])");
  // The '[' check avoids decoding and searching text that cannot hold a placeholder; e.g. [ABC_1]
  // matches.
  return text.find('[') != std::string_view::npos && placeholder.search(text);
}

json heal_candidates(const json& rows) {
  json ids = json::array();
  if (!rows.is_array()) return ids;
  std::vector<std::string> with_text;
  for (const json& row : rows) {
    if (!is_assistant(row)) continue;
    if (has_text(row)) with_text.push_back(text_field(row, "id"));
    else ids.push_back(text_field(row, "id"));
  }
  // Every empty assistant row qualifies, but of the rows with text only the last 30 do.
  const std::size_t first = with_text.size() > 30 ? with_text.size() - 30 : 0;
  for (std::size_t i = first; i < with_text.size(); ++i) ids.push_back(with_text[i]);
  return ids;
}

heal_decision heal_row(const json& row, const json& rescue) {
  const std::string rescued = text_field(rescue, "metin");
  // A rescue that is blank, or that still contains a placeholder, is never used.
  if (detail::trim_js(rescued).empty() || has_leftover_placeholder(rescued)) return {};
  const std::string stored = text_field(row, "text");
  const std::size_t rescued_units = text::utf16_length(rescued);
  if (!has_text(row)) {
    // An empty errored row takes a rescue only if it is at least 200 units long; an empty row with
    // any other status takes any rescue.
    if (text_field(row, "status") == "error" && rescued_units < 200) return {};
  } else {
    const bool longer = rescued_units > text::utf16_length(stored) + 40;
    // A row with text is replaced only by a rescue more than 40 units longer that begins with the
    // row's first 40 units. E.g. 100 stored units need a rescue of at least 141.
    if (!longer || !rescued.starts_with(detail::utf16_prefix(stored, 40))) return {};
  }
  // The decision starts from a copy of the row, so the caller's row is left unchanged.
  heal_decision decision{true, row};
  json& healed = decision.row;
  healed["text"] = rescued;
  healed["status"] = "done";
  healed["error"] = nullptr;
  if (!healed.contains("meta") || !healed["meta"].is_object()) healed["meta"] = json::object();
  json& meta = healed["meta"];
  const json* veri = field(rescue, "veri");
  // Sources are copied only when meta has none and veri carries sources or statuteRefs; each key
  // is then copied only if it is non-null.
  if (!detail::nonempty_list(field(meta, "sources")) && veri && veri->is_object() &&
      (veri->contains("sources") || veri->contains("statuteRefs")))
    for (const char* key : source_keys) copy_if_present(*veri, key, meta, key);
  return decision;
}

json heal_rows(const json& rows, const json& rescues) {
  // rows is copied into the result and healed in place there; updated collects the healed rows and
  // used collects their ids.
  json out = {{"rows", rows.is_array() ? rows : json::array()}, {"updated", json::array()}, {"used", json::array()}};
  if (!rescues.is_object()) return out;
  const json candidates = heal_candidates(rows);
  for (json& row : out["rows"]) {
    const std::string id = text_field(row, "id");
    // A row is healed only if it is among the candidates and has a rescue under its id.
    if (std::find(candidates.begin(), candidates.end(), id) == candidates.end()) continue;
    const json* rescue = field(rescues, id);
    if (!rescue) continue;
    heal_decision decision = heal_row(row, *rescue);
    if (!decision.use) continue;
    row = std::move(decision.row);
    out["updated"].push_back(row);
    out["used"].push_back(id);
  }
  return out;
}

json message_from_row(const json& row, std::int64_t now_ms) {
  // Any kind other than assistant, including a missing kind, becomes user.
  const std::string kind = text_field(row, "kind") == "assistant" ? "assistant" : "user";
  json message = {{"kind", kind}, {"id", text_field(row, "id")}, {"text", text_field(row, "text")}};
  const auto created = created_at_ms(row);
  if (created) message["createdAt"] = *created;
  const json meta = [&] {
    const json* m = field(row, "meta");
    return m && m->is_object() ? *m : json::object();
  }();

  if (kind == "user") {
    copy_if_present(row, "selected_ids", message, "selectedIds");
    copy_if_present(row, "filter_chips", message, "filterChips");
    copy_if_present(row, "context_items", message, "contextItems");
    for (const char* key : {"ekler", "siteUrl", "siteIkon"}) copy_if_present(meta, key, message, key);
    return message;
  }

  message["mode"] = "interpret";
  copy_if_present(row, "citations", message, "citations");
  for (const auto& [key, value] : meta.items())
    if (!value.is_null()) message[key == "decisions" ? "counterDecisions" : key] = value;

  std::string status = text_field(row, "status");
  const std::string own_error = text_field(row, "error");
  if (!own_error.empty()) message["error"] = own_error;
  if (status == "streaming") {
    // A row without a creation time counts as already outside the window, so it becomes error
    // unless it has text.
    const std::int64_t age = created ? now_ms - *created : pending_window_ms;
    if (has_text(row)) {
      status = "done";
    } else if (age < pending_window_ms) {
      message["pending"] = true;
      // pendingMs is the time left in the window; a creation time in the future counts as age 0.
      message["pendingMs"] = pending_window_ms - std::max<std::int64_t>(age, 0);
    } else {
      status = "error";
      if (own_error.empty()) message["error"] = interrupted_message;
    }
  }
  // An empty status reads as done.
  message["status"] = status.empty() ? "done" : status;

  // A site scan stored half-way cannot resume scanning: with its scan id the report can still be
  // collected, without it the user has to send the address again.
  if (json* card = message.contains("siteKart") ? &message["siteKart"] : nullptr; card && card->is_object()) {
    const std::string state = text_field(*card, "durum");
    if (state == "tarama" || state == "analiz") {
      if (!text_field(*card, "taramaId").empty()) {
        (*card)["durum"] = "analiz";
        (*card)["detay"] = "Rapor alınıyor";
      } else {
        (*card)["durum"] = "hata";
        (*card)["hata"] = "Tarama yarıda kaldı. Adresi tekrar gönderirseniz yeniden tararım.";
      }
    }
  }
  return message;
}

std::string recovery_outcome(std::string_view shown, const std::optional<std::string>& stored) {
  const std::string shown_trimmed = detail::trim_js(shown);
  if (stored) {
    const std::string stored_trimmed = detail::trim_js(*stored);
    // Stored text wins on equal length; e.g. 50 stored units against 50 shown units gives
    // "stored".
    if (!stored_trimmed.empty() && text::utf16_length(stored_trimmed) >= text::utf16_length(shown_trimmed))
      return "stored";
  }
  // Gives "kept" when only the shown text has content, and "error" when neither does.
  return shown_trimmed.empty() ? "error" : "kept";
}

std::string rescued_tail(std::string_view received, std::string_view stored) {
  // Gives empty text when received is not a prefix of stored, and also when the two are equal.
  return stored.starts_with(received) ? std::string(stored.substr(received.size())) : std::string();
}

std::optional<std::int64_t> parse_timestamp(std::string_view s) {
  const auto year = digits(s, 0, 4), month = digits(s, 5, 2), day = digits(s, 8, 2);
  // Requires YYYY-MM-DD at the start; the day is checked only against 1 to 31, not against the
  // length of its month.
  if (!year || !month || !day || s[4] != '-' || s[7] != '-' || *month < 1 || *month > 12 || *day < 1 || *day > 31)
    return std::nullopt;
  std::int64_t ms = days_from_civil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day)) * 86'400'000;
  std::size_t pos = 10;
  if (pos < s.size() && (s[pos] == 'T' || s[pos] == ' ')) {
    const auto hour = digits(s, pos + 1, 2), minute = digits(s, pos + 4, 2);
    if (!hour || !minute || s[pos + 3] != ':' || *hour > 23 || *minute > 59) return std::nullopt;
    ms += (*hour * 60LL + *minute) * 60'000;
    pos += 6;
    if (pos < s.size() && s[pos] == ':') {
      const auto second = digits(s, pos + 1, 2);
      // The value 60 is accepted and simply adds 60 seconds.
      if (!second || *second > 60) return std::nullopt;
      ms += *second * 1000LL;
      pos += 3;
      if (pos < s.size() && s[pos] == '.') {
        int scale = 100;
        // Each fraction digit adds at its place value, so .5 adds 500 and .123 adds 123; digits
        // past the third have scale 0 and add nothing.
        for (++pos; pos < s.size() && s[pos] >= '0' && s[pos] <= '9'; ++pos, scale /= 10) ms += (s[pos] - '0') * scale;
      }
    }
    // A time with no zone suffix is read as UTC, the same as Z.
    if (pos < s.size() && s[pos] == 'Z') {
      ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
      const int sign = s[pos] == '+' ? 1 : -1;
      const auto off_hour = digits(s, pos + 1, 2);
      if (!off_hour) return std::nullopt;
      std::size_t after = pos + 3;
      int off_minute = 0;
      if (after < s.size() && s[after] == ':') ++after;
      // The offset minutes are optional, so +03, +0300 and +03:00 give the same result.
      if (const auto m = digits(s, after, 2)) off_minute = *m, after += 2;
      // Subtracting the offset turns local time into UTC; e.g. 12:00+03:00 becomes 09:00 UTC.
      ms -= sign * (*off_hour * 60LL + off_minute) * 60'000;
      pos = after;
    }
  }
  // Any trailing text makes the whole string invalid.
  if (pos != s.size()) return std::nullopt;
  return ms;
}

}  // namespace doravek::conversation
