#include "doravek/intake/attachments.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "doravek/intake/text.hpp"
#include "doravek/text/utf.hpp"

namespace doravek::intake {

std::vector<std::size_t> share_budget(const std::vector<std::size_t>& lengths, std::size_t budget) {
  std::vector<std::size_t> order(lengths.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengths[a] < lengths[b]; });
  std::vector<std::size_t> shares(lengths.size(), 0);
  std::size_t remaining = budget;
  std::size_t unvisited = lengths.size();
  for (const std::size_t i : order) {
    const std::size_t share = std::min(lengths[i], remaining / unvisited);
    shares[i] = share;
    remaining -= share;
    --unvisited;
  }
  return shares;
}

namespace {

struct placed {
  const attached_document* document;
  std::string text;  // as sent in this message
  bool cut_here = false;
};

// Keeps documents with text; new ones first, then the sent ones, each group in its own order. New
// documents are served from the budget first and the sent ones share what they leave.
std::vector<placed> allocate(const std::vector<attached_document>& documents, std::size_t budget, bool& mixed,
                             bool& all_sent) {
  std::vector<const attached_document*> fresh, sent;
  for (const auto& d : documents) {
    if (is_blank(d.text)) continue;
    (d.sent ? sent : fresh).push_back(&d);
  }
  mixed = !fresh.empty() && !sent.empty();
  all_sent = fresh.empty() && !sent.empty();
  std::vector<placed> out;
  const auto place_group = [&](const std::vector<const attached_document*>& group, std::size_t group_budget) {
    std::vector<std::size_t> lengths;
    for (const auto* d : group) lengths.push_back(text::utf16_length(d->text));
    const auto shares = share_budget(lengths, group_budget);
    std::size_t used = 0;
    for (std::size_t i = 0; i < group.size(); ++i) {
      used += shares[i];
      const bool cut = shares[i] < lengths[i];
      out.push_back({group[i], cut ? utf16_prefix(group[i]->text, shares[i]) : group[i]->text, cut});
    }
    return used;
  };
  if (mixed) {
    const std::size_t used = place_group(fresh, budget);
    place_group(sent, budget > used ? budget - used : 0);
  } else {
    place_group(fresh.empty() ? sent : fresh, budget);
  }
  return out;
}

}  // namespace

std::string with_attachment_context(std::string_view message, const std::vector<attached_document>& documents,
                                    std::size_t budget) {
  bool mixed = false, all_sent = false;
  const auto blocks = allocate(documents, budget, mixed, all_sent);
  if (blocks.empty()) return std::string(message);
  const std::size_t n = blocks.size();
  std::string out(message);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& block = blocks[i];
    const auto& d = *block.document;
    const bool carries_text = !block.text.empty();
    out += "\n\n[Ek doküman";
    if (n > 1) out += " " + std::to_string(i + 1) + "/" + std::to_string(n);
    out += ": " + d.name;
    if (d.pages) out += ", " + std::to_string(*d.pages) + " sayfa";
    if (carries_text && (block.cut_here || d.truncated)) {
      const auto thousands = std::llround(static_cast<double>(text::utf16_length(block.text)) / 1000.0);
      out += ", ilk ~" + std::to_string(thousands) + "K karakter";
    }
    if (d.ocr) out += ", taranmış belge: metin tanımayla okundu, karakter/rakam okuma hatası olabilir";
    if (d.sent)
      out += carries_text ? ", önceki bir mesajda eklendi"
                          : ", önceki bir mesajda eklendi; bu turda yer kalmadığı için metni gönderilmedi";
    out += "]:\n" + block.text;
  }
  if (mixed) {
    out +=
        "\n\n[Not: önce bu mesajla eklenen belgeler, sonra önceki mesajlarda eklenen belgeler geliyor. Önceki belgeler "
        "başka bir konuya ait olabilir; yalnız soruyla ilgiliyse kullanın.]";
  } else if (n > 1 && all_sent) {
    out += "\n\n[Not: bu " + std::to_string(n) +
           " belge sohbetin önceki mesajlarında eklendi ve farklı konulara ait olabilir; soruyla ilgili olanları "
           "kullanın, aynı uyuşmazlığa aitlerse aralarındaki süreç ilişkisini gözetin.]";
  } else if (n > 1) {
    out += "\n\n[Not: yukarıdaki " + std::to_string(n) +
           " ek belge aynı uyuşmazlığın parçalarıdır; aralarındaki süreç ilişkisini (dava dilekçesi, cevap, bilirkişi "
           "raporu, ara karar vb.) gözeterek birlikte değerlendirin.]";
  }
  return out;
}

std::string join_attachment_texts(const std::vector<attached_document>& documents, std::size_t budget) {
  std::vector<const attached_document*> with_text;
  for (const auto& d : documents)
    if (!is_blank(d.text)) with_text.push_back(&d);
  if (with_text.empty()) return "";
  if (with_text.size() == 1) return with_text.front()->text;
  bool mixed = false, all_sent = false;
  auto blocks = allocate(documents, budget, mixed, all_sent);
  std::erase_if(blocks, [](const placed& p) { return p.text.empty(); });
  std::string out;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i) out += "\n\n---\n\n";
    out += "[Belge " + std::to_string(i + 1) + "/" + std::to_string(blocks.size()) + ": " + blocks[i].document->name +
           "]\n" + blocks[i].text;
  }
  return out;
}

// --- attachment sets -------------------------------------------------------------------------

std::size_t per_message_maximum(std::string_view mode) {
  return mode == "sozlesme" ? 1 : attachment_set_max_documents;
}

admission admit(const std::vector<set_entry>& entries, std::string_view name, double size, std::string_view mode) {
  if (mode != "sozlesme") {
    const auto unsent = std::count_if(entries.begin(), entries.end(), [](const set_entry& e) { return !e.sent; });
    if (static_cast<std::size_t>(unsent) >= per_message_maximum(mode)) return {admission_kind::skip_full, 0};
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name && entries[i].size == size)
      return {entries[i].sent ? admission_kind::resend : admission_kind::present, i};
  }
  return {admission_kind::read, 0};
}

std::vector<std::size_t> indices_to_evict(const std::vector<set_entry>& entries, std::string_view mode) {
  std::vector<std::size_t> out;
  if (entries.empty()) return out;
  if (mode == "sozlesme") {
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) out.push_back(i);
    return out;
  }
  std::size_t count = entries.size();
  std::size_t characters = 0;
  for (const auto& e : entries) characters += e.text_units;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (count <= attachment_set_max_documents && characters <= attachment_set_max_characters) break;
    if (!entries[i].sent) continue;
    out.push_back(i);
    --count;
    characters -= entries[i].text_units;
  }
  return out;
}

std::string set_message(const std::vector<std::string>& failures, std::size_t skipped, std::string_view mode) {
  std::string out;
  for (std::size_t i = 0; i < failures.size(); ++i) {
    if (i) out += " · ";
    out += failures[i];
  }
  if (skipped) {
    if (!out.empty()) out += " · ";
    out += std::to_string(skipped) + " dosya eklenmedi: bir mesajla en fazla " +
           std::to_string(per_message_maximum(mode)) +
           " belge gönderilebilir. Kalanları sonraki mesajda ekleyin.";
  }
  return out;
}

}  // namespace doravek::intake
