// `doravek-import decisions <decisions.jsonl>`: published court decisions, one JSON object per line
// ({mahkeme, daire, esas, karar, tarih, metin, kaynak}). Before a decision is stored, private
// persons' names in it are reduced to initials; its fields (court key, case number, date, title,
// category, outcome, cited articles) are read by the engine. Each decision is upserted on court,
// chamber, case and decision number under an id made from those four, so ids stay the same across
// imports and machines and the stars users gave survive; nothing is deleted. Then the citations
// between decisions are built. The file's checksum (with the version of the rules) is remembered,
// and an unchanged file is skipped.
#include <iostream>
#include <map>

#include <nlohmann/json.hpp>

#include "corpus_file.hpp"
#include "doravek/caselaw/case_numbers.hpp"
#include "doravek/caselaw/decision_fields.hpp"
#include "doravek/caselaw/name_reduction.hpp"
#include "doravek/caselaw/search_rules.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"
#include "import_commands.hpp"

namespace doravek::import {
namespace {

using json = nlohmann::json;

// Raised whenever the way a record becomes a row changes, so the next start re-imports.
constexpr std::string_view rules_version = "decisions-1";
constexpr std::size_t max_text_bytes = 2 << 20;

std::string string_field(const json& record, const char* key) {
  const auto found = record.find(key);
  if (found == record.end() || !found->is_string()) return {};
  return std::string(text::trim(found->get<std::string>()));
}

// The official address named in the provenance ("… (resmî kaynak: https://…)"), https only.
std::optional<std::string> official_url(const std::string& provenance) {
  const std::size_t at = provenance.find("https://");
  if (at == std::string::npos) return std::nullopt;
  std::size_t end = at;
  while (end < provenance.size() && provenance[end] != ' ' && provenance[end] != ')' && provenance[end] != '"') ++end;
  return provenance.substr(at, end - at);
}

struct counts {
  long lines = 0, inserted = 0, updated = 0, unchanged = 0, rejected = 0;
  long unknown_court = 0, no_date = 0, unclassified = 0, names = 0, citations = 0;
  json as_json() const {
    return {{"satir", lines},          {"yeni", inserted},     {"guncellenen", updated}, {"ayni", unchanged},
            {"hatali", rejected},      {"bilinmeyen_mahkeme", unknown_court},             {"tarihsiz", no_date},
            {"siniflanmayan_sonuc", unclassified},             {"kisaltilan_ad", names},  {"atif", citations}};
  }
};

const char* const upsert_sql = R"sql(
INSERT INTO public.court_decisions AS d (id, court, chamber, esas_no, karar_no, case_number, case_date, title, content,
                                         category, cited_laws, outcome, source_url, source_name)
VALUES (md5($1 || '|' || $2 || '|' || $3 || '|' || $4)::uuid, $1, $2, $3, $4, $5, $6::date, $7, $8, $9, $10::jsonb,
        $11, $12, $13)
ON CONFLICT (court, chamber, esas_no, karar_no) DO UPDATE SET
  case_number = excluded.case_number, case_date = excluded.case_date, title = excluded.title,
  content = excluded.content, category = excluded.category, cited_laws = excluded.cited_laws,
  outcome = excluded.outcome, source_url = excluded.source_url, source_name = excluded.source_name, updated_at = now()
WHERE (d.case_number, d.case_date, d.title, d.content, d.category, d.cited_laws, d.outcome, d.source_url, d.source_name)
      IS DISTINCT FROM (excluded.case_number, excluded.case_date, excluded.title, excluded.content, excluded.category,
                        excluded.cited_laws, excluded.outcome, excluded.source_url, excluded.source_name)
RETURNING (xmax = 0)
)sql";

bool upsert(backend::db_connection& db, const json& record, counts& n, std::string& problem) {
  const std::string court_name = string_field(record, "mahkeme");
  const std::string chamber = string_field(record, "daire");
  const std::string esas = string_field(record, "esas");
  const std::string karar = string_field(record, "karar");
  const std::string body = string_field(record, "metin");
  if (court_name.empty() || body.empty() || (esas.empty() && karar.empty())) {
    problem = "mahkeme, metin ve esas ya da karar numarası gerekli";
    return false;
  }
  if (body.size() > max_text_bytes || chamber.size() > 200 || esas.size() > 40 || karar.size() > 40) {
    problem = "alan çok uzun";
    return false;
  }
  const caselaw::reduced_text reduced = caselaw::reduce_private_names(text::sanitize_utf8(body));
  n.names += reduced.names;
  const caselaw::decision_fields f =
      caselaw::read_decision_fields({court_name, chamber, esas, karar, string_field(record, "tarih"), reduced.text});
  if (f.court.empty()) ++n.unknown_court;
  if (!f.case_date) ++n.no_date;
  if (!f.outcome_classified) ++n.unclassified;
  const std::string provenance = string_field(record, "kaynak");
  backend::db_error error;
  const auto rows = db.exec(upsert_sql,
                            {f.court, f.chamber, esas, karar, f.case_number, f.case_date,
                             f.title.empty() ? backend::sql_param() : backend::sql_param(f.title), reduced.text,
                             f.category.empty() ? backend::sql_param() : backend::sql_param(f.category),
                             json(f.cited_laws).dump(), f.outcome.empty() ? backend::sql_param() : backend::sql_param(f.outcome),
                             official_url(provenance), provenance.empty() ? backend::sql_param() : backend::sql_param(provenance)},
                            error);
  if (!rows) {
    problem = error.message;
    return false;
  }
  if (rows->size() == 0) ++n.unchanged;
  else if (rows->get(0, 0) == "t") ++n.inserted;
  else ++n.updated;
  return true;
}

struct stored {
  std::string id, court, chamber, esas, karar;
};

// The line of `text` around the UTF-16 offset `at`, white space collapsed, at most 600 units.
std::string passage_at(const std::string& text, std::size_t at) {
  const std::size_t byte = text::byte_offset_at_utf16(text, at);
  const std::size_t start = text.rfind('\n', byte) == std::string::npos ? 0 : text.rfind('\n', byte) + 1;
  std::size_t end = text.find('\n', byte);
  if (end == std::string::npos) end = text.size();
  std::string line(text::trim(std::string_view(text).substr(start, end - start)));
  if (text::utf16_length(line) > 600) line = text::utf16_slice(line, 0, 600) + "…";
  return line;
}

// A text naming another decision's case and decision numbers links to it only when exactly one
// stored decision has them (narrowed by the court and chamber named just before, when named);
// never to itself. The citing passages are kept with the link.
bool build_citations(backend::db_connection& db, counts& n, backend::db_error& error) {
  const auto all = db.exec("SELECT id::text, court, chamber, esas_no, karar_no FROM public.court_decisions", {}, error);
  if (!all) return false;
  std::multimap<std::string, stored> by_number;
  for (int i = 0; i < all->size(); ++i) {
    stored s{all->get(i, 0), all->get(i, 1), all->get(i, 2), all->get(i, 3), all->get(i, 4)};
    by_number.emplace(s.esas + "|" + s.karar, s);
  }
  for (int i = 0; i < all->size(); ++i) {
    const std::string id = all->get(i, 0);
    const auto content = db.exec("SELECT content FROM public.court_decisions WHERE id = $1::uuid", {id}, error);
    if (!content || content->size() == 0 || content->is_null(0, 0)) continue;
    const std::string text = content->get(0, 0);
    std::map<std::string, json> links;  // cited id → passages
    for (const auto& ref : caselaw::scan_case_numbers(text)) {
      if (ref.esas.empty() || ref.karar.empty()) continue;
      const auto [from, to] = by_number.equal_range(ref.esas + "|" + ref.karar);
      const std::string before = text::utf16_slice(text, ref.start > 120 ? static_cast<long long>(ref.start) - 120 : 0, static_cast<long long>(ref.start));
      const json named = caselaw::inferred_filters(before, 9999);
      std::vector<const stored*> candidates;
      for (auto it = from; it != to; ++it) {
        const stored& s = it->second;
        if (named.contains("court") && std::find(named["court"].begin(), named["court"].end(), s.court) == named["court"].end()) continue;
        if (named.contains("chamber") && text::fold(named["chamber"].get<std::string>()) != text::fold(s.chamber)) continue;
        candidates.push_back(&s);
      }
      if (candidates.size() != 1 || candidates.front()->id == id) continue;
      json& passages = links[candidates.front()->id];
      if (!passages.is_array()) passages = json::array();
      const std::string passage = passage_at(text, ref.start);
      if (passages.size() < 5 && std::find(passages.begin(), passages.end(), passage) == passages.end()) passages.push_back(passage);
    }
    for (const auto& [cited, passages] : links) {
      const auto done = db.exec(
          "INSERT INTO public.decision_citations (citing_id, cited_id, paragraphs) VALUES ($1::uuid, $2::uuid, $3::jsonb) "
          "ON CONFLICT (citing_id, cited_id) DO UPDATE SET paragraphs = excluded.paragraphs "
          "WHERE decision_citations.paragraphs IS DISTINCT FROM excluded.paragraphs",
          {id, cited, passages.dump()}, error);
      if (!done) return false;
      ++n.citations;
    }
  }
  return true;
}

}  // namespace

int import_decisions(backend::db_connection& db, std::span<const std::string> args) {
  if (args.size() != 1) {
    std::cerr << "[import] kullanım: doravek-import decisions <dosya.jsonl>" << std::endl;
    return 2;
  }
  std::string problem;
  const auto file = read_corpus_file(args[0], problem);
  if (!file) {
    std::cerr << "[import] decisions: " << problem << std::endl;
    return 1;
  }
  const std::string checksum = file->sha256 + ":" + std::string(rules_version);
  if (already_imported(db, "decisions", checksum)) {
    std::cout << "[import] decisions: dosya değişmemiş, atlandı (" << file->sha256.substr(0, 12) << ")" << std::endl;
    return 0;
  }
  backend::db_error error;
  if (!db.exec_simple("BEGIN", error)) {
    std::cerr << "[import] decisions: " << error.message << std::endl;
    return 1;
  }
  counts n;
  for_each_line(file->bytes, [&](std::size_t line_number, std::string_view line) {
    ++n.lines;
    const json record = json::parse(line, nullptr, false);
    std::string why = "satır JSON nesnesi değil";
    db.exec_simple("SAVEPOINT record", error);
    if (record.is_object() && upsert(db, record, n, why)) {
      db.exec_simple("RELEASE SAVEPOINT record", error);
      return;
    }
    db.exec_simple("ROLLBACK TO SAVEPOINT record", error);
    ++n.rejected;
    std::cerr << "[import] decisions: satır " << line_number << " alınmadı: " << why << std::endl;
  });
  if (!build_citations(db, n, error) || !record_import(db, "decisions", n.rejected ? "" : checksum, n.as_json(), error) ||
      !db.exec_simple("COMMIT", error)) {
    std::cerr << "[import] decisions: " << error.message << std::endl;
    return 1;
  }
  std::cout << "[import] decisions: " << n.lines << " satır, " << n.inserted << " yeni, " << n.updated << " güncellendi, "
            << n.unchanged << " aynı, " << n.rejected << " alınmadı; " << n.unknown_court << " bilinmeyen mahkeme, "
            << n.no_date << " tarihi okunamayan, " << n.unclassified << " sonucu sınıflanamayan; " << n.names
            << " kişi adı baş harflere indirildi; " << n.citations << " atıf" << std::endl;
  return 0;
}

}  // namespace doravek::import
