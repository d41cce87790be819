#pragma once
// How a PDF's text is gathered: the text layer first, recognition of rendered pages only when the
// layer is too thin for the pages it covers, and OCR output kept only when it says more.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/intake/text.hpp"

namespace doravek::intake {

// Reading page text and OCR batches stops once the joined text passes this many units.
inline constexpr std::size_t gather_limit = document_text_limit * 12 / 10;
inline constexpr int default_max_ocr_pages = 200;
inline constexpr int ocr_batch_pages = 12;
inline constexpr int thin_text_per_page = 25;
inline constexpr std::size_t thin_text_floor = 200;

inline constexpr double pdf_render_max_width = 1200;
inline constexpr double pdf_render_max_scale = 2.5;
inline constexpr double pdf_jpeg_quality = 0.8;
inline constexpr int photo_max_side = 2200;
inline constexpr double photo_jpeg_quality = 0.85;
inline constexpr int tiff_max_side = 2000;
inline constexpr double tiff_jpeg_quality = 0.8;

// Pages joined with a blank line between them.
std::size_t joined_length(const std::vector<std::size_t>& part_lengths);
bool gathered_enough(std::size_t joined_units);

struct page_batch {
  int first = 1;  // 1-based, inclusive
  int last = 1;
};

struct ocr_plan {
  bool run = false;
  int pages = 0;  // K: pages that may be sent
  std::vector<page_batch> batches;
};

// `max_ocr_pages` below 0 means the default.
ocr_plan plan_pdf_ocr(std::size_t text_layer_units, int page_count, int max_ocr_pages);

// Text-layer result: page texts joined with blank lines, normalised and cut.
cut_text pdf_text_layer(const std::vector<std::string>& page_texts);

struct pdf_text_choice {
  cut_text text;
  bool from_ocr = false;
};

// `ocr_texts` are the batches' texts in page order; `pages_sent` how many pages went out.
pdf_text_choice choose_pdf_text(const cut_text& text_layer, const std::vector<std::string>& ocr_texts,
                                int page_count, int pages_sent);

struct pixel_size {
  int width = 1;
  int height = 1;
};

// Never enlarged; the longer side at most `max_side`; each side rounded and at least 1.
pixel_size fit_longer_side(double width, double height, int max_side);
// Scale for a page whose width at scale 1 is `width`.
double pdf_render_scale(double width);

}  // namespace doravek::intake
