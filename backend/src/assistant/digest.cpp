#include "assistant/digest.hpp"

#include <algorithm>
#include <map>

namespace doravek::backend::assistant {

namespace {

const std::map<std::string, std::string, std::less<>> court_names = {
    {"yargitay", "Yargıtay"}, {"danistay", "Danıştay"}, {"aym", "Anayasa Mahkemesi"}, {"bam", "İstinaf (BAM)"},
    {"bolge_adliye", "Bölge Adliye"}, {"yerel", "İlk Derece"}, {"uyusmazlik", "Uyuşmazlık Mahkemesi"}, {"aihm", "AİHM"},
};

// One line of a Markdown list: no line breaks, no bold markers or brackets of the source text that
// the answer markup would read as its own.
std::string one_line(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '*' || (text[i] == ' ' && !out.empty() && out.back() == ' ')) continue;
    if (text[i] == '[') out += '(';
    else if (text[i] == ']') out += ')';
    else out += text[i];
  }
  return out;
}

std::string iso_to_turkish(const std::string& iso) {
  if (iso.size() < 10 || iso[4] != '-' || iso[7] != '-') return iso;
  return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

bool letters_only(const std::string& code) {
  return !code.empty() && std::none_of(code.begin(), code.end(), [](char c) { return (c >= '0' && c <= '9') || c == ' '; });
}

bool digits_only(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string statute_chip(const statute_hit& s) {
  if (letters_only(s.law_code) && digits_only(s.article_number)) return "[" + s.law_code + " m. " + s.article_number + "]";
  if (!s.law_number.empty() && s.law_number == s.law_code) return s.law_number + " sayılı Kanun m. " + s.article_number;
  return s.law_code + " m. " + s.article_number;
}

std::string decision_label(const decision_hit& d) {
  const auto court = court_names.find(d.court);
  std::string label = court == court_names.end() ? d.court : court->second;
  if (!d.chamber.empty()) label += (label.empty() ? "" : " ") + d.chamber;
  if (!d.case_number.empty()) label += ", " + d.case_number + " E.";
  if (!d.decision_number.empty()) label += ", " + d.decision_number + " K.";
  if (!d.case_date.empty()) label += ", " + iso_to_turkish(d.case_date);
  return label;
}

std::string no_model_digest(const retrieval& found, digest_kind kind) {
  std::string out;
  const bool nothing = found.statutes.empty() && found.decisions.empty();
  if (nothing) {
    return "Bu sunucuda bir dil modeli ayarlı olmadığından yazılı bir cevap üretilemiyor ve sorunuzla ilgili kaynak "
           "bulunamadı. Olayı ve hukuki konuyu anlatan birkaç kelimeyle (ör. \"kiracı kirayı ödemiyor\") ya da madde "
           "numarasıyla (ör. \"TBK m. 315\") yeniden sormayı deneyin.";
  }
  switch (kind) {
    case digest_kind::answer:
      out = "Bu sunucuda bir dil modeli ayarlı olmadığından yazılı bir cevap üretilmedi; aşağıdakiler sorunuzla en "
            "ilgili bulunan kanun maddeleri ve kararlardır, hukuki görüş değildir.";
      break;
    case digest_kind::research:
      out = "Bu sunucuda bir dil modeli ayarlı olmadığından araştırma raporu yazılamadı; aşağıdakiler birkaç arama "
            "turunda sorunuzla en ilgili bulunan kanun maddeleri ve kararlardır, hukuki görüş değildir.";
      break;
    case digest_kind::counter:
      out = "Bu sunucuda bir dil modeli ayarlı olmadığından karşı argüman yazılamadı; aşağıdakiler önceki cevabın "
            "konusuyla ilgili, karşı görüşü desteklemesi mümkün kanun maddeleri ve kararlardır, hukuki görüş değildir.";
      break;
  }
  if (!found.statutes.empty()) {
    out += "\n\n**İlgili kanun maddeleri**\n\n";
    for (std::size_t i = 0; i < found.statutes.size(); ++i) {
      const auto& s = found.statutes[i];
      if (i) out += "\n";
      out += "- " + statute_chip(s);
      // Old laws print their headings with a closing colon; the list adds its own.
      std::string title = one_line(s.title);
      while (!title.empty() && (title.back() == ':' || title.back() == ' ')) title.pop_back();
      if (!title.empty()) out += " **" + title + "**";
      out += ": " + one_line(s.passage);
    }
  }
  if (!found.decisions.empty()) {
    out += "\n\n**İlgili kararlar**\n\n";
    for (std::size_t i = 0; i < found.decisions.size(); ++i) {
      const auto& d = found.decisions[i];
      if (i) out += "\n";
      out += "- " + one_line(decision_label(d)) + " [" + d.marker + "]: " + one_line(d.passage);
    }
  }
  return out;
}

}  // namespace doravek::backend::assistant
