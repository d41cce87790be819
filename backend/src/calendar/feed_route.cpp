// GET /ics/<token>[?id=<reminder>]: the phone-calendar feed of the token's owner. The token is the
// only credential (calendar programs send no login), so any miss — malformed token, unknown token,
// an id that is not the owner's — is the same bare 404 and reveals nothing.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app.hpp"
#include "calendar/feed_route.hpp"
#include "doravek/calendar/ics_feed.hpp"
#include "doravek/calendar/reminder_row.hpp"

namespace doravek::backend::calendar {
namespace {

bool is_token(const std::string& token) {
  if (token.size() != 64) return false;
  for (const char c : token)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

constexpr const char* feed_rows_sql =
    "SELECT coalesce(json_agg(json_build_object('id', r.id, 'kind', r.kind, 'label', r.label, 'note', r.note, "
    "'due_date', r.due_date, 'due_time', r.due_time, 'remind_days_before', r.remind_days_before, "
    "'rule_name', r.rule_name, 'legal_ref', r.legal_ref, 'source', r.source, 'case_files', "
    "CASE WHEN c.id IS NULL THEN NULL ELSE json_build_object('name', c.name, 'client_name', c.client_name) END) "
    "ORDER BY r.due_date, r.id) FILTER (WHERE r.id IS NOT NULL), '[]')::text, count(r.id) "
    "FROM public.calendar_tokens t "
    "LEFT JOIN public.reminders r ON r.user_id = t.user_id AND ($2 = '' OR r.id::text = $2) "
    "LEFT JOIN public.case_files c ON c.id = r.case_file_id "
    "WHERE t.token = $1 GROUP BY t.user_id";

void not_found(httplib::Response& res) {
  res.status = 404;
  res.set_content("Bulunamadı.", "text/plain; charset=utf-8");
}

}  // namespace

void register_feed_route(httplib::Server& server, app& a) {
  server.Get(R"(/ics/([^/]+))", [&a](const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.matches[1];
    const std::string id = req.get_param_value("id");
    if (!is_token(token) || id.size() > 64) return not_found(res);
    std::string problem;
    auto lease = a.admin.acquire(problem);
    if (!lease) {
      res.status = 503;
      return;
    }
    db_error error;
    const auto rows = (*lease)->exec(feed_rows_sql, {token, id}, error);
    if (!rows) {
      std::fprintf(stderr, "[calendar] takvim akışı okunamadı: %s\n", error.message.c_str());
      res.status = 500;
      return;
    }
    if (rows->size() == 0 || (!id.empty() && rows->get(0, 1) == "0")) return not_found(res);
    const auto list = nlohmann::json::parse(rows->get(0, 0), nullptr, false);
    nlohmann::json reminders = nlohmann::json::array();
    if (list.is_array())
      for (const auto& row : list) reminders.push_back(doravek::calendar::reminder_from_row(row));
    const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    res.set_header("Cache-Control", "no-store");
    res.set_content(doravek::calendar::write_ics_feed(reminders, now_ms), "text/calendar; charset=utf-8");
  });
}

}  // namespace doravek::backend::calendar
