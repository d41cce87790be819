// Intake rules from the command line, JSON in and out:
//   intake-kind {"name"} · intake-mime {"name"} · intake-normalise {"text"}
//   intake-ocr-plan {"units", "pages", "maxOcrPages"?}
//   intake-context {"message", "documents", "budget"?} · intake-join {"documents", "budget"?}
//   intake-petition {"name", "text"}
#include "command_table.hpp"
#include "doravek/intake/attachments.hpp"
#include "doravek/intake/json.hpp"
#include "doravek/intake/kinds.hpp"
#include "doravek/intake/pdf_plan.hpp"
#include "doravek/intake/petition.hpp"
#include "doravek/intake/text.hpp"

namespace doravek::cli {
namespace {

std::string text_arg(const json& a, const char* key) {
  const auto it = a.find(key);
  return it != a.end() && it->is_string() ? it->get<std::string>() : std::string();
}

double number_arg(const json& a, const char* key, double fallback) {
  const auto it = a.find(key);
  return it != a.end() && it->is_number() ? it->get<double>() : fallback;
}

std::size_t budget_arg(const json& a, std::size_t fallback) {
  const double b = number_arg(a, "budget", static_cast<double>(fallback));
  return b > 0 && b < 1e15 ? static_cast<std::size_t>(b) : 0;
}

const command_registrar kind{"intake-kind", [](const json& a) -> result<json> {
                               const auto k = intake::file_kind_from_name(text_arg(a, "name"));
                               return k ? json(std::string(*k)) : json(nullptr);
                             }};

const command_registrar mime{"intake-mime", [](const json& a) -> result<json> {
                               return json(std::string(intake::mime_from_name(text_arg(a, "name"))));
                             }};

const command_registrar normalise{"intake-normalise", [](const json& a) -> result<json> {
                                    const auto cut = intake::normalise_and_cut(text_arg(a, "text"));
                                    return json{{"text", cut.text}, {"truncated", cut.truncated}};
                                  }};

const command_registrar ocr_plan{"intake-ocr-plan", [](const json& a) -> result<json> {
                                   const auto plan = intake::plan_pdf_ocr(
                                       static_cast<std::size_t>(std::max(0.0, number_arg(a, "units", 0))),
                                       static_cast<int>(number_arg(a, "pages", 0)),
                                       static_cast<int>(number_arg(a, "maxOcrPages", -1)));
                                   json batches = json::array();
                                   for (const auto& b : plan.batches) batches.push_back({b.first, b.last});
                                   return json{{"run", plan.run}, {"pages", plan.pages}, {"batches", batches}};
                                 }};

const command_registrar context{"intake-context", [](const json& a) -> result<json> {
                                  return json(intake::with_attachment_context(
                                      text_arg(a, "message"),
                                      intake::documents_from_json(a.value("documents", json())),
                                      budget_arg(a, intake::message_attachment_budget)));
                                }};

const command_registrar join{"intake-join", [](const json& a) -> result<json> {
                               return json(intake::join_attachment_texts(
                                   intake::documents_from_json(a.value("documents", json())),
                                   budget_arg(a, intake::search_attachment_budget)));
                             }};

const command_registrar petition{"intake-petition", [](const json& a) -> result<json> {
                                   const auto cleaned = intake::clean_petition_text(text_arg(a, "text"));
                                   return json{{"ad", intake::petition_title(text_arg(a, "name"))},
                                               {"metin", cleaned.text},
                                               {"kirpildi", cleaned.cut},
                                               {"okunur", intake::petition_readable(cleaned.text)}};
                                 }};

}  // namespace
}  // namespace doravek::cli
