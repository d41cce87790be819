// Document comparison as seen from the interface. Texts cross as JavaScript strings; results as
// JSON text in the shape of doravek/comparison/json.hpp. Nothing here throws.
#include <emscripten/bind.h>

#include "doravek/comparison/comparison.hpp"
#include "doravek/comparison/json.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

namespace cmp = doravek::comparison;
using json = nlohmann::json;

std::string compare(const std::string& old_text, const std::string& new_text) {
  // The texts are compared and the whole result is returned as JSON in a single call.
  return dump(cmp::to_json(cmp::compare(old_text, new_text)));
}

std::string word_diff(const std::string& old_text, const std::string& new_text) {
  const auto diff = cmp::word_diff(old_text, new_text);
  // Both word lists and the capped flag come back in one object.
  return dump({{"oldWords", cmp::to_json(diff.old_words)}, {"newWords", cmp::to_json(diff.new_words)}, {"capped", diff.capped}});
}

std::string merge(const std::string& old_words, const std::string& new_words) {
  // Both word lists are read back from JSON before merging, and the merged list is returned as
  // JSON.
  return dump(cmp::to_json(cmp::merge(cmp::words_from_json(parse(old_words)), cmp::words_from_json(parse(new_words)))));
}

std::string conversation_text(const std::string& old_name, const std::string& new_name, const std::string& old_text,
                              const std::string& new_text) {
  // compare runs again here on the raw texts, so each call costs a full comparison.
  return cmp::conversation_text(old_name, new_name, cmp::compare(old_text, new_text));
}

// The limit is widened to double, the number type JavaScript receives.
double clause_limit() { return static_cast<double>(cmp::clause_limit); }

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_comparison) {
  emscripten::function("comparisonCompare", &compare);
  emscripten::function("comparisonWordDiff", &word_diff);
  emscripten::function("comparisonMerge", &merge);
  emscripten::function("comparisonConversationText", &conversation_text);
  emscripten::function("comparisonClauseLimit", &clause_limit);
}
