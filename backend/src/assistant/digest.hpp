#pragma once
// The answer given when no language model is set up: a plainly labelled list of the articles and
// decisions most related to the question, in the answer markup the interface draws as statute chips
// ("[TBK m. 315]") and decision buttons ("[K1]"). It never reads as advice.
#include <string>

#include "assistant/retrieval.hpp"

namespace doravek::backend::assistant {

enum class digest_kind { answer, research, counter };

std::string no_model_digest(const retrieval& found, digest_kind kind);

// "Yargıtay 4. Hukuk Dairesi, 2025/5937 E., 2025/13880 K., 09.10.2025"
std::string decision_label(const decision_hit& d);

// The chip form of an article reference: "[TBK m. 315]"; a law known only by number is written
// out ("2797 sayılı Kanun m. 5") and stays text.
std::string statute_chip(const statute_hit& s);

}  // namespace doravek::backend::assistant
