#pragma once
// The calculators' JSON forms, shared by the WebAssembly glue and the command-line tool. Field
// names are the interface's. Every function takes already parsed JSON of any shape and never
// throws: fields of the wrong type count as absent.
//
//   courtFees → {davaDegeri, karar_ve_ilam_harci, pesin_harc, basvurma_harci, toplam_pesin, bakiye_harc}
//   attorneyFee → {davaDegeri, vekalet_ucreti, detay: [{dilim, tutar}]}
//   vat → {matrah, oran, kdv, toplam}
//   interest → {anapara, faizTuru, baslangic, bitis, toplamFaiz, toplam,
//               dilimler: [{baslangic, bitis, oran, gunSayisi, tutar}], uyari?} | {kod, mesaj}
//   labourReceivables → {hizmetSuresi: {yil, ay, gun, toplamGun}, gunlukUcret, saatlikUcret,
//               kidem: {yillikBirim, tavanaTakildi, tutar, tavan, tavanDonemi}, ihbar: {haftaSayisi,
//               gunSayisi, tutar}, yillikIzin: {gunSayisi, tutar}, fazlaMesai, haftaTatili,
//               genelTatili: {saat, saatBasiZamli, tutar}, toplam} | {kod, mesaj}
//   sentenceExecution → {baslangic, cezaBitis, toplamGun, ks: {tarih, gun, yazi, dayanak} | null,
//               ds: {tarih, kapiAy, dayanak, aciklama} | null, dsErken: {tarih, kapiAy, dayanak,
//               kosul} | null, uygulananlar, uyarilar} | {kod, mesaj}
//   coverAccount → {takipSonrasiFaiz, tahsilatToplam, kalan: {asil, islemisFaiz, takipSonrasiFaiz,
//               masraf, toplam}, adimlar: [{tarih, olay, asil, faiz, masraf}], uyarilar} | {hata}
//   prefillFromUyap → {asilAlacak, islemisFaiz, masraf, vekaletUcreti, tahsilatlar: [{tarih, tutar}]}
// Dates are YYYY-MM-DD; amounts are numbers rounded to kuruş.
#include <string>

#include <nlohmann/json.hpp>

namespace doravek::calculators {

using nlohmann::json;

// `rates`: the year's fee rates {karar_orani, ...}.
json court_fees_json(const json& value, const json& rates);
// `steps`: [{upperLimit | null, percentage}].
json attorney_fee_json(const json& value, const json& steps);
json vat_json(const json& base, const json& rate_percent);
// `principal`: a number, or the text as typed ("150.000,50"). `rates`: the snapshot's interestRates.
json interest_json(const json& principal, const json& start, const json& end, const json& type, const json& rates);
// `inputs`: {giris, cikis, brutUcret, izinGun, fmSaat, haftaTatiliSaat, genelTatilSaat};
// `constants`: the exit year's laborConstants.
json labour_json(const json& inputs, const json& constants);
// `inputs`: {sucTuru, cezaTuru, cezaYil, cezaAy, cezaGun, birdenFazlaCeza, hapisBaslangic,
// mahsupGun, sucTarihi, orgutFaaliyeti, tekerrur, ozelDurum}.
json sentence_json(const json& inputs);
// [{id, group, label, ratio, basis, note}] in display order.
json sentence_categories_json();
// `inputs`: {asilAlacak, islemisFaiz, masraf, vekaletUcreti (numbers or typed text), takipTarihi,
// hesapTarihi, faizTuru, sabitOran, tahsilatlar: [{tarih, tutar}], kunye?}.
json cover_account_json(const json& inputs, const json& rates);
std::string cover_account_text_json(const json& inputs, const json& result, const std::string& interest_label);
// `rows`: [{ad, deger}] (deger a number or typed text); `collections`: [{tarih, tutar}].
json prefill_json(const json& rows, const json& collections);

}  // namespace doravek::calculators
