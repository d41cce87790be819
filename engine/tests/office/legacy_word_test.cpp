#include "doravek/office/legacy_word.hpp"

#include <gtest/gtest.h>

#include "doravek/office/compound_file.hpp"
#include "test_files.hpp"

namespace doravek::office {
namespace {

using namespace testing;

constexpr const char* unreadable = "Word belgesi okunamadı.";

std::string text_of(const std::string& bytes) {
  auto text = doc_metni(bytes);
  return text ? *text : "HATA: " + text.error().message;
}

std::string error_of(const std::string& bytes) {
  auto text = doc_metni(bytes);
  return text ? "METİN: " + *text : text.error().message;
}

// LibreOffice's Word 97 export: Turkish text in UTF-16 pieces, a two-by-two table, a hyperlink and a
// page-number field, in a compound file whose small table stream lives in the mini stream.
TEST(LegacyWord, ReadsTheDocumentLibreOfficeWrote) {
  const std::string doc = libreoffice_fixture("dilekce.doc");
  EXPECT_EQ(text_of(doc),
            "DAVA DİLEKÇESİ\n"
            "Davacı: Şükrü Öztürk — İstanbul 3. Asliye Hukuk Mahkemesi’ne “ıslah” başvurusu.\n"
            "Ad\tSoyad\t\tÇağrı\tIşık\t\t"
            "Ayrıntı için karar metni incelenmeli.\n"
            "Sayfa 1 sonu.");
}

// The same document's streams, repacked by the test writer with one change each.
TEST(LegacyWord, FlagsOfARealDocumentDecideBeforeAnyTextIsRead) {
  const std::string doc = libreoffice_fixture("dilekce.doc");
  auto file = compound_file::open(doc);
  ASSERT_TRUE(file);
  auto word = file->stream("WordDocument");
  ASSERT_TRUE(word);
  const std::uint16_t flags = static_cast<std::uint16_t>(static_cast<unsigned char>((*word)[10]) |
                                                         static_cast<unsigned char>((*word)[11]) << 8);
  const bool one_table = flags & 0x0200;
  auto table = file->stream(one_table ? "1Table" : "0Table");
  ASSERT_TRUE(table);

  std::string encrypted = *word;
  put_u16(encrypted, 10, flags | 0x0100);
  EXPECT_EQ(error_of(write_compound({{"WordDocument", encrypted}, {one_table ? "1Table" : "0Table", *table}}).bytes),
            "Parola korumalı Word belgesi.");

  // The flag names the table stream; the other name is not looked at.
  EXPECT_EQ(error_of(write_compound({{"WordDocument", *word}, {one_table ? "0Table" : "1Table", *table}}).bytes),
            unreadable);
  EXPECT_EQ(text_of(write_compound({{"WordDocument", *word}, {one_table ? "1Table" : "0Table", *table}}).bytes),
            text_of(doc));
}

TEST(LegacyWord, EightBitAndUtf16PiecesReadInPieceOrder) {
  word_parts parts;
  parts.pieces = {{u"Tazminat \x93" u"b\x81" u"edeli\x94 ", true},
                 {u"ödenmeli; ", false},
                 {u"\x80 500 \x9F\xE9", true},
                 {u" 𝄞ğ", false}};
  EXPECT_EQ(text_of(word_file(parts)), "Tazminat “bedeli” ödenmeli; € 500 Ÿé 𝄞ğ");
}

TEST(LegacyWord, TableStreamFollowsTheFlag) {
  word_parts parts;
  parts.pieces = {{u"Karar", false}};
  parts.flags = 0;
  parts.table_name = "0Table";
  EXPECT_EQ(text_of(word_file(parts)), "Karar");
  parts.table_name = "1Table";
  EXPECT_EQ(error_of(word_file(parts)), unreadable);

  // Property entries ahead of the piece table are stepped over by their stated size.
  parts.flags = 0x0200;
  parts.clx_prefix = std::string("\x01\x03\x00xyz\x01\x00\x00", 9);
  EXPECT_EQ(text_of(word_file(parts)), "Karar");
}

TEST(LegacyWord, PieceLimits) {
  word_parts skipped;
  skipped.pieces = {{u"önce ", false}, {u"yok", false, 50'000'001}, {u"sonra", true}, {u"hiç", false, 0}};
  // The oversized piece is skipped whole, even though its claimed text is not in the stream.
  EXPECT_EQ(text_of(word_file(skipped)), "önce sonra");

  word_parts long_text;
  long_text.pieces = {{std::u16string(word_text_limit - 1, u'a'), true}, {u"bc", true}, {u"SON", true}};
  const std::string text = text_of(word_file(long_text));
  EXPECT_EQ(text.size(), word_text_limit + 1);  // the piece passing the limit is kept, the next is not
  EXPECT_EQ(text.substr(text.size() - 3), "abc");
}

TEST(LegacyWord, FailuresAreTurkishMessages) {
  const auto with = [](auto change) {
    word_parts parts;
    parts.pieces = {{u"metin", false}};
    change(parts);
    return word_file(parts);
  };
  const auto streams_with = [](auto change) {
    word_parts parts;
    parts.pieces = {{u"metin", false}};
    auto streams = word_streams(parts);
    change(streams[0].bytes, streams[1].bytes);
    return write_compound(streams).bytes;
  };
  struct failure_case {
    const char* what;
    std::string file;
    const char* message;
  } const cases[] = {
      {"encrypted", with([](word_parts& s) { s.flags |= 0x0100; }), "Parola korumalı Word belgesi."},
      {"wrong identifier", with([](word_parts& s) { s.identifier = 0xA5DC; }), "Word 97-2003 belgesi değil."},
      {"not a compound file", "PK\x03\x04 bir zip dosyası", unreadable},
      {"empty file", "", unreadable},
      {"no WordDocument stream", write_compound({{"Başka", std::string(600, 'x')}}).bytes, unreadable},
      {"WordDocument too short", write_compound({{"WordDocument", std::string(425, '\0')}, {"1Table", "x"}}).bytes,
       unreadable},
      {"table stream missing", write_compound({word_streams({{{u"metin"}}})[0]}).bytes, unreadable},
      {"piece table length 0", streams_with([](std::string& d, std::string&) { put_u32(d, 422, 0); }), unreadable},
      {"piece table past the table stream",
       streams_with([](std::string& d, std::string& t) { put_u32(d, 422, static_cast<std::uint32_t>(t.size())); }),
       unreadable},
      {"no piece descriptor table",
       streams_with([](std::string& d, std::string& t) { t[get_u32(d, 418)] = 3; }), unreadable},
      {"descriptor length not 4 + 12n",
       streams_with([](std::string& d, std::string& t) { put_u32(t, get_u32(d, 418) + 1, 20); }), unreadable},
      {"no pieces", streams_with([](std::string& d, std::string& t) { put_u32(t, get_u32(d, 418) + 1, 4); }),
       unreadable},
      {"descriptor table past the stream",
       streams_with([](std::string& d, std::string& t) { put_u32(t, get_u32(d, 418) + 1, 4 + 12 * 1000); }),
       unreadable},
      {"property entry past the stream",
       streams_with([](std::string& d, std::string& t) {
         t[get_u32(d, 418)] = 1;
         t.resize(get_u32(d, 418) + 2);
       }),
       unreadable},
      {"piece past the end of WordDocument",
       streams_with([](std::string& d, std::string& t) {
         const std::size_t descriptor = get_u32(d, 418) + 5 + 8 + 2;
         put_u32(t, descriptor, static_cast<std::uint32_t>(d.size() - 4));
       }),
       unreadable},
      {"8-bit piece past the end",
       streams_with([](std::string& d, std::string& t) {
         const std::size_t descriptor = get_u32(d, 418) + 5 + 8 + 2;
         put_u32(t, descriptor, 0x40000000u | static_cast<std::uint32_t>(2 * d.size() - 4));
       }),
       unreadable},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.file), c.message) << c.what;
}

// Damaged containers: every one must end in the Turkish message, never in a crash or a hang.
TEST(LegacyWord, DamagedCompoundFilesAreUnreadable) {
  word_parts parts;
  parts.pieces = {{std::u16string(700, u'k'), false}};
  const auto layout = write_compound(word_streams(parts));
  const std::uint32_t word_start = layout.first_sector[0];

  std::vector<std::pair<const char*, std::string>> files;
  std::string loop = layout.bytes;  // the stream's second sector leads back to its first
  put_u32(loop, fat_entry_offset(word_start + 1), word_start);
  files.emplace_back("sector chain loop", loop);
  std::string outside = layout.bytes;
  put_u32(outside, fat_entry_offset(word_start + 1), 90000);
  files.emplace_back("sector outside the file", outside);
  std::string early_end = layout.bytes;
  put_u32(early_end, fat_entry_offset(word_start), 0xFFFFFFFE);
  files.emplace_back("chain shorter than the stream", early_end);
  std::string sibling_loop = layout.bytes;  // WordDocument's right sibling points back at itself
  put_u32(sibling_loop, directory_entry_offset(layout, 1) + 0x48, 1);
  put_u32(sibling_loop, directory_entry_offset(layout, 1), 0x0041);  // and is renamed, so it is not found
  files.emplace_back("directory loop", sibling_loop);
  std::string directory_loop = layout.bytes;
  put_u32(directory_loop, fat_entry_offset(layout.directory_first), layout.directory_first);
  files.emplace_back("directory chain loop", directory_loop);
  std::string huge_size = layout.bytes;
  put_u32(huge_size, directory_entry_offset(layout, 1) + 0x78, 0xFFFFFFF0);
  files.emplace_back("stream larger than the file", huge_size);
  std::string bad_fat_sector = layout.bytes;
  put_u32(bad_fat_sector, 0x4C, 0x7FFFFFFF);
  files.emplace_back("FAT sector outside the file", bad_fat_sector);
  std::string bad_sector_size = layout.bytes;
  put_u16(bad_sector_size, 0x1E, 30);
  files.emplace_back("sector size 2^30", bad_sector_size);
  files.emplace_back("truncated to 1000 bytes", layout.bytes.substr(0, 1000));

  const std::string real = libreoffice_fixture("dilekce.doc");
  for (std::size_t size : {real.size() / 2, real.size() - 100, std::size_t{513}})
    files.emplace_back("truncated LibreOffice document", real.substr(0, size));

  for (const auto& [what, file] : files) EXPECT_EQ(error_of(file), unreadable) << what;
}

TEST(LegacyWordCleanUp, FieldsLeaveOnlyTheirResult) {
  struct clean_case {
    std::u16string raw;
    std::u16string expected;
  } const cases[] = {
      {u"Sayfa \x13 PAGE \\* MERGEFORMAT \x14" u"3\x15 / 9", u"Sayfa 3 / 9"},
      {u"Önce\x13 TOC \\o \x15sonra", u"Öncesonra"},
      {u"\x13 HYPERLINK \"https://x\" \x14karar\x15", u"karar"},
      // Nested: the inner instruction goes first, then the outer field without separator is taken
      // for one that has none, and the last marks are dropped.
      {u"\x13 A \x13 B \x14" u"C\x15 D \x14" u"E\x15", u"D E"},
      {u"yalnız \x14 ve \x15 işaretleri", u"yalnız  ve  işaretleri"},
      {u"açık \x13 kalan alan", u"açık  kalan alan"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_word_text(c.raw), c.expected);
}

TEST(LegacyWordCleanUp, MarksAndLineBreaks) {
  struct clean_case {
    std::u16string raw;
    std::u16string expected;
  } const cases[] = {
      {u"Ad\x07Soyad\x07\x07\rSon", u"Ad\tSoyad\nSon"},
      {u"bir\x0Biki\x0C" u"üç\rdört", u"bir\niki\nüç\ndört"},
      {u"a\x01\x08\x0E\x1F" u"b\x09" u"c", u"ab\tc"},
      {u"satır  \t \rsonu\t\r", u"satır\nsonu"},
      {u"a\r\r\r\r\rb\r \r\t\rc", u"a\n\nb\n\nc"},
      {u" \r\n\u00A0 metin \r\r", u"metin"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_word_text(c.raw), c.expected);
}

}  // namespace
}  // namespace doravek::office
