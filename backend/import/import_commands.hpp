#pragma once
// The import tool's subcommands: each loads one kind of file into the database as its owner.
// Every subcommand is idempotent (running it twice changes nothing the second time), never
// deletes a row, and prints what it did as counts.
#include <span>
#include <string>
#include <string_view>

#include "db.hpp"

namespace doravek::import {

struct import_command {
  std::string_view name;
  std::string_view usage;  // the arguments after the name
  std::string_view what;   // one Turkish line for --help
  int (*run)(backend::db_connection& db, std::span<const std::string> args);
};

int import_statutes(backend::db_connection& db, std::span<const std::string> args);
int import_legislation_changes(backend::db_connection& db, std::span<const std::string> args);
int import_decisions(backend::db_connection& db, std::span<const std::string> args);

}  // namespace doravek::import
