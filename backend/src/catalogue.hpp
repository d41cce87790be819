#pragma once
// What the exposed schema holds: tables, their columns, keys and relations, and the callable
// procedures. Every identifier the translator writes into SQL is looked up here first.
#include <map>
#include <string>
#include <vector>

namespace doravek::backend {

struct column_info {
  std::string name;
  std::string type;       // format_type() text, e.g. "timestamp with time zone"
  char category = 'U';    // pg_type.typcategory
  bool is_tsvector = false;
};

struct table_info {
  std::string name;
  std::vector<column_info> columns;
  std::vector<std::string> primary_key;
  const column_info* column(const std::string& name) const {
    for (const auto& c : columns)
      if (c.name == name) return &c;
    return nullptr;
  }
};

struct foreign_key {
  std::string name;
  std::string table;
  std::vector<std::string> columns;
  std::string ref_table;
  std::vector<std::string> ref_columns;
};

struct function_arg {
  std::string name;
  std::string type;
  char category = 'U';
  bool is_json = false;
  bool has_default = false;
};

struct function_info {
  std::string name;
  std::vector<function_arg> args;
  bool returns_set = false;
  bool returns_void = false;
};

struct catalogue {
  std::string schema = "public";
  std::map<std::string, table_info> tables;
  std::vector<foreign_key> foreign_keys;
  std::multimap<std::string, function_info> functions;

  const table_info* table(const std::string& name) const {
    auto it = tables.find(name);
    return it == tables.end() ? nullptr : &it->second;
  }
};

}  // namespace doravek::backend
