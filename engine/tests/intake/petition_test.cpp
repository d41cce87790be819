#include <gtest/gtest.h>

#include "doravek/intake/petition.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::intake {
namespace {

TEST(PetitionFile, WhichFilesOpen) {
  const std::pair<const char*, const char*> opened[] = {
      {"dilekce.UDF", "udf"}, {"a.docx", "docx"}, {"a.doc", "doc"}, {"a.pdf", "pdf"}, {"a.txt", "text"}, {"a.md", "text"}};
  for (const auto& [name, reader] : opened) {
    const auto got = petition_reader(name);
    ASSERT_TRUE(got) << name;
    EXPECT_EQ(*got, reader);
  }
  for (const char* refused : {"tablo.xlsx", "foto.jpg", "tarama.tif", "a.rtf"}) EXPECT_FALSE(petition_reader(refused));
}

TEST(PetitionFile, CleanedForEditing) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\r\nb\rc", "a\nb\nc"},
      {"İSTANBUL\u00a0NÖBETÇİ  \t\nMAHKEME", "İSTANBUL NÖBETÇİ\nMAHKEME"},
      {"a\n\n\nb", "a\n\n\nb"},  // three line breaks stay: an editor keeps a wider gap
      {"a\n\n\n\n\n\nb", "a\n\n\nb"},
      {"a \n \n \n \nb", "a\n\n\nb"},  // blanks go first, then the run of four is squeezed
      {"\n\n  metin  \n\n", "metin"},
  };
  for (const auto& [raw, expected] : cases) EXPECT_EQ(clean_petition_text(raw).text, expected) << raw;
  const auto long_text = clean_petition_text(std::string(petition_text_limit + 1, 'x'));
  EXPECT_TRUE(long_text.cut);
  EXPECT_EQ(long_text.text.size(), petition_text_limit);
  EXPECT_FALSE(clean_petition_text(std::string(petition_text_limit, 'x')).cut);
}

TEST(PetitionFile, TwentyVisibleCharactersAtLeast) {
  EXPECT_FALSE(petition_readable("on dokuz karakterab"));  // 17 without the spaces
  EXPECT_TRUE(petition_readable("yirmi karakter: tamamdı"));
  EXPECT_FALSE(petition_readable(std::string(19, 'a') + " \n\t "));
  EXPECT_TRUE(petition_readable(std::string(10, 'a') + "\n \u00a0" + std::string(10, 'b')));
  EXPECT_FALSE(petition_readable("😀😀😀😀😀😀😀😀😀"));  // 18 units
  EXPECT_TRUE(petition_readable("😀😀😀😀😀😀😀😀😀😀"));
}

TEST(PetitionFile, TitleFromTheName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Cevap Dilekçesi.docx", "Cevap Dilekçesi"},
      {"  itiraz.v2.udf", "itiraz.v2"},
      {".pdf", "Dilekçe"},
      {"   .txt", "Dilekçe"},
      {"uzantısız", "uzantısız"},
  };
  for (const auto& [name, title] : cases) EXPECT_EQ(petition_title(name), title) << name;
}

}  // namespace
}  // namespace doravek::intake
