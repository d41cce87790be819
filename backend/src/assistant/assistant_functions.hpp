#pragma once
// The assistant's streaming server functions: `morun-sohbet` (a conversation turn),
// `morun-research` (several retrieval rounds, then a report) and `morun-counter` (arguments and
// decisions against an earlier answer). Each retrieves from the statutes and decisions the backend
// holds and answers with the language model when one is set up, else with a labelled digest of
// the sources. The answer is produced on a thread of its own, so it is finished and stored for
// recovery (`sohbet_kurtarma`) even when the client has gone. `morun-asistan-durumu` tells the
// interface whether a model is set up ({dilModeli}).
#include <string>

#include "app.hpp"

namespace doravek::backend::assistant {

bool is_assistant_function(const std::string& name);

void serve_assistant_function(app& a, const request_identity& who, const std::string& name, const nlohmann::json& body,
                              httplib::Response& res);

// GET /admin/v1/retrieval?q=<text>&statutes=<n>&decisions=<n> (service key only): the ranked
// sources for a question, for the retrieval benchmark and diagnosis.
nlohmann::json retrieval_probe(app& a, const std::string& query, std::size_t statutes, std::size_t decisions, std::string& failure);
}  // namespace doravek::backend::assistant
