#pragma once
// Turns PostgREST-style requests (as supabase-js emits them) into one parameterised SQL statement.
// Values only ever become bound parameters; identifiers only come from the catalogue, quoted.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "catalogue.hpp"
#include "db.hpp"

namespace doravek::backend {

struct api_error {
  int status = 400;
  std::string code;
  std::string message;
  std::string details;
  std::string hint;
};

struct built_query {
  std::string sql;
  std::vector<sql_param> params;
};

using query_params = std::vector<std::pair<std::string, std::string>>;

// Read: the statement yields one row (rows as a JSON array text, row count); `count`, when asked
// for, yields the total matching rows ignoring limit and offset.
struct read_plan {
  built_query rows;
  std::optional<built_query> count;
};

struct write_options {
  bool representation = false;          // Prefer: return=representation
  bool upsert = false;                  // Prefer: resolution=merge-duplicates / ignore-duplicates
  bool ignore_duplicates = false;
};

// The statement of a write yields (rows JSON, count) when `representation`, else no rows: the
// caller reads the affected count.
std::optional<api_error> plan_read(const catalogue& cat, const std::string& table,
                                   const query_params& params, std::optional<long long> range_from,
                                   std::optional<long long> range_to, bool want_count, read_plan& out);
std::optional<api_error> plan_insert(const catalogue& cat, const std::string& table,
                                     const query_params& params, const nlohmann::json& body,
                                     const write_options& options, built_query& out);
std::optional<api_error> plan_update(const catalogue& cat, const std::string& table,
                                     const query_params& params, const nlohmann::json& body,
                                     const write_options& options, built_query& out);
std::optional<api_error> plan_delete(const catalogue& cat, const std::string& table,
                                     const query_params& params, const write_options& options,
                                     built_query& out);

enum class rpc_shape { value, rows, none };
std::optional<api_error> plan_rpc(const catalogue& cat, const std::string& name,
                                  const nlohmann::json& args, built_query& out, rpc_shape& shape);

// PostgreSQL failure → PostgREST error, with the status PostgREST gives it.
api_error from_db_error(const db_error& e, bool anonymous);

std::string quote_ident(const std::string& name);

}  // namespace doravek::backend
