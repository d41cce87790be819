#include "doravek/petition/view_blocks.hpp"

#include <gtest/gtest.h>

namespace doravek::petition {
namespace {

std::string kinds(const std::vector<view_block>& blocks) {
  std::string out;
  for (const auto& b : blocks) out += (out.empty() ? "" : " ") + std::string(block_kind_name(b.kind));
  return out;
}

TEST(ViewBlocks, APetitionReadsAsItsBlocks) {
  const std::string petition =
      "\n\nİSTANBUL ANADOLU NÖBETÇİ İŞ MAHKEMESİ'NE\n"
      "\n"
      "DAVACI      : [DAVACI_ADI]\n"
      "              Kadıköy/İSTANBUL\n"
      "DAVALI İŞVEREN : Örnek A.Ş.\n"
      "\n"
      "AÇIKLAMALAR :\n"
      "\n"
      "1. İşçilik alacakları ödenmemiştir.\n"
      "devamı aynı maddede.\n"
      "2. İkinci madde.\n"
      "\n"
      "HUKUKİ SEBEPLER\n"
      "I. OLAYLAR\n"
      "Bir paragraf.\n"
      "\n"
      "Gereğini saygılarımla arz ederim.\n"
      "Av. Ayşe KAYA\n"
      "\n\n";
  const auto blocks = view_blocks(petition);
  EXPECT_EQ(kinds(blocks),
            "court spacer label label spacer heading spacer item item spacer heading heading paragraph spacer paragraph signature");
  EXPECT_EQ(blocks[0].text, "İSTANBUL ANADOLU NÖBETÇİ İŞ MAHKEMESİ'NE");
  EXPECT_EQ(blocks[2].text, "DAVACI");
  EXPECT_EQ(blocks[2].value, "[DAVACI_ADI]");
  EXPECT_EQ(blocks[2].lines, std::vector<std::string>{"              Kadıköy/İSTANBUL"});
  EXPECT_EQ(blocks[3].text, "DAVALI İŞVEREN");
  EXPECT_EQ(blocks[5].text, "AÇIKLAMALAR :");  // a label with nothing after it is a heading
  EXPECT_EQ(blocks[7].lines.size(), 2u);
  EXPECT_EQ(blocks[10].text, "HUKUKİ SEBEPLER :");
  EXPECT_EQ(blocks[11].text, "I. OLAYLAR");  // Roman-numbered: no colon added
  EXPECT_EQ(blocks[15].lines, std::vector<std::string>{"Av. Ayşe KAYA"});
}

TEST(ViewBlocks, AddresseeFirstAndDeepIndentSignature) {
  struct row {
    const char* text;
    const char* kinds;
  };
  const row rows[] = {
      // Before any other block, a line ending with an addressee is the court heading, any case.
      {"Ankara Valiliği'ne\nBir paragraf metni burada yazılıdır ve cümle uzundur, nokta ile biter.", "court paragraph"},
      // Lines before the first label are the court's in the layout model, so these start with one.
      {"DAVACI : Ali\n\nBir paragraf.\n                              Av. Ali VELİ\n                              İmza",
       "label spacer paragraph signature"},
      {"DAVACI : Ali\n\n1. madde\n                              Av. Ali", "label spacer item signature"},
      {"", ""},
      {"\n\n\n", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(kinds(view_blocks(r.text)), r.kinds) << r.text;
}

}  // namespace
}  // namespace doravek::petition
