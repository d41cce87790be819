#pragma once
// A petition file opened for editing: which files qualify, how the text is cleaned and cut, and the
// title taken from the file name.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace doravek::intake {

inline constexpr std::size_t petition_text_limit = 200'000;
inline constexpr std::size_t petition_min_visible = 20;
inline constexpr std::string_view petition_accept = ".udf,.docx,.doc,.pdf,.txt";

// "udf", "docx", "doc", "pdf" or "text"; none when the file cannot be opened as a petition.
std::optional<std::string_view> petition_reader(std::string_view name);

struct petition_text {
  std::string text;
  bool cut = false;
};

petition_text clean_petition_text(std::string_view raw);
// At least 20 non-white-space units.
bool petition_readable(std::string_view cleaned);
std::string petition_title(std::string_view file_name);

}  // namespace doravek::intake
