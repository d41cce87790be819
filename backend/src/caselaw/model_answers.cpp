#include "caselaw/model_answers.hpp"

#include "app.hpp"

#include "caselaw/decision_digest.hpp"
#include "doravek/caselaw/search_rules.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"
#include "llm/llm_client.hpp"

namespace doravek::backend::caselaw {
namespace {

using json = nlohmann::json;

const char* const think_prompt =
    "Türk hukukunda emsal karar arayan bir avukata yardım ediyorsun. Kullanıcının arama sorusunu iki üç kısa "
    "cümleyle çözümle: uyuşmazlığın hukuki niteliği, ilgili olabilecek kanun maddeleri ve aranacak kararların "
    "türü. Karar numarası veya tarih uydurma, kesin hüküm kurma, yalnızca düz metin yaz.";

const char* const chat_prompt =
    "Türk hukukçularına emsal kararları yorumlayan bir asistansın. Yalnızca aşağıda K1, K2 … olarak verilen karar "
    "metinlerine dayan; her tespitin sonuna dayandığı kararı [K1] biçiminde yaz. Metinlerde olmayan bir şeyi "
    "kararlara mal etme; kararlar soruyu karşılamıyorsa bunu açıkça söyle. Kanun maddelerini \"TBK m. 49\" "
    "biçiminde yaz. Aramayı daha isabetli kılacak yeni bir arama önerin varsa yanıtın en sonuna ayrı bir satır "
    "olarak \"Önerilen arama: <arama metni>\" yaz.";

const char* const summary_prompt =
    "Bir Türk mahkeme kararının özetini çıkar. Yalnızca şu biçimde JSON döndür: {\"summary\": \"...\"}. Özet "
    "Türkçe, üç ile beş cümle olsun: uyuşmazlığın konusu, mahkemenin vardığı sonuç ve dayandığı gerekçe. Metinde "
    "olmayan bir bilgi ekleme.";

constexpr std::size_t decisions_budget = 24000;  // UTF-16 units of decision text sent with a question

std::string event_block(const json& event) { return "data: " + event.dump(-1, ' ', false, json::error_handler_t::replace) + "\n\n"; }

// Streams the model's answer through `shape`, which turns deltas into events.
void stream_events(app& a, json messages, std::function<std::vector<json>(const std::string&)> shape,
                   std::function<std::vector<json>()> finish, httplib::Response& res) {
  res.status = 200;
  res.set_header("Cache-Control", "no-cache");
  res.set_chunked_content_provider("text/event-stream", [to = llm::endpoint_from(a.cfg), messages, shape, finish](std::size_t, httplib::DataSink& sink) {
    bool gone = false;
    const auto emit = [&](const std::vector<json>& events) {
      for (const auto& e : events) {
        const std::string block = event_block(e);
        gone = gone || !sink.write(block.data(), block.size());
      }
      return !gone;
    };
    const auto done = llm::stream_chat(to, messages, [&](const std::string& delta) { return emit(shape(delta)); });
    if (gone) return false;
    if (!done) emit({llm::error_event(done.error())});
    else {
      auto last = finish();
      last.push_back({{"type", "done"}});
      emit(last);
    }
    sink.done();
    return true;
  });
}

std::string folded_start(const std::string& line) { return text::fold(line.substr(0, 40)); }

}  // namespace

std::vector<json> chat_shaper::feed(const std::string& delta) {
  m_pending += delta;
  std::vector<json> out;
  std::size_t end;
  while ((end = m_pending.find('\n')) != std::string::npos) {
    const std::string line = m_pending.substr(0, end + 1);
    m_pending.erase(0, end + 1);
    for (auto& e : line_events(line)) out.push_back(std::move(e));
  }
  // A line that cannot be the suggestion goes out before it is complete, so the answer flows.
  if (!m_pending.empty() && !folded_start("onerilen arama:").starts_with(folded_start(m_pending)) &&
      !folded_start(m_pending).starts_with("onerilen arama:") && m_pending.find('[') == std::string::npos) {
    for (auto& e : line_events(m_pending)) out.push_back(std::move(e));
    m_pending.clear();
  }
  return out;
}

std::vector<json> chat_shaper::line_events(const std::string& line) {
  std::vector<json> out;
  const std::string trimmed(text::trim(line));
  if (folded_start(trimmed).starts_with("onerilen arama:")) {
    m_suggestion = std::string(text::trim(trimmed.substr(trimmed.find(':') + 1)));
    return out;
  }
  if (!m_suggestion.empty() && !trimmed.empty()) {
    // The suggestion was not the last line after all: it stays in the text.
    out.push_back({{"type", "text"}, {"delta", "Önerilen arama: " + m_suggestion + "\n"}});
    m_suggestion.clear();
  }
  out.push_back({{"type", "text"}, {"delta", line}});
  m_cited.resize(m_ids.size(), false);
  for (std::size_t at = line.find("[K"); at != std::string::npos; at = line.find("[K", at + 2)) {
    std::size_t p = at + 2, n = 0, digits = 0;
    while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p])) && digits < 2) n = n * 10 + (line[p++] - '0'), ++digits;
    if (digits == 0 || p >= line.size() || line[p] != ']' || n == 0 || n > m_ids.size() || m_cited[n - 1]) continue;
    m_cited[n - 1] = true;
    out.push_back({{"type", "citation"}, {"decisionId", m_ids[n - 1]}, {"marker", "K" + std::to_string(n)}});
  }
  return out;
}

std::vector<json> chat_shaper::finish() {
  std::vector<json> out;
  if (!m_pending.empty()) {
    out = line_events(m_pending);
    m_pending.clear();
  }
  if (!m_suggestion.empty()) out.push_back({{"type", "meta"}, {"suggestedReSearch", {{"query", m_suggestion}}}});
  return out;
}

void think_with_model(app& a, const json& body, httplib::Response& res) {
  const json messages = json::array({{{"role", "system"}, {"content", think_prompt}},
                                     {{"role", "user"}, {"content", text::utf16_slice(string_field(body, "query"), 0, 4000)}}});
  stream_events(a, messages, [](const std::string& delta) { return std::vector<json>{{{"type", "text"}, {"delta", delta}}}; },
                [] { return std::vector<json>{}; }, res);
}

void chat_with_model(app& a, const json& body, const std::string& question, const json& decisions, httplib::Response& res) {
  std::vector<std::string> ids;
  std::string sources;
  const std::size_t each = decisions.empty() ? decisions_budget : decisions_budget / decisions.size();
  for (const auto& d : decisions) {
    ids.push_back(string_field(d, "id"));
    std::string block = "K" + std::to_string(ids.size()) + ": " + decision_heading(d) + "\n";
    if (const std::string title = string_field(d, "title"); !title.empty()) block += "Konu: " + title + "\n";
    for (const auto& p : digest_passages(d, question, 6, 1200)) {
      if (text::utf16_length(block) + text::utf16_length(p) > each) break;
      block += p + "\n";
    }
    sources += block + "\n";
  }
  json messages = json::array({{{"role", "system"}, {"content", std::string(chat_prompt) + "\n\nKararlar:\n" + sources}}});
  if (body.contains("history") && body["history"].is_array()) {
    const json& history = body["history"];
    for (std::size_t i = history.size() > 10 ? history.size() - 10 : 0; i < history.size(); ++i)
      if (history[i].is_object() && history[i].contains("text") && history[i]["text"].is_string())
        messages.push_back({{"role", history[i].value("role", "") == "assistant" ? "assistant" : "user"},
                            {"content", text::utf16_slice(history[i]["text"].get<std::string>(), 0, 8000)}});
  }
  std::string asked = question;
  if (body.contains("contextChange") && body["contextChange"].is_object()) {
    const json& change = body["contextChange"];
    const auto list = [&](const char* key) {
      std::string out;
      if (change.contains(key) && change[key].is_array())
        for (const auto& label : change[key])
          if (label.is_string()) out += (out.empty() ? "" : "; ") + label.get<std::string>();
      return out;
    };
    if (const std::string added = list("added"); !added.empty()) asked += "\n\n(Seçime eklenen kararlar: " + added + ")";
    if (const std::string removed = list("removed"); !removed.empty()) asked += "\n(Seçimden çıkarılan kararlar: " + removed + ")";
  }
  messages.push_back({{"role", "user"}, {"content", asked}});
  auto shaper = std::make_shared<chat_shaper>(ids);
  stream_events(a, messages, [shaper](const std::string& delta) { return shaper->feed(delta); }, [shaper] { return shaper->finish(); }, res);
}

void summary_with_model(app& a, const std::string& content, httplib::Response& res) {
  if (text::trim(content).empty()) return reply_json(res, 200, {{"summary", ""}});
  const json messages = json::array({{{"role", "system"}, {"content", summary_prompt}},
                                     {{"role", "user"}, {"content", text::utf16_slice(content, 0, 30000)}}});
  const auto answer = llm::json_chat(llm::endpoint_from(a.cfg), messages);
  if (!answer) return reply_json(res, 502, {{"error", answer.error().message}, {"code", answer.error().code}});
  const json& value = *answer;
  if (!value.contains("summary") || !value["summary"].is_string())
    return reply_json(res, 502, {{"error", "Dil modelinin yanıtı beklenen biçimde değil."}, {"code", llm::code_bad_answer}});
  std::string summary(text::trim(value["summary"].get<std::string>()));
  if (text::utf16_length(summary) > 3000) summary = text::utf16_slice(summary, 0, 3000);
  reply_json(res, 200, {{"summary", summary}});
}

}  // namespace doravek::backend::caselaw
