#include "doravek/calculators/cover_account.hpp"

#include <algorithm>
#include <cmath>

#include "doravek/calculators/interest.hpp"
#include "doravek/calculators/money.hpp"
#include "doravek/legaldata/calendar_date.hpp"
#include "doravek/text/turkish.hpp"

namespace doravek::calculators {

namespace {

bool contains(const std::string& text, std::string_view word) { return text.find(word) != std::string::npos; }

// `first` somewhere before `second`.
bool in_order(const std::string& text, std::string_view first, std::string_view second) {
  const auto at = text.find(first);
  return at != std::string::npos && text.find(second, at + first.size()) != std::string::npos;
}

}  // namespace

result<cover_result> cover_account(const cover_inputs& in, const std::vector<legaldata::interest_period>& rates) {
  const auto invalid = [](const char* message) { return fail("kapak.gecersiz", "calculators", message); };
  if (!(in.asil_alacak > 0)) return invalid("Asıl alacak girin.");
  const auto enforcement = calendar_date::parse_iso(in.takip_tarihi);
  const auto account_day = calendar_date::parse_iso(in.hesap_tarihi);
  if (!enforcement || !account_day) return invalid("Takip ve hesap tarihini girin.");
  if (*account_day < *enforcement) return invalid("Hesap tarihi takip tarihinden önce olamaz.");
  const bool fixed_rate = in.faiz_turu == "sabit";
  if (fixed_rate && !(in.sabit_oran > 0)) return invalid("Sözleşmedeki yıllık faiz oranını girin.");

  cover_result out;
  double principal = in.asil_alacak;
  double pre_interest = std::max(0.0, in.islemis_faiz);
  double costs = std::max(0.0, in.masraf + in.vekalet_ucreti);
  double post_interest = 0;
  double accrued_total = 0;
  double applied_total = 0;
  const auto step = [&](const calendar_date& day, std::string event) {
    out.adimlar.push_back({day.iso(), std::move(event), round_kurus(principal),
                           round_kurus(pre_interest + post_interest), round_kurus(costs)});
  };
  step(*enforcement, "Takip");

  const auto accrue = [&](const calendar_date& from, const calendar_date& to) {
    if (!(from < to) || !(principal > 0)) return;
    double amount = 0;
    if (fixed_rate) {
      amount = principal * in.sabit_oran * static_cast<double>(days_between(from, to).value) / 365.0;
    } else {
      const auto computed = interest(principal, from, to, in.faiz_turu, rates);
      if (!computed) {
        out.uyarilar.push_back(from.dmy() + " ile " + to.dmy() + " arası faiz hesaplanamadı: " +
                               computed.error().message);
        return;
      }
      amount = computed->toplam_faiz;
      if (computed->uyari &&
          std::find(out.uyarilar.begin(), out.uyarilar.end(), *computed->uyari) == out.uyarilar.end())
        out.uyarilar.push_back(*computed->uyari);
    }
    post_interest += amount;
    accrued_total += amount;
  };

  struct dated {
    calendar_date day;
    double amount;
  };
  std::vector<dated> collections;
  for (const auto& c : in.tahsilatlar) {
    const auto day = calendar_date::parse_iso(c.tarih);
    if (day && std::isfinite(c.tutar) && c.tutar > 0) collections.push_back({*day, c.tutar});
  }
  std::stable_sort(collections.begin(), collections.end(),
                   [](const dated& a, const dated& b) { return a.day < b.day; });

  calendar_date accrued_to = *enforcement;
  for (const auto& c : collections) {
    if (*account_day < c.day) {
      out.uyarilar.push_back(c.day.dmy() + " tarihli tahsilat hesap tarihinden sonra, hesaba katılmadı.");
      continue;
    }
    const calendar_date day = std::max(c.day, *enforcement);
    accrue(accrued_to, day);
    accrued_to = std::max(accrued_to, day);
    double left = c.amount;
    for (double* balance : {&costs, &pre_interest, &post_interest, &principal}) {
      const double taken = std::min(left, std::max(0.0, *balance));
      *balance -= taken;
      left -= taken;
    }
    applied_total += c.amount - left;
    if (left > 0.005)
      out.uyarilar.push_back(c.day.dmy() + " tahsilatından " + format_amount(left) +
                             " TL borcu aşıyor, iade ya da fazla ödeme olarak ayrıca değerlendirin.");
    step(day, "Tahsilat " + format_amount(c.amount) + " TL");
  }
  accrue(accrued_to, *account_day);
  step(*account_day, "Hesap tarihi");
  out.uyarilar.push_back(
      "Tahsil harcı, cezaevi harcı ve takipten sonra eklenen masraflar hesaba dahil değildir; UYAP’taki dosya "
      "hesabından ekleyin.");

  out.takip_sonrasi_faiz = round_kurus(accrued_total);
  out.tahsilat_toplam = round_kurus(applied_total);
  // The remaining total is the sum of the rounded balances, so that the account's lines add up.
  out.kalan.asil = round_kurus(principal);
  out.kalan.islemis_faiz = round_kurus(pre_interest);
  out.kalan.takip_sonrasi_faiz = round_kurus(post_interest);
  out.kalan.masraf = round_kurus(costs);
  out.kalan.toplam =
      round_kurus(out.kalan.asil + out.kalan.islemis_faiz + out.kalan.takip_sonrasi_faiz + out.kalan.masraf);
  return out;
}

std::string cover_interest_label(const std::string& type, const std::string& rate_percent_text) {
  if (type == "sabit") {
    const std::string_view rate = text::trim(rate_percent_text);
    return "Sözleşmedeki oran (%" + (rate.empty() ? std::string("?") : std::string(rate)) + ")";
  }
  return std::string(legaldata::interest_type_label(type));
}

std::string cover_account_text(const cover_inputs& in, const cover_result& r, const std::string& interest_label) {
  const auto day = [](const std::string& iso) {
    const auto parsed = calendar_date::parse_iso(iso);
    return parsed ? parsed->dmy() : iso;
  };
  std::vector<std::string> lines;
  if (in.kunye && !in.kunye->empty()) lines.push_back(*in.kunye);
  lines.push_back("KAPAK HESABI (" + day(in.hesap_tarihi) + " itibarıyla)");
  lines.push_back("Takip tarihi: " + day(in.takip_tarihi) + " · Faiz: " + interest_label);
  lines.push_back("");
  lines.push_back("Asıl alacak: " + format_amount(in.asil_alacak) + " TL");
  lines.push_back("İşlemiş faiz (takip öncesi): " + format_amount(std::max(0.0, in.islemis_faiz)) + " TL");
  lines.push_back("Takip sonrası faiz: " + format_amount(r.takip_sonrasi_faiz) + " TL");
  lines.push_back("Masraf ve vekalet ücreti: " + format_amount(std::max(0.0, in.masraf + in.vekalet_ucreti)) + " TL");
  lines.push_back("Tahsilatlar: -" + format_amount(r.tahsilat_toplam) + " TL");
  lines.push_back("");
  lines.push_back("KALAN BORÇ: " + format_amount(r.kalan.toplam) + " TL");
  lines.push_back("  asıl alacak " + format_amount(r.kalan.asil) + " · işlemiş faiz " +
                  format_amount(r.kalan.islemis_faiz) + " · takip sonrası faiz " +
                  format_amount(r.kalan.takip_sonrasi_faiz) + " · masraf " + format_amount(r.kalan.masraf));
  lines.push_back("");
  lines.push_back(
      "Kısmi tahsilatlar TBK m.100 uyarınca önce masraf ve faize, kalanı asıl alacağa mahsup edilmiştir.");
  for (const auto& note : r.uyarilar) lines.push_back("Not: " + note);
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  return text;
}

cover_prefill prefill_from_uyap(const std::vector<uyap_account_row>& rows, const std::vector<collection>& collections) {
  cover_prefill out;
  std::optional<double> principal, pre_interest, attorney, cost_total;
  double cost_sum = 0;
  for (const auto& row : rows) {
    if (!std::isfinite(row.deger) || !(row.deger > 0)) continue;
    const std::string name = text::fold(row.ad);  // Turkish lower case, marks dropped: ı and i alike
    if (!principal && contains(name, "asil alacak")) principal = row.deger;
    if (!pre_interest && (contains(name, "islemis faiz") || contains(name, "takip oncesi faiz")))
      pre_interest = row.deger;
    if (!attorney && contains(name, "vekalet")) attorney = row.deger;
    const bool total = in_order(name, "toplam", "masraf") || in_order(name, "toplam", "gider") ||
                       in_order(name, "masraf", "toplam") || in_order(name, "gider", "toplam");
    if (total && !cost_total) cost_total = row.deger;
    const bool cost = contains(name, "masraf") || contains(name, "gider") || contains(name, "harc") ||
                      contains(name, "tebligat") || contains(name, "posta");
    if (cost && !contains(name, "toplam") && !contains(name, "tahsil harc") && !contains(name, "cezaevi") &&
        !contains(name, "vekalet"))
      cost_sum += row.deger;
  }
  out.asil_alacak = principal.value_or(0);
  out.islemis_faiz = pre_interest.value_or(0);
  out.vekalet_ucreti = attorney.value_or(0);
  out.masraf = cost_total ? *cost_total : round_kurus(cost_sum);
  for (const auto& c : collections)
    if (calendar_date::parse_iso(c.tarih) && std::isfinite(c.tutar) && c.tutar > 0) out.tahsilatlar.push_back(c);
  return out;
}

}  // namespace doravek::calculators
