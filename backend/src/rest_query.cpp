/*
 * Turns PostgREST-style query strings and JSON bodies into one parameterised PostgreSQL statement
 * per request, checking every table, column, key and function name against the catalogue. Request
 * values go into a growing parameter list through param_sink, while names are looked up and
 * quoted. collect_params groups query keys by embed scope and parse_select builds a tree from the
 * select list; render_select, render_where and render_order walk both, turning each embedded
 * resource into a correlated subquery aliased t1, t2, …. Parse errors are thrown as
 * translate_failure deep in the recursion and become an api_error in guarded at each plan_* entry
 * point, and from_db_error maps database SQLSTATEs to HTTP statuses.
 */
#include "rest_query.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace doravek::backend {

// Double quotes inside the name are doubled and the case is kept, so a"b becomes "a""b".
std::string quote_ident(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

// Failures inside the recursive parsers travel as this exception and are turned back into a value
// at each public entry point; nothing escapes this file.
struct translate_failure {
  api_error error;
};

// All parse errors are 400 with code PGRST100.
[[noreturn]] void parse_fail(const std::string& message, const std::string& details = "") {
  throw translate_failure{api_error{400, "PGRST100", message, details, ""}};
}
// An unknown column is 400 with the SQLSTATE-style code 42703.
[[noreturn]] void column_fail(const std::string& table, const std::string& column) {
  throw translate_failure{
      api_error{400, "42703", "column " + table + "." + column + " does not exist", "", ""}};
}

// A missing table is 404 PGRST205, and the message names schema.table.
const table_info& require_table(const catalogue& cat, const std::string& name) {
  if (const auto* t = cat.table(name)) return *t;
  throw translate_failure{api_error{404, "PGRST205",
                                    "Could not find the table '" + cat.schema + "." + name +
                                        "' in the schema cache",
                                    "", ""}};
}

std::string qualified(const catalogue& cat, const std::string& table) {
  return quote_ident(cat.schema) + "." + quote_ident(table);
}

// add appends a value and returns its 1-based placeholder, so the first value gives "$1".
// Placeholders are numbered in call order, not in the order they appear in the SQL text.
class param_sink {
 public:
  explicit param_sink(std::vector<sql_param>& params) : m_params(params) {}
  std::string add(sql_param value) {
    m_params.push_back(std::move(value));
    return "$" + std::to_string(m_params.size());
  }

 private:
  std::vector<sql_param>& m_params;
};

// Strips spaces, newlines and tabs only; carriage returns stay.
std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

// Splits at top-level commas, keeping parenthesised groups and double-quoted strings whole.
std::vector<std::string> split_top(std::string_view text) {
  // Quotes are kept in the parts, and inside quotes a backslash carries the next character along.
  // For example, a,(b,c),"d,e" splits into a, (b,c) and "d,e". Empty text gives one empty part,
  // and a stray closing parenthesis fails at once.
  std::vector<std::string> parts;
  int depth = 0;
  bool quoted = false;
  std::string current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      current += c;
      if (c == '\\' && i + 1 < text.size()) current += text[++i];
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == '"') quoted = true;
    else if (c == '(') ++depth;
    else if (c == ')') {
      if (--depth < 0) parse_fail("unexpected \")\"", std::string(text));
    } else if (c == ',' && depth == 0) {
      parts.push_back(current);
      current.clear();
      continue;
    }
    current += c;
  }
  if (quoted || depth != 0) parse_fail("unbalanced quotes or parentheses", std::string(text));
  parts.push_back(current);
  return parts;
}

std::string unquote(const std::string& raw) {
  if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"') {
    std::string out;
    for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
      // A backslash is dropped before any character except the final quote, so "a\"b" becomes a"b,
      // while a backslash just before the closing quote is kept.
      if (raw[i] == '\\' && i + 2 < raw.size()) ++i;
      out += raw[i];
    }
    return out;
  }
  return raw;
}

// The whole string must be a non-negative decimal integer. "10x", "-1", "" and values too large
// for long long all give nullopt.
std::optional<long long> parse_count(const std::string& text) {
  long long v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < 0) return std::nullopt;
  return v;
}

// A column reference with an optional JSON path: `col`, `col->a->>b`.
struct column_ref {
  std::string name;
  std::vector<std::pair<bool, std::string>> path;  // (as_text, key)
};

// Splits the text at each ->, and ->> marks a step that extracts text. For example, data->a->>b
// gives the name data and the path (false, a), (true, b). The name is trimmed but the keys are
// not.
column_ref parse_column_ref(const std::string& text) {
  column_ref ref;
  const auto arrow = text.find("->");
  ref.name = trim(text.substr(0, arrow));
  if (ref.name.empty()) parse_fail("missing column name", text);
  std::size_t pos = arrow;
  while (pos != std::string::npos) {
    const bool as_text = text.compare(pos, 3, "->>") == 0;
    const std::size_t start = pos + (as_text ? 3 : 2);
    const std::size_t next = text.find("->", start);
    std::string key = text.substr(start, next == std::string::npos ? std::string::npos : next - start);
    if (key.empty()) parse_fail("empty JSON path key", text);
    ref.path.emplace_back(as_text, key);
    pos = next;
  }
  return ref;
}

// The column must exist in table, or the request fails with 42703. Each path key is bound as a
// parameter, and every step wraps the previous expression. For example, data->0->>name gives
// ((t0."data"->$1::int)->>$2::text).
std::string render_column(const table_info& table, const std::string& alias, const column_ref& ref,
                          param_sink& sink, const column_info** info = nullptr) {
  const auto* col = table.column(ref.name);
  if (!col) column_fail(table.name, ref.name);
  if (info) *info = col;
  std::string sql = alias + "." + quote_ident(col->name);
  for (const auto& [as_text, key] : ref.path) {
    // Array elements are addressed by number, object members by name.
    const bool index = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
      return (c >= '0' && c <= '9') || c == '-';
    }) && key.size() < 10;
    // A key of digits and '-' under 10 characters is cast to int so it addresses an array element;
    // any other key is cast to text.
    sql = "(" + sql + (as_text ? "->>" : "->") + sink.add(key) + (index ? "::int" : "::text") + ")";
  }
  return sql;
}

// ---------------------------------------------------------------- filters

struct scope_params {
  // The conditions keep their query order and are joined with AND. order holds the raw text until
  // render_order parses it.
  std::vector<std::pair<std::string, std::string>> conditions;  // key: column, "or", "and", "not.or", "not.and"
  std::string order;
  std::optional<long long> limit;
  std::optional<long long> offset;
};
using scoped_params = std::map<std::string, scope_params>;  // "" is the top level; "a.b" nested embeds

const std::set<std::string> reserved_keys = {"select", "order", "limit", "offset", "on_conflict", "columns"};

std::string render_condition(const table_info& table, const std::string& alias,
                             const std::string& column_text, const std::string& operation,
                             param_sink& sink, bool in_logic = false);

// The list must be wrapped in parentheses. Each top-level item is either a nested and(...) or
// or(...), optionally prefixed with not., which recurses, or a column.op.value condition. For
// example, or=(a.eq.1,b.gt.2) gives (t0."a" = $1 OR t0."b" > $2).
std::string render_logic(const table_info& table, const std::string& alias, bool is_or,
                         const std::string& list, param_sink& sink) {
  if (list.size() < 2 || list.front() != '(' || list.back() != ')')
    parse_fail("logic tree must be enclosed in parentheses", list);
  std::vector<std::string> parts;
  for (const auto& raw : split_top(std::string_view(list).substr(1, list.size() - 2))) {
    const std::string item = trim(raw);
    if (item.empty()) parse_fail("empty element in logic tree", list);
    bool negate = false;
    std::string rest = item;
    // Here not. is recognised only in front of and( or or(. For a plain condition it comes after
    // the column and render_condition handles it.
    if (rest.rfind("not.", 0) == 0 && (rest.rfind("not.and(", 0) == 0 || rest.rfind("not.or(", 0) == 0)) {
      negate = true;
      rest = rest.substr(4);
    }
    if (rest.rfind("and(", 0) == 0 || rest.rfind("or(", 0) == 0) {
      const bool nested_or = rest[0] == 'o';
      // The substring starts at the opening parenthesis, so "or(x)" passes on "(x)".
      std::string inner = render_logic(table, alias, nested_or, rest.substr(nested_or ? 2 : 3), sink);
      parts.push_back(negate ? "NOT " + inner : inner);
      continue;
    }
    // `column.operator.value`; the column may carry a JSON path but no dots of its own.
    const auto dot = item.find('.');
    if (dot == std::string::npos) parse_fail("malformed filter in logic tree", item);
    parts.push_back(render_condition(table, alias, item.substr(0, dot), item.substr(dot + 1), sink, true));
  }
  std::string sql = "(";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) sql += is_or ? " OR " : " AND ";
    sql += parts[i];
  }
  return sql + ")";
}

// Returns the SQL operator for a plain binary comparison, or nullptr for operators that need their
// own rendering.
const char* comparison(const std::string& op) {
  static const std::map<std::string, const char*> ops = {
      {"eq", "="}, {"neq", "<>"}, {"gt", ">"}, {"gte", ">="}, {"lt", "<"}, {"lte", "<="},
      {"cs", "@>"}, {"cd", "<@"}, {"ov", "&&"}, {"match", "~"}, {"imatch", "~*"},
      {"isdistinct", "IS DISTINCT FROM"}};
  auto it = ops.find(op);
  return it == ops.end() ? nullptr : it->second;
}

// operation is "op.value", with an optional leading not. and an optional (modifier) on op. For
// example, "not.ilike.*abc*" gives NOT ((t0."col")::text ILIKE $1) with $1 bound to %abc%. The
// column's path parameters are added before the value's.
std::string render_condition(const table_info& table, const std::string& alias,
                             const std::string& column_text, const std::string& operation,
                             param_sink& sink, bool in_logic) {
  std::string rest = operation;
  bool negate = false;
  if (rest.rfind("not.", 0) == 0) {
    negate = true;
    rest = rest.substr(4);
  }
  const auto dot = rest.find('.');
  if (dot == std::string::npos) parse_fail("\"failed to parse filter (" + operation + ")\"", operation);
  std::string op = rest.substr(0, dot);
  // Inside or=/and= lists a value with reserved characters comes double-quoted.
  const std::string value = in_logic ? unquote(rest.substr(dot + 1)) : rest.substr(dot + 1);
  std::string modifier;
  // For example, fts(english) gives op fts and modifier english.
  if (const auto paren = op.find('('); paren != std::string::npos) {
    if (op.back() != ')') parse_fail("malformed operator", op);
    modifier = op.substr(paren + 1, op.size() - paren - 2);
    op = op.substr(0, paren);
  }
  const column_info* info = nullptr;
  const std::string col = render_column(table, alias, parse_column_ref(column_text), sink, &info);
  const bool json_text = column_text.find("->>") != std::string::npos;
  std::string sql;
  if (const char* cmp = comparison(op)) {
    // The value is bound as a parameter, and PostgreSQL takes its type from the column side of the
    // operator.
    sql = col + " " + cmp + " " + sink.add(value);
  } else if (op == "like" || op == "ilike") {
    std::string pattern = value;
    // Only * is translated; a % or _ already in the value keeps its LIKE meaning.
    std::replace(pattern.begin(), pattern.end(), '*', '%');
    sql = "(" + col + ")::text " + (op == "like" ? "LIKE " : "ILIKE ") + sink.add(pattern);
  } else if (op == "in") {
    if (value.size() < 2 || value.front() != '(' || value.back() != ')')
      parse_fail("\"failed to parse filter (" + operation + ")\"", "in. needs a parenthesised list");
    const std::string inner = value.substr(1, value.size() - 2);
    // in.() becomes false, which matches no row.
    if (trim(inner).empty()) {
      sql = "false";
    } else {
      sql = col + " IN (";
      bool first = true;
      for (const auto& item : split_top(inner)) {
        // Each element is trimmed, unquoted and bound on its own, so in.(1,"a,b") gives IN ($1,
        // $2) with the values 1 and a,b.
        sql += (first ? "" : ", ") + sink.add(unquote(trim(item)));
        first = false;
      }
      sql += ")";
    }
  } else if (op == "is") {
    static const std::map<std::string, std::string> kinds = {
        {"null", "IS NULL"}, {"not_null", "IS NOT NULL"}, {"true", "IS TRUE"},
        {"false", "IS FALSE"}, {"unknown", "IS UNKNOWN"}};
    std::string lowered = value;
    // is. values are matched without regard to case, so is.NULL works.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    auto it = kinds.find(lowered);
    if (it == kinds.end()) parse_fail("\"failed to parse filter (" + operation + ")\"", "is. takes null, true, false or unknown");
    sql = col + " " + it->second;
  } else if (op == "fts" || op == "plfts" || op == "phfts" || op == "wfts") {
    const char* fn = op == "fts" ? "to_tsquery" : op == "plfts" ? "plainto_tsquery"
                     : op == "phfts" ? "phraseto_tsquery" : "websearch_to_tsquery";
    // A tsvector column is matched directly. Any other column, or a JSON path into one, is first
    // converted with to_tsvector on its text.
    const bool vector = info && info->is_tsvector && !json_text && column_text.find("->") == std::string::npos;
    if (modifier.empty()) {
      sql = (vector ? col : "to_tsvector((" + col + ")::text)") + " @@ " + fn + "(" + sink.add(value) + ")";
    } else {
      // The modifier is bound twice as a regconfig parameter, once for the document and once for
      // the query.
      const std::string target = vector ? col : "to_tsvector(" + sink.add(modifier) + "::regconfig, (" + col + ")::text)";
      sql = target + " @@ " + fn + "(" + sink.add(modifier) + "::regconfig, " + sink.add(value) + ")";
    }
  } else {
    parse_fail("\"failed to parse filter (" + operation + ")\"", "unknown operator " + op);
  }
  return negate ? "NOT (" + sql + ")" : sql;
}

std::string render_where(const table_info& table, const std::string& alias, const scope_params* scope,
                         param_sink& sink) {
  // A null scope gives "". or and and keys become logic trees, and not.or and not.and become
  // negated trees. Every other key is a column, possibly with a JSON path, and its value is the
  // operation. All parts are joined with AND.
  if (!scope) return "";
  std::string sql;
  for (const auto& [key, value] : scope->conditions) {
    std::string part;
    if (key == "or" || key == "and") part = render_logic(table, alias, key == "or", value, sink);
    else if (key == "not.or" || key == "not.and")
      part = "NOT " + render_logic(table, alias, key == "not.or", value, sink);
    else part = render_condition(table, alias, key, value, sink);
    sql += (sql.empty() ? "" : " AND ") + part;
  }
  return sql;
}

// For example, "name.desc.nullslast,id" gives t0."name" DESC NULLS LAST, t0."id".
std::string render_order(const table_info& table, const std::string& alias, const std::string& order,
                         param_sink& sink) {
  if (order.empty()) return "";
  std::string sql;
  for (const auto& raw : split_top(order)) {
    std::string item = trim(raw);
    std::string direction, nulls;
    // Trailing modifiers: .asc/.desc and .nullsfirst/.nullslast, in any order.
    for (int round = 0; round < 2; ++round) {
      // At most two trailing words are stripped. If the same kind of word appears twice, the one
      // nearer the column wins.
      const auto dot = item.rfind('.');
      if (dot == std::string::npos) break;
      const std::string word = item.substr(dot + 1);
      if (word == "asc" || word == "desc") direction = word == "asc" ? " ASC" : " DESC";
      else if (word == "nullsfirst" || word == "nullslast") nulls = word == "nullsfirst" ? " NULLS FIRST" : " NULLS LAST";
      else break;
      item = item.substr(0, dot);
    }
    // Ordering by a column of an embedded resource, such as rel(col), is rejected.
    if (item.find('(') != std::string::npos) parse_fail("ordering by embedded columns is not supported", order);
    sql += (sql.empty() ? "" : ", ") + render_column(table, alias, parse_column_ref(item), sink) + direction + nulls;
  }
  return sql;
}

// select, on_conflict and columns are skipped. order, limit and offset fill the scope's fields,
// and every other key becomes a condition. The scope is the text before the last dot that comes
// before any JSON arrow, so posts.title gives scope posts and key title. A limit or offset that is
// not a valid count fails with 400.
scoped_params collect_params(const query_params& params) {
  scoped_params scopes;
  for (const auto& [key, value] : params) {
    if (key == "select" || key == "on_conflict" || key == "columns") continue;
    // Embedded scopes are written `rel.col`, `rel.or`, `rel.order`, … (dots before any JSON arrow).
    const auto arrow = key.find("->");
    const std::string head = key.substr(0, arrow);
    std::string scope, last = key;
    bool logic_key = false;
    for (const char* suffix : {"not.or", "not.and"}) {
      const std::string s = suffix;
      // A key that ends in .not.or or .not.and is matched whole. Without this, posts.not.or would
      // split into scope posts.not and key or.
      if (head == s || (head.size() > s.size() && head.compare(head.size() - s.size() - 1, s.size() + 1, "." + s) == 0)) {
        scope = head == s ? "" : head.substr(0, head.size() - s.size() - 1);
        last = s;
        logic_key = true;
      }
    }
    if (!logic_key) {
      const auto dot = head.rfind('.');
      if (dot != std::string::npos) {
        scope = head.substr(0, dot);
        last = key.substr(dot + 1);
      }
    }
    auto& target = scopes[scope];
    if (last == "order") target.order = value;
    else if (last == "limit" || last == "offset") {
      auto n = parse_count(value);
      if (!n) parse_fail("\"" + value + "\" is not a valid " + last, value);
      (last == "limit" ? target.limit : target.offset) = n;
    } else target.conditions.emplace_back(last, value);
  }
  return scopes;
}

// ---------------------------------------------------------------- select lists and embedding

struct select_item {
  // One node of the select tree. A column item holds its column text with any JSON path, an
  // optional cast and an alias. An embed item holds the relation, an optional hint, its join kind,
  // the spread flag and its child items.
  enum class kind { star, column, embed } what = kind::column;
  std::string alias;
  std::string column;   // with JSON path
  std::string cast;
  std::string relation;
  std::string hint;
  bool inner = false;
  bool spread = false;
  std::vector<select_item> children;
};

// A blank list gives a single star. For example, id,author:users!fk_a!inner(name),body->>t::text
// gives the column id; an inner embed aliased author for relation users with hint fk_a and child
// name; and the column body->>t, cast to text and aliased t.
std::vector<select_item> parse_select(const std::string& text) {
  std::vector<select_item> items;
  if (trim(text).empty()) {
    select_item star;
    star.what = select_item::kind::star;
    items.push_back(star);
    return items;
  }
  for (const auto& raw : split_top(text)) {
    std::string item = trim(raw);
    if (item.empty()) parse_fail("empty element in select", text);
    select_item out;
    const auto paren = item.find('(');
    std::string head = paren == std::string::npos ? item : item.substr(0, paren);
    // `alias:rest`, where the colon is not part of a `::cast`.
    for (std::size_t i = 0; i < head.size(); ++i) {
      // Only a lone colon marks an alias, so col::int is read as a cast.
      if (head[i] == ':' && (i + 1 >= head.size() || head[i + 1] != ':') && (i == 0 || head[i - 1] != ':')) {
        out.alias = trim(head.substr(0, i));
        head = trim(head.substr(i + 1));
        item = head + (paren == std::string::npos ? "" : item.substr(paren));
        break;
      }
    }
    if (paren != std::string::npos) {
      const auto open = item.find('(');
      if (item.back() != ')') parse_fail("malformed embedded resource", item);
      out.what = select_item::kind::embed;
      std::string name = trim(item.substr(0, open));
      // A leading ... is recorded as spread here, and render_select rejects it later.
      if (name.rfind("...", 0) == 0) {
        out.spread = true;
        name = name.substr(3);
      }
      std::vector<std::string> bits;
      std::size_t start = 0;
      while (true) {
        const auto bang = name.find('!', start);
        bits.push_back(name.substr(start, bang == std::string::npos ? std::string::npos : bang - start));
        if (bang == std::string::npos) break;
        start = bang + 1;
      }
      // After the first piece, inner and left set the join kind, and any other piece is taken as
      // the hint, with the last one winning.
      out.relation = bits[0];
      for (std::size_t i = 1; i < bits.size(); ++i) {
        if (bits[i] == "inner") out.inner = true;
        else if (bits[i] == "left") out.inner = false;
        else out.hint = bits[i];
      }
      if (out.relation.empty()) parse_fail("embedded resource without a name", item);
      if (out.alias.empty()) out.alias = out.relation;
      out.children = parse_select(item.substr(open + 1, item.size() - open - 2));
    } else if (item == "*") {
      out.what = select_item::kind::star;
    } else {
      std::string col = item;
      if (const auto cast = col.find("::"); cast != std::string::npos) {
        out.cast = trim(col.substr(cast + 2));
        col = trim(col.substr(0, cast));
      }
      out.column = col;
      if (out.alias.empty()) {
        const auto ref = parse_column_ref(col);
        // Without an alias, a column is named after its last JSON path key, or after the column
        // itself when it has no path.
        out.alias = ref.path.empty() ? ref.name : ref.path.back().second;
      }
    }
    items.push_back(std::move(out));
  }
  return items;
}

// A cast is pasted into the SQL text, so it must match one of these spellings exactly; anything
// else fails with 400.
const std::set<std::string> allowed_casts = {
    "text", "int", "int4", "integer", "bigint", "int8", "smallint", "numeric", "real", "float4",
    "float8", "double precision", "boolean", "bool", "date", "timestamp", "timestamptz", "time",
    "uuid", "json", "jsonb", "varchar"};

struct relation {
  const foreign_key* fk;
  // true when the parent table holds the foreign key, so the embed yields one object; false when
  // the child holds it, so the embed yields an array.
  bool to_one;  // the parent holds the key (many-to-one)
};

// Scans every foreign key in both directions, and a hint narrows the matches to one constraint
// name or single column. Finding none gives 400 PGRST200, and finding more than one gives 300
// PGRST201. For example, with orders.customer_id referencing customers, customers embedded from
// orders is to-one, and orders embedded from customers is to-many.
relation resolve_relation(const catalogue& cat, const table_info& parent, const select_item& item) {
  std::vector<relation> found;
  for (const auto& fk : cat.foreign_keys) {
    const bool fk_hint_ok = item.hint.empty() || item.hint == fk.name ||
                            (fk.columns.size() == 1 && item.hint == fk.columns[0]);
    // parent → child by the parent's key column(s)
    if (fk.table == parent.name && fk_hint_ok &&
        (fk.ref_table == item.relation || fk.name == item.relation ||
         (fk.columns.size() == 1 && fk.columns[0] == item.relation)))
      found.push_back({&fk, true});
    // The reverse direction: the named table holds a key that points at the parent.
    if (fk.ref_table == parent.name && fk.table == item.relation && fk_hint_ok)
      found.push_back({&fk, false});
  }
  if (found.empty())
    throw translate_failure{api_error{400, "PGRST200",
                                      "Could not find a relationship between '" + parent.name +
                                          "' and '" + item.relation + "' in the schema cache",
                                      "", ""}};
  if (found.size() > 1)
    throw translate_failure{api_error{300, "PGRST201",
                                      "Could not embed because more than one relationship was found for '" +
                                          parent.name + "' and '" + item.relation + "'",
                                      "", "Try changing '" + item.relation + "' to one of the constraint names with '!'"}};
  return found[0];
}

struct select_context {
  // Every reference is shared across the whole statement. alias_counter in particular gives each
  // embed and EXISTS test its own tN alias.
  const catalogue& cat;
  const scoped_params& scopes;
  param_sink& sink;
  int& alias_counter;
};

std::string render_select(select_context& ctx, const table_info& table, const std::string& alias,
                          const std::vector<select_item>& items, const std::string& scope_path);

// Key columns are paired by position. A to-one embed gives child.ref_col = parent.col, and a
// to-many embed gives child.col = parent.ref_col, for example t1."id" = t0."customer_id".
std::string join_condition(const relation& rel, const std::string& parent_alias, const std::string& child_alias) {
  std::string sql;
  for (std::size_t i = 0; i < rel.fk->columns.size(); ++i) {
    if (i) sql += " AND ";
    if (rel.to_one)
      sql += child_alias + "." + quote_ident(rel.fk->ref_columns[i]) + " = " + parent_alias + "." + quote_ident(rel.fk->columns[i]);
    else
      sql += child_alias + "." + quote_ident(rel.fk->columns[i]) + " = " + parent_alias + "." + quote_ident(rel.fk->ref_columns[i]);
  }
  return sql;
}

// Scope paths are dotted chains of aliases, such as author.posts.
std::string child_path(const std::string& scope_path, const select_item& item) {
  return scope_path.empty() ? item.alias : scope_path + "." + item.alias;
}

// Looks up the alias path first. When the alias differs from the relation name, it then tries the
// relation name under the parent path, so filters can be written either way. Only the last segment
// has this fallback.
const scope_params* scope_for(const scoped_params& scopes, const std::string& path, const select_item* item = nullptr,
                              const std::string& parent_path = "") {
  if (auto it = scopes.find(path); it != scopes.end()) return &it->second;
  if (item && item->alias != item->relation) {
    const std::string by_name = parent_path.empty() ? item->relation : parent_path + "." + item->relation;
    if (auto it = scopes.find(by_name); it != scopes.end()) return &it->second;
  }
  return nullptr;
}

// The embed's filters are ANDed onto the join condition. Its child columns are rendered before the
// filters, so their parameters come first. The row alias _eN shares its number with the table
// alias tN.
std::string render_embed(select_context& ctx, const table_info& parent, const std::string& parent_alias,
                         const select_item& item, const std::string& scope_path) {
  const relation rel = resolve_relation(ctx.cat, parent, item);
  const table_info& child = require_table(ctx.cat, rel.to_one ? rel.fk->ref_table : rel.fk->table);
  const std::string alias = "t" + std::to_string(++ctx.alias_counter);
  const std::string path = child_path(scope_path, item);
  const scope_params* scope = scope_for(ctx.scopes, path, &item, scope_path);
  const std::string columns = render_select(ctx, child, alias, item.children, path);
  std::string where = join_condition(rel, parent_alias, alias);
  if (std::string extra = render_where(child, alias, scope, ctx.sink); !extra.empty()) where += " AND " + extra;
  const std::string from = " FROM " + qualified(ctx.cat, child.name) + " " + alias + " WHERE " + where;
  const std::string row = "_e" + std::to_string(ctx.alias_counter);
  // A to-one embed yields a single object taken from a LIMIT 1 subquery, or null when no row
  // matches. The scope's order, limit and offset are not applied in this case.
  if (rel.to_one)
    return "(SELECT row_to_json(" + row + ") FROM (SELECT " + columns + from + " LIMIT 1) " + row + ")";
  std::string tail;
  if (scope) {
    if (std::string order = render_order(child, alias, scope->order, ctx.sink); !order.empty()) tail += " ORDER BY " + order;
    // limit and offset are bound as text parameters and cast to bigint. A to-many embed with no
    // rows gives '[]'.
    if (scope->limit) tail += " LIMIT " + ctx.sink.add(std::to_string(*scope->limit)) + "::bigint";
    if (scope->offset) tail += " OFFSET " + ctx.sink.add(std::to_string(*scope->offset)) + "::bigint";
  }
  return "(SELECT coalesce(json_agg(" + row + "), '[]'::json) FROM (SELECT " + columns + from + tail + ") " + row + ")";
}

// EXISTS test for `!inner` embeds: the parent row is kept only when a related row passes the
// embed's own filters.
std::string render_inner_conditions(select_context& ctx, const table_info& table, const std::string& alias,
                                    const std::vector<select_item>& items, const std::string& scope_path) {
  // Recurses into child embeds, so a nested !inner also has to hold for the outer row to pass. It
  // allocates its own aliases, so each filter is rendered here and again in render_embed.
  std::string sql;
  for (const auto& item : items) {
    if (item.what != select_item::kind::embed || !item.inner) continue;
    const relation rel = resolve_relation(ctx.cat, table, item);
    const table_info& child = require_table(ctx.cat, rel.to_one ? rel.fk->ref_table : rel.fk->table);
    const std::string child_alias = "t" + std::to_string(++ctx.alias_counter);
    const std::string path = child_path(scope_path, item);
    std::string where = join_condition(rel, alias, child_alias);
    if (std::string extra = render_where(child, child_alias, scope_for(ctx.scopes, path, &item, scope_path), ctx.sink); !extra.empty())
      where += " AND " + extra;
    // The nested test uses this EXISTS's child alias as its parent.
    if (std::string nested = render_inner_conditions(ctx, child, child_alias, item.children, path); !nested.empty())
      where += " AND " + nested;
    sql += (sql.empty() ? "" : " AND ") + std::string("EXISTS (SELECT 1 FROM ") + qualified(ctx.cat, child.name) + " " +
           child_alias + " WHERE " + where + ")";
  }
  return sql;
}

std::string render_select(select_context& ctx, const table_info& table, const std::string& alias,
                          const std::vector<select_item>& items, const std::string& scope_path) {
  std::string sql;
  auto append = [&](const std::string& part) { sql += (sql.empty() ? "" : ", ") + part; };
  for (const auto& item : items) {
    switch (item.what) {
      case select_item::kind::star:
        // A star expands to every catalogue column, each one aliased by its own name.
        for (const auto& c : table.columns) append(alias + "." + quote_ident(c.name) + " AS " + quote_ident(c.name));
        break;
      case select_item::kind::column: {
        std::string col = render_column(table, alias, parse_column_ref(item.column), ctx.sink);
        if (!item.cast.empty()) {
          if (!allowed_casts.count(item.cast)) parse_fail("unsupported cast \"" + item.cast + "\"", item.cast);
          col = "(" + col + ")::" + item.cast;
        }
        append(col + " AS " + quote_ident(item.alias));
        break;
      }
      case select_item::kind::embed:
        if (item.spread) parse_fail("spread embedding is not supported", item.relation);
        append(render_embed(ctx, table, alias, item, scope_path) + " AS " + quote_ident(item.alias));
        break;
    }
  }
  if (sql.empty()) parse_fail("empty select list", "");
  return sql;
}

// Produces one row: column 0 holds the JSON array text, '[]' when there are no rows, and column 1
// holds the row count. handle_read and handle_write read both columns.
std::string rows_wrapper(const std::string& inner) {
  return "SELECT coalesce(json_agg(_r), '[]'::json)::text, count(*) FROM (" + inner + ") _r";
}

// Returns the first match, or "" when the key is absent, so a missing select and an empty one both
// mean every column.
std::string find_param(const query_params& params, const std::string& key) {
  for (const auto& [k, v] : params)
    if (k == key) return v;
  return "";
}
bool has_param(const query_params& params, const std::string& key) {
  return std::any_of(params.begin(), params.end(), [&](const auto& p) { return p.first == key; });
}

// Only translate_failure is caught; any other exception passes up to the caller.
template <typename F>
std::optional<api_error> guarded(F&& body) {
  try {
    body();
    return std::nullopt;
  } catch (const translate_failure& f) {
    return f.error;
  }
}

// Returning rows of a write, shaped by the request's select list.
std::string write_returning(select_context& ctx, const table_info& table, const query_params& params,
                            const std::string& write_sql) {
  // The write statement must alias its target table t0, because RETURNING t0.* refers to it.
  const auto items = parse_select(find_param(params, "select"));
  const std::string columns = render_select(ctx, table, "t0", items, "");
  // The returned rows are aliased t0 again, so render_select works on them unchanged, and embeds
  // join from those rows to the live tables.
  return "WITH _w AS (" + write_sql + " RETURNING t0.*) " + rows_wrapper("SELECT " + columns + " FROM _w t0");
}

// The columns parameter gives an explicit list, unquoted. Otherwise the list is the union of keys
// over all rows, in the order nlohmann iterates each object, so [{a,b},{b,c}] gives a, b, c. An
// unknown name gives 400 PGRST204.
std::vector<std::string> body_columns(const table_info& table, const query_params& params, const nlohmann::json& rows) {
  std::vector<std::string> names;
  if (has_param(params, "columns")) {
    for (const auto& raw : split_top(find_param(params, "columns"))) names.push_back(unquote(trim(raw)));
  } else {
    std::set<std::string> seen;
    for (const auto& row : rows)
      for (auto it = row.begin(); it != row.end(); ++it)
        if (seen.insert(it.key()).second) names.push_back(it.key());
  }
  for (const auto& name : names)
    if (!table.column(name))
      throw translate_failure{api_error{400, "PGRST204",
                                        "Could not find the '" + name + "' column of '" + table.name +
                                            "' in the schema cache",
                                        "", ""}};
  return names;
}

// The body must be an object or an array of objects; an empty array passes.
void require_objects(const nlohmann::json& body) {
  auto bad = [] { throw translate_failure{api_error{400, "PGRST102", "Empty or invalid json", "", ""}}; };
  if (body.is_object()) return;
  if (!body.is_array()) bad();
  for (const auto& row : body)
    if (!row.is_object()) bad();
}

}  // namespace

// counter starts at 0, so the root table is t0 and embeds are numbered from t1. When a Range start
// is given, it replaces any offset parameter and caps the limit to the span. For example, limit=50
// with Range 10-19 gives offset 10 and limit 10.
std::optional<api_error> plan_read(const catalogue& cat, const std::string& table_name,
                                   const query_params& params, std::optional<long long> range_from,
                                   std::optional<long long> range_to, bool want_count, read_plan& out) {
  return guarded([&] {
    const table_info& table = require_table(cat, table_name);
    const auto items = parse_select(find_param(params, "select"));
    const scoped_params scopes = collect_params(params);
    const scope_params* root = scope_for(scopes, "");
    std::vector<sql_param> values;
    param_sink sink(values);
    int counter = 0;
    select_context ctx{cat, scopes, sink, counter};
    std::string where = render_where(table, "t0", root, sink);
    // The EXISTS tests are rendered before the select list, so they take the first aliases after
    // t0.
    if (std::string inner = render_inner_conditions(ctx, table, "t0", items, ""); !inner.empty())
      where += (where.empty() ? "" : " AND ") + inner;
    const std::string from = " FROM " + qualified(cat, table.name) + " t0" + (where.empty() ? "" : " WHERE " + where);
    // The copy holds exactly the parameters used so far, which are those of the WHERE clause.
    // Those added later for the select list, order and limit are not in it, and the comment at
    // 1485 notes that PostgreSQL refuses unused parameters.
    if (want_count) out.count = built_query{"SELECT count(*)" + from, values};
    const std::string columns = render_select(ctx, table, "t0", items, "");
    std::string tail;
    if (root) {
      if (std::string order = render_order(table, "t0", root->order, sink); !order.empty()) tail += " ORDER BY " + order;
    }
    std::optional<long long> limit = root ? root->limit : std::nullopt;
    std::optional<long long> offset = root ? root->offset : std::nullopt;
    // A Range header with only a start sets the offset and leaves the limit as the query gave it.
    if (range_from) {
      offset = *range_from;
      if (range_to) {
        const long long span = *range_to - *range_from + 1;
        limit = limit ? std::min(*limit, std::max(0LL, span)) : std::max(0LL, span);
      }
    }
    if (limit) tail += " LIMIT " + sink.add(std::to_string(*limit)) + "::bigint";
    if (offset) tail += " OFFSET " + sink.add(std::to_string(*offset)) + "::bigint";
    out.rows = built_query{rows_wrapper("SELECT " + columns + from + tail), std::move(values)};
  });
}

std::optional<api_error> plan_insert(const catalogue& cat, const std::string& table_name,
                                     const query_params& params, const nlohmann::json& body,
                                     const write_options& options, built_query& out) {
  return guarded([&] {
    const table_info& table = require_table(cat, table_name);
    require_objects(body);
    // A single object is wrapped as a one-row array, so one code path serves both shapes.
    const nlohmann::json rows = body.is_array() ? body : nlohmann::json::array({body});
    const auto names = body_columns(table, params, rows);
    std::vector<sql_param> values;
    param_sink sink(values);
    std::string list, picks;
    for (const auto& n : names) {
      list += (list.empty() ? "" : ", ") + quote_ident(n);
      picks += (picks.empty() ? "" : ", ") + std::string("_j.") + quote_ident(n);
    }
    // An empty array runs a statement that writes nothing. The representation form still yields
    // '[]' and 0, so the two-column read in handle_write works.
    if (rows.empty()) {
      out.sql = options.representation ? "SELECT '[]', 0::bigint" : "SELECT 1 WHERE false";
      out.params.clear();
      return;
    }
    std::string sql = "INSERT INTO " + qualified(cat, table.name) + " AS t0 ";
    // {} has no columns and is inserted with DEFAULT VALUES; more than one such row is refused.
    if (names.empty()) {
      if (rows.size() > 1) parse_fail("rows without columns can only be inserted one at a time", "");
      sql += "DEFAULT VALUES";
    } else {
      // json_populate_recordset converts the JSON values to the table's column types. A row that
      // lacks one of the listed keys gets NULL for that column, not its default.
      sql += "(" + list + ") SELECT " + picks + " FROM json_populate_recordset(NULL::" + qualified(cat, table.name) +
             ", " + sink.add(rows.dump()) + "::json) _j";
    }
    if (options.upsert) {
      std::vector<std::string> target;
      if (has_param(params, "on_conflict")) {
        for (const auto& raw : split_top(find_param(params, "on_conflict"))) {
          const std::string n = unquote(trim(raw));
          if (!table.column(n)) column_fail(table.name, n);
          target.push_back(n);
        }
      } else {
        // Without on_conflict, the conflict target is the primary key, and names given in
        // on_conflict must be columns of the table.
        target = table.primary_key;
      }
      if (target.empty()) parse_fail("upsert needs on_conflict or a primary key", table.name);
      std::string conflict;
      for (const auto& n : target) conflict += (conflict.empty() ? "" : ", ") + quote_ident(n);
      std::string updates;
      for (const auto& n : names) updates += (updates.empty() ? "" : ", ") + quote_ident(n) + " = EXCLUDED." + quote_ident(n);
      // With ignore-duplicates, or with no columns to update, the statement uses DO NOTHING.
      sql += " ON CONFLICT (" + conflict + ")" +
             (options.ignore_duplicates || updates.empty() ? " DO NOTHING" : " DO UPDATE SET " + updates);
    }
    if (options.representation) {
      int counter = 0;
      // The scopes are empty, so the returning select of an insert ignores any embed filters in
      // the query.
      const scoped_params scopes = collect_params({});
      select_context ctx{cat, scopes, sink, counter};
      out.sql = write_returning(ctx, table, params, sql);
    } else {
      out.sql = sql;
    }
    out.params = std::move(values);
  });
}

// The body must be a single object, and its values are converted through json_populate_record.
// Without filters the WHERE is omitted and every row is updated.
std::optional<api_error> plan_update(const catalogue& cat, const std::string& table_name,
                                     const query_params& params, const nlohmann::json& body,
                                     const write_options& options, built_query& out) {
  return guarded([&] {
    const table_info& table = require_table(cat, table_name);
    if (!body.is_object()) throw translate_failure{api_error{400, "PGRST102", "Empty or invalid json", "", ""}};
    const auto names = body_columns(table, params, nlohmann::json::array({body}));
    std::vector<sql_param> values;
    param_sink sink(values);
    const scoped_params scopes = collect_params(params);
    int counter = 0;
    select_context ctx{cat, scopes, sink, counter};
    std::string list, picks;
    for (const auto& n : names) {
      list += (list.empty() ? "" : ", ") + quote_ident(n);
      picks += (picks.empty() ? "" : ", ") + std::string("_j.") + quote_ident(n);
    }
    if (names.empty()) {
      // Nothing to change: answer like a read of nothing, without touching a row.
      out.sql = options.representation ? "SELECT '[]', 0" : "SELECT 1 WHERE false";
      out.params.clear();
      return;
    }
    const std::string where = render_where(table, "t0", scope_for(scopes, ""), sink);
    // Unlike plan_insert, the returning select here uses the request's scopes.
    std::string sql = "UPDATE " + qualified(cat, table.name) + " AS t0 SET (" + list + ") = (SELECT " + picks +
                      " FROM json_populate_record(NULL::" + qualified(cat, table.name) + ", " +
                      sink.add(body.dump()) + "::json) _j)" + (where.empty() ? "" : " WHERE " + where);
    out.sql = options.representation ? write_returning(ctx, table, params, sql) : sql;
    out.params = std::move(values);
  });
}

// Without filters the WHERE is omitted and every row is deleted.
std::optional<api_error> plan_delete(const catalogue& cat, const std::string& table_name,
                                     const query_params& params, const write_options& options,
                                     built_query& out) {
  return guarded([&] {
    const table_info& table = require_table(cat, table_name);
    std::vector<sql_param> values;
    param_sink sink(values);
    const scoped_params scopes = collect_params(params);
    int counter = 0;
    select_context ctx{cat, scopes, sink, counter};
    const std::string where = render_where(table, "t0", scope_for(scopes, ""), sink);
    std::string sql = "DELETE FROM " + qualified(cat, table.name) + " AS t0" + (where.empty() ? "" : " WHERE " + where);
    out.sql = options.representation ? write_returning(ctx, table, params, sql) : sql;
    out.params = std::move(values);
  });
}

// Picks the first overload of that name where every given argument name exists and every argument
// without a default is given. The call uses named notation, and a missing match gives 404 PGRST202
// listing the given keys.
std::optional<api_error> plan_rpc(const catalogue& cat, const std::string& name,
                                  const nlohmann::json& args, built_query& out, rpc_shape& shape) {
  return guarded([&] {
    if (!args.is_object()) throw translate_failure{api_error{400, "PGRST102", "Empty or invalid json", "", ""}};
    std::string keys;
    for (auto it = args.begin(); it != args.end(); ++it) keys += (keys.empty() ? "" : ", ") + it.key();
    const function_info* chosen = nullptr;
    auto range = cat.functions.equal_range(name);
    // The inner loops stop at the first argument that does not fit.
    for (auto it = range.first; it != range.second && !chosen; ++it) {
      const auto& fn = it->second;
      bool fits = true;
      for (auto a = args.begin(); a != args.end() && fits; ++a)
        fits = std::any_of(fn.args.begin(), fn.args.end(), [&](const function_arg& x) { return x.name == a.key(); });
      for (const auto& x : fn.args)
        if (!x.has_default && !args.contains(x.name)) fits = false;
      if (fits) chosen = &fn;
    }
    if (!chosen)
      throw translate_failure{api_error{404, "PGRST202",
                                        "Could not find the function " + cat.schema + "." + name + "(" + keys +
                                            ") in the schema cache",
                                        "", ""}};
    std::vector<sql_param> values;
    param_sink sink(values);
    std::string body;  // bound only when an argument uses it: PostgreSQL refuses unused parameters
    std::string call;
    for (const auto& a : chosen->args) {
      if (!args.contains(a.name)) continue;
      // The whole argument object is bound once as jsonb, at the first argument that is used, so a
      // call with no arguments binds no parameter.
      if (body.empty()) body = sink.add(args.dump()) + "::jsonb";
      const std::string key = sink.add(a.name);
      std::string value;
      // JSON-typed arguments keep their JSON value through ->. Array-category arguments are built
      // from the elements of a JSON array as text and become NULL for anything that is not an
      // array. All other arguments are extracted as text with ->> and cast to their type.
      if (a.is_json) value = "(" + body + "->" + key + ")::" + a.type;
      else if (a.category == 'A')
        value = "(SELECT CASE WHEN jsonb_typeof(_v) = 'array' THEN ARRAY(SELECT jsonb_array_elements_text(_v)) END FROM (SELECT " +
                body + "->" + key + " AS _v) _a)::" + a.type;
      else value = "(" + body + "->>" + key + ")::" + a.type;
      call += (call.empty() ? "" : ", ") + quote_ident(a.name) + " := " + value;
    }
    const std::string fn = quote_ident(cat.schema) + "." + quote_ident(chosen->name) + "(" + call + ")";
    // A void function runs as a bare SELECT. A set-returning one is aggregated to an array, '[]'
    // when empty. Anything else becomes the single result converted with to_json.
    if (chosen->returns_void) {
      shape = rpc_shape::none;
      out.sql = "SELECT " + fn;
    } else if (chosen->returns_set) {
      shape = rpc_shape::rows;
      out.sql = "SELECT coalesce(json_agg(_f), '[]'::json)::text FROM " + fn + " _f";
    } else {
      shape = rpc_shape::value;
      out.sql = "SELECT to_json(_f)::text FROM " + fn + " _f";
    }
    out.params = std::move(values);
  });
}

// The SQLSTATE, message, detail and hint pass through unchanged, and only the status is chosen
// here. For example, 23505 gives 409, 42501 gives 401 for anon and 403 otherwise, 42P01 gives 404,
// class 08 gives 503, class 40 gives 500, and any unlisted code gives 400.
api_error from_db_error(const db_error& e, bool anonymous) {
  api_error out{400, e.sqlstate, e.message, e.detail, e.hint};
  const std::string& s = e.sqlstate;
  auto cls = s.substr(0, 2);
  if (s == "23505" || s == "23503") out.status = 409;
  else if (s == "42501") out.status = anonymous ? 401 : 403;
  else if (s == "42883" || s == "42P01") out.status = 404;
  else if (s == "P0001") out.status = 400;
  else if (cls == "08" || cls == "53" || cls == "57" || cls == "58" || cls == "XX") out.status = 503;
  else if (cls == "23" || cls == "22" || cls == "42" || cls == "2B" || cls == "2F" || cls == "P0") out.status = 400;
  else if (cls == "25" || cls == "40") out.status = 500;
  else out.status = 400;
  return out;
}

}  // namespace doravek::backend
