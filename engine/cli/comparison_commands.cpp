// Document comparison from the command line, JSON in and out:
//   compare-files {"old": path, "new": path, "rows"?: false} → the comparison of two UTF-8 text files
//   (rows left out when "rows" is false: summary, clause counts and the cut flag only)
//   compare-text {"oldText", "newText", "oldName"?, "newName"?} → the comparison and its conversation text
//   word-diff {"oldText", "newText"} → {oldWords, newWords, capped, merged}
#include <fstream>
#include <iterator>

#include "command_table.hpp"
#include "doravek/comparison/comparison.hpp"
#include "doravek/comparison/json.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::cli {
namespace {

// Intake keeps 600 000 characters of a document; a text file of a few megabytes covers that.
constexpr std::streamsize max_file_bytes = 32 * 1024 * 1024;

std::string text_arg(const json& a, const char* key) {
  const auto it = a.find(key);
  return it != a.end() && it->is_string() ? it->get<std::string>() : std::string();
}

result<std::string> read_text_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cli.no_file", "comparison", "Dosya açılamadı: " + path);
  // Read in pieces as the file goes: a buffer of the cap's size would cost more than the comparison.
  std::string bytes;
  char piece[1 << 16];
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    bytes.append(piece, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > static_cast<std::size_t>(max_file_bytes))
      return fail("cli.file_too_large", "comparison", "Dosya çok büyük: " + path);
  }
  return text::sanitize_utf8(bytes);
}

const command_registrar files{"compare-files", [](const json& a) -> result<json> {
                                auto old_text = read_text_file(text_arg(a, "old"));
                                if (!old_text) return unexpected{old_text.error()};
                                auto new_text = read_text_file(text_arg(a, "new"));
                                if (!new_text) return unexpected{new_text.error()};
                                json out = comparison::to_json(comparison::compare(*old_text, *new_text));
                                if (a.value("rows", true) == false) out.erase("rows");
                                return out;
                              }};

const command_registrar texts{"compare-text", [](const json& a) -> result<json> {
                                const auto compared = comparison::compare(text_arg(a, "oldText"), text_arg(a, "newText"));
                                json out = comparison::to_json(compared);
                                out["conversationText"] =
                                    comparison::conversation_text(text_arg(a, "oldName"), text_arg(a, "newName"), compared);
                                return out;
                              }};

const command_registrar words{"word-diff", [](const json& a) -> result<json> {
                                const auto diff = comparison::word_diff(text_arg(a, "oldText"), text_arg(a, "newText"));
                                return json{{"oldWords", comparison::to_json(diff.old_words)},
                                            {"newWords", comparison::to_json(diff.new_words)},
                                            {"capped", diff.capped},
                                            {"merged", comparison::to_json(comparison::merge(diff.old_words, diff.new_words))}};
                              }};

}  // namespace
}  // namespace doravek::cli
