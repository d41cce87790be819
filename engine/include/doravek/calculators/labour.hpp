#pragma once
// Gross labour receivables at the end of employment: severance (capped by the ceiling in force on
// the exit day), notice pay, unused annual leave, overtime, weekly rest day and public holiday work.
#include <cstdint>
#include <optional>

#include "doravek/legaldata/calendar_date.hpp"
#include "doravek/legaldata/snapshot.hpp"
#include "doravek/result.hpp"

namespace doravek::calculators {

struct labour_inputs {
  std::optional<calendar_date> giris;
  std::optional<calendar_date> cikis;
  double brut_ucret = 0;  // monthly gross wage
  double izin_gun = 0;    // unused annual leave days
  double fazla_mesai_saat = 0;
  double hafta_tatili_saat = 0;
  double genel_tatil_saat = 0;
};

struct service_length {
  int yil = 0, ay = 0, gun = 0;
  std::int64_t toplam_gun = 0;
};

struct severance_pay {
  double yillik_birim = 0;
  bool tavana_takildi = false;
  double tutar = 0;
  double tavan = 0;
  std::optional<calendar_date> tavan_donemi;  // start of the ceiling period used
};

struct notice_pay {
  int hafta_sayisi = 0;
  int gun_sayisi = 0;
  double tutar = 0;
};

struct leave_pay {
  double gun_sayisi = 0;
  double tutar = 0;
};

struct hourly_item {
  double saat = 0;
  double saat_basi_zamli = 0;
  double tutar = 0;
};

struct labour_result {
  service_length hizmet_suresi;
  double gunluk_ucret = 0;
  double saatlik_ucret = 0;
  severance_pay kidem;
  notice_pay ihbar;
  leave_pay yillik_izin;
  hourly_item fazla_mesai, hafta_tatili, genel_tatil;
  double toplam = 0;
};

// Error code GECERSIZ_GIRDI.
result<labour_result> labour_receivables(const labour_inputs& inputs, const legaldata::labor_constants& constants);

}  // namespace doravek::calculators
