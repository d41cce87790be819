#include "doravek/office/compound_file.hpp"

#include <algorithm>
#include <limits>

#include "bytes.hpp"

namespace doravek::office {
namespace {

constexpr std::uint32_t end_of_chain = 0xFFFFFFFE;
constexpr std::uint32_t no_entry = 0xFFFFFFFF;
constexpr std::uint64_t to_chain_end = std::numeric_limits<std::uint64_t>::max();
constexpr unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::size_t directory_entry_size = 128;

unexpected broken() {
  return fail("office.bad_compound_file", "office", "Birleşik belge dosyası bozuk.");
}

char16_t ascii_upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

bool same_name(const std::u16string& stored, std::string_view wanted) {
  if (stored.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < stored.size(); ++i)
    if (ascii_upper(stored[i]) != ascii_upper(static_cast<unsigned char>(wanted[i]))) return false;
  return true;
}

// Follows a chain through an allocation table over fixed-size blocks held in `area`. A chain that
// leaves the table, visits a block twice or runs out of bytes is an error, never a long loop.
result<std::string> follow(std::string_view area, std::size_t block_size, std::size_t area_offset,
                           const std::vector<std::uint32_t>& table, std::uint32_t start,
                           std::uint64_t size) {
  std::string out;
  if (size != to_chain_end) {
    if (size > area.size()) return broken();
    out.reserve(static_cast<std::size_t>(size));
  }
  std::vector<bool> visited(table.size());
  std::uint32_t block = start;
  while (size == to_chain_end ? block != end_of_chain : out.size() < size) {
    if (block >= table.size() || visited[block]) return broken();
    visited[block] = true;
    const std::size_t offset = area_offset + std::size_t{block} * block_size;
    std::size_t wanted = block_size;
    if (size != to_chain_end) wanted = std::min<std::uint64_t>(wanted, size - out.size());
    if (offset > area.size() || area.size() - offset < wanted) return broken();
    out.append(area.substr(offset, wanted));
    block = table[block];
  }
  return out;
}

}  // namespace

result<compound_file> compound_file::open(std::string_view bytes) {
  compound_file file;
  file.m_bytes = bytes;
  if (bytes.size() < 512 || !std::equal(std::begin(signature), std::end(signature), bytes.begin(),
                                         [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }))
    return broken();
  const unsigned major_version = read_u16(bytes, 0x1A);
  const unsigned sector_shift = read_u16(bytes, 0x1E);
  const unsigned mini_shift = read_u16(bytes, 0x20);
  if ((sector_shift != 9 && sector_shift != 12) || mini_shift < 2 || mini_shift > sector_shift) return broken();
  file.m_sector_size = std::size_t{1} << sector_shift;
  file.m_mini_sector_size = std::size_t{1} << mini_shift;
  file.m_mini_cutoff = read_u32(bytes, 0x38);
  const std::size_t ss = file.m_sector_size;
  if (bytes.size() <= ss) return broken();
  // Sector n starts at (n + 1) * sector size: the header fills the first sector's place.
  const std::size_t file_sectors = (bytes.size() - ss + ss - 1) / ss;
  const std::size_t per_sector = ss / 4;

  // The allocation table's own sectors: 109 in the header, the rest in a chain of DIFAT sectors.
  std::vector<std::uint32_t> fat_sectors;
  const std::size_t fat_sector_count = std::min<std::size_t>(read_u32(bytes, 0x2C), (file_sectors + per_sector - 1) / per_sector);
  for (std::size_t i = 0; i < 109 && fat_sectors.size() < fat_sector_count; ++i)
    fat_sectors.push_back(read_u32(bytes, 0x4C + 4 * i));
  std::uint32_t difat = read_u32(bytes, 0x44);
  std::vector<bool> difat_seen(file_sectors);
  while (fat_sectors.size() < fat_sector_count && difat < file_sectors && !difat_seen[difat]) {
    difat_seen[difat] = true;
    const std::size_t offset = (std::size_t{difat} + 1) * ss;
    if (bytes.size() - offset < ss) return broken();
    for (std::size_t i = 0; i + 1 < per_sector && fat_sectors.size() < fat_sector_count; ++i)
      fat_sectors.push_back(read_u32(bytes, offset + 4 * i));
    difat = read_u32(bytes, offset + ss - 4);
  }
  file.m_fat.reserve(fat_sectors.size() * per_sector);
  for (const std::uint32_t sector : fat_sectors) {
    if (sector >= file_sectors) return broken();
    const std::size_t offset = (std::size_t{sector} + 1) * ss;
    if (bytes.size() - offset < ss) return broken();
    for (std::size_t i = 0; i < per_sector; ++i) file.m_fat.push_back(read_u32(bytes, offset + 4 * i));
  }
  // Entries past the file's last sector could only point outside it.
  if (file.m_fat.size() > file_sectors) file.m_fat.resize(file_sectors);

  auto directory = follow(bytes, ss, ss, file.m_fat, read_u32(bytes, 0x30), to_chain_end);
  if (!directory) return unexpected{directory.error()};
  for (std::size_t at = 0; at + directory_entry_size <= directory->size(); at += directory_entry_size) {
    const std::string_view raw = std::string_view(*directory).substr(at, directory_entry_size);
    entry e;
    // The stored length counts bytes including the terminating zero.
    const std::size_t name_bytes = std::min<std::size_t>(read_u16(raw, 0x40), 64);
    for (std::size_t i = 0; i + 1 < name_bytes / 2; ++i) e.name += static_cast<char16_t>(read_u16(raw, 2 * i));
    e.type = static_cast<std::uint8_t>(raw[0x42]);
    e.left = read_u32(raw, 0x44);
    e.right = read_u32(raw, 0x48);
    e.child = read_u32(raw, 0x4C);
    e.start = read_u32(raw, 0x74);
    e.size = major_version == 3 ? read_u32(raw, 0x78) : read_u64(raw, 0x78);
    file.m_entries.push_back(std::move(e));
  }
  if (file.m_entries.empty() || file.m_entries[0].type != 5) return broken();

  const entry& root = file.m_entries[0];
  if (root.size > 0) {
    auto mini_stream = follow(bytes, ss, ss, file.m_fat, root.start, root.size);
    if (!mini_stream) return unexpected{mini_stream.error()};
    file.m_mini_stream = std::move(*mini_stream);
    const std::uint32_t mini_fat_start = read_u32(bytes, 0x3C);
    if (mini_fat_start != end_of_chain) {
      auto mini_fat = follow(bytes, ss, ss, file.m_fat, mini_fat_start, to_chain_end);
      if (!mini_fat) return unexpected{mini_fat.error()};
      for (std::size_t at = 0; at + 4 <= mini_fat->size(); at += 4) file.m_mini_fat.push_back(read_u32(*mini_fat, at));
      const std::size_t mini_sectors = file.m_mini_stream.size() / file.m_mini_sector_size;
      if (file.m_mini_fat.size() > mini_sectors) file.m_mini_fat.resize(mini_sectors);
    }
  }
  return file;
}

result<std::string> compound_file::stream(std::string_view name) const {
  // The root's children form a tree through their left and right links; a hostile file can make
  // it a cycle, so every entry is visited once at most.
  std::vector<bool> seen(m_entries.size());
  std::vector<std::uint32_t> pending{m_entries[0].child};
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    if (index == no_entry || index >= m_entries.size() || seen[index]) continue;
    seen[index] = true;
    const entry& e = m_entries[index];
    if (e.type == 2 && same_name(e.name, name)) {
      if (e.size < m_mini_cutoff)
        return follow(m_mini_stream, m_mini_sector_size, 0, m_mini_fat, e.start, e.size);
      return follow(m_bytes, m_sector_size, m_sector_size, m_fat, e.start, e.size);
    }
    pending.push_back(e.left);
    pending.push_back(e.right);
  }
  return fail("office.no_stream", "office", "Birleşik belgede aranan bölüm yok.");
}

}  // namespace doravek::office
