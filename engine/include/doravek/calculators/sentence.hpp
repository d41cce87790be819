#pragma once
// Sentence execution for an adult convict under the execution law (5275), its transitional
// articles, the terrorism law and the recidivism rules: conditional release, supervised release,
// the early supervised release of the 2023 transitional rule, and the end of a fixed term. The
// rules are fixed in the program; every rule that changes a figure leaves a Turkish sentence.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/legaldata/calendar_date.hpp"
#include "doravek/result.hpp"

namespace doravek::calculators {

// A share of the sentence, kept as a fraction so that 2/3 is compared exactly.
struct sentence_ratio {
  int num = 1, den = 2;
};

struct sentence_category {
  std::string_view id, group, label;
  sentence_ratio oran;
  std::string_view dayanak;
  bool cocuga_karsi_olabilir = false, m108_9 = false, gec9_4 = false, m107_16 = false, teror = false;
  // excluded from transitional articles 6/1, 6/2 and 10/6
  bool haric_6_1 = false, haric_6_2 = false, haric_10_6 = false;
  std::string_view note;  // shown above the form; may be empty
};

std::span<const sentence_category> sentence_categories();
const sentence_category* find_sentence_category(std::string_view id);
// Group names in display order.
std::span<const std::string_view> sentence_category_groups();

enum class penalty_kind { sureli, muebbet, agir_muebbet };
enum class recidivism { yok, ilk, ikinci };
enum class special_status { yok, kadin_0_6, agir_hasta, yas70, yas65_agir_hasta };

struct sentence_inputs {
  std::string suc_turu = "genel";
  penalty_kind ceza_turu = penalty_kind::sureli;
  std::int64_t ceza_yil = 10, ceza_ay = 0, ceza_gun = 0;
  bool birden_fazla_ceza = false;
  std::optional<calendar_date> hapis_baslangic;  // nothing or a date that is not ok(): invalid
  std::int64_t mahsup_gun = 0;
  std::optional<calendar_date> suc_tarihi;       // nothing: not given; not ok(): given but invalid
  bool orgut_faaliyeti = false;
  recidivism tekerrur = recidivism::yok;
  special_status ozel_durum = special_status::yok;
};

struct conditional_release {
  calendar_date tarih{1970, 1, 1};
  std::int64_t gun = 0;  // days in prison until then, from the computation start
  std::string yazi, dayanak;
};

struct supervised_release {
  calendar_date tarih{1970, 1, 1};
  int kapi_ay = 0;  // months before conditional release
  std::string dayanak, aciklama;
};

struct early_supervised_release {
  calendar_date tarih{1970, 1, 1};
  int kapi_ay = 0;
  std::string dayanak, kosul;
};

struct sentence_result {
  calendar_date baslangic{1970, 1, 1};
  std::optional<calendar_date> ceza_bitis;  // fixed terms only
  std::optional<std::int64_t> toplam_gun;   // fixed terms only
  std::optional<conditional_release> ks;    // nothing: conditional release does not apply
  std::optional<supervised_release> ds;
  std::optional<early_supervised_release> ds_erken;
  std::vector<std::string> uygulananlar;
  std::vector<std::string> uyarilar;
};

// Error code GECERSIZ_GIRDI.
result<sentence_result> sentence_execution(const sentence_inputs& inputs);

// "10 yıl 2 gün": years of 365 days, months of 30, parts of zero left out, "0 gün" for nothing.
std::string sentence_duration_text(std::int64_t days);

// Shown under every result, and under the form.
std::span<const std::string_view> sentence_result_notes();
std::span<const std::string_view> sentence_form_notes();

}  // namespace doravek::calculators
