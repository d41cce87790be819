#pragma once
// What a file is, judged by its name alone: the reader that takes its text out, and the MIME type
// sent along where the file carries none of its own.
#include <optional>
#include <string_view>

namespace doravek::intake {

// "pdf", "docx", "doc", "xlsx", "udf", "image", "tif" or "text"; none for anything else (the caller
// turns that into "other" or a refusal). The ending is compared case-insensitively.
std::optional<std::string_view> file_kind_from_name(std::string_view name);

// By the text after the last full stop of the lower-cased name; "application/octet-stream" when
// there is no full stop or the extension is not listed.
std::string_view mime_from_name(std::string_view name);

}  // namespace doravek::intake
