#pragma once
// Small helpers shared by the conversation rules. Every structure here comes from the interface or
// the server, so fields are read defensively: a missing or mistyped field reads as empty and
// nothing throws (the WebAssembly build has no exception support).
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace doravek::conversation::detail {

using json = nlohmann::json;

inline const json* field(const json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

inline std::string text_field(const json& object, std::string_view key) {
  const json* value = field(object, key);
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

inline bool bool_field(const json& object, std::string_view key) {
  const json* value = field(object, key);
  return value && value->is_boolean() && value->get<bool>();
}

inline bool nonempty_list(const json* value) { return value && value->is_array() && !value->empty(); }

// Invalid UTF-8 (half of a surrogate pair that came over from JavaScript) must not abort a dump.
inline std::string dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The longest prefix of at most `units` UTF-16 units that does not end inside a surrogate pair.
// A lone half pair would make the text unstorable once it is sent as JSON.
std::string utf16_prefix(std::string_view utf8, std::size_t units);

// Trim with JavaScript's notion of white space.
std::string trim_js(std::string_view utf8);

}  // namespace doravek::conversation::detail
