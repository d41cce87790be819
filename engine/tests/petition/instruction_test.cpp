/*
 * Checks how prepared_draft_instruction assembles the prompt for drafting a petition or contract
 * from a chat, and how revision_history trims the chat kept for revisions. The expected texts pin
 * the order of the sections and the whitespace and citation clean-up. They also pin the length
 * caps, which are counted in UTF-16 units rather than bytes.
 */
#include "doravek/petition/instruction.hpp"

#include <gtest/gtest.h>

#include "doravek/text/utf.hpp"

namespace doravek::petition {
namespace {

TEST(PreparedDraft, PetitionInstructionInOrder) {
  prepared_draft_input in;
  // Runs of spaces and tabs become one space, the ends are trimmed, and four newlines shrink to
  // one blank line.
  in.question = "  Kira   bedeli\t\tödenmedi.\n\n\n\nNe yapabilirim?  ";
  // Bracketed citations such as [K1] and [K12] are removed, leaving the space before the following
  // period.
  in.answer = "Tahliye davası açılabilir [K1]. TBK 315 uyarınca [K12] süre verilir.";
  // Earlier messages are flattened to one line each, and the second loses everything from its
  // attachment block on.
  in.earlier_user_messages = {"Kiracım   üç aydır\nödemiyor.", "Sözleşme 2023'te yapıldı.\n\n[Ek doküman: kira.pdf]:\nmetin"};
  // The case block is appended as given, its leading blank line included.
  in.case_block = "\n\n[Dosya]";
  const std::string expected =
      "Aşağıdaki olay ve hukuki değerlendirmeye dayanarak uygun bir dilekçe hazırla.\n\n"
      "OLAY / SORU:\nKira bedeli ödenmedi.\n\nNe yapabilirim?\n\n"
      "HUKUKİ DEĞERLENDİRME (sohbetten):\nTahliye davası açılabilir . TBK 315 uyarınca süre verilir.\n\n"
      "Taraf adları, T.C. kimlik no, mahkeme, esas/karar numaraları, tarihler, adresler ve tutarlar için ÖNCE yukarıdaki olay "
      "anlatımına ve varsa ek belgelere bak; orada geçen bilgiyi dilekçeye aynen yaz. Yalnız hiçbir yerde bulunmayan bilgi için "
      "köşeli parantezli boşluk bırak.\n\n"
      "SOHBETTE ÖNCEKİ KULLANICI MESAJLARI (eskiden yeniye; olay, taraf, tarih ve talepler burada anlatılmış olabilir, dilekçeye "
      "işle):\n1) Kiracım üç aydır ödemiyor.\n2) Sözleşme 2023'te yapıldı.\n\n[Dosya]";
  EXPECT_EQ(prepared_draft_instruction(in), expected);
}

TEST(PreparedDraft, ContractWordingAndSiteReport) {
  prepared_draft_input in;
  // The contract kind changes the opening sentence and uses the heading TALEP.
  in.kind = draft_kind::sozlesme;
  in.question = "Hizmet sözleşmesi";
  in.answer = "Değerlendirme";
  in.site_report = "RAPOR";
  const std::string out = prepared_draft_instruction(in);
  EXPECT_EQ(out.rfind("Aşağıdaki talep ve sohbetteki değerlendirmeye dayanarak uygun bir sözleşme hazırla.\n\nTALEP:\nHizmet", 0), 0u);
  // The site report sits between the assessment and the filling rules; with no earlier messages
  // there is no SOHBETTE section.
  EXPECT_NE(out.find("Değerlendirme\n\nRAPOR\n\nTaraf adları, kimlik/vergi numaraları"), std::string::npos);
  EXPECT_EQ(out.find("SOHBETTE"), std::string::npos);
}

TEST(PreparedDraft, CapsCountUtf16AndKeepPairsWhole) {
  prepared_draft_input in;
  // 19,999 units then an emoji (2 units): the pair does not fit and is left out whole.
  in.question = std::string(19'999, 'a') + "😀";
  // 9,000 units of answer are cut to 8,000.
  in.answer = std::string(9'000, 'b');
  // Newest first: 3,000 each, 12,000 in all, so the oldest of five is dropped; then oldest first.
  for (char c : std::string("vwxyz")) in.earlier_user_messages.push_back(std::string(5'000, c));
  const std::string out = prepared_draft_instruction(in);
  EXPECT_NE(out.find(std::string(19'999, 'a') + "\n\n"), std::string::npos);
  EXPECT_EQ(out.find("😀"), std::string::npos);
  EXPECT_NE(out.find("\n" + std::string(8'000, 'b') + "\n"), std::string::npos);
  // No run of v remains, and w is numbered 1 although it was the second message.
  EXPECT_EQ(out.find(std::string(10, 'v')), std::string::npos);
  EXPECT_NE(out.find("1) " + std::string(3'000, 'w') + "\n2) "), std::string::npos);
  EXPECT_NE(out.find("4) " + std::string(3'000, 'z')), std::string::npos);
}

TEST(RevisionHistory, LastTwelveEachCut) {
  std::vector<history_message> messages;
  // Even indices are user and odd ones assistant, so the last message, m13, is from the assistant.
  for (int i = 0; i < 14; ++i) messages.push_back({i % 2 ? "assistant" : "user", "m" + std::to_string(i)});
  // 1,499 ASCII units plus two ğ, each a single UTF-16 unit, make 1,501, one over the cap.
  messages.back().text = std::string(1'499, 'x') + "ğğ";
  const auto out = revision_history(messages);
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(out.front().text, "m2");
  // The cut keeps 1,500 units, here one ğ, and adds "…"; keeping the last twelve drops m0 and m1.
  EXPECT_EQ(out.back().text, std::string(1'499, 'x') + "ğ…");
  EXPECT_EQ(out.back().role, "assistant");
  // Exactly 1,500 units is not cut.
  EXPECT_EQ(revision_history({{"user", std::string(1'500, 'y')}}).front().text, std::string(1'500, 'y'));
}

}  // namespace
}  // namespace doravek::petition
