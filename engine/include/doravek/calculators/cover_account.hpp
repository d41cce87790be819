#pragma once
// The cover account of an enforcement file: what the debtor still owes on a day, after interest
// since the enforcement and partial collections applied in the order of TBK m.100 (costs, interest
// before the enforcement, interest after it, principal last). Each step is kept so that a lawyer can
// follow the account; anything left out of it becomes a note.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "doravek/legaldata/snapshot.hpp"
#include "doravek/result.hpp"

namespace doravek::calculators {

struct collection {
  std::string tarih;  // YYYY-MM-DD; entries with another form are ignored
  double tutar = 0;
};

struct cover_inputs {
  double asil_alacak = 0;
  double islemis_faiz = 0;
  double masraf = 0;
  double vekalet_ucreti = 0;
  std::string takip_tarihi;  // YYYY-MM-DD
  std::string hesap_tarihi;  // YYYY-MM-DD
  std::string faiz_turu = "yasal";  // yasal, kanuni_temerrut, ticari_temerrut, avans or sabit
  double sabit_oran = 0;            // fraction per year, for `sabit`
  std::vector<collection> tahsilatlar;
  std::optional<std::string> kunye;  // names the file when the account was prefilled from UYAP
};

struct cover_step {
  std::string tarih;  // YYYY-MM-DD
  std::string olay;
  double asil = 0, faiz = 0, masraf = 0;
};

struct cover_balance {
  double asil = 0, islemis_faiz = 0, takip_sonrasi_faiz = 0, masraf = 0, toplam = 0;
};

struct cover_result {
  double takip_sonrasi_faiz = 0;  // all interest accrued after the enforcement
  double tahsilat_toplam = 0;     // the part of the collections the debt absorbed
  cover_balance kalan;
  std::vector<cover_step> adimlar;
  std::vector<std::string> uyarilar;
};

// The error's message is the Turkish text to show (`hata`).
result<cover_result> cover_account(const cover_inputs& inputs,
                                   const std::vector<legaldata::interest_period>& interest_rates);

// "Sözleşmedeki oran (%24)" for `sabit` (the rate as typed, "?" when empty), else the type's label.
std::string cover_interest_label(const std::string& type, const std::string& rate_percent_text);

// The plain-text account to paste into a petition or message.
std::string cover_account_text(const cover_inputs& inputs, const cover_result& result,
                               const std::string& interest_label);

struct uyap_account_row {
  std::string ad;
  double deger = 0;
};

struct cover_prefill {
  double asil_alacak = 0, islemis_faiz = 0, masraf = 0, vekalet_ucreti = 0;
  std::vector<collection> tahsilatlar;
};

// From a mirrored enforcement file's account rows and collections.
cover_prefill prefill_from_uyap(const std::vector<uyap_account_row>& rows, const std::vector<collection>& collections);

}  // namespace doravek::calculators
