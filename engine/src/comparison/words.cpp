// Word diff inside a changed clause, and the merged list for inline display.
#include <algorithm>

#include "align.hpp"
#include "doravek/comparison/comparison.hpp"

namespace doravek::comparison {
namespace {

using detail::step;

bool fits(std::size_t a, std::size_t b) { return (a + 1) * (b + 1) <= word_table_cells; }

std::string joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) {
    if (k > from) out += ' ';
    out += words[k];
  }
  return out;
}

}  // namespace

word_diff_result word_diff(std::string_view old_text, std::string_view new_text) {
  const auto a = detail::split_words(old_text), b = detail::split_words(new_text);
  detail::interner ids;
  std::vector<std::uint32_t> ka, kb;
  ka.reserve(a.size());
  kb.reserve(b.size());
  for (const auto w : a) ka.push_back(ids.id(detail::normalise_word(w)));
  for (const auto w : b) kb.push_back(ids.id(detail::normalise_word(w)));

  // Below the cap the whole table is filled, exactly as described. Above it the equal words at both
  // ends are matched first (the walk would take the leading ones anyway); a middle that still does
  // not fit is one removal and one addition.
  std::size_t prefix = 0, suffix = 0;
  bool capped = false;
  std::vector<step> steps;
  if (fits(ka.size(), kb.size())) {
    steps = detail::align(ka, kb);
  } else {
    while (prefix < ka.size() && prefix < kb.size() && ka[prefix] == kb[prefix]) ++prefix;
    while (suffix < ka.size() - prefix && suffix < kb.size() - prefix &&
           ka[ka.size() - 1 - suffix] == kb[kb.size() - 1 - suffix])
      ++suffix;
    const std::vector<std::uint32_t> ma(ka.begin() + prefix, ka.end() - suffix), mb(kb.begin() + prefix, kb.end() - suffix);
    if (fits(ma.size(), mb.size())) {
      steps = detail::align(ma, mb);
    } else {
      capped = true;
      steps.assign(ma.size(), step::del);
      steps.insert(steps.end(), mb.size(), step::ins);
    }
  }

  word_diff_result out;
  out.capped = capped;
  for (std::size_t k = 0; k < prefix; ++k) {
    out.old_words.push_back({word_type::equal, std::string(a[k])});
    out.new_words.push_back({word_type::equal, std::string(b[k])});
  }
  std::size_t i = prefix, j = prefix;
  if (capped) {
    const std::size_t old_end = a.size() - suffix, new_end = b.size() - suffix;
    if (old_end > i) out.old_words.push_back({word_type::remove, joined(a, i, old_end)});
    if (new_end > j) out.new_words.push_back({word_type::add, joined(b, j, new_end)});
    i = old_end, j = new_end;
  } else {
    for (const step s : steps) {
      if (s == step::eq) {
        out.old_words.push_back({word_type::equal, std::string(a[i++])});
        out.new_words.push_back({word_type::equal, std::string(b[j++])});
      } else if (s == step::del) {
        out.old_words.push_back({word_type::remove, std::string(a[i++])});
      } else {
        out.new_words.push_back({word_type::add, std::string(b[j++])});
      }
    }
  }
  for (; i < a.size(); ++i, ++j) {
    out.old_words.push_back({word_type::equal, std::string(a[i])});
    out.new_words.push_back({word_type::equal, std::string(b[j])});
  }
  return out;
}

std::vector<word_item> merge(const std::vector<word_item>& old_words, const std::vector<word_item>& new_words) {
  std::vector<word_item> out;
  out.reserve(old_words.size() + new_words.size());
  std::size_t i = 0, j = 0;
  while (i < old_words.size() || j < new_words.size()) {
    if (i < old_words.size() && old_words[i].type == word_type::remove) {
      out.push_back(old_words[i++]);
    } else if (j < new_words.size() && new_words[j].type == word_type::add) {
      out.push_back(new_words[j++]);
    } else if (j < new_words.size()) {
      out.push_back(new_words[j++]);
      ++i;
    } else {
      // Lists that did not come from one word diff: whatever is left of the old side stands as is.
      out.push_back(old_words[i++]);
    }
  }
  return out;
}

}  // namespace doravek::comparison
