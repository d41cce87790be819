#include "command_table.hpp"
#include "doravek/calculators/cover_account.hpp"
#include "doravek/calculators/json.hpp"
#include "doravek/calculators/money.hpp"
#include "doravek/legaldata/snapshot.hpp"

// The calculators on the command line. Reference data defaults to the built-in snapshot; a request
// may carry its own (`rates`, `steps`, `constants`) in the snapshot's JSON form. Years default to
// the latest the data has.
namespace doravek::cli {
namespace {

namespace calc = doravek::calculators;
namespace ld = doravek::legaldata;

const json& shipped() {
  static const json data = ld::to_json(ld::builtin_snapshot());
  return data;
}

const json& arg(const json& a, const char* key) {
  static const json none;
  return a.is_object() && a.contains(key) ? a[key] : none;
}

int year_arg(const json& a) { return arg(a, "year").is_number_integer() ? arg(a, "year").get<int>() : 9999; }

// The calculators answer errors as {kod, mesaj} (or {hata} for the cover account).
result<json> answer(json out) {
  if (out.is_object() && out.contains("kod"))
    return fail(out["kod"].get<std::string>(), "calculators", out["mesaj"].get<std::string>());
  if (out.is_object() && out.contains("hata"))
    return fail("kapak.gecersiz", "calculators", out["hata"].get<std::string>());
  return out;
}

const json& rates_arg(const json& a) {
  return arg(a, "rates").is_array() ? arg(a, "rates") : shipped()["interestRates"];
}

// harc: {value, year?, rates?: {karar_orani, ...}}
const command_registrar harc{"harc", [](const json& a) -> result<json> {
  const json rates = arg(a, "rates").is_object()
                         ? arg(a, "rates")
                         : shipped()["feeRates"][std::to_string(ld::fee_year(ld::builtin_snapshot(), year_arg(a)))];
  return calc::court_fees_json(arg(a, "value"), rates);
}};

// vekalet: {value, year?, steps?: [{upperLimit, percentage}]}
const command_registrar vekalet{"vekalet", [](const json& a) -> result<json> {
  const json steps = arg(a, "steps").is_array()
                         ? arg(a, "steps")
                         : shipped()["aautSteps"][std::to_string(ld::aaut_year(ld::builtin_snapshot(), year_arg(a)))];
  return calc::attorney_fee_json(arg(a, "value"), steps);
}};

// kdv: {base, rate}
const command_registrar kdv{"kdv", [](const json& a) -> result<json> {
  return calc::vat_json(arg(a, "base"), arg(a, "rate").is_number() ? arg(a, "rate") : json(20));
}};

// faiz: {principal (number or typed text), start, end, type, rates?}
const command_registrar faiz{"faiz", [](const json& a) -> result<json> {
  return answer(calc::interest_json(arg(a, "principal"), arg(a, "start"), arg(a, "end"), arg(a, "type"), rates_arg(a)));
}};

// iscilik: {giris, cikis, brutUcret, izinGun?, fmSaat?, haftaTatiliSaat?, genelTatilSaat?, constants?}
// Without constants, those of the exit year.
const command_registrar iscilik{"iscilik", [](const json& a) -> result<json> {
  json constants = arg(a, "constants");
  if (!constants.is_object()) {
    const auto exit = calendar_date::parse_iso(arg(a, "cikis").is_string() ? arg(a, "cikis").get<std::string>() : "");
    const int year = ld::labor_year(ld::builtin_snapshot(), exit ? exit->year() : year_arg(a));
    constants = shipped()["laborConstants"][std::to_string(year)];
  }
  return answer(calc::labour_json(a, constants));
}};

// infaz: the sentence-execution inputs.
const command_registrar infaz{"infaz", [](const json& a) -> result<json> { return answer(calc::sentence_json(a)); }};

// kapak: {inputs, rates?} → the cover account.
const command_registrar kapak{"kapak", [](const json& a) -> result<json> {
  return answer(calc::cover_account_json(arg(a, "inputs"), rates_arg(a)));
}};

// kapak-metin: {inputs, rates?, oranYazi?} → the text account; `oranYazi` is the fixed rate as typed.
const command_registrar kapak_metin{"kapak-metin", [](const json& a) -> result<json> {
  const json& inputs = arg(a, "inputs");
  auto account = answer(calc::cover_account_json(inputs, rates_arg(a)));
  if (!account) return account;
  const std::string type = inputs.is_object() && inputs.contains("faizTuru") && inputs["faizTuru"].is_string()
                               ? inputs["faizTuru"].get<std::string>()
                               : "yasal";
  const std::string rate = arg(a, "oranYazi").is_string() ? arg(a, "oranYazi").get<std::string>() : "";
  return json(calc::cover_account_text_json(inputs, *account, calc::cover_interest_label(type, rate)));
}};

// kapak-uyap: {rows: [{ad, deger}], collections: [{tarih, tutar}]} → the prefill.
const command_registrar kapak_uyap{"kapak-uyap", [](const json& a) -> result<json> {
  return calc::prefill_json(arg(a, "rows"), arg(a, "collections"));
}};

// tutar: {text} → the amount as an amount field reads it.
const command_registrar tutar{"tutar", [](const json& a) -> result<json> {
  return json(calc::parse_amount(arg(a, "text").is_string() ? arg(a, "text").get<std::string>() : ""));
}};

}  // namespace
}  // namespace doravek::cli
