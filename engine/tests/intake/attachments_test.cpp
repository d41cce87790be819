#include <gtest/gtest.h>

#include "doravek/intake/attachments.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::intake {
namespace {

attached_document doc(std::string name, std::string text, bool sent = false) {
  attached_document d;
  d.name = std::move(name);
  d.text = std::move(text);
  d.sent = sent;
  return d;
}

TEST(BudgetSharing, ShortestFirstFloorOfWhatIsLeft) {
  EXPECT_EQ(share_budget({10, 100'000, 600'000}, 150'000), (std::vector<std::size_t>{10, 74'995, 74'995}));
  // Equal lengths in list order; the earlier one gets the floor, the later what remains.
  EXPECT_EQ(share_budget({600'000, 5, 600'000}, 100'000), (std::vector<std::size_t>{49'997, 5, 49'998}));
  EXPECT_EQ(share_budget({7, 7}, 0), (std::vector<std::size_t>{0, 0}));
  EXPECT_EQ(share_budget({}, 10), (std::vector<std::size_t>{}));
}

TEST(AttachmentContext, ThreeNewDocumentsShareTheSearchBudget) {
  std::vector<attached_document> docs{doc("kisa.txt", std::string(10, 'k')), doc("orta.pdf", std::string(100'000, 'o')),
                                      doc("uzun.docx", std::string(600'000, 'u'))};
  docs[1].pages = 12;
  const std::string out = with_attachment_context("Soru?", docs, 150'000);
  EXPECT_TRUE(out.starts_with("Soru?\n\n[Ek doküman 1/3: kisa.txt]:\n" + std::string(10, 'k') + "\n\n[Ek"));
  EXPECT_NE(out.find("\n\n[Ek doküman 2/3: orta.pdf, 12 sayfa, ilk ~75K karakter]:\n" + std::string(74'995, 'o') +
                     "\n\n[Ek doküman 3/3: uzun.docx, ilk ~75K karakter]:\n" + std::string(74'995, 'u') + "\n\n[Not:"),
            std::string::npos);
  EXPECT_TRUE(out.ends_with(
      "\n\n[Not: yukarıdaki 3 ek belge aynı uyuşmazlığın parçalarıdır; aralarındaki süreç ilişkisini (dava dilekçesi, "
      "cevap, bilirkişi raporu, ara karar vb.) gözeterek birlikte değerlendirin.]"));
}

TEST(AttachmentContext, HeadersNotesAndOrder) {
  auto scanned = doc("tarama.pdf", "OCR metni");
  scanned.pages = 3;
  scanned.ocr = true;
  scanned.truncated = true;
  auto old = doc("eski.docx", std::string(20, 'e'), true);
  auto old_blank = doc("bos.docx", " \n ", true);

  struct context_case {
    const char* what;
    std::vector<attached_document> docs;
    std::size_t budget;
    std::string expected;
  };
  const context_case cases[] = {
      {"no documents with text: the message unchanged", {old_blank}, 100, "S"},
      {"one document: no number, no note; truncated at intake gives the cut note",
       {scanned},
       100,
       "S\n\n[Ek doküman: tarama.pdf, 3 sayfa, ilk ~0K karakter, taranmış belge: metin tanımayla okundu, "
       "karakter/rakam okuma hatası olabilir]:\nOCR metni"},
      {"new first, sent after; the sent one gets what the new one left",
       {old, doc("yeni.txt", "yeni")},
       14,
       "S\n\n[Ek doküman 1/2: yeni.txt]:\nyeni\n\n[Ek doküman 2/2: eski.docx, ilk ~0K karakter, önceki bir mesajda "
       "eklendi]:\neeeeeeeeee\n\n[Not: önce bu mesajla eklenen belgeler, sonra önceki mesajlarda eklenen belgeler "
       "geliyor. Önceki belgeler başka bir konuya ait olabilir; yalnız soruyla ilgiliyse kullanın.]"},
      {"nothing left for the sent one",
       {old, doc("yeni.txt", "yeni")},
       4,
       "S\n\n[Ek doküman 1/2: yeni.txt]:\nyeni\n\n[Ek doküman 2/2: eski.docx, önceki bir mesajda eklendi; bu turda "
       "yer kalmadığı için metni gönderilmedi]:\n\n\n[Not: önce bu mesajla eklenen belgeler, sonra önceki mesajlarda "
       "eklenen belgeler geliyor. Önceki belgeler başka bir konuya ait olabilir; yalnız soruyla ilgiliyse "
       "kullanın.]"},
      {"all sent before",
       {old, doc("eski2.txt", "ikinci", true)},
       1000,
       "S\n\n[Ek doküman 1/2: eski.docx, önceki bir mesajda eklendi]:\n" + std::string(20, 'e') +
           "\n\n[Ek doküman 2/2: eski2.txt, önceki bir mesajda eklendi]:\nikinci\n\n[Not: bu 2 belge sohbetin önceki "
           "mesajlarında eklendi ve farklı konulara ait olabilir; soruyla ilgili olanları kullanın, aynı uyuşmazlığa "
           "aitlerse aralarındaki süreç ilişkisini gözetin.]"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_attachment_context("S", c.docs, c.budget), c.expected) << c.what;
}

TEST(AttachmentContext, CutNoteRoundsThousandsAndCountsUtf16) {
  // 1,500 units of "ğ" (two UTF-8 bytes each) cut to 1,500 of 3,000 → "2K" (1.5 rounds up).
  std::string turkish;
  for (int i = 0; i < 3000; ++i) turkish += "ğ";
  const auto out = with_attachment_context("", {doc("a", turkish), doc("b", turkish)}, 3000);
  EXPECT_NE(out.find("[Ek doküman 1/2: a, ilk ~2K karakter]:\n"), std::string::npos);
  EXPECT_EQ(text::utf16_length(out.substr(out.find("]:\n") + 3, out.find("\n\n[Ek doküman 2/2") - out.find("]:\n") - 3)),
            1500u);
}

TEST(JoinAttachmentTexts, QueryFromDocuments) {
  EXPECT_EQ(join_attachment_texts({doc("a", "  ")}), "");
  // One document is given whole, whatever the budget.
  EXPECT_EQ(join_attachment_texts({doc("a", "  "), doc("b", std::string(200'000, 'b'))}).size(), 200'000u);
  EXPECT_EQ(join_attachment_texts({doc("a", "birinci"), doc("b", "ikinci"), doc("c", "üçüncü")}, 1000),
            "[Belge 1/3: a]\nbirinci\n\n---\n\n[Belge 2/3: b]\nikinci\n\n---\n\n[Belge 3/3: c]\nüçüncü");
  // A sent document left without budget is dropped and the count covers the rest.
  EXPECT_EQ(join_attachment_texts({doc("eski", "eski metin", true), doc("y1", "abc"), doc("y2", "def")}, 6),
            "[Belge 1/2: y1]\nabc\n\n---\n\n[Belge 2/2: y2]\ndef");
}

set_entry entry(std::string name, double size, bool sent, std::size_t units = 1) {
  return {std::move(name), size, sent, units};
}

TEST(AttachmentSet, Admission) {
  std::vector<set_entry> entries{entry("a.pdf", 100, true), entry("b.pdf", 200, false)};
  struct admit_case {
    const char* name;
    double size;
    const char* mode;
    admission_kind kind;
    std::size_t index;
  };
  const admit_case cases[] = {
      {"a.pdf", 100, "sohbet", admission_kind::resend, 0},
      {"b.pdf", 200, "sohbet", admission_kind::present, 1},
      {"a.pdf", 101, "sohbet", admission_kind::read, 0},  // same name, other size: another file
      {"c.pdf", 1, "sozlesme", admission_kind::read, 0},   // one per message, but it replaces
  };
  for (const auto& c : cases) {
    const auto got = admit(entries, c.name, c.size, c.mode);
    EXPECT_EQ(got.kind, c.kind) << c.name << " " << c.mode;
    if (c.kind != admission_kind::read) EXPECT_EQ(got.index, c.index);
  }

  std::vector<set_entry> full;
  for (int i = 0; i < 50; ++i) full.push_back(entry("d" + std::to_string(i), i, false));
  EXPECT_EQ(admit(full, "yeni", 1, "karar").kind, admission_kind::skip_full);
  EXPECT_EQ(admit(full, "d3", 3, "karar").kind, admission_kind::skip_full);  // checked before the duplicate
  full[0].sent = true;
  EXPECT_EQ(admit(full, "yeni", 1, "karar").kind, admission_kind::read);
  EXPECT_EQ(per_message_maximum("sozlesme"), 1u);
  EXPECT_EQ(per_message_maximum("karsilastir"), 50u);
}

TEST(AttachmentSet, EvictsEarliestSentWhileOverLimits) {
  // 51 documents: the earliest sent one goes, unsent ones never do.
  std::vector<set_entry> many{entry("u0", 0, false)};
  for (int i = 1; i <= 50; ++i) many.push_back(entry("s" + std::to_string(i), i, i < 5));
  EXPECT_EQ(indices_to_evict(many, "sohbet"), (std::vector<std::size_t>{1}));

  // Characters: 900k + 900k + 300k (sent, sent, new) is over 2,000,000; dropping the first is enough.
  std::vector<set_entry> heavy{entry("a", 1, true, 900'000), entry("b", 2, true, 900'000), entry("c", 3, false, 300'000)};
  EXPECT_EQ(indices_to_evict(heavy, "karar"), (std::vector<std::size_t>{0}));
  heavy[2].text_units = 1'500'000;
  EXPECT_EQ(indices_to_evict(heavy, "karar"), (std::vector<std::size_t>{0, 1}));
  // Nothing sent is left to remove: the set stays over the limit.
  std::vector<set_entry> unsent{entry("a", 1, false, 1'500'000), entry("b", 2, false, 1'500'000)};
  EXPECT_TRUE(indices_to_evict(unsent, "karar").empty());
  // Exactly at the limits nothing goes.
  std::vector<set_entry> at_limit{entry("a", 1, true, 1'000'000), entry("b", 2, false, 1'000'000)};
  EXPECT_TRUE(indices_to_evict(at_limit, "karar").empty());

  // In contract mode the new document replaces the list.
  std::vector<set_entry> contract{entry("a", 1, false), entry("b", 2, true), entry("yeni", 3, false)};
  EXPECT_EQ(indices_to_evict(contract, "sozlesme"), (std::vector<std::size_t>{0, 1}));
}

TEST(AttachmentSet, OneMessageAfterAdding) {
  EXPECT_EQ(set_message({}, 0, "sohbet"), "");
  EXPECT_EQ(set_message({"a.heic: Sohbete ek olarak yalnız…", "b.pdf: okunamadı"}, 0, "sohbet"),
            "a.heic: Sohbete ek olarak yalnız… · b.pdf: okunamadı");
  EXPECT_EQ(set_message({"b.pdf: okunamadı"}, 3, "karar"),
            "b.pdf: okunamadı · 3 dosya eklenmedi: bir mesajla en fazla 50 belge gönderilebilir. Kalanları sonraki "
            "mesajda ekleyin.");
}

}  // namespace
}  // namespace doravek::intake
