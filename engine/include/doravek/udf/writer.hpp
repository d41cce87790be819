#pragma once
// Writing a petition as UYAP's content.xml, and the file name it is sent under.
#include <optional>
#include <string>
#include <string_view>

namespace doravek::udf {

// Never fails. Characters XML 1.0 cannot hold (control characters other than tab and line breaks,
// U+FFFE, U+FFFF) are left out, and offsets count the text as written.
std::string build_udf_content_xml(std::string_view petition);

struct civil_day {
  int year;
  int month;  // 1–12
  int day;    // 1–31
};

// "<title>[ <case number>] DD.MM.YYYY.udf", `today` in Istanbul time. Characters Windows does not
// allow in a file name are replaced by "-".
std::string dilekce_dosya_adi(std::string_view petition, std::optional<std::string_view> case_number, civil_day today);

}  // namespace doravek::udf
