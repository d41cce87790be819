#include <gtest/gtest.h>

#include "doravek/intake/pdf_plan.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::intake {
namespace {

TEST(PdfOcrPlan, ThinTextRule) {
  struct plan_case {
    std::size_t text_units;
    int pages;
    int max_ocr_pages;  // -1: the caller gave none
    bool run;
    int sent;
  };
  const plan_case cases[] = {
      {249, 10, -1, true, 10},   // 10 pages need 250
      {250, 10, -1, false, 10},
      {199, 2, -1, true, 2},     // the floor is 200
      {200, 2, -1, false, 2},
      {0, 300, -1, true, 200},   // the default caps what is sent
      {4999, 300, -1, true, 200},
      {5000, 300, -1, false, 200},
      {999, 300, 40, true, 40},  // K = 40 → 1,000
      {1000, 300, 40, false, 40},
      {0, 5, 0, false, 0},       // OCR switched off: the text layer stands, empty or not
      {0, 0, -1, false, 0},
  };
  for (const auto& c : cases) {
    const auto plan = plan_pdf_ocr(c.text_units, c.pages, c.max_ocr_pages);
    EXPECT_EQ(plan.run, c.run) << c.text_units << " units, " << c.pages << " pages, max " << c.max_ocr_pages;
    EXPECT_EQ(plan.pages, c.sent);
  }
}

TEST(PdfOcrPlan, BatchesOfTwelveInPageOrder) {
  const auto plan = plan_pdf_ocr(0, 300, -1);
  ASSERT_EQ(plan.batches.size(), 17u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(plan.batches[i].first, static_cast<int>(i * 12 + 1));
    EXPECT_EQ(plan.batches[i].last, static_cast<int>(i * 12 + 12));
  }
  EXPECT_EQ(plan.batches[16].first, 193);
  EXPECT_EQ(plan.batches[16].last, 200);

  const auto thirty = plan_pdf_ocr(0, 30, -1);
  ASSERT_EQ(thirty.batches.size(), 3u);
  EXPECT_EQ(thirty.batches[2].last - thirty.batches[2].first + 1, 6);
}

TEST(PdfGathering, StopsOnlyPastTheLimitCountingSeparators) {
  EXPECT_EQ(gather_limit, 720'000u);
  EXPECT_EQ(joined_length({}), 0u);
  EXPECT_EQ(joined_length({5}), 5u);
  EXPECT_EQ(joined_length({5, 0, 7}), 16u);
  EXPECT_FALSE(gathered_enough(joined_length({359'999, 359'999})));  // exactly 720,000
  EXPECT_TRUE(gathered_enough(joined_length({360'000, 359'999})));
}

TEST(PdfTextChoice, OcrOnlyWhenLonger) {
  const auto layer = pdf_text_layer({"  sayfa bir ", "", "sayfa üç"});
  EXPECT_EQ(layer.text, "sayfa bir\n\nsayfa üç");
  EXPECT_FALSE(layer.truncated);
  const auto layer_units = text::utf16_length(layer.text);

  // Not longer once trimmed: the layer stands.
  const auto same = choose_pdf_text(layer, {"\n " + std::string(layer_units, 'x') + " \n"}, 3, 3);
  EXPECT_FALSE(same.from_ocr);
  EXPECT_EQ(same.text.text, layer.text);

  const auto longer = choose_pdf_text(layer, {"birinci toplu  \r\n", "ikinci toplu uzun metin"}, 3, 3);
  EXPECT_TRUE(longer.from_ocr);
  EXPECT_EQ(longer.text.text, "birinci toplu\n\nikinci toplu uzun metin");
  EXPECT_FALSE(longer.text.truncated);

  // Pages left out of recognition mark the record truncated even when the text was not cut.
  const auto partial = choose_pdf_text({"", false}, {"metin"}, 300, 200);
  EXPECT_TRUE(partial.from_ocr);
  EXPECT_TRUE(partial.text.truncated);

  const auto cut = choose_pdf_text({"", false}, {std::string(document_text_limit + 5, 'o')}, 1, 1);
  EXPECT_TRUE(cut.text.truncated);
  EXPECT_EQ(cut.text.text.size(), document_text_limit);
}

TEST(PageImages, SizesAndScales) {
  struct fit_case {
    double w, h;
    int max;
    int ew, eh;
  };
  const fit_case cases[] = {
      {4400, 3300, 2200, 2200, 1650},  // landscape photo halves
      {3300, 4400, 2200, 1650, 2200},
      {800, 600, 2200, 800, 600},      // never enlarged
      {10000, 3, 2000, 2000, 1},       // a sliver keeps one pixel
      {2001, 1001, 2000, 2000, 1000},  // 1000.5 rounds up
      {0, 50, 2000, 1, 1},
  };
  for (const auto& c : cases) {
    const auto size = fit_longer_side(c.w, c.h, c.max);
    EXPECT_EQ(size.width, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(size.height, c.eh) << c.w << "x" << c.h;
  }
  EXPECT_DOUBLE_EQ(pdf_render_scale(595.276), 1200 / 595.276);  // A4 at 72 dpi
  EXPECT_DOUBLE_EQ(pdf_render_scale(300), 2.5);                   // small pages stop at 2.5
  EXPECT_DOUBLE_EQ(pdf_render_scale(2400), 0.5);
}

}  // namespace
}  // namespace doravek::intake
