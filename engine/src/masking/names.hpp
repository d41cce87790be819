#pragma once
// Finding person names in a text: role words, "Ad SOYAD" style, known first names and surnames,
// parents' names and lineage phrases.
#include <string>
#include <vector>

#include "scan.hpp"

namespace doravek::masking::detail {

struct name_span {
  std::size_t b, e;
  const char* category;  // a category name of static storage
};

std::vector<name_span> detect_names(u32v t, const std::vector<word>& words);

// Whether a place word ("Mahallesi", "Cad.", "Hastanesi" …) starts within 20 characters after end:
// then the name is the name of a street or a building.
bool place_word_follows(u32v t, const std::vector<word>& words, std::size_t end);

// Address spans of the three address passes, each on the text as the pass before left it (with
// its flags).
std::vector<std::pair<std::size_t, std::size_t>> street_addresses(u32v t, const std::vector<std::uint8_t>& flags);
std::vector<std::pair<std::size_t, std::size_t>> labelled_addresses(u32v t, const std::vector<std::uint8_t>& flags);
std::vector<std::pair<std::size_t, std::size_t>> addresses_before_word(u32v t, const std::vector<std::uint8_t>& flags);

}  // namespace doravek::masking::detail
