#pragma once
// Repair of on-device OCR output: percent signs that the recogniser read as digits ("96", "9", "4"),
// quotation marks or an asterisk before a number are put back as "%".
#include <string>
#include <string_view>

namespace doravek::office {

// First pass: a misread sign before a number followed by a suffix such as 'lik or by "oran", and
// after a word beginning with "oran". Only when that pass changed something does a second pass
// run over sentences about rates (faiz, kusur, vergi, …), sparing numbers followed by a unit or
// preceded by a reference word. Without any first-pass change the text comes back unchanged.
std::string yuzde_onar(std::string_view text);

}  // namespace doravek::office
