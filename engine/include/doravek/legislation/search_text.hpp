#pragma once
// The forms in which statute text is indexed and queried. The database's own lower-casing does not
// know Turkish (it turns "I" into "i"), so the index holds the text also in Turkish lower case and
// in folded form (marks stripped, ı read as i): "IĞDIR", "ığdır" and "igdir" then meet.
#include <string>
#include <string_view>

namespace doravek::legislation {

// The Turkish lower case of `text`, a line feed, then its folded form.
std::string searchable_forms(std::string_view text);

}  // namespace doravek::legislation
