#pragma once
// What the drafting function is sent: the instruction of a petition or contract prepared from an
// answer of the conversation, and the petition assistant's history for a revision. Every cap counts
// UTF-16 units and never splits a surrogate pair.
#include <string>
#include <string_view>
#include <vector>

namespace doravek::petition {

enum class draft_kind { dilekce, sozlesme };

struct prepared_draft_input {
  draft_kind kind = draft_kind::dilekce;
  std::string question;
  std::string answer;  // plain text; its "[K n]" citation markers are removed here
  std::string site_report;  // optional website-scan report
  // The conversation's user messages before the answer, oldest first, without the question itself.
  std::vector<std::string> earlier_user_messages;
  std::string attachment_blocks;  // appended as they are
  std::string case_block;         // appended as it is (the case-file block, when a case file is linked)
};

std::string prepared_draft_instruction(const prepared_draft_input& input);

struct history_message {
  std::string role;  // "user" or "assistant"
  std::string text;
};

// The last 12 messages, each cut to 1,500 units plus "…" when longer.
std::vector<history_message> revision_history(const std::vector<history_message>& messages);

// Runs of spaces and tabs to one space, three or more line breaks to two, trimmed.
std::string tidy_text(std::string_view text);
// The first `units` UTF-16 units; a pair that would be cut in half is left out whole.
std::string cut_units(std::string_view text, std::size_t units);
std::string without_citation_markers(std::string_view text);

}  // namespace doravek::petition
