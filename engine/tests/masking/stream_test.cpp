#include <gtest/gtest.h>

#include "doravek/masking/masking.hpp"

namespace {

using doravek::masking::masker;
using doravek::masking::stream_restorer;
using nlohmann::json;

masker client() {
  masker m;
  m.import_entries({{"[MUVEKKIL_1]", "MUVEKKIL", 1, "Ahmet Yılmaz", "KISI|ahmet yilmaz"}});
  return m;
}

std::string joined_text(const std::vector<json>& events, const char* type = "text") {
  std::string out;
  for (const auto& e : events)
    if (e.value("type", "") == type && e.contains("delta")) out += e["delta"].get<std::string>();
  return out;
}

TEST(StreamRestore, PlaceholderSplitAcrossThreeDeltasIsNeverShownHalf) {
  const masker m = client();
  stream_restorer s(m);
  std::vector<json> seen;
  for (const char* delta : {"Sayın [MUV", "EKKIL_1]'", "in dosyası"}) {
    for (auto& e : s.feed({{"type", "text"}, {"delta", delta}})) {
      EXPECT_EQ(e["delta"].get<std::string>().find('['), std::string::npos) << e.dump();
      seen.push_back(e);
    }
  }
  for (auto& e : s.feed({{"type", "done"}})) seen.push_back(e);
  EXPECT_EQ(joined_text(seen), "Sayın Ahmet Yılmaz'ın dosyası");
  EXPECT_EQ(seen.back()["type"], "done");
}

TEST(StreamRestore, HeldBackEndingIsFlushedBeforeDoneAndTypesKeepTheirBuffers) {
  const masker m = client();
  stream_restorer s(m);
  std::vector<json> seen;
  auto feed = [&](const json& e) {
    for (auto& out : s.feed(e)) seen.push_back(out);
  };
  feed({{"type", "text"}, {"delta", "Müvekkil [MUVEKKIL_1]"}});
  feed({{"type", "reasoning"}, {"delta", "not: [MUVEK"}});
  feed({{"type", "citation"}, {"kaynak", "[MUVEKKIL_1] dosyası"}});  // no delta: restored deeply
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2]["kaynak"], "Ahmet Yılmaz dosyası");
  feed({{"type", "error"}, {"message", "kesildi"}, {"code", "x"}});
  EXPECT_EQ(joined_text(seen, "text"), "Müvekkil Ahmet Yılmaz");
  EXPECT_EQ(joined_text(seen, "reasoning"), "not: [MUVEK");
  EXPECT_EQ(seen.back()["type"], "error");
}

TEST(StreamRestore, SafePrefix) {
  using doravek::masking::stream_safe_prefix;
  EXPECT_EQ(stream_safe_prefix("düz metin"), std::string("düz metin").size());
  EXPECT_EQ(stream_safe_prefix("abc [KIS"), 4u);
  EXPECT_EQ(stream_safe_prefix("abc [KISI_1]'nı"), 4u);
  EXPECT_EQ(stream_safe_prefix("abc [KISI_1] ve"), std::string("abc [KISI_1] ve").size());
  // An old "[" far back is not a placeholder being received.
  const std::string far = "[" + std::string(60, 'a');
  EXPECT_EQ(stream_safe_prefix(far), far.size());
}

}  // namespace
