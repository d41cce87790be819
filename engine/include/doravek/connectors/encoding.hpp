#pragma once
// The two encodings the assistants' install links are built with, spelled the way the browser
// spells them, so a link made here opens the same as one made by btoa and encodeURIComponent.
#include <string>
#include <string_view>

namespace doravek::connectors {

// Standard Base64 with padding, over the bytes as given (UTF-8 for texts).
std::string base64(std::string_view bytes);

// encodeURIComponent: everything but A–Z a–z 0–9 - _ . ! ~ * ' ( ) becomes %XX (upper-case hex)
// of its UTF-8 bytes.
std::string url_component(std::string_view utf8);

}  // namespace doravek::connectors
