#pragma once
// Reading a UDF document's content.xml: plain text for the assistant and HTML for display. The ZIP
// container is opened by the interface; these take the XML text.
#include <string>
#include <string_view>

#include "doravek/result.hpp"

namespace doravek::udf {

// Structure-aware text: header, body and footer paragraphs and tables as lines. Never fails; when
// the structure is missing, unreadable or covers less than 90 % of the document text, the raw
// document text is returned instead, so no text is ever lost to a bad structure.
std::string udf_xml_to_text(std::string_view xml);

// The raw document text straight from the XML bytes: the `content` element that opens with a CDATA
// section, up to the last CDATA end directly followed by its closing tag, seams between sections
// removed. Empty when there is none. The last resort when the parser found nothing.
std::string udf_cdata_text(std::string_view xml);

// The text of a content.xml as the interface shows it: the structured text, else the CDATA text,
// else the error "UDF içeriği okunamadı.".
result<std::string> udf_text(std::string_view xml);

// HTML of one page-like block (class "udf-page"). Every text and attribute value is escaped; the
// caller still sanitises before showing it.
std::string render_udf_xml(std::string_view xml);

}  // namespace doravek::udf
