// `doravek-import statutes <file.jsonl>`: statute articles, one JSON object per line
// ({kanun_no, kanun_adi, kisaltma, madde, baslik, metin, kaynak, metin_tarihi?}). Each article is
// upserted on its law and article number, so its id stays the same across imports and the stars
// users gave it survive; nothing is deleted. The file's checksum (with the version of the rules
// below) is remembered, and an unchanged file is skipped.
#include <algorithm>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "corpus_file.hpp"
#include "doravek/legislation/article_order.hpp"
#include "doravek/legislation/law_codes.hpp"
#include "doravek/legislation/search_text.hpp"
#include "doravek/legislation/statute_ref.hpp"
#include "doravek/text/turkish.hpp"
#include "import_commands.hpp"

namespace doravek::import {
namespace {

using json = nlohmann::json;

// Raised whenever the way a record becomes a row changes, so the next start re-imports.
constexpr std::string_view rules_version = "statutes-1";

constexpr std::size_t max_text_bytes = 1 << 20;

std::optional<std::string> string_field(const json& record, const char* key) {
  const auto found = record.find(key);
  if (found == record.end() || !found->is_string()) return std::nullopt;
  std::string value(text::trim(found->get<std::string>()));
  if (value.empty()) return std::nullopt;
  return value;
}

// The table's code for the law: its abbreviation when the table knows it, else the table entry
// of the same name, else the abbreviation as written (without blanks and full stops), else the
// law's number.
std::string law_code_for(const std::optional<std::string>& abbreviation, const std::string& name, const std::string& number) {
  if (abbreviation) {
    const std::string normalised = legislation::normalise_law_code(*abbreviation);
    if (legislation::find_law_code(normalised)) return normalised;
  }
  const std::string folded_name = text::fold(name);
  for (const auto& entry : legislation::law_codes())
    if (text::fold(entry.name) == folded_name) return std::string(entry.code);
  if (abbreviation) {
    std::string compact;
    for (const char c : *abbreviation)
      if (c != ' ' && c != '.') compact += c;
    if (!compact.empty()) return compact;
  }
  return number;
}

// An article whose whole text is the note of its repeal or annulment is no longer in force.
bool is_repealed(std::string_view body) {
  const std::string folded = text::fold(body);
  const bool note = folded.starts_with("(mulga") || folded.starts_with("(iptal");
  return note && folded.find('\n') == std::string::npos && folded.ends_with(")");
}

bool is_date(const std::string& value) {
  if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (value[i] < '0' || value[i] > '9') return false;
  return true;
}

struct counts {
  long lines = 0, inserted = 0, updated = 0, unchanged = 0, rejected = 0;
  json as_json() const {
    return {{"satir", lines}, {"yeni", inserted}, {"guncellenen", updated}, {"ayni", unchanged}, {"hatali", rejected}};
  }
};

// Rows arrive as one JSON array per batch; a row already stored with the same content is left
// alone (no new row version, `updated_at` kept), which is what makes a second import a no-op.
const char* const upsert_sql = R"sql(
INSERT INTO public.statutes AS s (law_code, law_number, law_name, article_number, title, text, source_url, status,
                                  metin_tarihi, article_order, search_vector)
SELECT r.law_code, r.law_number, r.law_name, r.article_number, r.title, r.text, r.source_url, r.status,
       r.metin_tarihi, r.article_order,
       setweight(to_tsvector('simple', coalesce(r.title, '') || ' ' || r.title_forms), 'A') ||
       setweight(to_tsvector('simple', r.text || ' ' || r.text_forms), 'B')
FROM jsonb_to_recordset($1::jsonb) AS r(law_code text, law_number text, law_name text, article_number text, title text,
     text text, source_url text, status text, metin_tarihi date, article_order integer, title_forms text, text_forms text)
ON CONFLICT (law_key, article_number) DO UPDATE SET
  law_code = excluded.law_code, law_name = excluded.law_name, title = excluded.title, text = excluded.text,
  source_url = excluded.source_url, status = excluded.status, metin_tarihi = excluded.metin_tarihi,
  article_order = excluded.article_order, search_vector = excluded.search_vector, updated_at = now()
WHERE (s.law_code, s.law_name, s.title, s.text, s.source_url, s.status, s.metin_tarihi, s.article_order, s.search_vector)
      IS DISTINCT FROM (excluded.law_code, excluded.law_name, excluded.title, excluded.text, excluded.source_url,
                        excluded.status, excluded.metin_tarihi, excluded.article_order, excluded.search_vector)
RETURNING (xmax = 0)
)sql";

constexpr std::size_t batch_size = 400;

// One record to one row; nothing (with the reason) when the record cannot be a statute article.
std::optional<json> row_of(const json& record, std::string& problem) {
  if (!record.is_object()) {
    problem = "satır JSON nesnesi değil";
    return std::nullopt;
  }
  const auto number = string_field(record, "kanun_no");
  const auto name = string_field(record, "kanun_adi");
  const auto article = string_field(record, "madde");
  const auto body = string_field(record, "metin");
  if (!number || !name || !article || !body) {
    problem = "kanun_no, kanun_adi, madde ve metin gerekli";
    return std::nullopt;
  }
  if (body->size() > max_text_bytes || article->size() > 64 || number->size() > 16 || name->size() > 1000) {
    problem = "alan çok uzun";
    return std::nullopt;
  }
  const bool number_ok = std::all_of(number->begin(), number->end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
  });
  if (!number_ok) {
    problem = "kanun_no yalnızca rakam ve harf içerebilir";
    return std::nullopt;
  }
  const auto title = string_field(record, "baslik");
  auto source = string_field(record, "kaynak");
  if (source && !source->starts_with("https://")) source.reset();
  auto text_date = string_field(record, "metin_tarihi");
  if (text_date && !is_date(*text_date)) text_date.reset();
  auto nullable = [](const std::optional<std::string>& v) { return v ? json(*v) : json(); };
  return json{{"law_code", law_code_for(string_field(record, "kisaltma"), *name, *number)},
              {"law_number", *number},
              {"law_name", *name},
              {"article_number", *article},
              {"title", nullable(title)},
              {"text", *body},
              {"source_url", nullable(source)},
              {"status", is_repealed(*body) ? "mulga" : "yururlukte"},
              {"metin_tarihi", nullable(text_date)},
              {"article_order", legislation::article_order_key(*article)},
              {"title_forms", legislation::searchable_forms(title.value_or(""))},
              {"text_forms", legislation::searchable_forms(*body)}};
}

bool upsert_batch(backend::db_connection& db, const json& rows, counts& n, backend::db_error& error) {
  const auto result = db.exec(upsert_sql, {rows.dump(-1, ' ', false, json::error_handler_t::replace)}, error);
  if (!result) return false;
  long inserted = 0;
  for (int i = 0; i < result->size(); ++i) inserted += result->get(i, 0) == "t";
  n.inserted += inserted;
  n.updated += result->size() - inserted;
  n.unchanged += static_cast<long>(rows.size()) - result->size();
  return true;
}

// A batch the database refused is retried row by row, each in a savepoint, so that one bad row
// costs only itself.
void upsert_rows(backend::db_connection& db, const std::vector<std::pair<std::size_t, json>>& batch, counts& n) {
  json rows = json::array();
  for (const auto& [line, row] : batch) rows.push_back(row);
  backend::db_error error;
  db.exec_simple("SAVEPOINT batch", error);
  if (upsert_batch(db, rows, n, error)) {
    db.exec_simple("RELEASE SAVEPOINT batch", error);
    return;
  }
  db.exec_simple("ROLLBACK TO SAVEPOINT batch", error);
  for (const auto& [line, row] : batch) {
    db.exec_simple("SAVEPOINT record", error);
    if (upsert_batch(db, json::array({row}), n, error)) {
      db.exec_simple("RELEASE SAVEPOINT record", error);
      continue;
    }
    std::cerr << "[import] statutes: satır " << line << " alınmadı: " << error.message << std::endl;
    db.exec_simple("ROLLBACK TO SAVEPOINT record", error);
    ++n.rejected;
  }
}

}  // namespace

int import_statutes(backend::db_connection& db, std::span<const std::string> args) {
  if (args.size() != 1) {
    std::cerr << "[import] kullanım: doravek-import statutes <dosya.jsonl>" << std::endl;
    return 2;
  }
  std::string problem;
  const auto file = read_corpus_file(args[0], problem);
  if (!file) {
    std::cerr << "[import] statutes: " << problem << std::endl;
    return 1;
  }
  const std::string checksum = file->sha256 + ":" + std::string(rules_version);
  if (already_imported(db, "statutes", checksum)) {
    std::cout << "[import] statutes: dosya değişmemiş, atlandı (" << file->sha256.substr(0, 12) << ")" << std::endl;
    return 0;
  }
  backend::db_error error;
  if (!db.exec_simple("BEGIN", error)) {
    std::cerr << "[import] statutes: " << error.message << std::endl;
    return 1;
  }
  counts n;
  std::vector<std::pair<std::size_t, json>> batch;
  for_each_line(file->bytes, [&](std::size_t line_number, std::string_view line) {
    ++n.lines;
    std::string why;
    auto row = row_of(json::parse(line, nullptr, false), why);
    if (!row) {
      ++n.rejected;
      std::cerr << "[import] statutes: satır " << line_number << " alınmadı: " << why << std::endl;
      return;
    }
    batch.emplace_back(line_number, std::move(*row));
    if (batch.size() == batch_size) {
      upsert_rows(db, batch, n);
      batch.clear();
    }
  });
  if (!batch.empty()) upsert_rows(db, batch, n);
  if (!record_import(db, "statutes", n.rejected ? "" : checksum, n.as_json(), error) || !db.exec_simple("COMMIT", error)) {
    std::cerr << "[import] statutes: " << error.message << std::endl;
    return 1;
  }
  std::cout << "[import] statutes: " << n.lines << " satır, " << n.inserted << " yeni, " << n.updated << " güncellendi, "
            << n.unchanged << " aynı, " << n.rejected << " alınmadı" << std::endl;
  return 0;
}

}  // namespace doravek::import
