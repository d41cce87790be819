/*
 * Routes a user's follow-up message by matching Turkish keyword patterns against its text and
 * reading flags and lists from a context object. An open draft wins outright. An edit request goes
 * to a reviewable attachment or to a draft change. A counter-argument or research request goes to
 * the latest plain assistant answer, and anything else routes to sohbet. Each pattern is compiled
 * once, on first use, as a function-local static that ignores case.
 */
#include "doravek/conversation/follow_up.hpp"

#include "doravek/conversation/pattern.hpp"
#include "doravek/text/utf.hpp"
#include "json_util.hpp"

namespace doravek::conversation {
namespace {

using detail::json;
using detail::text_field;
constexpr auto ignore_case = pattern::case_mode::ignore_case;

const pattern& edit_pattern() {
  // Matches an edit verb form that starts the text or follows a non-letter, and that no letter
  // follows.
  static const pattern p(
      R"((?:^|[^\p{L}])(?:aç(?:ar\s*m[ıi]s[ıi]n|abilir\s*m[ıi]s[ıi]n|[ıi]n|al[ıi]m)?|düzenle\p{L}*|üzerinde\s+çalış\p{L}*|editörde|panelde|revize\s+et\p{L}*|düzelt(?:elim|ir\s*m[ıi]s[ıi]n|in|)|güncelle\p{L}*)(?![\p{L}]))",
      ignore_case);
  return p;
}

// Word boundaries here are letter boundaries: "şunu" must be found after a blank too.
const pattern& object_pattern() {
  // Stems such as metn and dosya have no boundary, so they also match inside longer words.
  static const pattern p(
      R"((?:dilekçe|dilekce|belge|dosya|metn|metin|ekteki|ekli|eklediğim|ekledigim|yüklediğim|yukledigim|\bbunu\b|\bşunu\b))",
      ignore_case);
  return p;
}

const pattern& analysis_pattern() {
  // A match here marks the text as asking for analysis, which vetoes an edit request.
  static const pattern p(
      R"((?:cevap|yanıt|yanit)\s*(?:yaz|ver|hazırla|hazirla|oluştur|olustur|dilekçe)|incele|değerlendir|degerlendir|eksik|özetle|ozetle|analiz|hata\s*var|neler|yorumla|öneri|oneri|risk)",
      ignore_case);
  return p;
}

const pattern& attachment_pattern() {
  static const pattern p(R"(ekte|ekli|eklediğim|ekledigim|yüklediğim|yukledigim|dosyadaki|belgedeki)",
                         ignore_case);
  return p;
}

const pattern& counter_pattern() {
  static const pattern p(
      R"((karşı\s*argüman|karsi\s*arguman|karşı\s*tez|karşı\s*görüş|aleyhe\s*(?:karar|içtihat|görüş|delil)|çürüt|curut|zayıf\s*(?:nokta|yön|taraf)|karşı\s*taraf\s*ne\s*(?:der|söyler)))",
      ignore_case);
  return p;
}

const pattern& research_pattern() {
  static const pattern p(
      R"((derin(?:lemesine)?\s*(?:araştır|arastir|incele|bak)|derin\s*araştırma|kapsamlı\s*(?:araştır|arastir|rapor)|detaylı\s*(?:araştır|arastir|rapor)|araştırma\s*raporu|enine\s*boyuna))",
      ignore_case);
  return p;
}

bool reviewable_kind(std::string_view kind) {
  // Attachment kinds whose extracted text can be reviewed.
  return kind == "udf" || kind == "docx" || kind == "doc" || kind == "pdf" || kind == "text";
}

// The latest finished plain answer: no special variant and some text.
const json* latest_plain_answer(const json& messages) {
  if (!messages.is_array()) return nullptr;
  for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
    if (text_field(*it, "kind") != "assistant" || text_field(*it, "status") != "done") continue;
    const json* variant = detail::field(*it, "variant");
    // Skips any answer that has a variant, unless that variant is null or an empty string.
    if (variant && !variant->is_null() && !(variant->is_string() && variant->get<std::string>().empty())) continue;
    if (detail::trim_js(text_field(*it, "text")).empty()) continue;
    return &*it;
  }
  return nullptr;
}

}  // namespace

bool is_edit_request(std::string_view text) {
  // E.g. a text over 240 UTF-16 units is never an edit request, even when both patterns match.
  return text::utf16_length(text) <= 240 && edit_pattern().search(text) && object_pattern().search(text) &&
         !analysis_pattern().search(text);
}

bool points_at_attachment(std::string_view text) { return attachment_pattern().search(text); }

bool is_counter_request(std::string_view text) {
  return text::utf16_length(text) <= 120 && counter_pattern().search(text);
}

bool is_research_request(std::string_view text) {
  return text::utf16_length(text) <= 120 && research_pattern().search(text);
}

json route_follow_up(std::string_view text, const json& context) {
  if (detail::bool_field(context, "draftOpen")) return {{"route", "draft-instruction"}};

  if (is_edit_request(text)) {
    const json* reviewable = nullptr;
    if (const json* files = detail::field(context, "attachments"); files && files->is_array()) {
      for (const json& file : *files) {
        const json* chars = detail::field(file, "chars");
        // Later qualifying attachments overwrite earlier ones, so the last one in the list with at
        // least 200 chars wins.
        if (reviewable_kind(text_field(file, "kind")) && chars && chars->is_number() && chars->get<double>() >= 200)
          reviewable = &file;
      }
    }
    // If a draft was prepared recently, the attachment is chosen only when the text points at it
    // explicitly.
    if (reviewable && (points_at_attachment(text) || !detail::bool_field(context, "draftPreparedRecently")))
      return {{"route", "review-attachment"}, {"attachment", text_field(*reviewable, "name")}};
    // An edit request with no chosen attachment and no recently finished draft falls through to
    // the checks below.
    if (detail::bool_field(context, "finishedDraftRecently")) return {{"route", "draft-change"}};
  }

  const bool counter = is_counter_request(text);
  if (counter || is_research_request(text)) {
    const json* messages = detail::field(context, "messages");
    // Counter takes precedence over research when both match. Without a plain answer, both fall
    // through to sohbet.
    if (const json* answer = messages ? latest_plain_answer(*messages) : nullptr)
      return {{"route", counter ? "counter" : "research"}, {"answerId", text_field(*answer, "id")}};
  }
  return {{"route", "sohbet"}};
}

}  // namespace doravek::conversation
