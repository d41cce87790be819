/*
 * Serves the `morun-dilekce` function in one of two ways, chosen by whether the body has `secim`.
 * A selection is rewritten with a single JSON-mode completion and answered at once. Otherwise the
 * draft is streamed from a worker: each model delta goes through a `stream_splitter` into chat and
 * text pieces, and each piece is pushed as an event. On success, the full chat and text are
 * upserted into `sohbet_kurtarma` under the client's `isId`, and a `done` event closes the stream.
 * On failure, an error event is sent and nothing is stored.
 */
#include "petition/drafting.hpp"

#include "doravek/petition/stream_split.hpp"
#include "llm/llm_client.hpp"
#include "event_channel.hpp"
#include "petition/prompts.hpp"

namespace doravek::backend::petition {
namespace {

using json = nlohmann::json;
namespace rules = doravek::petition;

// Built before the worker starts and moved into it, so the worker needs nothing from the request.
// `messages` is already the full OpenAI list.
struct job {
  std::string user_id;
  std::string id;  // the client's isId; empty when it sent none usable
  json messages;
};

// What the lawyer would have seen, kept for the client to collect when its connection dropped.
void store_for_recovery(app& a, const job& j, const std::string& chat, const std::string& draft, bool truncated) {
  // Without a usable `isId` there is no key to collect the result by, so nothing is stored.
  if (j.id.empty()) return;
  const json veri = {{"draft", draft}, {"truncated", truncated}};
  std::string failure;
  auto lease = a.admin.acquire(failure);
  db_error e;
  // Rows older than a day are pruned on every write. The upsert's `WHERE` updates only when the
  // existing row has the same `user_id`, so reusing another user's id updates nothing and raises
  // no error. A failure is only logged, and the `done` event is still sent.
  if (!lease || !(*lease)->exec("DELETE FROM public.sohbet_kurtarma WHERE created_at < now() - interval '1 day'", {}, e) ||
      !(*lease)->exec("INSERT INTO public.sohbet_kurtarma (mesaj_id, user_id, metin, veri) VALUES ($1::uuid, $2::uuid, $3, $4::jsonb) "
                      "ON CONFLICT (mesaj_id) DO UPDATE SET metin = excluded.metin, veri = excluded.veri, created_at = now() "
                      "WHERE sohbet_kurtarma.user_id = excluded.user_id",
                      {j.id, j.user_id, chat, veri.dump(-1, ' ', false, json::error_handler_t::replace)}, e))
    log_line("dilekce", "kurtarma kaydı yazılamadı: " + (lease ? e.message : failure));
}

void draft(app& a, event_channel& out, const job& j) {
  rules::stream_splitter splitter;
  std::string chat, text;
  // Keeps chat and text in separate buffers for the recovery record while pushing each piece to
  // the client straight away.
  auto forward = [&](const std::vector<rules::stream_piece>& pieces) {
    for (const auto& p : pieces) {
      (p.kind == rules::stream_piece::chat ? chat : text) += p.delta;
      out.push({{"type", p.kind == rules::stream_piece::chat ? "chat" : "text"}, {"delta", p.delta}});
    }
  };
  std::string finish_reason;
  const auto outcome = llm::stream_chat(
      llm::endpoint_from(a.cfg), j.messages,
      [&](const std::string& delta) {
        forward(splitter.push(delta));
        return true;  // read to the end even when nobody listens: the result is stored for recovery
      },
      &finish_reason);
  // A failed model call sends an error event in place of `done` and stores no recovery record,
  // even if part of the draft was already streamed.
  if (!outcome) {
    log_line("dilekce", "dil modeli: " + outcome.error().message);
    out.push(llm::error_event(outcome.error()));
    return;
  }
  // Flushes whatever the splitter still held back, so the last piece is pushed before `done` and
  // the stored text is complete.
  forward(splitter.finish());
  // A `length` finish means the model hit its output limit. The client sees `truncated: true` only
  // in that case, since the key is left out otherwise.
  const bool truncated = finish_reason == "length";
  store_for_recovery(a, j, chat, text, truncated);
  json done = {{"type", "done"}};
  if (truncated) done["truncated"] = true;
  out.push(done);
}

void stream_draft(app& a, job j, httplib::Response& res) {
  // `a` lives as long as the process; the worker holds its own copy of everything else.
  stream_from_worker(res, "dilekce", [&a, j = std::move(j)](event_channel& out) { draft(a, out, j); });
}

// Answers 502 with the model's failure code, or 422 when the model's `metin` is empty or only
// whitespace. Otherwise it replies with `metin` and `not` taken from the model's object.
void rewrite_selection(app& a, const json& body, httplib::Response& res) {
  const auto answer = llm::json_chat(llm::endpoint_from(a.cfg), selection_messages(body));
  if (!answer) {
    log_line("dilekce", "seçim: " + answer.error().message);
    return reply_json(res, 502, {{"error", answer.error().message}, {"code", answer.error().code}});
  }
  const json& a_json = *answer;
  const std::string metin = string_field(a_json, "metin");
  if (metin.find_first_not_of(" \t\r\n") == std::string::npos)
    return reply_json(res, 422, {{"error", "Seçili metin için kullanılabilir bir öneri üretilemedi. Tekrar deneyin."}, {"code", "llm_bad_answer"}});
  reply_json(res, 200, {{"metin", metin}, {"not", string_field(a_json, "not")}});
}

}  // namespace

bool is_petition_function(const std::string& name) { return name == "morun-dilekce"; }

void serve_petition_function(app& a, const request_identity& who, const json& body, httplib::Response& res) {
  // Check order decides the reply: 401 when not logged in, 400 for a non-object body, 503 when no
  // model is set up. Only then is the request body validated further.
  if (who.role != "authenticated" || who.user_id.empty()) return reply_json(res, 401, {{"error", "Giriş gerekli."}, {"code", "login_required"}});
  if (!body.is_object()) return reply_json(res, 400, {{"error", "İstek gövdesi bir JSON nesnesi olmalı."}, {"code", "bad_request"}});
  if (!llm::configured(a.cfg)) return llm::reply_not_configured(res);
  // The presence of `secim` alone selects the rewrite path, and `instruction` is then ignored.
  if (body.contains("secim")) {
    if (!body["secim"].is_object() || string_field(body["secim"], "metin").empty())
      return reply_json(res, 400, {{"error", "Seçili metin boş olamaz."}, {"code", "bad_request"}});
    return rewrite_selection(a, body, res);
  }
  if (string_field(body, "instruction").find_first_not_of(" \t\r\n") == std::string::npos)
    return reply_json(res, 400, {{"error", "Talimat boş olamaz."}, {"code", "bad_request"}});
  // A non-UUID `isId` becomes empty, which turns off recovery and keeps the `$1::uuid` cast in
  // `store_for_recovery` from being given bad text.
  job j{who.user_id, is_uuid(string_field(body, "isId")) ? string_field(body, "isId") : std::string(), drafting_messages(body)};
  stream_draft(a, std::move(j), res);
}

}  // namespace doravek::backend::petition
