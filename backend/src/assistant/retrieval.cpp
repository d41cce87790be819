#include "assistant/retrieval.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>

#include "assistant/query_terms.hpp"
#include "doravek/legislation/statute_ref.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::backend::assistant {

namespace {

using json = nlohmann::json;

// A term held by more than this share of the articles says nothing about which one is meant. The
// decision archive is a few subjects in depth, so there a term must be far commoner to say nothing
// ("tehdit" stands in two decisions of five and still tells them from the others).
constexpr double statute_common_share = 0.2;
constexpr double decision_common_share = 0.5;
// A decision must hold at least this share of the question's weight to count as on the subject:
// the archive is narrow, and a loose match would show a theft case for a divorce question.
constexpr double decision_coverage = 0.5;

struct weighted_term {
  std::string prefix;
  double weight = 0;
  std::uint32_t clauses = 0;
  bool expansion = false;
};

std::string terms_array(const std::vector<weighted_term>& terms) {
  json out = json::array();
  for (const auto& t : terms) out.push_back(t.prefix);
  return out.dump();
}

std::string weights_array(const std::vector<weighted_term>& terms) {
  json out = json::array();
  for (const auto& t : terms) out.push_back(t.weight);
  return out.dump();
}

// "a:* | b:*": the candidates, any term. The prefixes are letters and digits only.
std::string any_term_query(const std::vector<weighted_term>& terms) {
  std::string q;
  for (const auto& t : terms) q += (q.empty() ? "" : " | ") + t.prefix + ":*";
  return q;
}

// How many rows of a table hold each term, kept per process: the corpus changes only by an import,
// and an import changes the row count or the newest row's time, which empties the table's entry.
struct term_counts {
  std::string version;
  std::map<std::string, double, std::less<>> counts;
};
std::mutex df_cache_mutex;
std::map<std::string, term_counts> df_cache;

// Rarity weights of the question's terms over one table; terms too many rows hold are dropped, and
// so are terms no row holds unless `keep_unknown`: where a share of the question must be found, a
// word the table never uses is a part of the question it cannot answer. Terms of attachments and
// context count less than the question's own words.
std::optional<std::vector<weighted_term>> weigh_terms(db_connection& db, const std::string& table, const std::string& live_rows,
                                                      double common_share, bool keep_unknown, const std::vector<search_term>& terms,
                                                      db_error& error) {
  std::vector<weighted_term> out;
  if (terms.empty()) return out;
  auto total_rows = db.exec("SELECT count(*) FILTER (WHERE " + live_rows + "), coalesce(max(updated_at)::text, '') FROM public." + table, {}, error);
  if (!total_rows) return std::nullopt;
  const double total = std::atof(total_rows->get(0, 0).c_str());
  const std::string version = total_rows->get(0, 0) + "|" + total_rows->get(0, 1);
  if (total <= 0) return out;
  std::vector<double> counts(terms.size(), -1);
  json missing = json::array();
  {
    std::lock_guard<std::mutex> lock(df_cache_mutex);
    auto& cache = df_cache[table];
    if (cache.version != version) cache = {version, {}};
    for (std::size_t i = 0; i < terms.size(); ++i)
      if (auto it = cache.counts.find(terms[i].prefix); it != cache.counts.end()) counts[i] = it->second;
      else missing.push_back(terms[i].prefix);
  }
  if (!missing.empty()) {
    auto rows = db.exec("SELECT json_agg((SELECT count(*) FROM public." + table + " s WHERE " + live_rows +
                        " AND s.search_vector @@ to_tsquery('simple', t || ':*')) ORDER BY o)::text "
                        "FROM jsonb_array_elements_text($1::jsonb) WITH ORDINALITY u(t, o)",
                        {missing.dump()}, error);
    if (!rows) return std::nullopt;
    const json found = json::parse(rows->get(0, 0), nullptr, false);
    if (!found.is_array() || found.size() != missing.size()) return out;
    std::lock_guard<std::mutex> lock(df_cache_mutex);
    auto& cache = df_cache[table];
    if (cache.version != version) cache = {version, {}};
    // a question's terms are few, but the cache must not grow without end on a long-running gateway
    if (cache.counts.size() > 50000) cache.counts.clear();
    for (std::size_t k = 0; k < missing.size(); ++k) cache.counts[missing[k].get<std::string>()] = found[k].is_number() ? found[k].get<double>() : 0;
    for (std::size_t i = 0; i < terms.size(); ++i)
      if (counts[i] < 0) counts[i] = cache.counts[terms[i].prefix];
  }
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const double df = counts[i];
    // A handful of rows says nothing about how common a word is.
    if ((df <= 0 && !keep_unknown) || (total >= 50 && df > total * common_share)) continue;
    double idf = std::log(1 + (total - df + 0.5) / (df + 0.5));
    if (!terms[i].from_question) idf *= 0.3;
    else if (terms[i].expansion) idf *= 0.8;
    out.push_back({terms[i].prefix, idf, terms[i].clauses, terms[i].expansion});
  }
  return out;
}

bool holds_prefix(const std::vector<std::string>& words, const std::string& prefix) {
  return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return w.compare(0, prefix.size(), prefix) == 0; });
}

double passage_score(std::string_view text, const std::vector<weighted_term>& terms) {
  const auto words = folded_words(text);
  double score = 0;
  for (const auto& t : terms)
    if (holds_prefix(words, t.prefix)) score += t.weight;
  return score;
}

// At most `limit` UTF-16 units, cut at a word's end, with an ellipsis when cut.
std::string clip(std::string_view text, std::size_t limit) {
  text = text::trim(text);
  if (text::utf16_length(text) <= limit) return std::string(text);
  std::string_view cut = text.substr(0, text::byte_offset_at_utf16(text, limit));
  const auto blank = cut.find_last_of(" \n");
  if (blank != std::string_view::npos && blank > cut.size() / 2) cut = cut.substr(0, blank);
  return std::string(text::trim(cut)) + "…";
}

// Splits a long paragraph into pieces of about `size` bytes at sentence ends, so the passage shown
// is the part that matches, not the whole page.
std::vector<std::string_view> pieces_of(std::string_view text, std::size_t size) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t line_end = text.find('\n', start);
    if (line_end == std::string_view::npos) line_end = text.size();
    std::string_view line = text.substr(start, line_end - start);
    while (line.size() > size) {
      std::size_t cut = line.find(". ", size / 2);
      if (cut == std::string_view::npos || cut > size * 2) {
        // no sentence end near: at the last blank, so no word is split between two pieces
        cut = std::min(line.size(), size);
        const auto blank = line.rfind(' ', cut);
        if (blank != std::string_view::npos && blank > size / 2) cut = blank + 1;
      } else {
        cut += 1;
      }
      // never inside a character
      while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
      out.push_back(line.substr(0, cut));
      line.remove_prefix(cut);
    }
    if (!text::trim(line).empty()) out.push_back(line);
    start = line_end + 1;
  }
  return out;
}

std::string best_passage(std::string_view text, const std::vector<weighted_term>& terms, std::size_t piece_bytes, std::size_t limit) {
  const auto pieces = pieces_of(text, piece_bytes);
  if (pieces.empty()) return {};
  std::size_t best = 0;
  double best_score = -1;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const double s = passage_score(pieces[i], terms);
    if (s > best_score) {
      best_score = s;
      best = i;
    }
  }
  return clip(pieces[best], limit);
}

// The law codes and numbers the table holds, folded code → (code, number); read once a query.
std::optional<std::map<std::string, std::pair<std::string, std::string>>> law_keys(db_connection& db, db_error& error) {
  auto rows = db.exec("SELECT DISTINCT law_code, coalesce(law_number, '') FROM public.statutes", {}, error);
  if (!rows) return std::nullopt;
  std::map<std::string, std::pair<std::string, std::string>> out;
  for (int i = 0; i < rows->size(); ++i) out[text::fold(rows->get(i, 0))] = {rows->get(i, 0), rows->get(i, 1)};
  return out;
}

const char* const statute_columns =
    "s.id::text, s.law_code, coalesce(s.law_number, ''), s.law_name, s.article_number, coalesce(s.title, ''), s.text";

statute_hit statute_from(const db_rows& rows, int i) {
  statute_hit h;
  h.id = rows.get(i, 0);
  h.law_code = rows.get(i, 1);
  h.law_number = rows.get(i, 2);
  h.law_name = rows.get(i, 3);
  h.article_number = rows.get(i, 4);
  h.title = rows.get(i, 5);
  return h;
}

std::optional<std::vector<statute_hit>> named_statutes(db_connection& db, const std::vector<named_article>& named,
                                                       const std::vector<weighted_term>& terms, std::size_t passage_chars, db_error& error) {
  std::vector<statute_hit> out;
  if (named.empty()) return out;
  auto keys = law_keys(db, error);
  if (!keys) return std::nullopt;
  for (const auto& n : named) {
    std::string code, number;
    if (n.by_number) {
      number = n.law;
    } else {
      // The product's spelling first ("IIK" → "İİK", "MK" → "TMK" by its number), then the table's.
      const std::string normalised = legislation::normalise_law_code(n.law);
      auto it = keys->find(text::fold(normalised));
      if (it == keys->end()) it = keys->find(text::fold(n.law));
      if (it != keys->end()) {
        code = it->second.first;
        number = it->second.second;
      } else if (auto ref = legislation::parse_statute_ref(n.law + " 1"); ref && ref->law_number) {
        number = *ref->law_number;
      } else {
        continue;
      }
    }
    auto rows = db.exec(std::string("SELECT ") + statute_columns + " FROM public.statutes s "
                        "WHERE (s.law_code = $1 OR s.law_number = $2) AND s.article_number = $3 ORDER BY s.law_code LIMIT 1",
                        {code.empty() ? std::optional<std::string>{} : code, number.empty() ? std::optional<std::string>{} : number, n.article},
                        error);
    if (!rows) return std::nullopt;
    if (rows->size() == 0) continue;
    statute_hit h = statute_from(*rows, 0);
    h.named = true;
    h.passage = terms.empty() ? clip(rows->get(0, 6), passage_chars) : best_passage(rows->get(0, 6), terms, 900, passage_chars);
    if (std::none_of(out.begin(), out.end(), [&](const statute_hit& o) { return o.id == h.id; })) out.push_back(std::move(h));
  }
  return out;
}

std::optional<std::vector<statute_hit>> ranked_statutes(db_connection& db, const std::vector<weighted_term>& terms, std::size_t limit,
                                                        std::size_t passage_chars, db_error& error) {
  std::vector<statute_hit> out;
  if (terms.empty()) return out;
  // Each term counts once per article, with a bonus when the article's heading holds it, and an
  // article that holds more of the terms gains over one that holds a single rare word; long
  // articles are damped a little, since they hold many words by sheer length. Ties go in reading
  // order, so the result is the same on every run.
  auto rows = db.exec(
      std::string("WITH w AS (SELECT to_tsquery('simple', t || ':*') AS q, to_tsquery('simple', t || ':*A') AS qa, wt "
                  "  FROM jsonb_array_elements_text($1::jsonb) WITH ORDINALITY a(t, o) "
                  "  JOIN jsonb_array_elements_text($2::jsonb) WITH ORDINALITY b(wt_text, o2) ON o = o2, LATERAL (SELECT wt_text::float8 AS wt) x) "
                  "SELECT ") + statute_columns + ", r.score FROM ("
                  "  SELECT s.id, (SELECT sum(m.wt * (m.hit + 1.5 * m.in_title)) * sqrt(sum(m.hit)) FROM (SELECT w.wt, (s.search_vector @@ w.q)::int AS hit, "
                  "          CASE WHEN s.search_vector @@ w.q THEN (s.search_vector @@ w.qa)::int ELSE 0 END AS in_title FROM w) m) "
                  "    / (1 + 0.3 * ln(1 + length(s.search_vector))) AS score "
                  "  FROM public.statutes s WHERE s.status <> 'mulga' AND s.search_vector @@ to_tsquery('simple', $3)) r "
                  "JOIN public.statutes s ON s.id = r.id "
                  "ORDER BY r.score DESC, s.law_code, s.article_order, s.article_number LIMIT $4",
      {terms_array(terms), weights_array(terms), any_term_query(terms), std::to_string(limit)}, error);
  if (!rows) return std::nullopt;
  for (int i = 0; i < rows->size(); ++i) {
    statute_hit h = statute_from(*rows, i);
    h.passage = best_passage(rows->get(i, 6), terms, 900, passage_chars);
    h.score = std::atof(rows->get(i, 7).c_str());
    out.push_back(std::move(h));
  }
  return out;
}

// How well a decision holding the terms `matched` (one bit per term) fits the question, 0 when it
// is off the subject. It is judged on the whole question and on each clause alone, so a question
// about two things finds decisions on either: within one of these it must hold two of the terms,
// `decision_coverage` of their weight, and the asker's own words (two, or the only one) rather
// than only the statute words added for them. The best of these counts, weighted by how much of
// the question it is.
double subject_fit(const std::vector<weighted_term>& terms, const std::vector<bool>& matched) {
  std::uint32_t all_clauses = 0;
  for (const auto& t : terms) all_clauses |= t.clauses;
  auto fit = [&](auto in_scope) {
    double total = 0, held = 0;
    int count = 0, own = 0, own_held = 0;
    for (std::size_t i = 0; i < terms.size(); ++i) {
      if (!in_scope(terms[i])) continue;
      total += terms[i].weight;
      own += terms[i].expansion ? 0 : 1;
      if (!matched[i]) continue;
      held += terms[i].weight;
      ++count;
      own_held += terms[i].expansion ? 0 : 1;
    }
    const bool on_subject = count >= 2 && own_held >= std::min(own, 2) && held >= total * decision_coverage;
    return on_subject ? held * held / total : 0.0;
  };
  double best = fit([](const weighted_term&) { return true; });
  for (int c = 0; c < 32; ++c) {
    const std::uint32_t bit = std::uint32_t{1} << c;
    if (!(all_clauses & bit)) continue;
    // A clause of two words ("failin cezası") is too little to be a subject of its own.
    const auto in_clause = [&](const weighted_term& t) { return (t.clauses & bit) != 0; };
    if (std::count_if(terms.begin(), terms.end(), in_clause) >= 3) best = std::max(best, fit(in_clause));
  }
  return best;
}

std::vector<bool> term_flags(const std::string& positions, std::size_t count) {
  std::vector<bool> out(count, false);
  std::size_t pos = 0;
  while (pos < positions.size()) {
    const std::size_t end = std::min(positions.find(',', pos), positions.size());
    const std::size_t i = std::strtoul(positions.c_str() + pos, nullptr, 10);
    if (i >= 1 && i <= count) out[i - 1] = true;
    pos = end + 1;
  }
  return out;
}

std::optional<std::vector<decision_hit>> ranked_decisions(db_connection& db, const std::vector<weighted_term>& terms, std::size_t limit,
                                                          std::size_t passage_chars, db_error& error) {
  std::vector<decision_hit> out;
  if (terms.empty() || limit == 0) return out;
  // Which terms each candidate holds, and which its title holds; the choice is made here, where
  // the question's clauses are known.
  auto candidates = db.exec(
      "WITH w AS (SELECT o, to_tsquery('simple', t || ':*') AS q, to_tsquery('simple', t || ':*A') AS qa "
      "  FROM jsonb_array_elements_text($1::jsonb) WITH ORDINALITY a(t, o)) "
      "SELECT c.id::text, coalesce(c.case_date::text, ''), "
      "  array_to_string(ARRAY(SELECT o FROM w WHERE c.search_vector @@ w.q), ','), "
      "  array_to_string(ARRAY(SELECT o FROM w WHERE c.search_vector @@ w.qa), ',') "
      "FROM public.court_decisions c WHERE c.search_vector @@ to_tsquery('simple', $2)",
      {terms_array(terms), any_term_query(terms)}, error);
  if (!candidates) return std::nullopt;
  struct candidate {
    std::string id, date;
    double score;
  };
  std::vector<candidate> chosen;
  for (int i = 0; i < candidates->size(); ++i) {
    const auto held = term_flags(candidates->get(i, 2), terms.size());
    double score = subject_fit(terms, held);
    if (score <= 0) continue;
    // A title holding the question's words is a decision about them, not one that mentions them.
    const auto in_title = term_flags(candidates->get(i, 3), terms.size());
    for (std::size_t t = 0; t < terms.size(); ++t) score += 0.25 * terms[t].weight * in_title[t];
    chosen.push_back({candidates->get(i, 0), candidates->get(i, 1), score});
  }
  // Best first; among equals the newer decision, then a fixed order, so every run agrees.
  std::sort(chosen.begin(), chosen.end(), [](const candidate& a, const candidate& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.date != b.date) return a.date > b.date;
    return a.id < b.id;
  });
  if (chosen.size() > limit) chosen.resize(limit);
  for (const auto& c : chosen) {
    auto rows = db.exec(
        "SELECT d.id::text, d.court, d.chamber, coalesce(d.esas_no, ''), coalesce(d.karar_no, ''), coalesce(d.case_date::text, ''), "
        "  coalesce(d.title, ''), coalesce(d.source_url, ''), coalesce(d.content, '') FROM public.court_decisions d WHERE d.id = $1::uuid",
        {c.id}, error);
    if (!rows) return std::nullopt;
    if (rows->size() == 0) continue;
    decision_hit h;
    h.id = rows->get(0, 0);
    h.court = rows->get(0, 1);
    h.chamber = rows->get(0, 2);
    h.case_number = rows->get(0, 3);
    h.decision_number = rows->get(0, 4);
    h.case_date = rows->get(0, 5);
    h.title = rows->get(0, 6);
    h.source_url = rows->get(0, 7);
    h.passage = best_passage(rows->get(0, 8), terms, 500, passage_chars);
    h.score = c.score;
    h.marker = "K" + std::to_string(out.size() + 1);
    out.push_back(std::move(h));
  }
  return out;
}

bool table_exists(db_connection& db, const std::string& name, db_error& error, bool& exists) {
  auto rows = db.exec("SELECT to_regclass($1) IS NOT NULL", {"public." + name}, error);
  if (!rows) return false;
  exists = rows->get(0, 0) == "t";
  return true;
}

}  // namespace

std::optional<retrieval> retrieve(db_connection& db, std::string_view masked_query, const retrieval_limits& limits, db_error& error) {
  retrieval out;
  const question_terms question = read_question(masked_query);
  for (const auto& t : question.terms)
    if (t.from_question) out.search_query += (out.search_query.empty() ? "" : " ") + t.prefix;

  bool have_statutes = false, have_decisions = false;
  if (!table_exists(db, "statutes", error, have_statutes) || !table_exists(db, "court_decisions", error, have_decisions)) return std::nullopt;

  if (have_statutes) {
    auto terms = weigh_terms(db, "statutes", "status <> 'mulga'", statute_common_share, false, question.terms, error);
    if (!terms) return std::nullopt;
    auto named = named_statutes(db, question.named, *terms, limits.passage_chars, error);
    if (!named) return std::nullopt;
    auto ranked = ranked_statutes(db, *terms, limits.statutes + limits.near_misses + named->size(), limits.passage_chars, error);
    if (!ranked) return std::nullopt;
    out.statutes_named = !named->empty();
    out.statutes = std::move(*named);
    if (out.statutes.size() > limits.statutes) out.statutes.resize(limits.statutes);
    for (auto& h : *ranked) {
      if (std::any_of(out.statutes.begin(), out.statutes.end(), [&](const statute_hit& o) { return o.id == h.id; })) continue;
      if (out.statutes.size() < limits.statutes) out.statutes.push_back(std::move(h));
      else if (out.near_misses.size() < limits.near_misses) out.near_misses.push_back(std::move(h));
    }
  }
  if (have_decisions) {
    // Decisions are matched on the question's own words: an attached contract's vocabulary would
    // pull in cases about anything.
    std::vector<search_term> own;
    std::copy_if(question.terms.begin(), question.terms.end(), std::back_inserter(own), [](const search_term& t) { return t.from_question; });
    auto terms = weigh_terms(db, "court_decisions", "true", decision_common_share, true, own, error);
    if (!terms) return std::nullopt;
    auto ranked = ranked_decisions(db, *terms, limits.decisions, limits.passage_chars, error);
    if (!ranked) return std::nullopt;
    out.decisions = std::move(*ranked);
  }
  return out;
}

std::string statute_label(const statute_hit& s) {
  const bool digits_only = !s.law_code.empty() && std::all_of(s.law_code.begin(), s.law_code.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits_only) return s.law_code + " sayılı Kanun m. " + s.article_number;
  return s.law_code + " m. " + s.article_number;
}

nlohmann::json decisions_json(const std::vector<decision_hit>& decisions) {
  json out = json::array();
  for (const auto& d : decisions)
    out.push_back({{"id", d.id},
                   {"marker", d.marker},
                   {"court", d.court},
                   {"chamber", d.chamber},
                   {"case_number", d.case_number},
                   {"decision_number", d.decision_number},
                   {"case_date", d.case_date.empty() ? json(nullptr) : json(d.case_date)},
                   {"title", d.title},
                   {"summary", d.passage},
                   {"source_url", d.source_url.empty() ? json(nullptr) : json(d.source_url)},
                   {"inPrompt", true}});
  return out;
}

nlohmann::json statutes_json(const std::vector<statute_hit>& statutes) {
  json out = json::array();
  for (const auto& s : statutes)
    out.push_back({{"id", s.id},
                   {"law_code", s.law_code},
                   {"law_number", s.law_number.empty() ? json(nullptr) : json(s.law_number)},
                   {"law_name", s.law_name},
                   {"article_number", s.article_number},
                   {"title", s.title},
                   {"label", statute_label(s)},
                   {"excerpt", s.passage},
                   {"explicit", s.named}});
  return out;
}

}  // namespace doravek::backend::assistant
