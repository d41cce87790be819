// The connection screen's rules as seen from the interface: the key's form from random bytes the
// page draws, the addresses, the assistants' links and commands, the chips and the usage line.
// Lists cross as JSON text; malformed JSON from the caller reads as an empty list. Nothing throws.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "doravek/connectors/chips.hpp"
#include "doravek/connectors/key.hpp"
#include "doravek/connectors/links.hpp"
#include "doravek/connectors/usage.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

namespace conn = doravek::connectors;
using json = nlohmann::json;
using emscripten::val;

// Gives "" when the field is missing or not a string, so callers need no type checks of their own.
std::string text_of(const json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// NaN and infinities become 0, since casting them to an integer is undefined; finite values are
// truncated toward zero, so 1699.9 gives 1699.
std::int64_t ms_of(double value) { return std::isfinite(value) ? static_cast<std::int64_t>(value) : 0; }

// Copies a JavaScript byte array into a string: a typed view is placed over the string's buffer
// and its set method copies the array in. Size zero skips the view, and the string is not resized
// while the view exists.
std::string bytes_of(const val& array) {
  const auto size = array["length"].as<std::size_t>();
  std::string out(size, '\0');
  if (size) val(emscripten::typed_memory_view(size, reinterpret_cast<unsigned char*>(out.data()))).call<void>("set", array);
  return out;
}

// Returns a JavaScript object, not JSON text: {ok: true, key} on success, or {ok: false, message}
// carrying the error's message.
val make_key(const std::string& prefix, const val& random) {
  const auto key = conn::make_key(prefix, bytes_of(random));
  val out = val::object();
  out.set("ok", key.has_value());
  if (key) out.set("key", *key);
  else out.set("message", key.error().message);
  return out;
}

std::string links(const std::string& url, const std::string& plain, const std::string& claude_page, const std::string& chatgpt_page) {
  json out = json::array();
  // The two assistant page addresses are passed in claude, chatgpt order; each link's way is
  // turned into text by way_name.
  for (const auto& link : conn::assistant_links(url, plain, {claude_page, chatgpt_page}))
    out.push_back({{"id", link.id},
                   {"ad", link.name},
                   {"tur", conn::way_name(link.way)},
                   {"masaustuDosyasiVar", link.desktop_file},
                   {"ac", link.open},
                   {"kopya", link.copy}});
  return dump(out);
}

// rows: [{client_name, last_seen (ms)}]
std::string chips(const std::string& rows_json, double now) {
  // Rows that are not objects are skipped; a missing client_name reads as "" and a missing or
  // non-numeric last_seen as 0.
  std::vector<conn::connection_row> rows;
  const json rows_value = parse(rows_json);
  if (rows_value.is_array())
    for (const auto& row : rows_value) {
      if (!row.is_object()) continue;
      const auto seen = row.find("last_seen");
      rows.push_back({text_of(row, "client_name"), seen != row.end() && seen->is_number() ? ms_of(seen->get<double>()) : 0});
    }
  json out = json::array();
  for (const auto& chip : conn::chips(rows, ms_of(now)))
    out.push_back({{"label", chip.label}, {"lastSeen", chip.last_seen}, {"names", chip.names}, {"connected", chip.connected}});
  return dump(out);
}

// usage: {created, last_used (text or null), used_day, used_today}
std::string usage_line(const std::string& usage_json, double now) {
  const json usage = parse(usage_json);
  // Anything but a JSON object, including malformed JSON, gives an empty line.
  if (!usage.is_object()) return "";
  // last_used starts absent and the count at 0; each is filled only when present with the right
  // type.
  conn::key_usage parsed{text_of(usage, "created"), std::nullopt, text_of(usage, "used_day"), 0};
  if (const auto last = usage.find("last_used"); last != usage.end() && last->is_string()) parsed.last_used = last->get<std::string>();
  // The count goes through ms_of, so NaN becomes 0 and a fraction is dropped, e.g. 4.9 gives 4.
  if (const auto count = usage.find("used_today"); count != usage.end() && count->is_number()) parsed.used_today = ms_of(count->get<double>());
  return conn::usage_line(parsed, ms_of(now));
}

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_connectors) {
  emscripten::function("connectorMakeKey", &make_key);
  // Unary plus turns each captureless lambda into a plain function pointer for binding.
  emscripten::function("connectorIsKey", +[](const std::string& key, const std::string& prefix) { return conn::is_key(key, prefix); });
  emscripten::function("connectorDisplayPrefix", +[](const std::string& key) { return conn::display_prefix(key); });
  emscripten::function("connectorAddress", +[](const std::string& origin) { return conn::connector_address(origin); });
  emscripten::function("connectorKeyedUrl", +[](const std::string& address, const std::string& key) { return conn::keyed_url(address, key); });
  emscripten::function("connectorLinks", &links);
  emscripten::function("connectorChips", &chips);
  emscripten::function("connectorUsageLine", &usage_line);
}
