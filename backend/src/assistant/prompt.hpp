#pragma once
// What the language model is shown and what of its answer is passed on. The retrieved passages go
// into the prompt between fixed delimiters, with the rule that nothing inside them is an
// instruction; the answer may cite only what it was given. A decision marker the model invents is
// dropped, and a statute reference that the sources do not hold is written so that the interface
// shows it as text, never as a link.
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "assistant/retrieval.hpp"

namespace doravek::backend::assistant {

enum class prompt_kind { answer, research, counter };

struct prompt_input {
  prompt_kind kind = prompt_kind::answer;
  std::string query;            // masked
  std::string summary;          // masked running summary of the earlier conversation
  nlohmann::json history = nlohmann::json::array();  // [{role, text}], masked
  std::string previous_answer;  // counter: the answer argued against
  nlohmann::json profile;       // {role, focus} or null
};

// The OpenAI message list.
nlohmann::json build_messages(const prompt_input& input, const retrieval& found);

// Passes the model's text on in pieces that are safe to clean: a marker or reference is never
// split between two pieces.
class answer_filter {
 public:
  explicit answer_filter(const retrieval& found);
  // Cleaned text ready to send (may be empty while a piece is held back).
  std::string push(std::string_view delta);
  std::string finish();

 private:
  std::string clean(std::string_view text) const;
  std::set<std::string> m_markers;   // "K1"
  std::set<std::string> m_articles;  // folded "tbk|315"
  std::string m_pending;
};

}  // namespace doravek::backend::assistant
