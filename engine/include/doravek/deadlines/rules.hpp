#pragma once
// The statutory deadline rules the program ships with, and the judicial-recess extensions. Both
// tables are constants; rule ids are stable keys stored in reminders and used by the UYAP mirror,
// so they never change spelling (two of them carry a dotless ı).
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace doravek::deadlines {

enum class term_unit { gun, hafta, ay };
// Which judicial-recess extension a term gets; `yok`: none.
enum class recess_kind { hmk, cmk, iyuk, yok };

struct deadline_rule {
  std::string id;
  std::string category;  // HMK, CMK, İİK, İYUK, Vergi, AYM, AİHM, KVKK, Tüketici
  std::string name;
  term_unit unit = term_unit::gun;
  int amount = 0;  // 0: the term has no computable length
  std::string start_event;
  std::string legal_ref;
  recess_kind adli_tatil = recess_kind::yok;
  bool tatil_otelemesi = true;  // false: the last day is not moved off weekends and holidays
  std::optional<std::string> tatil_dayanagi;  // cites the roll-forward instead of the category
  std::optional<std::string> notes;           // advisory paragraph shown under the rule
};

struct recess_extension {
  recess_kind kind;
  int days_after_august;  // counted from 31 August
  std::string_view dayanak;
  std::string_view sure;
  std::string_view kosul;  // shown when the user has not confirmed the file is subject to recess
  std::string_view soru;   // the checkbox label
};

std::span<const deadline_rule> rule_table();
const deadline_rule* find_rule(std::string_view id);
const recess_extension* recess_extension_for(recess_kind kind);
// The citation for moving a last day off a holiday, when the rule names none.
std::string_view roll_forward_citation(std::string_view category);

std::string_view unit_name(term_unit unit);   // gun, hafta, ay
std::string_view recess_name(recess_kind kind);  // hmk, cmk, iyuk, yok

// JSON form: {id, category, name, unit, amount, startEvent, legalRef, adliTatil,
// [tatilOtelemesi: false], [tatilDayanagi], [notes]} (optional keys only when set).
nlohmann::json to_json(const deadline_rule& rule);
// Nothing when a required field is missing or out of range.
std::optional<deadline_rule> rule_from_json(const nlohmann::json& value);

}  // namespace doravek::deadlines
