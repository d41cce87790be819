// The legal calculators as the interface sees them. Inputs and results cross as JSON text in the
// forms described in doravek/calculators/json.hpp; reference data is handed in by the caller (the
// parts of the current snapshot each tool needs), so nothing here keeps state.
#include <emscripten/bind.h>

#include <string>

#include "doravek/calculators/cover_account.hpp"
#include "doravek/calculators/json.hpp"
#include "doravek/calculators/money.hpp"
#include "doravek/calculators/sentence.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

using nlohmann::json;
namespace calc = doravek::calculators;

// The calculators read every value with its type checked, so an argument that was not JSON (null)
// gives their ordinary refusal.
std::string court_fees(double value, const std::string& rates) { return dump(calc::court_fees_json(value, parse(rates))); }
std::string attorney_fee(double value, const std::string& steps) {
  return dump(calc::attorney_fee_json(value, parse(steps)));
}
std::string vat(double base, double rate) { return dump(calc::vat_json(base, rate)); }
std::string interest(const std::string& principal, const std::string& start, const std::string& end,
                     const std::string& type, const std::string& rates) {
  // the principal arrives as JSON: a number, or the text as typed
  return dump(calc::interest_json(parse(principal), start, end, type, parse(rates)));
}
std::string labour(const std::string& inputs, const std::string& constants) {
  return dump(calc::labour_json(parse(inputs), parse(constants)));
}
std::string sentence(const std::string& inputs) { return dump(calc::sentence_json(parse(inputs))); }
std::string sentence_categories() { return dump(calc::sentence_categories_json()); }
std::string sentence_notes() {
  json out = {{"sonuc", json::array()}, {"form", json::array()}};
  for (const auto note : calc::sentence_result_notes()) out["sonuc"].push_back(note);
  for (const auto note : calc::sentence_form_notes()) out["form"].push_back(note);
  return dump(out);
}
std::string duration_text(double days) { return calc::sentence_duration_text(static_cast<std::int64_t>(days)); }
std::string cover_account(const std::string& inputs, const std::string& rates) {
  return dump(calc::cover_account_json(parse(inputs), parse(rates)));
}
std::string cover_account_text(const std::string& inputs, const std::string& result, const std::string& label) {
  return calc::cover_account_text_json(parse(inputs), parse(result), label);
}
std::string cover_interest_label(const std::string& type, const std::string& rate_text) {
  return calc::cover_interest_label(type, rate_text);
}
std::string prefill(const std::string& rows, const std::string& collections) {
  return dump(calc::prefill_json(parse(rows), parse(collections)));
}
double parse_amount(const std::string& text) { return calc::parse_amount(text); }
std::string parse_decimal_comma(const std::string& text) {
  const auto value = calc::parse_decimal_comma(text);
  return value ? dump(json(*value)) : "null";
}
double round_kurus(double value) { return calc::round_kurus(value); }
std::string format_amount(double value) { return calc::format_amount(value); }

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_calculators) {
  emscripten::function("calcCourtFees", &court_fees);
  emscripten::function("calcAttorneyFee", &attorney_fee);
  emscripten::function("calcVat", &vat);
  emscripten::function("calcInterest", &interest);
  emscripten::function("calcLabourReceivables", &labour);
  emscripten::function("calcSentenceExecution", &sentence);
  emscripten::function("calcSentenceCategories", &sentence_categories);
  emscripten::function("calcSentenceNotes", &sentence_notes);
  emscripten::function("calcSentenceDurationText", &duration_text);
  emscripten::function("calcCoverAccount", &cover_account);
  emscripten::function("calcCoverAccountText", &cover_account_text);
  emscripten::function("calcCoverInterestLabel", &cover_interest_label);
  emscripten::function("calcPrefillFromUyap", &prefill);
  emscripten::function("calcParseAmount", &parse_amount);
  emscripten::function("calcParseDecimalComma", &parse_decimal_comma);
  emscripten::function("calcRoundKurus", &round_kurus);
  emscripten::function("calcFormatAmount", &format_amount);
}
