#pragma once
// The fields of a stored decision read from a published judgment: court key, chamber, case
// number, date, title, category, outcome and the statute articles it cites.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::caselaw {

// The court key searches filter by ("yargitay", "bam", "yerel", …); empty for a court not known.
std::string court_key(std::string_view court_name);

// The Turkish name of a court key ("İstinaf (BAM)"); the key itself when unknown.
std::string_view court_name(std::string_view key);

// The key a court filter is searched as: district courts of appeal as "bam", first-instance
// courts as "yerel", the others unchanged.
std::string_view search_court_key(std::string_view key);

// ISO date of the closing sentence ("… 23/12/2015 tarihinde oybirliğiyle karar verildi").
std::optional<std::string> closing_date(std::string_view judgment);

// The subject after "KONU", "DAVA" or "SUÇ", else the reasoning's first sentence; at most 120
// characters, cut at a word end.
std::string decision_title(std::string_view judgment);

// Category key by keyword rules ("tazminat", "ceza", …); empty when none applies.
std::string decision_category(std::string_view chamber, std::string_view judgment);

// Statute articles the judgment cites as labels ("TBK m. 49/1"), each once, in order of first
// mention, at most `limit`.
std::vector<std::string> cited_laws(std::string_view judgment, std::size_t limit = 40);

struct decision_input {
  std::string court;     // "Yargıtay"
  std::string chamber;   // "4. Hukuk Dairesi"
  std::string esas;
  std::string karar;
  std::string date;      // ISO or empty
  std::string text;
};

struct decision_fields {
  std::string court;           // key, empty when unknown
  std::string chamber;
  std::string case_number;
  std::optional<std::string> case_date;
  std::string title;
  std::string category;
  std::string outcome;         // class key, or the phrase when unclassified, or empty
  bool outcome_classified = false;
  std::vector<std::string> cited_laws;
};

decision_fields read_decision_fields(const decision_input& input);

}  // namespace doravek::caselaw
