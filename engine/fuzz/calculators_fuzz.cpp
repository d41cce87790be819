// Calculator inputs come from the interface's forms and from mirrored UYAP rows, and reference data
// from the backend: all of it is outside input. Any JSON and any text must give a result or an
// error value, never a throw (the WebAssembly build aborts on one), and a computed sentence never
// releases before its start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doravek/calculators/json.hpp"
#include "doravek/calculators/money.hpp"

namespace calc = doravek::calculators;
using nlohmann::json;

namespace {

const json& pick(const json& value, const char* key) {
  static const json none;
  return value.is_object() && value.contains(key) ? value[key] : none;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  (void)calc::parse_amount(input);
  (void)calc::parse_decimal_comma(input);

  const json value = json::parse(input, nullptr, false);
  if (value.is_discarded()) return 0;
  const json& rates = pick(value, "rates");

  (void)calc::court_fees_json(pick(value, "value"), rates).dump();
  (void)calc::attorney_fee_json(pick(value, "value"), pick(value, "steps")).dump();
  (void)calc::vat_json(pick(value, "value"), pick(value, "rate")).dump();
  (void)calc::interest_json(pick(value, "principal"), pick(value, "start"), pick(value, "end"), pick(value, "type"),
                            rates)
      .dump(-1, ' ', false, json::error_handler_t::replace);
  (void)calc::labour_json(value, pick(value, "constants")).dump();

  const json sentence = calc::sentence_json(value);
  if (sentence.contains("ks") && sentence["ks"].is_object() && sentence["ks"]["gun"].get<std::int64_t>() < 0)
    std::abort();

  const json account = calc::cover_account_json(value, rates);
  (void)calc::cover_account_text_json(value, account, "Yasal faiz (3095 sk. m.1)");
  (void)calc::cover_account_text_json(value, value, "");
  (void)calc::prefill_json(pick(value, "rows"), pick(value, "tahsilatlar")).dump(-1, ' ', false,
                                                                                  json::error_handler_t::replace);
  return 0;
}
