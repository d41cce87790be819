#include "doravek/caselaw/decision_fields.hpp"

#include <algorithm>
#include <array>

#include "doravek/answer/render.hpp"
#include "doravek/legislation/law_codes.hpp"
#include "doravek/legislation/mentions.hpp"
#include "doravek/caselaw/case_numbers.hpp"
#include "doravek/caselaw/outcome.hpp"
#include "text_util.hpp"

namespace doravek::caselaw {
namespace {

struct court_entry {
  std::string_view key;
  std::string_view name;
};

constexpr std::array courts = {
    court_entry{"yargitay", "Yargıtay"},         court_entry{"danistay", "Danıştay"},
    court_entry{"aym", "Anayasa Mahkemesi"},      court_entry{"bam", "İstinaf (BAM)"},
    court_entry{"yerel", "İlk Derece"},           court_entry{"kyb", "Kanun Yararına Bozma"},
    court_entry{"bolge_adliye", "Bölge Adliye"},  court_entry{"idare", "İdare"},
    court_entry{"asliye_hukuk", "Asliye Hukuk"},  court_entry{"asliye_ceza", "Asliye Ceza"},
    court_entry{"asliye_ticaret", "Asliye Ticaret"}, court_entry{"aile", "Aile"},
    court_entry{"is", "İş"},                      court_entry{"ticaret", "Ticaret"},
    court_entry{"gib", "GİB"},                    court_entry{"rekabet", "Rekabet"},
    court_entry{"sayistay", "Sayıştay"},          court_entry{"kik", "KİK"},
    court_entry{"aihm", "AİHM"},                  court_entry{"uyusmazlik", "Uyuşmazlık Mahkemesi"},
    court_entry{"kvkk", "KVKK"},
};

// Folded words in a court's name and the key it is stored under; the first match decides, so the
// specific names come before the general ones.
struct court_pattern {
  std::string_view words;
  std::string_view key;
};

constexpr std::array court_patterns = {
    court_pattern{"yargitay", "yargitay"},
    court_pattern{"danistay", "danistay"},
    court_pattern{"anayasa mahkemesi", "aym"},
    court_pattern{"uyusmazlik mahkemesi", "uyusmazlik"},
    court_pattern{"bolge adliye", "bam"},
    court_pattern{"bolge idare", "bam"},
    court_pattern{"istinaf", "bam"},
    court_pattern{"avrupa insan haklari", "aihm"},
    court_pattern{"aihm", "aihm"},
    court_pattern{"sayistay", "sayistay"},
    court_pattern{"kamu ihale", "kik"},
    court_pattern{"rekabet kurulu", "rekabet"},
    court_pattern{"kisisel verileri koruma", "kvkk"},
    court_pattern{"gelir idaresi", "gib"},
    court_pattern{"mahkemesi", "yerel"},
};

std::string fold_utf8(std::string_view s) { return detail::utf8(detail::fold32(text::decode_utf8(s))); }

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// At most `limit` UTF-16 units, cut at the last word end.
std::string cut_at_word(std::string_view text, std::size_t limit) {
  if (text::utf16_length(text) <= limit) return std::string(text);
  std::string cut = text::utf16_slice(text, 0, static_cast<long long>(limit));
  const std::size_t blank = cut.find_last_of(' ');
  if (blank != std::string::npos && blank > cut.size() / 2) cut.resize(blank);
  while (!cut.empty() && (cut.back() == ',' || cut.back() == ';' || cut.back() == ':' || cut.back() == ' ')) cut.pop_back();
  return cut;
}

// Up to the first full stop that ends a sentence, without the formula that opens most claims
// ("Davacı vekili dava dilekçesinde; …").
std::string first_sentence(std::string_view text) {
  const std::string folded = fold_utf8(text.substr(0, std::min<std::size_t>(text.size(), 200)));
  if (folded.starts_with("davaci") || folded.starts_with("davali")) {
    if (const std::size_t at = folded.find("dilekcesinde"); at != std::string::npos && at < 120) {
      // Folding keeps the byte length of ASCII but not of Turkish letters: find the same word in
      // the original by its position among the words.
      std::size_t words = 0;
      for (std::size_t i = 0; i < at; ++i)
        if (folded[i] == ' ') ++words;
      std::size_t pos = 0;
      for (std::size_t w = 0; w <= words && pos != std::string_view::npos; ++w) pos = text.find(' ', pos + (w ? 1 : 0));
      if (pos != std::string_view::npos) {
        text.remove_prefix(pos);
        while (!text.empty() && (text.front() == ' ' || text.front() == ';' || text.front() == ',' || text.front() == ':')) text.remove_prefix(1);
      }
    }
  }
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '.' && text[i + 1] == ' ' && i > 20 && !(i >= 1 && std::isdigit(static_cast<unsigned char>(text[i - 1])))) return std::string(text.substr(0, i));
  return std::string(text);
}

// Lines every judgment of a chamber opens with; they say nothing of the case.
bool boilerplate(std::string_view line) {
  const std::string folded = fold_utf8(line.substr(0, std::min<std::size_t>(line.size(), 80)));
  for (const char* start : {"yerel mahkemece verilen", "temyiz isteginin", "tebligname", "taraflar arasindaki", "dosya incelendi",
                            "geregi dusunuldu", "mahalli mahkemece", "itiraz hakem heyeti karari", "karara taraf"})
    if (folded.starts_with(start)) return true;
  return false;
}

// "KONU : …", "DAVA : …", "SUÇ : …" on one line: the value after the colon.
std::string labelled_value(std::string_view line, std::string_view folded_label) {
  const std::string folded = fold_utf8(line.substr(0, std::min<std::size_t>(line.size(), 40)));
  if (folded.rfind(folded_label, 0) != 0) return {};
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  const std::string between = fold_utf8(line.substr(0, colon));
  if (std::string(text::trim(between)) != folded_label) return {};
  return std::string(text::trim(line.substr(colon + 1)));
}

// "DAVA", "I. DAVA", "2. KONU" as a line of its own.
bool heading_line(std::string_view line, std::string_view folded_word) {
  const std::string folded = fold_utf8(text::trim(line));
  if (folded == folded_word) return true;
  const std::size_t dot = folded.find(". ");
  if (dot == std::string::npos || dot == 0 || dot > 5) return false;
  for (std::size_t i = 0; i < dot; ++i)
    if (!(folded[i] == 'i' || folded[i] == 'v' || folded[i] == 'x' || (folded[i] >= '0' && folded[i] <= '9'))) return false;
  return text::trim(std::string_view(folded).substr(dot + 1)) == folded_word;
}

}  // namespace

std::string court_key(std::string_view court_name) {
  const std::string folded = fold_utf8(court_name);
  for (const auto& p : court_patterns)
    if (folded.find(p.words) != std::string::npos) return std::string(p.key);
  return {};
}

std::string_view court_name(std::string_view key) {
  for (const auto& c : courts)
    if (c.key == key) return c.name;
  return key;
}

std::string_view search_court_key(std::string_view key) {
  if (key == "bolge_adliye") return "bam";
  if (key == "asliye_hukuk" || key == "asliye_ceza" || key == "asliye_ticaret" || key == "aile" || key == "is" || key == "ticaret") return "yerel";
  return key;
}

std::optional<std::string> closing_date(std::string_view judgment) {
  const std::string_view tail = judgment.size() > 4000 ? judgment.substr(judgment.size() - 4000) : judgment;
  const std::string folded(tail);
  std::optional<std::string> found;
  for (std::size_t pos = folded.find("tarihinde"); pos != std::string::npos; pos = folded.find("tarihinde", pos + 1)) {
    // dd.mm.yyyy or dd/mm/yyyy right before, one blank between.
    if (pos < 11) continue;
    const std::string_view d = std::string_view(folded).substr(pos - 11, 10);
    const auto digit = [&](std::size_t i) { return d[i] >= '0' && d[i] <= '9'; };
    if (!(digit(0) && digit(1) && (d[2] == '.' || d[2] == '/') && digit(3) && digit(4) && d[5] == d[2] && digit(6) && digit(7) && digit(8) && digit(9))) continue;
    const int day = std::stoi(std::string(d.substr(0, 2))), month = std::stoi(std::string(d.substr(3, 2)));
    if (day < 1 || day > 31 || month < 1 || month > 12) continue;
    if (folded.find("karar verildi", pos) == std::string::npos) continue;
    found = std::string(d.substr(6, 4)) + "-" + std::string(d.substr(3, 2)) + "-" + std::string(d.substr(0, 2));
  }
  return found;
}

std::string decision_title(std::string_view judgment) {
  const auto lines = lines_of(judgment.substr(0, std::min<std::size_t>(judgment.size(), 60000)));
  for (std::string_view label : {"konu", "dava", "dava turu", "suc"}) {
    for (const auto line : lines) {
      const std::string value = labelled_value(line, label);
      if (value.size() > 2 && value.find_first_not_of("0123456789./ ") != std::string::npos) return cut_at_word(first_sentence(value), 120);
    }
  }
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (!heading_line(lines[i], "dava") && !heading_line(lines[i], "konu")) continue;
    const std::string_view next = text::trim(lines[i + 1]);
    if (next.size() > 10) return cut_at_word(first_sentence(next), 120);
  }
  // The reasoning: the first long line that is not a header line ("MAHKEMESİ : …").
  for (const auto line : lines) {
    const std::string_view l = text::trim(line);
    if (l.size() < 60 || l.find(" : ") != std::string_view::npos || l.find(" :") < 30 || boilerplate(l)) continue;
    return cut_at_word(first_sentence(l), 120);
  }
  return {};
}

std::string decision_category(std::string_view chamber, std::string_view judgment) {
  const std::string head = fold_utf8(judgment.substr(0, std::min<std::size_t>(judgment.size(), 6000)));
  const std::string room = fold_utf8(chamber);
  struct rule {
    std::string_view word;
    std::string_view key;
  };
  static constexpr rule rules[] = {
      {"bosanma", "bosanma"},       {"nafaka", "nafaka"},        {"velayet davasi", "velayet"},
      {"mal rejimi", "mal_rejimi"}, {"kira", "kira"},            {"miras", "miras"},
      {"tapu iptal", "tapu"},       {"tuketici", "tuketici"},    {"ise iade", "is"},
      {"kidem tazminat", "is"},     {"sosyal guvenlik", "sosyal_guvenlik"},
      {"icra", "icra"},             {"iflas", "icra"},           {"vergi", "vergi"},
      {"tazminat", "tazminat"},     {"trafik kazasi", "tazminat"}, {"sigorta", "tazminat"},
      {"ticari", "ticaret"},
  };
  if (room.find("ceza") != std::string::npos || head.find("\nsuc :") != std::string::npos || head.find("\nsuc:") != std::string::npos) return "ceza";
  if (room.find("idari") != std::string::npos || room.find("vergi") != std::string::npos) return room.find("vergi") != std::string::npos ? "vergi" : "idari";
  // The category whose words occur most often, each counted at word starts only.
  std::string best;
  int best_count = 0;
  for (const auto& r : rules) {
    int count = 0;
    for (std::size_t at = head.find(r.word); at != std::string::npos; at = head.find(r.word, at + 1))
      if (at == 0 || !std::isalnum(static_cast<unsigned char>(head[at - 1]))) ++count;
    int total = count;
    for (const auto& other : rules)
      if (&other != &r && other.key == r.key) {
        for (std::size_t at = head.find(other.word); at != std::string::npos; at = head.find(other.word, at + 1))
          if (at == 0 || !std::isalnum(static_cast<unsigned char>(head[at - 1]))) ++total;
      }
    if (total > best_count) best_count = total, best = std::string(r.key);
  }
  return best;
}

// References as answers write them ("TBK m. 49/1") from the answer scanner, then the articles the
// judgment names in its own shapes ("6098 sayılı Kanun'un 49. maddesi", "TCK'nın 53. maddesi") from
// the mention scanner, for the laws the code table names by a code.
std::vector<std::string> cited_laws(std::string_view judgment, std::size_t limit) {
  std::vector<std::string> out;
  const auto add = [&](std::string label) {
    if (label.empty() || std::find(out.begin(), out.end(), label) != out.end()) return;
    // "TBK m. 49" adds nothing to "TBK m. 49/1".
    for (const auto& known : out)
      if (known.starts_with(label + "/")) return;
    out.push_back(std::move(label));
  };
  const nlohmann::json none = nlohmann::json::array();
  for (const auto line : lines_of(judgment.substr(0, std::min<std::size_t>(judgment.size(), 400000)))) {
    if (line.find_first_of("0123456789") == std::string_view::npos) continue;
    for (const auto& node : answer::scan_inline(line, none, none))
      if (node.value("type", "") == "statute") add(node.value("label", ""));
  }
  for (const auto& m : legislation::scan_article_mentions(judgment)) {
    // "Geçici 3" and the like are shown but do not parse back as a reference; they stay out.
    if (m.article.empty() || !std::isdigit(static_cast<unsigned char>(m.article[0]))) continue;
    std::string code = m.law_code;
    if (code.empty() && !m.law_number.empty() && m.law_number.size() <= 6)
      if (const auto* entry = legislation::find_law_by_number(std::stoi(m.law_number))) code = std::string(entry->code);
    if (!code.empty()) add(code + " m. " + m.article);
  }
  if (out.size() > limit) out.resize(limit);
  return out;
}

decision_fields read_decision_fields(const decision_input& input) {
  decision_fields f;
  f.court = court_key(input.court);
  f.chamber = std::string(text::trim(input.chamber));
  std::string esas = input.esas, karar = input.karar;
  if (esas.empty() || karar.empty()) {
    const auto refs = scan_case_numbers(input.text.substr(0, std::min<std::size_t>(input.text.size(), 400)));
    if (!refs.empty()) {
      if (esas.empty()) esas = refs.front().esas;
      if (karar.empty()) karar = refs.front().karar;
    }
  }
  f.case_number = case_number_label(esas, karar);
  if (input.date.size() == 10 && input.date[4] == '-' && input.date[7] == '-') f.case_date = input.date;
  else f.case_date = closing_date(input.text);
  f.title = decision_title(input.text);
  f.category = decision_category(input.chamber, input.text);
  const std::string phrase = disposition_phrase(input.text);
  const std::string key = phrase.empty() ? std::string() : classify_outcome(phrase);
  f.outcome_classified = !key.empty();
  f.outcome = key.empty() ? phrase : key;
  f.cited_laws = cited_laws(input.text);
  return f;
}

}  // namespace doravek::caselaw
