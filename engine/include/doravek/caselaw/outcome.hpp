#pragma once
// A decision's outcome: the class of a short outcome text ("Kısmen Kabul", "bozma"), and the
// disposition phrase of a whole judgment that the class is read from.
#include <string>
#include <string_view>

namespace doravek::caselaw {

// The class key of a short outcome text by the ordered rules ("istinaf_kabul_kaldirma", …,
// "kabul", "red"); empty when no rule matches. Every class key classifies to itself.
std::string classify_outcome(std::string_view outcome_text);

// The first decisive phrase of a judgment's disposition, in the short form the rules read
// ("kısmen kabul", "bozma", "düzeltilerek onama"); empty when none is found. Words that close
// every judgment ("harcın iadesine", "dosyanın gönderilmesine") are not decisive.
std::string disposition_phrase(std::string_view judgment);

enum class outcome_tone { success, danger, info, neutral };

// The label of a class key; an unknown text is shown with a capital first letter.
std::string outcome_label(std::string_view key_or_text);
outcome_tone outcome_tone_of(std::string_view key);
std::string_view tone_name(outcome_tone tone);

}  // namespace doravek::caselaw
