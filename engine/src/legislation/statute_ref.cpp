#include "doravek/legislation/statute_ref.hpp"

#include "doravek/legislation/law_codes.hpp"
#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::legislation {
namespace {

bool is_code_letter(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  switch (c) {
    case U'Ç': case U'Ğ': case U'İ': case U'Ö': case U'Ş': case U'Ü':
    case U'ç': case U'ğ': case U'ı': case U'ö': case U'ş': case U'ü': return true;
    default: return false;
  }
}

bool is_ascii_word(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'_';
}

bool same_letter(char32_t a, char32_t b) { return fold_code_char(a) == fold_code_char(b); }

class cursor {
 public:
  explicit cursor(const std::u32string& s) : m_s(s) {}
  std::size_t pos = 0;
  bool done() const { return pos >= m_s.size(); }
  char32_t peek(std::size_t ahead = 0) const { return pos + ahead < m_s.size() ? m_s[pos + ahead] : 0; }
  std::size_t spaces() {
    const std::size_t start = pos;
    while (!done() && text::is_space(m_s[pos])) ++pos;
    return pos - start;
  }
  bool accept(char32_t c) {
    if (done() || !same_letter(m_s[pos], c)) return false;
    ++pos;
    return true;
  }
  bool accept_word(std::u32string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i)
      if (!same_letter(peek(i), word[i])) return false;
    pos += word.size();
    return true;
  }
  std::u32string digits(std::size_t max = SIZE_MAX) {
    std::u32string out;
    while (!done() && out.size() < max && text::is_digit(m_s[pos])) out += m_s[pos++];
    return out;
  }
  std::u32string take_while(bool (*keep)(char32_t)) {
    std::u32string out;
    while (!done() && keep(m_s[pos])) out += m_s[pos++];
    return out;
  }

 private:
  const std::u32string& m_s;
};

// The rest after the optional law number: code, optional "m."/"madde", article, sub-part, end.
std::optional<statute_ref> parse_rest(const std::u32string& s, std::size_t start) {
  cursor c(s);
  c.pos = start;
  const std::u32string code = c.take_while(is_code_letter);
  if (code.empty()) return std::nullopt;
  c.accept(U'.');
  if (c.spaces() == 0) return std::nullopt;
  const std::size_t before_m = c.pos;
  for (int with_m = 1; with_m >= 0; --with_m) {
    c.pos = before_m;
    if (with_m) {
      if (!c.accept(U'm')) continue;
      c.accept_word(U"adde");
      c.accept(U'.');
      c.spaces();
    }
    const std::u32string article = c.digits();
    if (article.empty()) continue;
    statute_ref ref;
    ref.law_code = normalise_law_code(text::encode_utf8(code));
    ref.article_number = text::encode_utf8(article);
    const std::size_t after_article = c.pos;
    c.spaces();
    if (c.accept(U'/') || c.accept(U'-')) {
      c.spaces();
      const std::u32string sub = c.take_while([](char32_t ch) { return is_ascii_word(ch) || ch == U'-'; });
      if (sub.empty()) continue;
      ref.sub_part = text::encode_utf8(sub);
    } else {
      c.pos = after_article;
    }
    if (!c.done()) continue;
    return ref;
  }
  return std::nullopt;
}

}  // namespace

std::string statute_ref::label() const {
  std::string out = law_code + " m. " + article_number;
  if (sub_part) out += "/" + *sub_part;
  return out;
}

std::string normalise_law_code(std::string_view code) {
  std::string compact;
  for (std::size_t pos = 0; pos < code.size();) {
    const char32_t c = text::next_code_point(code, pos);
    if (!text::is_space(c)) text::append_utf8(compact, c);
  }
  std::string upper = text::to_upper_tr(compact);
  // Dotted spellings of the enforcement law: I.I.K, İ.İ.K, IIK., İIK, IİK.
  std::string letters;
  for (const char c : upper)
    if (c != '.') letters += c;
  if (const law_code* known = find_law_code(letters); known && known->code == std::string_view("İİK")) return "İİK";
  if (upper.ends_with('.')) upper.pop_back();
  if (const law_code* known = find_law_code(upper)) {
    // IYUK in a citation is read as İYUK.
    if (known->code == std::string_view("IYUK")) return "İYUK";
    return std::string(known->code);
  }
  return upper;
}

std::optional<statute_ref> parse_statute_ref(std::string_view token) {
  const std::u32string s = text::decode_utf8(token);
  std::optional<statute_ref> ref;
  // With a law number first ("6100 S. HMK m. 107"), then without.
  cursor c(s);
  const std::u32string number = c.digits(5);
  if (number.size() >= 2 && number.size() <= 4) {
    c.spaces();
    if (c.accept(U's')) {
      c.accept(U'.');
      if (c.spaces() > 0) {
        ref = parse_rest(s, c.pos);
        if (ref) ref->law_number = text::encode_utf8(number);
      }
    }
  }
  if (!ref) ref = parse_rest(s, 0);
  if (!ref) return std::nullopt;
  ref->raw = std::string(token);
  if (const law_code* known = find_law_code(ref->law_code)) ref->law_name = known->name;
  return ref;
}

}  // namespace doravek::legislation
