/*
 * Holds the sample petition as lines paired with the kind name the layout classifier should give
 * each. The table covers a court heading, blank lines, padded labels, an indented identity line, a
 * section label, numbered items, body text, signature lines after the closing request and an
 * attachment list. The last item holds "]]>" so the writer's CDATA splitting is exercised.
 */
#pragma once
// A realistic petition used by the layout and writer tests, with the kind of each of its lines.
#include <string>
#include <utility>
#include <vector>

namespace doravek::udf::testing {

// Built once on first use as a function-local static and returned by reference, so every caller
// shares the same table.
inline const std::vector<std::pair<std::string, std::string>>& petition_lines() {
  static const std::vector<std::pair<std::string, std::string>> lines = {
      {"ANKARA NÖBETÇİ ASLİYE HUKUK MAHKEMESİ'NE", "mahkeme"},
      {"", "bos"},
      {"DAVACI          : Ayşe YILMAZ (T.C. Kimlik No: 12345678901)", "etiket"},
      {"                  Atatürk Bulvarı No: 10 Çankaya/ANKARA", "kimlik"},
      {"VEKİLİ          : Av. Mehmet KAYA", "etiket"},
      {"DAVALI          : Örnek İnşaat A.Ş.", "etiket"},
      {"KONU            : Alacak davası hakkında dilekçemizdir.", "etiket"},
      {"", "bos"},
      {"AÇIKLAMALAR     :", "bolum"},
      {"", "bos"},
      {"1. Müvekkil ile davalı arasında 01.02.2023 tarihli eser sözleşmesi imzalanmıştır.", "madde"},
      {"2. Davalı edimini süresinde yerine getirmemiş, ihtarname de sonuçsuz kalmıştır.", "madde"},
      {"Bu nedenlerle işbu davayı açma zorunluluğu doğmuştur; ayrıntılar dosyadadır.", "govde"},
      {"HUKUKİ SEBEPLER : TBK ve ilgili mevzuat.", "etiket"},
      {"HUKUKİ DELİLLER : Sözleşme, tanık, bilirkişi incelemesi ve her türlü yasal delil.", "etiket"},
      {"", "bos"},
      {"SONUÇ VE İSTEM  : Davanın kabulüne karar verilmesini saygılarımızla arz ve talep ederiz.", "etiket"},
      {"", "bos"},
      {"                                                  Davacı Vekili", "imza"},
      {"                                                  Av. Mehmet KAYA", "imza"},
      {"EKLER:", "bolum"},
      {"1- Vekaletname", "madde"},
      {"2- Sözleşme örneği ]]> ve ekleri", "madde"},
  };
  return lines;
}

inline std::string petition_text() {
  std::string text;
  // The separator goes before every line but the first, so n lines give n−1 line breaks and no
  // trailing break; empty entries become empty lines between them.
  for (std::size_t i = 0; i < petition_lines().size(); ++i) text += (i ? "\n" : "") + petition_lines()[i].first;
  return text;
}

}  // namespace doravek::udf::testing
