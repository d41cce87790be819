#pragma once
// The case-law functions when a language model is set up: each with its own Turkish prompt, its
// answer read and shaped before it reaches the client.
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "app.hpp"

namespace doravek::backend::caselaw {

// The first progress step's text: a short reading of the search question, streamed.
void think_with_model(app& a, const nlohmann::json& body, httplib::Response& res);

// A cited answer about `decisions` (court_decisions rows): `[K<n>]` markers become citation events,
// a closing "Önerilen arama:" line becomes meta.suggestedReSearch and is held back from the text.
void chat_with_model(app& a, const nlohmann::json& body, const std::string& question, const nlohmann::json& decisions,
                     httplib::Response& res);

// {summary} of one decision's text, asked in JSON mode and checked.
void summary_with_model(app& a, const std::string& content, httplib::Response& res);

// The streamed answer's reader, apart from the network: fed the model's deltas, it gives the
// events to send (exposed for tests of the shaping).
class chat_shaper {
 public:
  chat_shaper(std::vector<std::string> decision_ids) : m_ids(std::move(decision_ids)) {}
  std::vector<nlohmann::json> feed(const std::string& delta);
  std::vector<nlohmann::json> finish();

 private:
  std::vector<nlohmann::json> line_events(const std::string& line);
  std::vector<std::string> m_ids;
  std::vector<bool> m_cited;
  std::string m_pending;
  std::string m_suggestion;
};

}  // namespace doravek::backend::caselaw
