/*
 * Assembles the prompt for drafting a petition or a contract, and trims a message history for
 * revisions. The prompt is built from a question, an earlier answer, an optional site report,
 * earlier user messages and attachment and case blocks the caller has already built. Each length
 * cap counts UTF-16 units and is applied by cut_units, which never splits a code point. The
 * question and the answer are tidied of repeated blanks and extra blank lines before they are cut.
 */
#include "doravek/petition/instruction.hpp"

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::petition {
namespace {

// All caps below count UTF-16 units.
constexpr std::size_t question_cap = 20'000;
constexpr std::size_t answer_cap = 8'000;
constexpr std::size_t site_report_cap = 16'000;
constexpr std::size_t earlier_message_cap = 3'000;
constexpr std::size_t earlier_total_cap = 12'000;
constexpr std::size_t history_count = 12;
constexpr std::size_t history_message_cap = 1'500;

// Where the attached documents' blocks begin in a stored user message.
constexpr std::string_view attachment_block_start = "\n\n[Ek doküman:";

struct wording {
  const char* opening;
  const char* question_heading;
  const char* closing;
};

const wording& wording_of(draft_kind kind) {
  static const wording petition{
      "Aşağıdaki olay ve hukuki değerlendirmeye dayanarak uygun bir dilekçe hazırla.", "OLAY / SORU:",
      "Taraf adları, T.C. kimlik no, mahkeme, esas/karar numaraları, tarihler, adresler ve tutarlar için ÖNCE yukarıdaki olay "
      "anlatımına ve varsa ek belgelere bak; orada geçen bilgiyi dilekçeye aynen yaz. Yalnız hiçbir yerde bulunmayan bilgi için "
      "köşeli parantezli boşluk bırak."};
  static const wording contract{
      "Aşağıdaki talep ve sohbetteki değerlendirmeye dayanarak uygun bir sözleşme hazırla.", "TALEP:",
      "Taraf adları, kimlik/vergi numaraları, adresler, tutarlar, süreler ve tarihler için ÖNCE yukarıdaki talebe ve varsa ek "
      "belgelere bak; orada geçen bilgiyi sözleşmeye aynen yaz. Yalnız hiçbir yerde bulunmayan bilgi için köşeli parantezli yer "
      "tutucu bırak."};
  // Any kind other than sozlesme gets the petition wording.
  return kind == draft_kind::sozlesme ? contract : petition;
}

std::string collapse_all_whitespace(std::string_view text) {
  std::string out;
  bool space = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = text::next_code_point(text, pos);
    if (text::is_space(c)) {
      // Leading white space emits nothing, an inner run becomes one space before the next
      // character, and trailing white space is dropped.
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    text::append_utf8(out, c);
  }
  return out;
}

}  // namespace

std::string cut_units(std::string_view text, std::size_t units) {
  std::size_t pos = 0, used = 0;
  while (pos < text.size()) {
    std::size_t next = pos;
    const char32_t c = text::next_code_point(text, next);
    // Stops before a character that would pass the cap: with a cap of 3, "ab" followed by a
    // two-unit character gives "ab".
    if (used + text::utf16_units(c) > units) break;
    used += text::utf16_units(c);
    pos = next;
  }
  return std::string(text.substr(0, pos));
}

std::string tidy_text(std::string_view text) {
  std::string spaced;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Tabs become spaces and runs of blanks shrink to one; line breaks are left as they are.
    const bool blank = text[i] == ' ' || text[i] == '\t';
    if (blank && !spaced.empty() && spaced.back() == ' ') continue;
    spaced += blank ? ' ' : text[i];
  }
  std::string out;
  std::size_t breaks = 0;
  for (char c : spaced) {
    if (c == '\n') {
      // A third or later consecutive newline is dropped; '\r' does not reset the count.
      if (++breaks > 2) continue;
    } else if (c != '\r') {
      breaks = 0;
    }
    out += c;
  }
  return std::string(text::trim(out));
}

std::string without_citation_markers(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Removes markers such as "[K12]"; "[K]", with no digits, stays.
    if (text[i] == '[' && i + 2 < text.size() && text[i + 1] == 'K') {
      std::size_t j = i + 2;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      if (j > i + 2 && j < text.size() && text[j] == ']') {
        i = j;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string prepared_draft_instruction(const prepared_draft_input& input) {
  const wording& w = wording_of(input.kind);
  std::string out = w.opening;
  out += "\n\n";
  out += w.question_heading;
  out += "\n" + cut_units(tidy_text(input.question), question_cap);
  out += "\n\nHUKUKİ DEĞERLENDİRME (sohbetten):\n" + cut_units(tidy_text(without_citation_markers(input.answer)), answer_cap);
  out += "\n\n";
  // The site report is not tidied, and is added only if it is not blank after trimming.
  if (!text::trim(input.site_report).empty()) out += cut_units(input.site_report, site_report_cap) + "\n\n";
  out += w.closing;

  // The newest messages matter most, so the budget is spent from the end; they are then listed in
  // the order they were written.
  std::vector<std::string> taken;
  std::size_t used = 0;
  // Stops once the total budget is spent.
  for (auto it = input.earlier_user_messages.rbegin(); it != input.earlier_user_messages.rend() && used < earlier_total_cap; ++it) {
    std::string_view message = *it;
    if (const auto block = message.find(attachment_block_start); block != std::string_view::npos) message = message.substr(0, block);
    // Each message gets at most 3,000 units or whatever remains: with 10,500 used, the next is cut
    // to 1,500.
    std::string one = cut_units(collapse_all_whitespace(message), std::min(earlier_message_cap, earlier_total_cap - used));
    // A message that ends up empty is skipped and costs nothing.
    if (one.empty()) continue;
    used += text::utf16_length(one);
    taken.push_back(std::move(one));
  }
  if (!taken.empty()) {
    out += "\n\nSOHBETTE ÖNCEKİ KULLANICI MESAJLARI (eskiden yeniye; olay, taraf, tarih ve talepler burada anlatılmış olabilir, "
           "dilekçeye işle):";
    std::size_t n = 0;
    // Walks `taken` backwards so the oldest comes first, numbered from 1.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) out += "\n" + std::to_string(++n) + ") " + *it;
  }
  out += input.attachment_blocks;
  out += input.case_block;
  return out;
}

std::vector<history_message> revision_history(const std::vector<history_message>& messages) {
  // Keeps only the last 12 messages.
  const std::size_t first = messages.size() > history_count ? messages.size() - history_count : 0;
  std::vector<history_message> out;
  for (std::size_t i = first; i < messages.size(); ++i) {
    const auto& m = messages[i];
    const bool long_one = text::utf16_length(m.text) > history_message_cap;
    // Longer messages are cut at 1,500 units and end with an ellipsis, so they come to 1,501
    // units.
    out.push_back({m.role, long_one ? cut_units(m.text, history_message_cap) + "…" : m.text});
  }
  return out;
}

}  // namespace doravek::petition
