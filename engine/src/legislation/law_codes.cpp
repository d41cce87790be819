#include "doravek/legislation/law_codes.hpp"

#include "doravek/text/turkish.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::legislation {
namespace {

// İYUK comes before IYUK: both fold alike and the dotted spelling is the one shown.
constexpr law_code table[] = {
    {"TCK", "Türk Ceza Kanunu", 5237, true, true},
    {"CMK", "Ceza Muhakemesi Kanunu", 5271, true, true},
    {"TMK", "Türk Medeni Kanunu", 4721, true, true},
    {"MK", "Türk Medeni Kanunu", 4721, false, true},
    {"TBK", "Türk Borçlar Kanunu", 6098, true, true},
    {"HMK", "Hukuk Muhakemeleri Kanunu", 6100, true, true},
    {"TTK", "Türk Ticaret Kanunu", 6102, true, true},
    {"İİK", "İcra ve İflas Kanunu", 2004, true, true},
    {"HUMK", "Hukuk Usulü Muhakemeleri Kanunu (Mülga)", 1086, true, true},
    {"CMUK", "Ceza Muhakemeleri Usulü Kanunu (Mülga)", 1412, true, true},
    {"BK", "Borçlar Kanunu (Mülga)", 818, true, true},
    {"KTK", "Karayolları Trafik Kanunu", 2918, true, true},
    {"KVKK", "Kişisel Verilerin Korunması Kanunu", 6698, true, true},
    {"İYUK", "İdari Yargılama Usulü Kanunu", 2577, true, true},
    {"IYUK", "İdari Yargılama Usulü Kanunu", 2577, true, true},
    {"SMK", "Sınai Mülkiyet Kanunu", 6769, true, true},
    {"AY", "Anayasa", 2709, true, false},
    {"İşK", "İş Kanunu", 0, true, false},
    {"TKHK", "Tüketicinin Korunması Hakkında Kanun", 0, true, false},
    {"VUK", "Vergi Usul Kanunu", 0, true, false},
    {"SSGSSK", "Sosyal Sigortalar ve Genel Sağlık Sigortası Kanunu", 0, true, false},
    {"AvK", "Avukatlık Kanunu", 0, true, false},
    {"CGTİK", "Ceza ve Güvenlik Tedbirlerinin İnfazı Hakkında Kanun", 0, true, false},
    {"KabK", "Kabahatler Kanunu", 0, true, false},
    {"RKHK", "Rekabetin Korunması Hakkında Kanun", 0, true, false},
    {"KİK", "Kamu İhale Kanunu", 0, true, false},
    {"KİSK", "Kamu İhale Sözleşmeleri Kanunu", 0, true, false},
    {"İSGK", "İş Sağlığı ve Güvenliği Kanunu", 0, true, false},
    {"KMK", "Kat Mülkiyeti Kanunu", 0, true, false},
    {"6284SK", "Ailenin Korunması ve Kadına Karşı Şiddetin Önlenmesine Dair Kanun", 0, true, false},
    {"KamK", "Kamulaştırma Kanunu", 0, true, false},
    {"İmarK", "İmar Kanunu", 0, true, false},
    {"BelK", "Belediye Kanunu", 0, true, false},
    {"BankK", "Bankacılık Kanunu", 0, true, false},
    {"SPKn", "Sermaye Piyasası Kanunu", 0, true, false},
    {"SigK", "Sigortacılık Kanunu", 0, true, false},
};

bool same_code(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size())
    if (fold_code_char(text::next_code_point(a, i)) != fold_code_char(text::next_code_point(b, j))) return false;
  return i == a.size() && j == b.size();
}

}  // namespace

char32_t fold_code_char(char32_t c) {
  const char32_t lower = text::lower_tr(c);
  return lower == U'ı' ? U'i' : lower;
}

std::span<const law_code> law_codes() { return table; }

const law_code* find_law_by_number(int number) {
  if (number <= 0) return nullptr;
  for (const law_code& entry : table)
    if (entry.number == number) return &entry;
  return nullptr;
}

const law_code* find_law_code(std::string_view code) {
  for (const law_code& entry : table)
    if (same_code(entry.code, code)) return &entry;
  return nullptr;
}

}  // namespace doravek::legislation
