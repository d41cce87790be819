/*
 * Turns conversation data into stable JSON for storage. It builds cache keys for searches by
 * joining the query with a canonical string of the filters. It cuts a search payload down to fit a
 * size cap, and it keeps a capped history of earlier draft texts. filter_signature and js_number
 * give the same string for filter objects that differ only in key order, null members or
 * empty-array members. slim_snapshot and rotate_draft_versions each return a new JSON value and
 * leave their inputs unchanged.
 */
#include "doravek/conversation/storage.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "doravek/text/utf.hpp"
#include "json_util.hpp"

namespace doravek::conversation {
namespace {

using detail::field;
using detail::text_field;

// String(number) as JavaScript writes it for the values filters hold.
std::string js_number(const json& value) {
  // Integers are dumped as they are; only doubles need JavaScript-style formatting.
  if (value.is_number_integer()) return value.dump();
  const double d = value.get<double>();
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Whole doubles below 1e21 are printed without a fraction, so 3.0 gives "3" rather than
  // nlohmann's "3.0".
  if (d == std::floor(d) && std::fabs(d) < 1e21) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", d);
    return buffer;
  }
  std::string out = value.dump();
  // nlohmann writes exponents as "e-07"; JavaScript as "e-7".
  if (const auto e = out.find('e'); e != std::string::npos) {
    // Skips the 'e' and its sign, then strips leading exponent zeros but keeps the last digit:
    // "1e-07" has e at 1, so digits starts at 3 and the result is "1e-7".
    std::size_t digits = e + 2;
    while (digits + 1 < out.size() && out[digits] == '0') out.erase(digits, 1);
  }
  return out;
}

// Object members with these values are left out of the signature, so {"a":null} and {} give the
// same key.
bool skipped_value(const json& value) { return value.is_null() || (value.is_array() && value.empty()); }

// A result counts as live when its "id" text starts with "live-"; a missing id is not live.
bool is_live(const json& result) { return text_field(result, "id").starts_with("live-"); }

// Only string values are cut; a missing key or a value of another type is left alone.
void cut_text(json& result, const char* key, std::size_t units) {
  if (json* value = result.contains(key) ? &result[key] : nullptr; value && value->is_string())
    *value = detail::utf16_prefix(value->get<std::string>(), units);
}

// Size is measured in UTF-16 units of the serialized JSON, the unit used by snapshot_max_units.
std::size_t json_units(const json& value) { return text::utf16_length(detail::dump(value)); }

}  // namespace

// Strings come out unquoted and keys bare, so {"c":"x","b":[1,2],"a":null} becomes
// "{b:[1,2],c:x}". A null array element gives an empty slot: [null,1] becomes "[,1]".
std::string filter_signature(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded: return "";
    case json::value_t::array: {
      std::string out = "[";
      for (std::size_t i = 0; i < value.size(); ++i) out += (i ? "," : "") + filter_signature(value[i]);
      return out + "]";
    }
    case json::value_t::object: {
      std::vector<std::pair<std::u16string, std::string>> keys;
      // The UTF-8 key is kept next to its UTF-16 form, so the sort uses UTF-16 order while lookup
      // and output use the original key.
      for (const auto& [key, item] : value.items())
        if (!skipped_value(item)) keys.emplace_back(text::utf8_to_utf16(key), key);
      // Keys sort as JavaScript sorts strings: by UTF-16 units.
      std::sort(keys.begin(), keys.end());
      std::string out = "{";
      for (std::size_t i = 0; i < keys.size(); ++i)
        out += (i ? "," : "") + keys[i].second + ":" + filter_signature(value[keys[i].second]);
      return out + "}";
    }
    case json::value_t::string: return value.get<std::string>();
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    default: return js_number(value);
  }
}

// The '|' separates the raw query from the filter signature in the combined key.
std::string search_signature(std::string_view query, const json& filters) {
  return std::string(query) + "|" + filter_signature(filters);
}

// A payload that is not an object keeps only the rebuilt "sonuclar" array.
std::optional<json> slim_snapshot(const json& payload) {
  json slim = payload.is_object() ? payload : json::object();
  json results = json::array();
  if (const json* list = field(payload, "sonuclar"); list && list->is_array()) {
    for (json result : *list) {
      if (result.is_object()) {
        // Only live results keep their body, cut to 20,000 UTF-16 units; every other result with a
        // "content" key gets an empty string.
        if (result.contains("content"))
          result["content"] = is_live(result) ? detail::utf16_prefix(text_field(result, "content"), 20'000) : "";
        cut_text(result, "summary", 4000);
        cut_text(result, "legal_principle", 4000);
        if (result.contains("later_history")) result["later_history"] = json::array();
      }
      results.push_back(std::move(result));
    }
  }
  slim["sonuclar"] = std::move(results);
  // The first fallback keeps the first 20 results; if the payload is still over the cap, nothing
  // is returned.
  if (json_units(slim) <= snapshot_max_units) return slim;
  if (slim["sonuclar"].size() > 20) slim["sonuclar"].erase(slim["sonuclar"].begin() + 20, slim["sonuclar"].end());
  if (json_units(slim) <= snapshot_max_units) return slim;
  return std::nullopt;
}

json rotate_draft_versions(const json& stored, const json& incoming, std::int64_t now_ms) {
  json next = incoming;
  const json* new_text = field(incoming, "draftText");
  const json* new_version = field(incoming, "draftVersion");
  // Without both a non-null draftText and a non-null draftVersion, incoming is returned as is and
  // no history is written.
  if (!new_text || !new_version || new_text->is_null() || new_version->is_null()) return next;

  json versions = json::array();
  if (const json* kept = field(stored, "draftSurumler"); kept && kept->is_array()) versions = *kept;
  const std::string old_text = text_field(stored, "draftText");
  const json* old_version = field(stored, "draftVersion");
  // The old draft is archived only when it has non-blank text and a numeric version, the new
  // numeric version is strictly higher, and the text changed. For example, stored v3 "A" with
  // incoming v4 "B" archives {v:3,text:"A"}, but incoming v4 "A" does not.
  if (!detail::trim_js(old_text).empty() && old_version && old_version->is_number() && new_version->is_number() &&
      new_version->get<double>() > old_version->get<double>() &&
      !(new_text->is_string() && new_text->get<std::string>() == old_text)) {
    versions.insert(versions.begin(), json{{"v", *old_version}, {"text", old_text}, {"at", now_ms}});
  }
  // Newest entries sit at the front, so this keeps the 10 most recent.
  if (versions.size() > 10) versions.erase(versions.begin() + 10, versions.end());
  // An empty history is not written, so any draftSurumler already in incoming survives.
  if (!versions.empty()) next["draftSurumler"] = std::move(versions);
  return next;
}

}  // namespace doravek::conversation
