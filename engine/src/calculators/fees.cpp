#include "doravek/calculators/fees.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "doravek/calculators/money.hpp"

namespace doravek::calculators {

namespace {

double rate_of(const legaldata::fee_rate_table& rates, const char* key) {
  const auto found = rates.find(key);
  return found == rates.end() ? 0.0 : found->second;
}

std::string percent_text(double percentage) {
  return "%" + whole_number_text(percentage);
}

}  // namespace

court_fee_result court_fees(double value, const legaldata::fee_rate_table& rates) {
  const double decision = std::max(value * rate_of(rates, "karar_orani"), rate_of(rates, "maktu_karar_harci"));
  const double advance = decision * rate_of(rates, "pesin_orani");
  const double filing = rate_of(rates, "basvurma_harci");
  return {value,
          round_kurus(decision),
          round_kurus(advance),
          round_kurus(filing),
          round_kurus(advance + filing),
          round_kurus(decision - advance)};
}

attorney_fee_result attorney_fee(double value, const std::vector<legaldata::tariff_step>& steps) {
  attorney_fee_result result;
  result.dava_degeri = value;
  if (!(value > 0)) return result;
  double remaining = value;
  double lower = 0;
  double total = 0;
  for (const auto& step : steps) {
    const double width = step.upper_limit ? *step.upper_limit - lower : std::numeric_limits<double>::infinity();
    const double portion = std::min(remaining, width);
    if (!(portion > 0)) break;
    const double amount = portion * step.percentage / 100.0;
    total += amount;
    const std::string label =
        step.upper_limit ? format_lira_short(lower) + " – " + format_lira_short(*step.upper_limit) + " (" +
                               percent_text(step.percentage) + ")"
                         : format_lira_short(lower) + " ve üzeri (" + percent_text(step.percentage) + ")";
    result.detay.push_back({label, round_kurus(amount)});
    remaining -= portion;
    if (!step.upper_limit) break;
    lower = *step.upper_limit;
    if (!(remaining > 0)) break;
  }
  result.vekalet_ucreti = round_kurus(total);
  return result;
}

vat_result vat(double base, double rate_percent) {
  const double tax = base * rate_percent / 100.0;
  return {base, rate_percent, round_kurus(tax), round_kurus(base + tax)};
}

}  // namespace doravek::calculators
