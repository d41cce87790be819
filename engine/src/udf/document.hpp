#pragma once
// Pieces shared by the text reader and the renderer: the document's text in UTF-16 (the unit of
// every offset), paragraph runs and list counters.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/udf/xml.hpp"

namespace doravek::udf::detail {

void drop_zero_width_spaces(std::u16string& units);
bool is_space_unit(char16_t unit);
std::size_t count_non_space(std::u16string_view units);
bool is_blank(std::u16string_view units);

struct document {
  xml_node tree;
  const xml_node* root = nullptr;      // `template`, or the document node when there is none
  const xml_node* elements = nullptr;  // may be null
  std::u16string text;                 // the `content` text, zero-width spaces kept (offsets count them)
};
document load(std::string_view xml);

struct run_piece {
  enum kind_t { text, tab, space, image } kind;
  std::u16string value;  // the slice for text runs
  const xml_node* node;
};
struct paragraph_runs {
  std::vector<run_piece> pieces;
  bool empty_line = false;  // the editor's placeholder for an empty paragraph
};
// `covered` grows by the non-white-space units of every slice taken.
paragraph_runs read_runs(const xml_node& paragraph, const std::u16string& text, std::size_t& covered);

bool is_list_like(const xml_node& paragraph);

// Numbering counters per ListId across the whole document.
class list_counters {
 public:
  // The marker of a numbered or bulleted paragraph (advancing its list's counter), else nothing.
  std::optional<std::string> marker_for(const xml_node& paragraph);

 private:
  std::map<std::string, long long> m_next;
};

}  // namespace doravek::udf::detail
