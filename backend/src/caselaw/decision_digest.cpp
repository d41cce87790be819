#include "caselaw/decision_digest.hpp"

#include "doravek/caselaw/decision_fields.hpp"
#include "doravek/caselaw/search_rules.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::backend::caselaw {
namespace {

using json = nlohmann::json;

std::string field(const json& d, const char* key) {
  return d.contains(key) && d[key].is_string() ? std::string(text::trim(d[key].get<std::string>())) : std::string();
}

std::string cut(const std::string& passage, std::size_t max_units) {
  if (text::utf16_length(passage) <= max_units) return passage;
  std::string out = text::utf16_slice(passage, 0, static_cast<long long>(max_units));
  const std::size_t blank = out.find_last_of(' ');
  if (blank != std::string::npos && blank > out.size() / 2) out.resize(blank);
  return out + "…";
}

// "TBK m. 49/1" → "TBK m. 49": the articles, each once.
std::vector<std::string> articles(const json& decision, std::size_t limit) {
  std::vector<std::string> out;
  if (!decision.contains("cited_laws") || !decision["cited_laws"].is_array()) return out;
  for (const auto& label : decision["cited_laws"]) {
    if (!label.is_string()) continue;
    std::string article = label.get<std::string>();
    if (const std::size_t slash = article.find('/'); slash != std::string::npos) article.resize(slash);
    if (std::find(out.begin(), out.end(), article) == out.end()) out.push_back(article);
    if (out.size() >= limit) break;
  }
  return out;
}

}  // namespace

std::string decision_heading(const json& decision) {
  std::string out(doravek::caselaw::court_name(field(decision, "court")));
  for (const char* key : {"chamber", "case_number"})
    if (const std::string v = field(decision, key); !v.empty()) out += (out.empty() ? "" : " · ") + v;
  if (const std::string date = field(decision, "case_date"); date.size() >= 10)
    out += " · " + date.substr(8, 2) + "." + date.substr(5, 2) + "." + date.substr(0, 4);
  return out;
}

std::vector<std::string> digest_passages(const json& decision, const std::string& question, std::size_t count, std::size_t max_units) {
  const std::string content = field(decision, "content");
  std::vector<std::string> out;
  for (const auto& p : doravek::caselaw::rank_passages(content, question, count)) out.push_back(cut(p.text, max_units));
  if (!out.empty()) return out;
  // Nothing shares a word with the question: the decision's own subject and first reasoning.
  for (const auto& p : doravek::caselaw::rank_passages(content, field(decision, "title"), count)) out.push_back(cut(p.text, max_units));
  return out;
}

std::vector<json> source_digest_events(const std::string& question, const json& decisions) {
  std::vector<json> events;
  const auto text = [&](const std::string& delta) { events.push_back({{"type", "text"}, {"delta", delta}}); };
  if (!decisions.is_array() || decisions.empty()) {
    text("Soru sormak için önce listeden bir ya da birkaç karar seçin.");
    events.push_back({{"type", "done"}});
    return events;
  }
  text("**Kaynak özeti: kararların kendi ifadeleri (hukuki görüş değildir)**\n\n"
       "Sunucuda dil modeli ayarlı olmadığından bu yanıt yorum içermez. Aşağıda seçilen kararların sorunuzla en ilgili "
       "bölümleri, kararların kendi sözleriyle verilmiştir; değerlendirmesi size aittir.\n\n");
  int n = 0;
  for (const auto& d : decisions) {
    if (!d.is_object() || field(d, "id").empty()) continue;
    const std::string marker = "K" + std::to_string(++n);
    std::string block = "**[" + marker + "] " + decision_heading(d) + "**\n\n";
    if (const std::string title = field(d, "title"); !title.empty()) block += "Konu: " + title + "\n\n";
    const auto passages = digest_passages(d, question, 2, 700);
    for (const auto& p : passages) block += "- " + p + "\n";
    if (passages.empty()) block += "Bu kararın metni arşivde yok.\n";
    const auto cited = articles(d, 6);
    if (!cited.empty()) {
      block += "\nKararın dayandığı maddeler: ";
      for (std::size_t i = 0; i < cited.size(); ++i) block += (i ? ", " : "") + cited[i];
      block += "\n";
    }
    text(block + "\n");
    events.push_back({{"type", "citation"}, {"decisionId", field(d, "id")}, {"marker", marker}});
  }
  events.push_back({{"type", "done"}});
  return events;
}

}  // namespace doravek::backend::caselaw
