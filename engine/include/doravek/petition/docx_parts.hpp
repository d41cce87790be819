#pragma once
// The parts of a petition's Word file (Office Open XML). The interface zips them with its ZIP
// library; the layout follows the petition layout model, so the Word file, the UDF file and the
// printed page look alike.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace doravek::petition {

struct docx_part {
  std::string path;  // inside the package, e.g. "word/document.xml"
  std::string xml;
};

inline constexpr std::string_view docx_mime = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

// `title` is the file name the document is saved under. Never fails; characters XML cannot hold
// are left out.
std::vector<docx_part> docx_parts(std::string_view petition, std::string_view title);

}  // namespace doravek::petition
