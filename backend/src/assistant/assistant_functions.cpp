#include "assistant/assistant_functions.hpp"

#include "assistant/digest.hpp"
#include "assistant/prompt.hpp"
#include "assistant/retrieval.hpp"
#include "event_channel.hpp"
#include "llm/llm_client.hpp"

namespace doravek::backend::assistant {

namespace {

using json = nlohmann::json;

const char* const server_trouble = "Sunucuda bir sorun oluştu, lütfen tekrar deneyin.";

enum class turn_kind { sohbet, research, counter };

struct turn {
  turn_kind kind = turn_kind::sohbet;
  std::string user_id;
  std::string message_id;  // recovery id; empty when the call carries none
  prompt_input prompt;
  std::string research_context;
};

std::optional<retrieval> find_sources(app& a, const std::string& query, const retrieval_limits& limits) {
  std::string failure;
  auto lease = a.admin.acquire(failure);
  if (!lease) return std::nullopt;
  db_error e;
  auto found = retrieve(**lease, query, limits, e);
  if (!found) log_line("assistant", "kaynaklar okunamadı: " + e.message);
  return found;
}

void merge_into(retrieval& into, retrieval more, const retrieval_limits& limits) {
  for (auto& s : more.statutes)
    if (into.statutes.size() < limits.statutes &&
        std::none_of(into.statutes.begin(), into.statutes.end(), [&](const statute_hit& o) { return o.id == s.id; }))
      into.statutes.push_back(std::move(s));
  for (auto& d : more.decisions)
    if (into.decisions.size() < limits.decisions &&
        std::none_of(into.decisions.begin(), into.decisions.end(), [&](const decision_hit& o) { return o.id == d.id; })) {
      d.marker = "K" + std::to_string(into.decisions.size() + 1);
      into.decisions.push_back(std::move(d));
    }
}

json sources_event(const retrieval& found) {
  return {{"type", "sources"},
          {"decisions", decisions_json(found.decisions)},
          {"statutes", statutes_json(found.statutes)},
          {"explicit", false},
          {"statutesExplicit", found.statutes_named},
          {"searchQuery", found.search_query}};
}

json suggest_event(const retrieval& found) {
  json items = json::array();
  for (const auto& s : found.near_misses)
    items.push_back({{"label", statute_label(s) + (s.title.empty() ? "" : " · " + s.title)}, {"query", statute_label(s) + " ne düzenliyor?"}});
  return {{"type", "suggest"}, {"items", items}};
}

// The final text and its sources, kept for the client to collect when its connection dropped.
void store_for_recovery(app& a, const turn& t, const std::string& text, const retrieval& found) {
  if (t.message_id.empty() || t.user_id.empty() || text.empty()) return;
  const json veri = {{"sources", decisions_json(found.decisions)},
                     {"statuteRefs", statutes_json(found.statutes)},
                     {"sourcesExplicit", false},
                     {"statutesExplicit", found.statutes_named},
                     {"sourcesQuery", found.search_query}};
  std::string failure;
  auto lease = a.admin.acquire(failure);
  db_error e;
  // Rows the client never collected are not kept beyond a day.
  if (!lease || !(*lease)->exec("DELETE FROM public.sohbet_kurtarma WHERE created_at < now() - interval '1 day'", {}, e) ||
      !(*lease)->exec("INSERT INTO public.sohbet_kurtarma (mesaj_id, user_id, metin, veri) VALUES ($1::uuid, $2::uuid, $3, $4::jsonb) "
                      "ON CONFLICT (mesaj_id) DO UPDATE SET metin = excluded.metin, veri = excluded.veri, created_at = now() "
                      "WHERE sohbet_kurtarma.user_id = excluded.user_id",
                      {t.message_id, t.user_id, text, veri.dump()}, e))
    log_line("assistant", "kurtarma kaydı yazılamadı: " + (lease ? e.message : failure));
}

// Writes the answer's text with the model, or the digest without one. Returns the text sent, or
// nothing after an error event.
std::optional<std::string> write_answer(app& a, event_channel& out, const turn& t, const retrieval& found) {
  if (!llm::configured(a.cfg)) {
    const digest_kind kind = t.kind == turn_kind::research ? digest_kind::research : t.kind == turn_kind::counter ? digest_kind::counter : digest_kind::answer;
    std::string text = no_model_digest(found, kind);
    out.push({{"type", "text"}, {"delta", text}});
    return text;
  }
  out.push({{"type", "stage"}, {"key", "yazim"}, {"label", "Cevap yazılıyor"}, {"status", "active"}});
  answer_filter filter(found);
  std::string sent;
  auto send = [&](const std::string& piece) {
    if (piece.empty()) return;
    sent += piece;
    out.push({{"type", "text"}, {"delta", piece}});
  };
  const auto outcome = llm::stream_chat(llm::endpoint_from(a.cfg), build_messages(t.prompt, found), [&](const std::string& delta) {
    send(filter.push(delta));
    return true;  // finished even when nobody reads: the text is stored for recovery
  });
  if (!outcome) {
    log_line("assistant", "dil modeli: " + outcome.error().message);
    out.push(llm::error_event(outcome.error()));
    return std::nullopt;
  }
  send(filter.finish());
  out.push({{"type", "stage"}, {"key", "yazim"}, {"label", "Cevap yazılıyor"}, {"status", "done"}});
  return sent;
}

void run_turn(app& a, event_channel& out, const turn& t) {
  const retrieval_limits limits = llm::configured(a.cfg) ? retrieval_limits{8, 5, 3, 900} : retrieval_limits{};
  std::optional<retrieval> found;
  if (t.kind == turn_kind::research) {
    const json plan = json::array({{{"title", "Sorudaki kavramlar ve anılan maddeler taranıyor"}},
                                   {{"title", "Önceki konuşmayla birlikte kaynaklar genişletiliyor"}},
                                   {{"title", "Bulunan maddelerin konusuyla ilgili kararlar aranıyor"}}});
    out.push({{"type", "plan"}, {"items", plan}});
    out.push({{"type", "step"}, {"idx", 0}});
    found = find_sources(a, t.prompt.query, limits);
    if (found) {
      out.push({{"type", "step"}, {"idx", 1}});
      if (!t.research_context.empty())
        if (auto more = find_sources(a, t.prompt.query + "\n\n[Eklenen bağlam: önceki konuşma]:\n" + t.research_context, limits))
          merge_into(*found, std::move(*more), limits);
    }
    if (found) {
      out.push({{"type", "step"}, {"idx", 2}});
      std::string titles = t.prompt.query;
      for (const auto& s : found->statutes) titles += " " + s.title;
      if (auto more = find_sources(a, titles, limits)) merge_into(*found, std::move(*more), limits);
    }
  } else {
    out.push({{"type", "stage"}, {"key", "kaynak"}, {"label", "Kaynaklar taranıyor"}, {"status", "active"}});
    found = find_sources(a, t.kind == turn_kind::counter ? t.prompt.query + "\n" + t.prompt.previous_answer : t.prompt.query, limits);
  }
  if (!found) {
    out.push({{"type", "error"}, {"message", "Kaynaklar okunamadı. " + std::string(server_trouble)}, {"code", "retrieval"}});
    return;
  }
  if (t.kind != turn_kind::research) {
    const std::string detail = std::to_string(found->statutes.size()) + " madde, " + std::to_string(found->decisions.size()) + " karar";
    out.push({{"type", "stage"}, {"key", "kaynak"}, {"label", "Kaynaklar taranıyor"}, {"status", "done"}, {"detail", detail}});
  }
  if (t.kind == turn_kind::counter) out.push({{"type", "decisions"}, {"decisions", decisions_json(found->decisions)}});
  else out.push(sources_event(*found));
  const auto text = write_answer(a, out, t, *found);
  if (!text) return;
  if (t.kind == turn_kind::sohbet && !found->near_misses.empty()) out.push(suggest_event(*found));
  store_for_recovery(a, t, *text, *found);
  out.push({{"type", "done"}});
}

}  // namespace

bool is_assistant_function(const std::string& name) {
  return name == "morun-sohbet" || name == "morun-research" || name == "morun-counter" || name == "morun-asistan-durumu";
}

void serve_assistant_function(app& a, const request_identity& who, const std::string& name, const json& body, httplib::Response& res) {
  // Which way the assistant answers here; the model's address stays on the server.
  if (name == "morun-asistan-durumu") return reply_json(res, 200, {{"dilModeli", llm::configured(a.cfg)}});
  if (who.role != "authenticated" || who.user_id.empty()) return reply_json(res, 401, {{"error", "Giriş gerekli."}, {"code", "login_required"}});
  if (!body.is_object()) return reply_json(res, 400, {{"error", "İstek gövdesi bir JSON nesnesi olmalı."}, {"code", "bad_request"}});
  turn t;
  t.user_id = who.user_id;
  const std::string message_id = string_field(body, "mesajId");
  if (is_uuid(message_id)) t.message_id = message_id;
  t.prompt.summary = string_field(body, "summary");
  if (body.contains("history") && body["history"].is_array()) t.prompt.history = body["history"];
  if (body.contains("profile") && body["profile"].is_object()) t.prompt.profile = body["profile"];
  if (name == "morun-counter") {
    t.kind = turn_kind::counter;
    t.prompt.kind = prompt_kind::counter;
    t.prompt.query = string_field(body, "question");
    t.prompt.previous_answer = string_field(body, "answer");
  } else if (name == "morun-research") {
    t.kind = turn_kind::research;
    t.prompt.kind = prompt_kind::research;
    t.prompt.query = string_field(body, "query");
    t.research_context = string_field(body, "context");
    if (!t.research_context.empty()) t.prompt.summary = t.research_context;
  } else {
    t.prompt.query = string_field(body, "query");
  }
  if (t.prompt.query.empty()) return reply_json(res, 400, {{"error", "Soru boş olamaz."}, {"code", "bad_request"}});

  // `a` lives as long as the process; the worker holds its own copy of everything else.
  stream_from_worker(res, "assistant", [&a, t = std::move(t)](event_channel& out) { run_turn(a, out, t); });
}

json retrieval_probe(app& a, const std::string& query, std::size_t statutes, std::size_t decisions, std::string& failure) {
  auto lease = a.admin.acquire(failure);
  if (!lease) return nullptr;
  db_error e;
  auto found = retrieve(**lease, query, {std::min<std::size_t>(statutes, 50), std::min<std::size_t>(decisions, 20), 0, 700}, e);
  if (!found) {
    failure = e.message;
    return nullptr;
  }
  return {{"statutes", statutes_json(found->statutes)}, {"decisions", decisions_json(found->decisions)}, {"searchQuery", found->search_query}};
}

}  // namespace doravek::backend::assistant
