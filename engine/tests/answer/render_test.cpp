/*
 * Tests the answer renderer through its public entry points. It covers prerewrite of marker and
 * statute spellings, splitting text into table, heading, list and paragraph blocks, and scanning
 * inline tokens. It also covers the order of sources and the stability of rendering while an
 * answer streams. render wraps render_answer with empty citation and source arrays by default, and
 * text_node builds the plain text node the expectations compare against.
 */
#include "doravek/answer/render.hpp"

#include <gtest/gtest.h>

#include <string>

#include "doravek/text/utf.hpp"

using namespace doravek::answer;
using nlohmann::json;

namespace {

json render(const std::string& text, bool streaming = false, json citations = json::array(),
            json sources = json::array()) {
  return render_answer({text, streaming, std::move(citations), std::move(sources)});
}

json text_node(const std::string& text) { return {{"type", "text"}, {"text", text}}; }

TEST(Prerewrite, FourRewritesInOrder) {
  // The rows show that [K<law> m. <article>] becomes a "sayılı Kanun" reference only for a three-
  // to five-digit law, and that K must start a word. A bracketed one-word code loses its brackets.
  // A bare [K<n>] marker such as [K3] is removed, with a space before it, unless streaming or
  // citation data is on, while [K100] stays in the last row.
  const struct {
    const char* text;
    bool streaming, citation_data;
    const char* rewritten;
  } cases[] = {
      {"[K6098 m. 49]", false, false, "6098 sayılı Kanun m.49"},
      {"[K2004 m. Geçici 7/2]", false, false, "2004 sayılı Kanun m.Geçici 7/2"},
      {"[K12 m. 5]", false, false, "[K12 m. 5]"},  // a law number has 3 to 5 digits
      {"K6100 sayılı Kanun", false, false, "6100 sayılı Kanun"},
      {"TK6100 sayılı", false, false, "TK6100 sayılı"},
      {"[TBK m. 49/2] uyarınca", false, false, "TBK m.49/2 uyarınca"},
      {"[Türk Borçlar Kanunu m. 49]", false, false, "[Türk Borçlar Kanunu m. 49]"},  // not one word
      {"[TBK m. 1234567890123456789012345]", false, false, "[TBK m. 1234567890123456789012345]"},
      {"Karar [K3] ve [K12].", false, false, "Karar ve."},
      {"Karar [K3].", true, false, "Karar [K3]."},
      {"Karar [K3].", false, true, "Karar [K3]."},
      {"Önce.\n\n[K1] Sonra [K100]", false, false, "Önce.\n\n Sonra [K100]"},
  };
  for (const auto& c : cases) EXPECT_EQ(prerewrite(c.text, c.streaming, c.citation_data), c.rewritten) << c.text;
}

TEST(Blocks, KindsFromTheirLines) {
  // The delimiter row makes the block a table, the second column's statute is parsed as a statute
  // node, and a short row is padded with empty cells.
  const json table = render("| Süre | Kaynak |\n|---|:---:|\n| 2 hafta | TBK m. 315 |\n| 1 ay |")["blocks"];
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0]["type"], "table");
  EXPECT_EQ(table[0]["header"], json({{text_node("Süre")}, {text_node("Kaynak")}}));
  ASSERT_EQ(table[0]["rows"].size(), 2u);
  EXPECT_EQ(table[0]["rows"][0][1][0]["type"], "statute");
  EXPECT_EQ(table[0]["rows"][1], json({{text_node("1 ay")}, json::array()})) << "missing cells are empty";

  // Each input must form exactly one block: a table needs a second line of dashes, a heading is a
  // single line that is entirely bold, surrounding spaces allowed, and a list needs every line to
  // start with - or *.
  const struct {
    const char* text;
    const char* type;
  } kinds[] = {
      {"| a | b |\n|---|---|", "table"},
      {"| a | b |\n| x | y |", "paragraph"},  // second line with letters
      {"| a | b |\n|   |   |", "paragraph"},  // second line without a dash
      {"**Sonuç**", "heading"},
      {"  **Sonuç**  ", "heading"},
      {"**Sonuç**\nikinci satır", "paragraph"},  // a bold line with a line break
      {"**Bir** ve **iki**", "paragraph"},
      {"- bir\n* iki", "list"},
      {"- bir\niki", "paragraph"},
  };
  for (const auto& k : kinds) {
    const json blocks = render(k.text)["blocks"];
    ASSERT_EQ(blocks.size(), 1u) << k.text;
    EXPECT_EQ(blocks[0]["type"], k.type) << k.text;
  }

  // Runs of blank or whitespace-only lines only separate blocks; adjacent lines stay in one
  // paragraph, one entry per line.
  const json blocks = render("Giriş\nikinci satır\n\n\n\n- madde\n\n   \n\n**Başlık**")["blocks"];
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0], json({{"type", "paragraph"}, {"lines", {{text_node("Giriş")}, {text_node("ikinci satır")}}}}));
  EXPECT_EQ(blocks[1], json({{"type", "list"}, {"items", {{text_node("madde")}}}}));
  EXPECT_EQ(blocks[2], json({{"type", "heading"}, {"children", {text_node("Başlık")}}}));
}

TEST(Inline, TokensLeftToRight) {
  // d1 has no section, so it answers to K1 by position, and d2 answers to K7 through its section;
  // K2 resolves to a source, and K9 matches neither.
  const json citations = {{{"decisionId", "d1"}}, {{"decisionId", "d2"}, {"section", "K7"}}};
  const json sources = {{{"marker", "K2"}, {"court", "yargitay"}}};
  const json nodes = scan_inline("[K1] [K7] [K2] [K9] [TBK m. 49/2] **kalın [K1]** TMK m. 166 ve TCK md. 5, ATCK m. 5",
                                 citations, sources);
  // Fourteen nodes: seven tokens, the six single spaces between them, and the trailing text.
  ASSERT_EQ(nodes.size(), 14u) << nodes.dump();
  EXPECT_EQ(nodes[0]["type"], "citation");
  EXPECT_EQ(nodes[0]["decisionId"], "d1");  // a citation without section stands for K<position>
  EXPECT_EQ(nodes[2]["decisionId"], "d2");
  EXPECT_EQ(nodes[2]["title"], "Karar atfı: tıklayın, kararı açın");
  EXPECT_EQ(nodes[4]["type"], "source");
  EXPECT_EQ(nodes[4]["source"]["court"], "yargitay");
  EXPECT_EQ(nodes[6], json({{"type", "marker"}, {"text", "K9"}}));
  EXPECT_EQ(nodes[8]["type"], "statute");
  EXPECT_EQ(nodes[8]["label"], "TBK m. 49/2");
  EXPECT_EQ(nodes[8]["title"], "Türk Borçlar Kanunu · TBK m. 49/2 (açıklama için tıklayın)");
  EXPECT_EQ(nodes[10]["type"], "bold");
  // Tokens inside a bold span are scanned as its children.
  EXPECT_EQ(nodes[10]["children"][1]["type"], "citation");
  EXPECT_EQ(nodes[12]["label"], "TMK m. 166");
  EXPECT_EQ(nodes[13], text_node(" ve TCK md. 5, ATCK m. 5")) << "md. does not parse; ATCK is another word";

  // A law number with "S." and a lower-case code is normalised: the code is upper-cased, the
  // number kept, and the written form appears in the title.
  const json chip = scan_inline("[6100 S. hmk m. 107]", json::array(), json::array())[0];
  EXPECT_EQ(chip["code"], "HMK");
  EXPECT_EQ(chip["lawNumber"], "6100");
  EXPECT_EQ(chip["title"], "Hukuk Muhakemeleri Kanunu · HMK m. 107 (6100 S. hmk m. 107) (açıklama için tıklayın)");
  // Unclosed bold and an unclosed bracket leave the whole input as one text node.
  EXPECT_EQ(scan_inline("**yarım [K1", json::array(), json::array()), json::array({text_node("**yarım [K1")}));
}

// Streaming keeps an unresolved marker as a marker node, while a finished answer drops it with the
// space before it. Empty text gives no blocks, yet the streaming flag is still reported.
TEST(Render, EdgeCasesOfAStreamingAnswer) {
  EXPECT_EQ(render("[TBK m. 49/2]")["blocks"][0]["lines"][0][0]["label"], "TBK m. 49/2");
  EXPECT_EQ(render("Bkz. [K3]", true)["blocks"][0]["lines"][0][1], json({{"type", "marker"}, {"text", "K3"}}));
  EXPECT_EQ(render("Bkz. [K3]", false)["blocks"][0]["lines"][0], json::array({text_node("Bkz.")}));
  EXPECT_EQ(render("[K6098 m. 49]")["blocks"][0]["lines"][0], json::array({text_node("6098 sayılı Kanun m.49")}));
  EXPECT_EQ(render("")["blocks"], json::array());
  EXPECT_EQ(render("", true)["streaming"], true);
}

// Twelve sources K1 to K12, with K2 and K4 not sent to the model, plus a second K5 flagged dup.
TEST(Sources, CitedFirstThenSentToTheModel) {
  json sources = json::array();
  for (int i = 1; i <= 12; ++i) sources.push_back({{"marker", "K" + std::to_string(i)}});
  sources[1]["inPrompt"] = false;  // K2
  sources[3]["inPrompt"] = false;  // K4, but cited below
  sources.push_back({{"marker", "K5"}, {"dup", true}});
  const json listed = sources_list("Önce [K4], sonra [K10] ve yine [K4]; [K1] de.", sources);
  std::string markers;
  for (const json& s : listed) markers += s["marker"].get<std::string>() + " ";
  // Cited markers come first, in order of first citation and each once, K4 included though it was
  // not sent. Sent sources then follow in their order, skipping K2, until eight are listed. The K5
  // listed is the first one, without dup.
  EXPECT_EQ(markers, "K4 K10 K1 K3 K5 K6 K7 K8 ");
  EXPECT_FALSE(listed[4].contains("dup"));
}

// Rendering happens on every partial text while the answer streams: no prefix may crash, and every
// block before the last one of a prefix is already the block the whole answer renders.
TEST(Render, EveryPrefixOfARealisticAnswer) {
  const std::string answer =
      "**Kira artışında sınır**\n\n"
      "Konut kiralarında artış oranı TÜFE ile sınırlıdır [K1]. Ayrıntı için [TBK m. 344/1] ve "
      "K6098 sayılı Kanun'a bakınız; ayrıca **[K6098 m. 347]** fesih bildirimini düzenler.\n\n"
      "| Durum | Süre | Dayanak |\n|---|---|---|\n| Bildirim | 15 gün | TBK m. 347 |\n| Dava | 1 ay | HMK md. 4 |\n\n"
      "- İhtarname gönderin 📨\n- Tespit davası açın [K2]\n\n\n"
      "```secim\n{\"soru\":\"Kiracı mısınız?\",\"secenekler\":[\"Evet\",\"Hayır\"]}\n```";
  const json sources = {{{"marker", "K1"}}, {{"marker", "K2"}, {"inPrompt", false}}};
  const json whole = render_answer({answer, true, json::array(), sources})["blocks"];
  // The whole answer forms five blocks: heading, paragraph, table, list and the fenced secim
  // block.
  ASSERT_EQ(whole.size(), 5u);
  // Cutting by code point rather than byte keeps every prefix valid UTF-8, the emoji included.
  const std::u32string chars = doravek::text::decode_utf8(answer);
  for (std::size_t cut = 0; cut <= chars.size(); ++cut) {
    const std::string prefix = doravek::text::encode_utf8(chars.substr(0, cut));
    const json blocks = render_answer({prefix, true, json::array(), sources})["blocks"];
    ASSERT_LE(blocks.size(), whole.size()) << cut;
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) ASSERT_EQ(blocks[i], whole[i]) << "cut " << cut << " block " << i;
  }
}

}  // namespace
