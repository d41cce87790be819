#include "db.hpp"

namespace doravek::backend {

namespace {
std::string field(const PGresult* r, int code) {
  const char* v = PQresultErrorField(r, code);
  return v ? v : "";
}
void fill_error(PGconn* conn, const PGresult* r, db_error& error) {
  if (r) {
    error.sqlstate = field(r, PG_DIAG_SQLSTATE);
    error.message = field(r, PG_DIAG_MESSAGE_PRIMARY);
    error.detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    error.hint = field(r, PG_DIAG_MESSAGE_HINT);
  }
  if (error.message.empty()) error.message = PQerrorMessage(conn);
  if (error.sqlstate.empty()) error.sqlstate = "08006";
}
}  // namespace

std::optional<db_rows> db_connection::exec(const std::string& sql,
                                           const std::vector<sql_param>& params, db_error& error) {
  std::vector<const char*> values;
  values.reserve(params.size());
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  pg_result_ptr r(PQexecParams(m_conn.get(), sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0));
  const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return db_rows(std::move(r));
  fill_error(m_conn.get(), r.get(), error);
  return std::nullopt;
}

bool db_connection::exec_simple(const std::string& sql, db_error& error) {
  pg_result_ptr r(PQexec(m_conn.get(), sql.c_str()));
  const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  fill_error(m_conn.get(), r.get(), error);
  return false;
}

db_lease::~db_lease() {
  if (m_pool && m_conn) m_pool->give_back(std::move(m_conn));
}

std::optional<db_lease> db_pool::acquire(std::string& failure) {
  std::unique_lock lock(m_mutex);
  m_freed.wait(lock, [&] { return !m_idle.empty() || m_open < m_capacity; });
  if (!m_idle.empty()) {
    auto conn = std::move(m_idle.back());
    m_idle.pop_back();
    lock.unlock();
    if (!conn->healthy()) conn->reset();
    if (!conn->healthy()) {
      failure = "veritabanı bağlantısı koptu";
      std::lock_guard again(m_mutex);
      --m_open;
      m_freed.notify_one();
      return std::nullopt;
    }
    return db_lease(this, std::move(conn));
  }
  ++m_open;
  lock.unlock();
  const char* keys[] = {"host", "port", "dbname", "user", "application_name", nullptr};
  const char* vals[] = {m_target.host.c_str(), m_target.port.c_str(), m_target.dbname.c_str(),
                        m_target.user.c_str(), "doravek-backend", nullptr};
  pg_conn_ptr conn(PQconnectdbParams(keys, vals, 0));
  if (!conn || PQstatus(conn.get()) != CONNECTION_OK) {
    failure = conn ? PQerrorMessage(conn.get()) : "bağlantı kurulamadı";
    std::lock_guard again(m_mutex);
    --m_open;
    m_freed.notify_one();
    return std::nullopt;
  }
  return db_lease(this, std::make_unique<db_connection>(std::move(conn)));
}

void db_pool::give_back(std::unique_ptr<db_connection> conn) {
  // A connection left inside a transaction (a handler that failed half-way) is rolled back first,
  // so the next request never inherits its role or claims.
  if (conn->healthy() && !conn->idle()) {
    db_error ignored;
    conn->exec_simple("ROLLBACK", ignored);
  }
  std::lock_guard lock(m_mutex);
  if (conn->healthy() && conn->idle()) {
    m_idle.push_back(std::move(conn));
  } else {
    --m_open;
  }
  m_freed.notify_one();
}

}  // namespace doravek::backend
