#pragma once
// Personal-data masking: before a text leaves the machine, names, identity numbers, accounts,
// addresses and the like become placeholders `[<CATEGORY>_<n>]`; answers are restored from the same
// mapping. The masker holds the mapping; the interface loads it from and stores it to the backend
// (mapping entries in, new mapping entries out), the engine does no I/O.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace doravek::masking {

// One placeholder and the value it stands for. `value_key` is the identity of the value:
// `<CATEGORY>|<normalised value>`, except that every person name has `KISI|<folded name>`.
struct entry {
  std::string placeholder;  // "[MUVEKKIL_1]"
  std::string category;     // "MUVEKKIL"
  int n = 0;
  std::string value;
  std::string value_key;
  bool operator==(const entry&) const = default;
};

struct category_info {
  std::string_view name;
  std::string_view label;
  bool person;
};
// The categories in table order; the first twelve are person categories.
const std::vector<category_info>& categories();
const category_info* find_category(std::string_view name);

struct mask_result {
  std::string text;
  int count = 0;  // replacements made
};

// Which patterns to apply; `excluded` categories are left alone (a search query keeps its case
// numbers).
struct mask_options {
  std::set<std::string, std::less<>> excluded;
};

class masker {
 public:
  masker();
  ~masker();
  masker(masker&&) noexcept;
  masker& operator=(masker&&) noexcept;

  mask_result mask(std::string_view text, const mask_options& options = {});
  // Replaces known placeholders by their values (bracketed, or bare when the model dropped the
  // brackets) and re-harmonises case endings of person names.
  std::string restore(std::string_view text) const;
  nlohmann::json restore_deep(const nlohmann::json& value) const;

  // Loads entries kept elsewhere: placeholders already known are skipped, each category counter
  // is raised to at least the entry's number, person values are learned as names. Entries loaded
  // here are not new (they need no synchronisation).
  void import_entries(const std::vector<entry>& entries);
  std::vector<entry> entries() const;
  // Entries made since they were last acknowledged, oldest first.
  std::vector<entry> pending_entries() const;
  // The backend's answer to a synchronisation: for each value key, the placeholder it holds. A
  // differing placeholder renumbers the local entry (the old one still restores). The keys leave
  // the pending list.
  void apply_claims(const std::vector<std::pair<std::string, std::string>>& claims);

  // Names of the bound case file's parties: learned under MUVEKKIL / KARSI_TARAF with a
  // surname-only pattern each. Names shorter than 3 characters are ignored.
  void set_names(std::string_view client, std::string_view opposing_party);
  // Learns a person name under `category` (a person category); returns its placeholder, or
  // nothing when the name is too short or has no word of two letters.
  std::optional<std::string> learn_name(std::string_view name, std::string_view category);

  std::string restore_placeholder(std::string_view placeholder) const;  // "" when unknown

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
};

// Restores the placeholders of `text` from a placeholder → value map (the pure core of restore).
std::string restore_text(std::string_view text,
                         const std::unordered_map<std::string, std::string>& values);

// Rebuilds a case ending after `name` by Turkish vowel harmony: genitive, dative, accusative,
// locative, ablative, instrumental and plural; other endings are returned unchanged. An ending in
// capitals stays in capitals.
std::string harmonize_ending(std::string_view name, std::string_view ending);

// The checks that tell a real number from a look-alike.
bool valid_identity_number(std::string_view digits);  // T.C. kimlik no, 11 digits
bool valid_tax_number(std::string_view digits);       // vergi kimlik no, 10 digits
bool valid_iban(std::string_view iban);               // Turkish IBAN, spaces allowed
bool luhn_valid(std::string_view digits);

// Restores a stream of events as it arrives. Deltas of each event type are buffered on their own,
// so that a placeholder cut between two deltas is never shown half; `done` and `error` flush.
class stream_restorer {
 public:
  explicit stream_restorer(const masker& source) : m_source(&source) {}
  // The events to hand on, in order (none while a delta is held back).
  std::vector<nlohmann::json> feed(const nlohmann::json& event);
  // Whatever is still held back, as events (used when a stream ends without done/error).
  std::vector<nlohmann::json> flush();

 private:
  struct buffer {
    std::string text;
    nlohmann::json last_event;
  };
  const masker* m_source;
  std::vector<std::pair<std::string, buffer>> m_buffers;  // by event type, in first-seen order
};

// How far a stream buffer may be passed on: the byte offset before which no placeholder can still
// be growing.
std::size_t stream_safe_prefix(std::string_view buffer);

// Entries to and from the JSON the interface and the backend use:
// {placeholder, category, n, value, value_key}.
nlohmann::json entry_to_json(const entry& e);
std::optional<entry> entry_from_json(const nlohmann::json& j);

}  // namespace doravek::masking
