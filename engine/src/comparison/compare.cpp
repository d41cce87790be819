// Two documents as rows: equal clauses, and between them blocks of deleted and inserted clauses in
// which reworded clauses are paired by word overlap.
#include <algorithm>

#include "align.hpp"
#include "doravek/comparison/comparison.hpp"

namespace doravek::comparison {
namespace {

using detail::step;

// A clause's distinct normalised words, as sorted numbers: Jaccard by one merge.
using word_set = std::vector<std::uint32_t>;

word_set words_of(std::string_view clause, detail::interner& ids) {
  word_set set;
  for (const auto word : detail::split_words(clause)) set.push_back(ids.id(detail::normalise_word(word)));
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

double jaccard(const word_set& a, const word_set& b) {
  if (a.empty() || b.empty()) return 0;
  std::size_t common = 0;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) ++common, ++i, ++j;
    else if (a[i] < b[j]) ++i;
    else ++j;
  }
  return static_cast<double>(common) / static_cast<double>(a.size() + b.size() - common);
}

class builder {
 public:
  builder(const std::vector<std::string>& old_clauses, const std::vector<std::string>& new_clauses, result& out)
      : m_old(old_clauses), m_new(new_clauses), m_out(out) {}

  void deleted(std::size_t i) { m_deleted.push_back(i); }
  void inserted(std::size_t j) { m_inserted.push_back(j); }

  void equal(std::size_t i, std::size_t j) {
    close_block();
    m_out.rows.push_back({row_type::equal, m_old[i], m_new[j], {}, {}});
  }

  void close_block() {
    const std::size_t none = m_inserted.size();
    std::vector<std::size_t> partner(m_deleted.size(), none);
    std::vector<bool> paired(m_inserted.size(), false), output(m_inserted.size(), false);
    if (!m_deleted.empty() && !m_inserted.empty()) {
      std::vector<word_set> inserted_words;
      for (const std::size_t j : m_inserted) inserted_words.push_back(words_of(m_new[j], m_ids));
      // Pairs never cross: a deleted clause looks only after the inserted clause the previous pair
      // took. Crossing pairs would list the new document's clauses out of their order.
      std::size_t first_free = 0;
      for (std::size_t d = 0; d < m_deleted.size(); ++d) {
        const word_set deleted_words = words_of(m_old[m_deleted[d]], m_ids);
        double best = pairing_threshold;
        for (std::size_t k = first_free; k < m_inserted.size(); ++k) {
          const double s = jaccard(deleted_words, inserted_words[k]);
          if (s > best) best = s, partner[d] = k;
        }
        if (partner[d] != none) paired[partner[d]] = true, first_free = partner[d] + 1;
      }
    }
    for (std::size_t d = 0; d < m_deleted.size(); ++d) {
      const std::string& old_clause = m_old[m_deleted[d]];
      if (partner[d] == none) {
        m_out.rows.push_back({row_type::removed, old_clause, {}, {}, {}});
        continue;
      }
      for (std::size_t k = 0; k < partner[d]; ++k) {
        if (paired[k] || output[k]) continue;
        output[k] = true;
        m_out.rows.push_back({row_type::added, {}, m_new[m_inserted[k]], {}, {}});
      }
      output[partner[d]] = true;
      const std::string& new_clause = m_new[m_inserted[partner[d]]];
      auto words = word_diff(old_clause, new_clause);
      m_out.rows.push_back({row_type::changed, old_clause, new_clause, std::move(words.old_words), std::move(words.new_words)});
    }
    for (std::size_t k = 0; k < m_inserted.size(); ++k)
      if (!output[k]) m_out.rows.push_back({row_type::added, {}, m_new[m_inserted[k]], {}, {}});
    m_deleted.clear();
    m_inserted.clear();
  }

 private:
  const std::vector<std::string>& m_old;
  const std::vector<std::string>& m_new;
  result& m_out;
  detail::interner m_ids;
  std::vector<std::size_t> m_deleted, m_inserted;
};

}  // namespace

result compare(std::string_view old_text, std::string_view new_text) {
  const clause_list old_list = split_clauses(old_text), new_list = split_clauses(new_text);
  detail::interner ids;
  std::vector<std::uint32_t> ka, kb;
  for (const auto& c : old_list.clauses) ka.push_back(ids.id(normalise(c)));
  for (const auto& c : new_list.clauses) kb.push_back(ids.id(normalise(c)));

  result out;
  out.old_clauses = old_list.clauses.size();
  out.new_clauses = new_list.clauses.size();
  out.truncated = old_list.truncated || new_list.truncated;
  builder rows(old_list.clauses, new_list.clauses, out);
  std::size_t i = 0, j = 0;
  for (const step s : detail::align(ka, kb)) {
    if (s == step::eq) rows.equal(i++, j++);
    else if (s == step::del) rows.deleted(i++);
    else rows.inserted(j++);
  }
  rows.close_block();
  for (const auto& r : out.rows) {
    if (r.type == row_type::added) ++out.counts.added;
    else if (r.type == row_type::removed) ++out.counts.removed;
    else if (r.type == row_type::changed) ++out.counts.changed;
  }
  return out;
}

}  // namespace doravek::comparison
