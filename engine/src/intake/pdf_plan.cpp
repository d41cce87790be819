#include "doravek/intake/pdf_plan.hpp"

#include <algorithm>
#include <cmath>

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::intake {

std::size_t joined_length(const std::vector<std::size_t>& part_lengths) {
  std::size_t total = 0;
  for (auto n : part_lengths) total += n;
  if (part_lengths.size() > 1) total += 2 * (part_lengths.size() - 1);
  return total;
}

bool gathered_enough(std::size_t joined_units) { return joined_units > gather_limit; }

ocr_plan plan_pdf_ocr(std::size_t text_layer_units, int page_count, int max_ocr_pages) {
  if (max_ocr_pages < 0) max_ocr_pages = default_max_ocr_pages;
  ocr_plan plan;
  plan.pages = std::max(0, std::min(page_count, max_ocr_pages));
  const std::size_t threshold =
      std::max<std::size_t>(thin_text_floor, static_cast<std::size_t>(plan.pages) * thin_text_per_page);
  // With no page allowed out there is nothing to recognise: the text layer stands, empty or not.
  plan.run = plan.pages > 0 && text_layer_units < threshold;
  if (!plan.run) return plan;
  for (int first = 1; first <= plan.pages; first += ocr_batch_pages)
    plan.batches.push_back({first, std::min(plan.pages, first + ocr_batch_pages - 1)});
  return plan;
}

namespace {

std::string join_blank_lines(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += "\n\n";
    out += parts[i];
  }
  return out;
}

}  // namespace

cut_text pdf_text_layer(const std::vector<std::string>& page_texts) {
  return normalise_and_cut(join_blank_lines(page_texts));
}

pdf_text_choice choose_pdf_text(const cut_text& text_layer, const std::vector<std::string>& ocr_texts,
                                int page_count, int pages_sent) {
  const std::string joined = join_blank_lines(ocr_texts);
  if (text::utf16_length(text::trim(joined)) <= text::utf16_length(text_layer.text)) return {text_layer, false};
  cut_text ocr = normalise_and_cut(joined);
  ocr.truncated = ocr.truncated || pages_sent < page_count;
  return {std::move(ocr), true};
}

pixel_size fit_longer_side(double width, double height, int max_side) {
  if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height)) return {1, 1};
  const double scale = std::min(1.0, max_side / std::max(width, height));
  const auto side = [&](double v) { return std::max(1, static_cast<int>(std::lround(v * scale))); };
  return {side(width), side(height)};
}

double pdf_render_scale(double width) {
  if (!(width > 0) || !std::isfinite(width)) return pdf_render_max_scale;
  return std::min(pdf_render_max_scale, pdf_render_max_width / width);
}

}  // namespace doravek::intake
