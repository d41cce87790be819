// Document intake rules as seen from the interface. Structures cross as JSON text; bytes as
// Uint8Array. Nothing here throws: malformed JSON reads as null and every rule treats a missing
// field as empty.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "doravek/intake/attachments.hpp"
#include "doravek/intake/image_size.hpp"
#include "doravek/intake/json.hpp"
#include "doravek/intake/kinds.hpp"
#include "doravek/intake/pdf_plan.hpp"
#include "doravek/intake/petition.hpp"
#include "doravek/intake/text.hpp"
#include "doravek/json_boundary.hpp"

namespace {

using doravek::boundary::parse;
using doravek::boundary::dump;

namespace in = doravek::intake;
using json = nlohmann::json;
using emscripten::val;

std::size_t units(double n) { return n > 0 && n < 1e15 ? static_cast<std::size_t>(n) : 0; }
int whole(double n) { return n > -1e9 && n < 1e9 ? static_cast<int>(n) : (n > 0 ? 1'000'000'000 : 0); }

std::string file_kind(const std::string& name) {
  const auto kind = in::file_kind_from_name(name);
  return kind ? std::string(*kind) : std::string();
}

std::string mime(const std::string& name) { return std::string(in::mime_from_name(name)); }

std::string bytes_of(const val& array) {
  const auto size = array["length"].as<std::size_t>();
  std::string bytes(size, '\0');
  if (size)
    val(emscripten::typed_memory_view(size, reinterpret_cast<unsigned char*>(bytes.data()))).call<void>("set", array);
  return bytes;
}

std::string decode_text_file(const val& array) { return in::decode_text_file(bytes_of(array)); }

// head: the first bytes of the file (a header sits in them, or past a JPEG's metadata segments).
std::string image_size(const val& head) {
  const auto size = in::read_image_size(bytes_of(head));
  return size ? dump({{"width", size->width}, {"height", size->height}}) : "null";
}

json cut_json(const in::cut_text& cut) { return {{"text", cut.text}, {"truncated", cut.truncated}}; }

std::string normalise_and_cut(const std::string& raw) { return dump(cut_json(in::normalise_and_cut(raw))); }

std::string plan_pdf_ocr(double text_units, double pages, double max_ocr_pages) {
  const auto plan = in::plan_pdf_ocr(units(text_units), whole(pages), whole(max_ocr_pages));
  json batches = json::array();
  for (const auto& b : plan.batches) batches.push_back({b.first, b.last});
  return dump({{"run", plan.run}, {"pages", plan.pages}, {"batches", batches}});
}

std::vector<std::string> strings(const json& value) {
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const auto& item : value) out.push_back(item.is_string() ? item.get<std::string>() : std::string());
  return out;
}

std::string pdf_text_layer(const std::string& page_texts) {
  return dump(cut_json(in::pdf_text_layer(strings(parse(page_texts)))));
}

std::string choose_pdf_text(const std::string& layer_text, bool layer_truncated, const std::string& ocr_texts,
                            double pages, double pages_sent) {
  const auto choice = in::choose_pdf_text({layer_text, layer_truncated}, strings(parse(ocr_texts)), whole(pages),
                                          whole(pages_sent));
  json out = cut_json(choice.text);
  out["fromOcr"] = choice.from_ocr;
  return dump(out);
}

std::string fit_longer_side(double width, double height, double max_side) {
  const auto size = in::fit_longer_side(width, height, whole(max_side));
  return dump({{"width", size.width}, {"height", size.height}});
}

double pdf_render_scale(double width) { return in::pdf_render_scale(width); }

std::string limits() {
  return dump({{"maxImagePixels", in::max_image_pixels},
               {"documentText", in::document_text_limit},
               {"gather", in::gather_limit},
               {"maxOcrPages", in::default_max_ocr_pages},
               {"ocrBatch", in::ocr_batch_pages},
               {"pdfJpegQuality", in::pdf_jpeg_quality},
               {"photoMaxSide", in::photo_max_side},
               {"photoJpegQuality", in::photo_jpeg_quality},
               {"tiffMaxSide", in::tiff_max_side},
               {"tiffJpegQuality", in::tiff_jpeg_quality},
               {"messageBudget", in::message_attachment_budget},
               {"searchBudget", in::search_attachment_budget},
               {"setMaxDocuments", in::attachment_set_max_documents},
               {"setMaxCharacters", in::attachment_set_max_characters},
               {"petitionText", in::petition_text_limit},
               {"petitionAccept", std::string(in::petition_accept)}});
}

std::string with_attachment_context(const std::string& message, const std::string& documents, double budget) {
  return in::with_attachment_context(message, in::documents_from_json(parse(documents)), units(budget));
}

std::string join_attachment_texts(const std::string& documents, double budget) {
  return in::join_attachment_texts(in::documents_from_json(parse(documents)), units(budget));
}

std::string admit(const std::string& entries, const std::string& name, double size, const std::string& mode) {
  const auto decision = in::admit(in::set_entries_from_json(parse(entries)), name, size, mode);
  static constexpr const char* names[] = {"read", "skip", "present", "resend"};
  return dump({{"kind", names[static_cast<int>(decision.kind)]}, {"index", decision.index}});
}

std::string evict(const std::string& entries, const std::string& mode) {
  return dump(in::indices_to_evict(in::set_entries_from_json(parse(entries)), mode));
}

std::string set_message(const std::string& failures, double skipped, const std::string& mode) {
  return in::set_message(strings(parse(failures)), units(skipped), mode);
}

double per_message_maximum(const std::string& mode) { return static_cast<double>(in::per_message_maximum(mode)); }

std::string petition_reader(const std::string& name) {
  const auto reader = in::petition_reader(name);
  return reader ? std::string(*reader) : std::string();
}

std::string clean_petition(const std::string& raw) {
  const auto cleaned = in::clean_petition_text(raw);
  return dump({{"text", cleaned.text}, {"cut", cleaned.cut}, {"readable", in::petition_readable(cleaned.text)}});
}

std::string petition_title(const std::string& name) { return in::petition_title(name); }

}  // namespace

EMSCRIPTEN_BINDINGS(doravek_intake) {
  emscripten::function("intakeFileKind", &file_kind);
  emscripten::function("intakeMime", &mime);
  emscripten::function("intakeDecodeText", &decode_text_file);
  emscripten::function("intakeNormalise", &normalise_and_cut);
  emscripten::function("intakePlanPdfOcr", &plan_pdf_ocr);
  emscripten::function("intakePdfTextLayer", &pdf_text_layer);
  emscripten::function("intakeChoosePdfText", &choose_pdf_text);
  emscripten::function("intakeFitLongerSide", &fit_longer_side);
  emscripten::function("intakePdfRenderScale", &pdf_render_scale);
  emscripten::function("intakeLimits", &limits);
  emscripten::function("intakeImageSize", &image_size);
  emscripten::function("intakeWithAttachmentContext", &with_attachment_context);
  emscripten::function("intakeJoinAttachmentTexts", &join_attachment_texts);
  emscripten::function("intakeAdmit", &admit);
  emscripten::function("intakeEvict", &evict);
  emscripten::function("intakeSetMessage", &set_message);
  emscripten::function("intakePerMessageMaximum", &per_message_maximum);
  emscripten::function("intakePetitionReader", &petition_reader);
  emscripten::function("intakeCleanPetition", &clean_petition);
  emscripten::function("intakePetitionTitle", &petition_title);
}
