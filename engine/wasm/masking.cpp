// The masker as seen from the interface: one class holding the mapping, structures as JSON strings.
// Nothing throws across the boundary: malformed JSON from the caller is treated as empty.
#include <emscripten/bind.h>

#include "doravek/masking/masking.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

using nlohmann::json;
using doravek::masking::masker;

std::string entries_json(const std::vector<doravek::masking::entry>& entries) {
  json out = json::array();
  for (const auto& e : entries) out.push_back(doravek::masking::entry_to_json(e));
  return dump(out);
}

class masker_binding {
 public:
  // The masked text as it is, without a JSON envelope around a text of up to a document's length;
  // the number of replacements is read afterwards with last_count. The text crosses both ways as
  // UTF-8 bytes that the page encodes and decodes natively: embind's own string conversion walks
  // every character in script, which cost a fifth of a document's masking. The returned view is
  // into this masker's memory and is valid until its next call.
  emscripten::val mask_text(const emscripten::val& utf8, const std::string& excluded) {
    std::string text(utf8["length"].as<std::size_t>(), '\0');
    emscripten::val(emscripten::typed_memory_view(text.size(), reinterpret_cast<unsigned char*>(text.data())))
        .call<void>("set", utf8);
    doravek::masking::mask_options options;
    const json list = parse(excluded);
    if (list.is_array())
      for (const auto& c : list)
        if (c.is_string()) options.excluded.insert(c.get<std::string>());
    auto result = m_masker.mask(text, options);
    m_last_count = result.count;
    m_last_text = std::move(result.text);
    return emscripten::val(
        emscripten::typed_memory_view(m_last_text.size(), reinterpret_cast<const unsigned char*>(m_last_text.data())));
  }
  int last_count() const { return m_last_count; }
  std::string restore(const std::string& text) const { return m_masker.restore(text); }
  std::string restore_deep(const std::string& value) const {
    const json j = parse(value);
    return dump(m_masker.restore_deep(j));
  }
  void import_entries(const std::string& entries) {
    std::vector<doravek::masking::entry> list;
    const json j = parse(entries);
    if (j.is_array())
      for (const auto& item : j)
        if (auto e = doravek::masking::entry_from_json(item)) list.push_back(*e);
    m_masker.import_entries(list);
  }
  std::string entries() const { return entries_json(m_masker.entries()); }
  std::string pending_entries() const { return entries_json(m_masker.pending_entries()); }
  // [{value_key, placeholder}]
  void apply_claims(const std::string& rows) {
    std::vector<std::pair<std::string, std::string>> claims;
    const json j = parse(rows);
    if (j.is_array())
      for (const auto& row : j)
        if (row.is_object() && row.value("value_key", json()).is_string() && row.value("placeholder", json()).is_string())
          claims.emplace_back(row["value_key"].get<std::string>(), row["placeholder"].get<std::string>());
    m_masker.apply_claims(claims);
  }
  void set_names(const std::string& client, const std::string& opposing) { m_masker.set_names(client, opposing); }
  std::string learn_name(const std::string& name, const std::string& category) {
    return m_masker.learn_name(name, category).value_or("");
  }
  const masker& get() const { return m_masker; }

 private:
  masker m_masker;
  int m_last_count = 0;
  std::string m_last_text;
};

class stream_binding {
 public:
  explicit stream_binding(const masker_binding& source) : m_restorer(source.get()) {}
  // The events to hand on, as a JSON list.
  std::string feed(const std::string& event) {
    json out = json::array();
    for (auto& e : m_restorer.feed(parse(event))) out.push_back(std::move(e));
    return dump(out);
  }
  std::string flush() {
    json out = json::array();
    for (auto& e : m_restorer.flush()) out.push_back(std::move(e));
    return dump(out);
  }

 private:
  doravek::masking::stream_restorer m_restorer;
};

std::string harmonize(const std::string& name, const std::string& ending) {
  return doravek::masking::harmonize_ending(name, ending);
}

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_masking) {
  emscripten::class_<masker_binding>("Masker")
      .constructor<>()
      .function("maskText", &masker_binding::mask_text)
      .function("lastCount", &masker_binding::last_count)
      .function("restore", &masker_binding::restore)
      .function("restoreDeep", &masker_binding::restore_deep)
      .function("importEntries", &masker_binding::import_entries)
      .function("entries", &masker_binding::entries)
      .function("pendingEntries", &masker_binding::pending_entries)
      .function("applyClaims", &masker_binding::apply_claims)
      .function("setNames", &masker_binding::set_names)
      .function("learnName", &masker_binding::learn_name);
  emscripten::class_<stream_binding>("MaskStreamRestorer")
      .constructor<const masker_binding&>()
      .function("feed", &stream_binding::feed)
      .function("flush", &stream_binding::flush);
  emscripten::function("harmonizeEnding", &harmonize);
}
