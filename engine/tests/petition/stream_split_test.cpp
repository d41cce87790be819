#include "doravek/petition/stream_split.hpp"

#include <gtest/gtest.h>

namespace doravek::petition {
namespace {

struct parts {
  std::string chat;
  std::string text;
  std::size_t text_pieces = 0;
};

parts split(const std::vector<std::string>& deltas) {
  stream_splitter s;
  parts out;
  auto take = [&](const std::vector<stream_piece>& pieces) {
    for (const auto& p : pieces) {
      EXPECT_FALSE(p.delta.empty());
      if (p.kind == stream_piece::chat) out.chat += p.delta;
      else out.text += p.delta, ++out.text_pieces;
    }
  };
  for (const auto& d : deltas) take(s.push(d));
  take(s.finish());
  return out;
}

TEST(StreamSplit, MarkersCutAnywhere) {
  const std::string whole = "<<<ASISTAN>>>\nDilekçeyi hazırladım.\n\n<<<DILEKCE>>>\nİSTANBUL MAHKEMESİ'NE\n\nDAVACI : Ali";
  // Every way of cutting the answer in two, and byte by byte (Turkish letters cut in half too).
  for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
    const parts p = split({whole.substr(0, cut), whole.substr(cut)});
    EXPECT_EQ(p.chat, "Dilekçeyi hazırladım.") << cut;
    EXPECT_EQ(p.text, "İSTANBUL MAHKEMESİ'NE\n\nDAVACI : Ali") << cut;
  }
  std::vector<std::string> bytes;
  for (char c : whole) bytes.emplace_back(1, c);
  const parts p = split(bytes);
  EXPECT_EQ(p.text, "İSTANBUL MAHKEMESİ'NE\n\nDAVACI : Ali");
}

TEST(StreamSplit, Shapes) {
  struct row {
    std::vector<std::string> deltas;
    std::string chat, text;
  };
  const row rows[] = {
      {{"Hangi mahkeme?"}, "Hangi mahkeme?", ""},                                   // no marker: all chat
      {{"<<<ASISTAN>>>\nSoru var"}, "Soru var", ""},                                // only the assistant
      {{"<<<DILEKCE>>>\n\nMETİN"}, "", "METİN"},                                    // only a petition
      {{"<<<ASISTAN>>>\nA\n<<<DIL"}, "A\n<<<DIL", ""},                              // never completed: plain text after all
      {{"<<<ASISTAN>>>\nx << y <<<"}, "x << y <<<", ""},                           // arrows that never become a marker
      {{"<<<DILEKCE>>>\nsatır\n\n"}, "", "satır\n\n"},                              // the petition keeps its line breaks
  };
  for (const auto& r : rows) {
    const parts p = split(r.deltas);
    EXPECT_EQ(p.chat, r.chat) << r.deltas[0];
    EXPECT_EQ(p.text, r.text) << r.deltas[0];
  }
}

}  // namespace
}  // namespace doravek::petition
