#pragma once
// Published judgments are unevenly anonymised. Before one is stored, the names of private persons
// are reduced to initials the way the courts write them ("Evren Hazar" → "E. H."), found by the
// masking engine's person rules; court, institution and company names stay as they are.
#include <string>
#include <string_view>

namespace doravek::caselaw {

struct reduced_text {
  std::string text;
  int names = 0;  // person names reduced
};

// "E. H." for "Evren Hazar"; "" when the name has no letter.
std::string initials(std::string_view name);

reduced_text reduce_private_names(std::string_view text);

}  // namespace doravek::caselaw
