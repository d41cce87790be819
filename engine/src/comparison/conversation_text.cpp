// A stored comparison as the assistant reads it in a conversation's context.
#include "doravek/comparison/comparison.hpp"

namespace doravek::comparison {

std::string conversation_text(std::string_view old_name, std::string_view new_name, const result& compared) {
  std::string out = "Karşılaştırılan belgeler: \"";
  out.append(old_name).append("\" (eski) ↔ \"").append(new_name).append("\" (yeni)");
  // A cut comparison says so: silence about the rest would read as "the rest is the same".
  const std::string cut_note = "\nNot: Belgeler uzun olduğu için yalnız ilk " + std::to_string(clause_limit) +
                               " paragraf karşılaştırıldı; kalanı karşılaştırılmadı.";
  const summary& c = compared.counts;
  if (c.differences() == 0) {
    if (compared.truncated) return out + cut_note + "\nKarşılaştırılan kısımda fark bulunamadı.";
    return out + "\nİki belge arasında fark bulunamadı.";
  }
  out += "\nÖzet: " + std::to_string(c.added) + " ekleme, " + std::to_string(c.removed) + " çıkarma, " +
         std::to_string(c.changed) + " değişiklik";
  if (compared.truncated) out += cut_note;
  out += "\n\nFarklar:";
  std::size_t lines = 0;
  for (const row& r : compared.rows) {
    if (r.type == row_type::equal) continue;
    if (lines == conversation_difference_lines) {
      out += "\n… (fark listesi kırpıldı)";
      break;
    }
    ++lines;
    if (r.type == row_type::changed) out.append("\n- [Değişti] Eski: ").append(r.old_text).append(" → Yeni: ").append(r.new_text);
    else if (r.type == row_type::added) out.append("\n- [Eklendi] ").append(r.new_text);
    else out.append("\n- [Çıkarıldı] ").append(r.old_text);
  }
  return out;
}

}  // namespace doravek::comparison
