#include <gtest/gtest.h>

#include "doravek/intake/kinds.hpp"
#include "doravek/intake/text.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::intake {
namespace {

TEST(FileKind, ByEndingCaseInsensitiveDocxBeforeDoc) {
  const std::pair<const char*, const char*> cases[] = {
      {"rapor.DOCX", "docx"}, {"rapor.doc", "doc"},     {"scan.tiff", "tif"},    {"SCAN.TIF", "tif"},
      {"a.pdf", "pdf"},       {"tablo.xlsx", "xlsx"},   {"dava.udf", "udf"},     {"foto.JPEG", "image"},
      {"foto.jpg", "image"},  {"x.png", "image"},       {"x.webp", "image"},     {"not.markdown", "text"},
      {"a.md", "text"},       {"mail.eml", "text"},     {"alt.vtt", "text"},     {"c.yaml", "text"},
      {"c.yml", "text"},      {"page.htm", "text"},     {"data.json", "text"},   {"a.b.c.txt", "text"},
  };
  for (const auto& [name, kind] : cases) {
    const auto got = file_kind_from_name(name);
    ASSERT_TRUE(got) << name;
    EXPECT_EQ(*got, kind) << name;
  }
  for (const char* refused : {"photo.heic", "sunum.pptx", "eski.xls", "pdf", "rapor.pdf.zip", "", "docx"})
    EXPECT_FALSE(file_kind_from_name(refused)) << refused;
}

TEST(Mime, WholeTableByLastExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.pdf", "application/pdf"},
      {"A.DOCX", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
      {"a.doc", "application/msword"},
      {"a.rtf", "application/rtf"},
      {"a.odt", "application/vnd.oasis.opendocument.text"},
      {"a.ods", "application/vnd.oasis.opendocument.spreadsheet"},
      {"a.odp", "application/vnd.oasis.opendocument.presentation"},
      {"a.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
      {"a.xls", "application/vnd.ms-excel"},
      {"a.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
      {"a.ppt", "application/vnd.ms-powerpoint"},
      {"a.pages", "application/vnd.apple.pages"},
      {"a.numbers", "application/vnd.apple.numbers"},
      {"a.key", "application/vnd.apple.keynote"},
      {"a.udf", "application/x-uyap-udf"},
      {"a.eyp", "application/x-uyap-eyp"},
      {"a.png", "image/png"},
      {"a.webp", "image/webp"},
      {"a.gif", "image/gif"},
      {"a.bmp", "image/bmp"},
      {"a.jpg", "image/jpeg"},
      {"a.JPEG", "image/jpeg"},
      {"a.heic", "image/heic"},
      {"a.heif", "image/heif"},
      {"a.tif", "image/tiff"},
      {"a.tiff", "image/tiff"},
      {"a.txt", "text/plain"},
      {"a.log", "text/plain"},
      {"a.md", "text/markdown"},
      {"a.markdown", "text/markdown"},
      {"a.csv", "text/csv"},
      {"a.tsv", "text/tab-separated-values"},
      {"a.json", "application/json"},
      {"a.xml", "application/xml"},
      {"a.html", "text/html"},
      {"a.htm", "text/html"},
      {"a.eml", "message/rfc822"},
      {"a.msg", "application/vnd.ms-outlook"},
      {"a.zip", "application/zip"},
      {"a.mp3", "audio/mpeg"},
      {"a.m4a", "audio/mp4"},
      {"a.wav", "audio/wav"},
      {"a.mp4", "video/mp4"},
      {"arşiv.tar.gz", "application/octet-stream"},
      {"README", "application/octet-stream"},
      {"pdf", "application/octet-stream"},
      {"noktalı.", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& [name, mime] : cases) EXPECT_EQ(mime_from_name(name), mime) << name;
}

TEST(TextFile, ByteOrderMarkDroppedBadBytesReplaced) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xEF\xBB\xBFİçerik", "İçerik"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xC3", "\xEF\xBF\xBD"},                                   // cut in the middle of ç
      {"x\xE2\x82", "x\xEF\xBF\xBD"},                             // a truncated three-byte sequence is one U+FFFD
      {"\xEF\xBB\xBF\xEF\xBB\xBFz", "\xEF\xBB\xBFz"},             // only the first mark is a byte-order mark
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},   // an encoded surrogate is not text
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(decode_text_file(bytes), text);
}

TEST(Normalise, LineEndsBlankLinesAndTrim) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\r\nb\r\n", "a\nb"},
      {"bir\n\niki", "bir\n\niki"},
      {"bir\n\n\n\niki", "bir\n\niki"},
      {"bir \t\n \n\t\niki  ", "bir\n\niki"},          // lines of blanks count as empty lines
      {"  \n\n  girintili\n  satır", "girintili\n  satır"},  // inner indentation stays
      {"a\u00a0\u2003\nb", "a\nb"},                     // Unicode spaces at a line end go too
      {" \r\n\t", ""},
      {"tek", "tek"},
  };
  for (const auto& [raw, expected] : cases) EXPECT_EQ(normalise(raw), expected) << raw;
}

TEST(Normalise, CutAtTheDocumentLimitInUtf16Units) {
  const std::string exact(document_text_limit, 'a');
  auto kept = normalise_and_cut(exact + "\n\n\n");
  EXPECT_FALSE(kept.truncated);
  EXPECT_EQ(kept.text.size(), document_text_limit);

  auto cut = normalise_and_cut("ş" + exact);
  EXPECT_TRUE(cut.truncated);
  EXPECT_EQ(text::utf16_length(cut.text), document_text_limit);
  EXPECT_EQ(cut.text.substr(0, 2), "ş");

  // A character outside the BMP is two units: one unit short of it, the pair is left out whole.
  auto pair = normalise_and_cut(std::string(9, 'x') + "😀", 10);
  EXPECT_TRUE(pair.truncated);
  EXPECT_EQ(pair.text, std::string(9, 'x'));
}

}  // namespace
}  // namespace doravek::intake
