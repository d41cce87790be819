#pragma once
// Rules of the stored conversation rows that do not depend on the backend itself: the stable
// signature used to compare filters, the slimmed search snapshot and the petition draft's versions.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace doravek::conversation {

using json = nlohmann::json;

// Null gives "", a list "[a,b]", an object "{key:value,…}" over its sorted keys whose value is
// neither null nor an empty list, anything else its JavaScript text form.
std::string filter_signature(const json& value);
// "<query>|<filter signature>".
std::string search_signature(std::string_view query, const json& filters);

inline constexpr std::size_t snapshot_max_units = 900'000;
// The search snapshot as written: results slimmed, cut to 20 when too long, nothing when it is
// still over the limit. `payload` is {sonuclar: [...]}.
std::optional<json> slim_snapshot(const json& payload);

// `last_filters` about to be written over `stored`: when both carry a petition draft, the stored
// one is older, non-blank and different, it is kept at the head of `draftSurumler` ({v, text, at},
// at most 10); the list is carried forward on every update.
json rotate_draft_versions(const json& stored, const json& incoming, std::int64_t now_ms);

}  // namespace doravek::conversation
