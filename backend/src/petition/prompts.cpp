/*
 * Turns a client's request body into the OpenAI `[{role, content}]` lists sent to the model. For
 * drafting, the list starts with a system prompt: the document kind, the marker-based answer
 * format, and notes on attached documents and the user's profile. Up to 12 recent history entries
 * follow, then the instruction, prefixed by the current draft when revising. For a selection, a
 * system prompt asks for a `{metin, not}` JSON object, and the user message carries the draft, the
 * selected passage and an optional instruction. Every client-supplied text is cut with
 * `utf16_slice`, so the caps count UTF-16 units.
 */
#include "petition/prompts.hpp"

#include "app.hpp"

#include <string>

#include "doravek/petition/stream_split.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::backend::petition {
namespace {

using json = nlohmann::json;
namespace rules = doravek::petition;

// Caps on what is forwarded, whatever the client sent.
constexpr long long instruction_cap = 200'000;
// Also applies to the draft sent with a selection rewrite.
constexpr long long draft_cap = 200'000;
// Per history entry. With `history_count` at 12, history adds at most 12 × 1,600 units.
constexpr long long history_text_cap = 1'600;
constexpr std::size_t history_count = 12;

// Only a JSON `true` turns a flag on. A string `"true"` leaves it off.
bool flag(const json& body, const char* key) { return body.is_object() && body.contains(key) && body[key] == true; }

// Empty when `profile` is missing, is not an object, or has neither field. Otherwise it starts
// with a blank line so it can be appended straight to a system prompt. Role is cut to 200 units
// and focus to 400.
std::string profile_line(const json& body) {
  if (!body.contains("profile") || !body["profile"].is_object()) return {};
  const std::string role = string_field(body["profile"], "role"), focus = string_field(body["profile"], "focus");
  if (role.empty() && focus.empty()) return {};
  std::string line = "\n\nKullanıcı hakkında:";
  if (!role.empty()) line += " Rolü: " + text::utf16_slice(role, 0, 200) + ".";
  if (!focus.empty()) line += " Çalışma alanı: " + text::utf16_slice(focus, 0, 400) + ".";
  return line;
}

// The chat and draft markers come from the same `doravek::petition` rules as the splitter that
// later divides the streamed answer, so changing the wording here must keep each marker alone on
// its own line.
std::string format_rules(bool contract, bool revising, bool clarify) {
  const std::string doc = contract ? "sözleşme" : "dilekçe";
  std::string s =
      "Yanıtını her zaman şu biçimde ver:\n"
      "1. Ayrı bir satırda yalnızca " + std::string(rules::chat_marker) + " yaz; ardından kullanıcıya kısa açıklamanı yaz "
      "(ne yaptığını, varsa eksik bilgileri; en fazla birkaç cümle).\n"
      "2. Ayrı bir satırda yalnızca " + std::string(rules::draft_marker) + " yaz; ardından " + doc + "nin TAM metnini düz metin "
      "olarak yaz. Markdown, yıldız, diyez ya da kod bloğu kullanma; başlıkları büyük harfle, etiketleri \"DAVACI :\" gibi iki "
      "nokta ile yaz, imza bloğunu sona koy.\n";
  // When revising, the model may leave out the draft section entirely. The client then gets only
  // chat pieces.
  if (revising)
    s += "Mevcut metni kullanıcının isteğine göre yeniden yaz ve değişmeyen kısımları aynen koru. Kullanıcı yalnızca soru "
         "sorduysa ya da değişiklik gerekmiyorsa " + std::string(rules::draft_marker) + " bölümünü hiç yazma, yalnızca cevap ver.\n";
  // Asking questions and leaving bracketed blanks are mutually exclusive: without `clarify`,
  // unknown facts become placeholders such as `[TARIH]`.
  if (clarify)
    s += "Olay " + doc + " yazmaya yetmiyorsa yalnızca " + std::string(rules::chat_marker) + " bölümünde en fazla üç kısa soru "
         "sor ve " + doc + " yazma; yeterliyse soru sormadan yaz.\n";
  else
    s += "Kullanıcıya soru sorma. Bilinmeyen her bilgi için köşeli parantez içinde büyük harfli bir boşluk bırak "
         "(örneğin [DAVACI_ADI], [TARIH], [ADRES]).\n";
  return s;
}

}  // namespace

json drafting_messages(const json& body) {
  const bool contract = string_field(body, "tur") == "sozlesme";
  const std::string current = text::utf16_slice(string_field(body, "currentDraft"), 0, draft_cap);
  // Revising is decided after the cap, so a `currentDraft` that is present but empty counts as a
  // fresh draft.
  const bool revising = !current.empty();
  // Example: `allowClarify: true` together with a non-empty `currentDraft` gives `clarify` false,
  // so no questions are asked and placeholders are used.
  const bool clarify = flag(body, "allowClarify") && !revising;

  std::string system =
      contract ? "Sen Türk hukukunda deneyimli bir avukatın sözleşme yazım asistanısın. Türkiye Cumhuriyeti mevzuatına uygun, "
                 "açık ve eksiksiz sözleşmeler hazırlarsın."
               : "Sen Türk hukukunda deneyimli bir avukatın dilekçe yazım asistanısın. Türk mahkemelerine ve resmî makamlara "
                 "verilecek dilekçeleri usule uygun biçimde (muhatap makam, taraflar, konu, açıklamalar, hukuki sebepler, deliller, "
                 "sonuç ve istem, imza) hazırlarsın.";
  system += " Türkçe yaz. Uydurma kanun maddesi, karar numarası ya da olay bilgisi yazma; emin olmadığın dayanağı yazma. "
            "Köşeli parantez içindeki büyük harfli yer tutucuları (örneğin [KISI_1]) olduğu gibi koru; bunlar kişisel verilerin "
            "yerini tutar.\n\n";
  system += format_rules(contract, revising, clarify);
  if (flag(body, "belgeli")) system += "Kullanıcının ek belgeleri talimatın içindedir; bilgileri öncelikle oradan al.\n";
  system += profile_line(body);

  json messages = json::array({{{"role", "system"}, {"content", system}}});
  if (body.contains("history") && body["history"].is_array()) {
    const auto& history = body["history"];
    // Keeps only the last `history_count` entries. Example: with 20 entries, indices 8 to 19 are
    // used. Entries skipped below for empty text still count, so fewer than 12 may be sent.
    const std::size_t first = history.size() > history_count ? history.size() - history_count : 0;
    for (std::size_t i = first; i < history.size(); ++i) {
      const std::string role = string_field(history[i], "role");
      const std::string text = text::utf16_slice(string_field(history[i], "text"), 0, history_text_cap);
      if (text.empty()) continue;
      // Any role other than `assistant` is sent as `user`, so a client cannot add a system
      // message.
      messages.push_back({{"role", role == "assistant" ? "assistant" : "user"}, {"content", text}});
    }
  }
  std::string user = text::utf16_slice(string_field(body, "instruction"), 0, instruction_cap);
  // With a current draft, the instruction follows it under its own heading, and both go in the one
  // final user message.
  if (revising) user = "MEVCUT METİN:\n" + current + "\n\nİSTEK:\n" + user;
  messages.push_back({{"role", "user"}, {"content", user}});
  return messages;
}

json selection_messages(const json& body) {
  // Precondition: the caller has already checked that `secim` is an object with a non-empty
  // `metin`.
  const json& secim = body["secim"];
  const std::string action = string_field(secim, "eylem");
  // An unknown or missing `eylem` falls back to rewriting by the user's instruction.
  const char* what = action == "duzelt"        ? "yazım, dil bilgisi ve anlatım hatalarını düzelt"
                     : action == "resmilestir" ? "resmî ve hukuki bir üsluba çevir"
                     : action == "kisalt"      ? "anlamını koruyarak kısalt"
                     : action == "genislet"    ? "hukuki gerekçesiyle genişlet"
                     : action == "dayanak"     ? "ilgili kanun dayanağını ekle (emin olmadığın madde numarası yazma)"
                                               : "kullanıcının talimatına göre yeniden yaz";
  std::string system =
      "Sen Türk hukukunda deneyimli bir avukatın dilekçe yazım asistanısın. Dilekçeden seçilen bir parçayı " + std::string(what) +
      ". Yalnızca o parçanın yerine geçecek metni yaz; dilekçenin geri kalanını yazma. Köşeli parantez içindeki büyük harfli "
      "yer tutucuları olduğu gibi koru. Yanıtın yalnızca şu JSON nesnesi olsun: {\"metin\": \"seçili parçanın yeni hâli\", "
      "\"not\": \"kullanıcıya tek cümlelik kısa not\"}." + profile_line(body);
  // The selected passage is capped at 20,000 units and the surrounding draft at `draft_cap`.
  std::string user = "DİLEKÇE:\n" + text::utf16_slice(string_field(body, "currentDraft"), 0, draft_cap) + "\n\nSEÇİLİ PARÇA:\n" +
                     text::utf16_slice(string_field(secim, "metin"), 0, 20'000);
  // The optional instruction is cut to 600 units and added only when present.
  if (const std::string talimat = string_field(secim, "talimat"); !talimat.empty()) user += "\n\nTALİMAT:\n" + text::utf16_slice(talimat, 0, 600);
  return json::array({{{"role", "system"}, {"content", system}}, {{"role", "user"}, {"content", user}}});
}

}  // namespace doravek::backend::petition
