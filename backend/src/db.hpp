#pragma once
// libpq behind RAII handles and a small blocking pool. Every statement goes through exec() with
// bound parameters; no value is ever spliced into SQL text.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <libpq-fe.h>

namespace doravek::backend {

struct pg_result_deleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using pg_result_ptr = std::unique_ptr<PGresult, pg_result_deleter>;

struct pg_conn_deleter {
  void operator()(PGconn* c) const { PQfinish(c); }
};
using pg_conn_ptr = std::unique_ptr<PGconn, pg_conn_deleter>;

using sql_param = std::optional<std::string>;

// A database failure as PostgreSQL reports it.
struct db_error {
  std::string sqlstate;
  std::string message;
  std::string detail;
  std::string hint;
};

class db_rows {
 public:
  db_rows() = default;
  explicit db_rows(pg_result_ptr r) : m_result(std::move(r)) {}
  int size() const { return m_result ? PQntuples(m_result.get()) : 0; }
  bool is_null(int row, int col) const { return PQgetisnull(m_result.get(), row, col) != 0; }
  std::string get(int row, int col) const {
    return std::string(PQgetvalue(m_result.get(), row, col),
                       static_cast<std::size_t>(PQgetlength(m_result.get(), row, col)));
  }
  std::optional<std::string> opt(int row, int col) const {
    if (is_null(row, col)) return std::nullopt;
    return get(row, col);
  }
  long affected() const {
    const char* n = m_result ? PQcmdTuples(m_result.get()) : "";
    return *n ? std::atol(n) : 0;
  }

 private:
  pg_result_ptr m_result;
};

class db_connection {
 public:
  explicit db_connection(pg_conn_ptr conn) : m_conn(std::move(conn)) {}
  // Runs one statement; on failure fills `error` and returns nothing.
  std::optional<db_rows> exec(const std::string& sql, const std::vector<sql_param>& params,
                              db_error& error);
  bool exec_simple(const std::string& sql, db_error& error);  // several statements, no params
  bool healthy() const { return PQstatus(m_conn.get()) == CONNECTION_OK; }
  bool idle() const { return PQtransactionStatus(m_conn.get()) == PQTRANS_IDLE; }
  void reset() { PQreset(m_conn.get()); }

 private:
  pg_conn_ptr m_conn;
};

struct db_target {
  std::string host;  // socket folder
  std::string port;
  std::string dbname;
  std::string user;
};

class db_pool;

// A borrowed connection, returned to the pool when it goes out of scope.
class db_lease {
 public:
  db_lease(db_pool* pool, std::unique_ptr<db_connection> conn) : m_pool(pool), m_conn(std::move(conn)) {}
  db_lease(db_lease&&) = default;
  ~db_lease();
  db_connection* operator->() { return m_conn.get(); }
  db_connection& operator*() { return *m_conn; }

 private:
  db_pool* m_pool;
  std::unique_ptr<db_connection> m_conn;
};

class db_pool {
 public:
  db_pool(db_target target, std::size_t capacity) : m_target(std::move(target)), m_capacity(capacity) {}
  // Waits for a free connection; nothing when the server cannot be reached.
  std::optional<db_lease> acquire(std::string& failure);
  void give_back(std::unique_ptr<db_connection> conn);

 private:
  db_target m_target;
  std::size_t m_capacity;
  std::size_t m_open = 0;
  std::vector<std::unique_ptr<db_connection>> m_idle;
  std::mutex m_mutex;
  std::condition_variable m_freed;
};

}  // namespace doravek::backend
