#pragma once
// Court fees, the attorney minimum fee by tariff brackets, and VAT on a fee. Every figure is rounded
// to kuruş where it is produced; sums are rounded from the unrounded parts.
#include <string>
#include <vector>

#include "doravek/legaldata/snapshot.hpp"

namespace doravek::calculators {

struct court_fee_result {
  double dava_degeri = 0;
  double karar_ve_ilam_harci = 0;  // the decision fee, never below the fixed minimum
  double pesin_harc = 0;           // the share paid when filing
  double basvurma_harci = 0;
  double toplam_pesin = 0;
  double bakiye_harc = 0;          // due after the decision
};

// Missing keys of the year's rates count as 0.
court_fee_result court_fees(double value, const legaldata::fee_rate_table& rates);

struct fee_bracket_row {
  std::string dilim;  // "₺0 – ₺600.000 (%16)", "₺18.600.000 ve üzeri (%1)"
  double tutar = 0;
};

struct attorney_fee_result {
  double dava_degeri = 0;
  double vekalet_ucreti = 0;
  std::vector<fee_bracket_row> detay;
};

// Marginal: each bracket's percentage applies only to the part of the value inside it.
attorney_fee_result attorney_fee(double value, const std::vector<legaldata::tariff_step>& steps);

struct vat_result {
  double matrah = 0;
  double oran = 0;  // percent
  double kdv = 0;
  double toplam = 0;
};

vat_result vat(double base, double rate_percent);

}  // namespace doravek::calculators
