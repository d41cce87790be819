#pragma once
// Attached documents on their way to the assistant: labelled blocks within a character budget,
// documents joined into a search query, and the rules of a workspace mode's attachment set.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::intake {

inline constexpr std::size_t message_attachment_budget = 2'000'000;
inline constexpr std::size_t search_attachment_budget = 150'000;
inline constexpr std::size_t attachment_set_max_documents = 50;
inline constexpr std::size_t attachment_set_max_characters = 2'000'000;

// The fields of a document record these rules read.
struct attached_document {
  std::string name;
  std::string text;
  std::optional<int> pages;
  bool truncated = false;
  bool ocr = false;
  bool sent = false;  // gonderildi
};

// The message followed by one block per document with text, then a closing note.
std::string with_attachment_context(std::string_view message, const std::vector<attached_document>& documents,
                                    std::size_t budget = message_attachment_budget);

std::string join_attachment_texts(const std::vector<attached_document>& documents,
                                  std::size_t budget = search_attachment_budget);

// Shares `budget` among texts of these lengths, shortest first; returns each one's share.
std::vector<std::size_t> share_budget(const std::vector<std::size_t>& lengths, std::size_t budget);

// --- attachment sets -------------------------------------------------------------------------

struct set_entry {
  std::string name;
  double size = 0;
  bool sent = false;
  std::size_t text_units = 0;
};

std::size_t per_message_maximum(std::string_view mode);

enum class admission_kind {
  read,      // read the file and add it
  skip_full, // the mode already holds its maximum of unsent documents
  present,   // an unsent document of that name and size is listed: nothing to do
  resend,    // a sent one is listed: move it to the end, unsent, without reading again
};

struct admission {
  admission_kind kind = admission_kind::read;
  std::size_t index = 0;  // the listed document, for present and resend
};

admission admit(const std::vector<set_entry>& entries, std::string_view name, double size, std::string_view mode);

// After a newly read document has been appended at the end: the indices to remove, ascending. In
// "sozlesme" mode that is every earlier one; elsewhere the earliest sent documents while the set
// is over its document or character limit.
std::vector<std::size_t> indices_to_evict(const std::vector<set_entry>& entries, std::string_view mode);

// The one message shown after adding files; empty when every file went in.
std::string set_message(const std::vector<std::string>& failures, std::size_t skipped, std::string_view mode);

}  // namespace doravek::intake
