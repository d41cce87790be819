// Restoring a streamed answer as it arrives.
#include "doravek/masking/masking.hpp"
#include "doravek/text/utf.hpp"
#include "internal.hpp"

namespace doravek::masking {

std::size_t stream_safe_prefix(std::string_view buffer) {
  const std::size_t open = buffer.rfind('[');
  if (open == std::string_view::npos) return buffer.size();
  const std::size_t close = buffer.rfind(']');
  // A placeholder still being received.
  if (close == std::string_view::npos || close < open) {
    if (text::utf16_length(buffer.substr(open)) <= 40) return open;
    return buffer.size();
  }
  // "]", an optional apostrophe and up to 12 letters at the end: an ending may still follow.
  const std::u32string tail = text::decode_utf8(buffer.substr(close + 1));
  std::size_t i = 0;
  if (i < tail.size() && (tail[i] == U'\'' || tail[i] == U'’')) ++i;
  std::size_t letters = 0;
  while (i < tail.size() && detail::is_letter(tail[i])) ++i, ++letters;
  if (i != tail.size() || letters > 12) return buffer.size();
  const std::size_t opener = buffer.rfind('[', close);
  return opener == std::string_view::npos ? buffer.size() : opener;
}

std::vector<nlohmann::json> stream_restorer::feed(const nlohmann::json& event) {
  std::vector<nlohmann::json> out;
  const bool is_object = event.is_object();
  const std::string type = is_object && event.contains("type") && event["type"].is_string()
                               ? event["type"].get<std::string>()
                               : std::string();
  if (is_object && event.contains("delta") && event["delta"].is_string()) {
    buffer* b = nullptr;
    for (auto& [name, buf] : m_buffers)
      if (name == type) b = &buf;
    if (!b) b = &m_buffers.emplace_back(type, buffer{}).second;
    b->text += event["delta"].get_ref<const std::string&>();
    b->last_event = event;
    const std::size_t safe = stream_safe_prefix(b->text);
    if (safe > 0) {
      nlohmann::json copy = event;
      copy["delta"] = m_source->restore(std::string_view(b->text).substr(0, safe));
      b->text.erase(0, safe);
      out.push_back(std::move(copy));
    }
    return out;
  }
  if (type == "done" || type == "error") out = flush();
  out.push_back(m_source->restore_deep(event));
  return out;
}

std::vector<nlohmann::json> stream_restorer::flush() {
  std::vector<nlohmann::json> out;
  for (auto& [name, b] : m_buffers) {
    if (b.text.empty()) continue;
    nlohmann::json copy = b.last_event;
    copy["delta"] = m_source->restore(b.text);
    b.text.clear();
    out.push_back(std::move(copy));
  }
  return out;
}

nlohmann::json entry_to_json(const entry& e) {
  return {{"placeholder", e.placeholder}, {"category", e.category}, {"n", e.n},
          {"value", e.value},             {"value_key", e.value_key}};
}

std::optional<entry> entry_from_json(const nlohmann::json& j) {
  if (!j.is_object()) return std::nullopt;
  auto str = [&](const char* k) -> const std::string* {
    auto it = j.find(k);
    return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  const std::string *placeholder = str("placeholder"), *category = str("category"), *value = str("value"),
                    *key = str("value_key");
  if (!placeholder || !category || !value || !key) return std::nullopt;
  int n = 0;
  if (auto it = j.find("n"); it != j.end() && it->is_number_integer()) n = it->get<int>();
  return entry{*placeholder, *category, n, *value, *key};
}

}  // namespace doravek::masking
