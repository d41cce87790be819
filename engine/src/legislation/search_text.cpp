#include "doravek/legislation/search_text.hpp"

#include "doravek/text/turkish.hpp"

namespace doravek::legislation {

std::string searchable_forms(std::string_view text) {
  return text::to_lower_tr(text) + "\n" + text::fold(text);
}

}  // namespace doravek::legislation
