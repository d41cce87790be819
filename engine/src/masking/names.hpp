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

// Whether the name t[b, e) is part of the name of a street, a building or an institution: a place
// word ("Mahallesi", "Cad.", "Köprüsü", "Hastanesi" …) closes the phrase it stands in, on its line
// ("Adnan Menderes Havalimanı", "Kanuni Sultan Süleyman Eğitim ve Araştırma Hastanesi").
bool place_named_after(u32v t, const std::vector<word>& words, std::size_t b, std::size_t e);

// Whether the word t[b, e) can be a given name in front of a known surname: capitalised, and no
// legal, role or institution word ("Sayın", "Davalı", "Av", "HGK").
bool given_name_word(u32v t, std::size_t b, std::size_t e);
// Whether a folded word can be a surname standing for itself: a known surname, or no legal,
// everyday or trade word and no noun's case ending ("Kabulüne").
bool surname_word(const std::string& folded);

// Address spans of the three address passes, each on the text as the pass before left it (with
// its flags).
std::vector<std::pair<std::size_t, std::size_t>> street_addresses(u32v t, const std::vector<std::uint8_t>& flags);
std::vector<std::pair<std::size_t, std::size_t>> labelled_addresses(u32v t, const std::vector<std::uint8_t>& flags);
std::vector<std::pair<std::size_t, std::size_t>> addresses_before_word(u32v t, const std::vector<std::uint8_t>& flags);

}  // namespace doravek::masking::detail
