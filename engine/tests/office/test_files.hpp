#pragma once
// Helpers for the office tests: the documents LibreOffice makes (generated on first use into the
// build folder), and a small compound-file writer with a Word 97 builder for the cases LibreOffice
// never writes (8-bit pieces, the encrypted flag, broken piece tables, looping sectors).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace doravek::office::testing {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A document converted by LibreOffice from the sources in fixtures/, e.g. "dilekce.doc".
inline std::string libreoffice_fixture(const std::string& name) {
  const std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "make_fixtures.sh";
  const std::filesystem::path out = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "office-fixtures";
  const std::string command = "'" + script.string() + "' '" + out.string() + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("fixture script failed: " + command);
  return read_file(out / name);
}

inline void put_u16(std::string& s, std::size_t at, std::uint16_t v) {
  if (s.size() < at + 2) s.resize(at + 2);
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}
inline void put_u32(std::string& s, std::size_t at, std::uint32_t v) {
  put_u16(s, at, static_cast<std::uint16_t>(v & 0xFFFF));
  put_u16(s, at + 2, static_cast<std::uint16_t>(v >> 16));
}
inline std::uint32_t get_u32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

struct named_stream {
  std::string name;
  std::string bytes;
};

// A version 3 compound file with 512-byte sectors: header, FAT sectors, directory sectors, then
// each stream in consecutive sectors. The mini-stream cutoff is 0, so every stream is stored in
// ordinary sectors. The directory links the streams as a chain of right siblings under the root.
struct compound_layout {
  std::string bytes;
  std::vector<std::uint32_t> first_sector;  // per stream
  std::uint32_t fat_first = 0, directory_first = 0;
};

inline compound_layout write_compound(const std::vector<named_stream>& streams) {
  constexpr std::size_t ss = 512, per_fat = ss / 4;
  const std::size_t directory_sectors = (streams.size() + 1 + 3) / 4;
  std::size_t data_sectors = 0;
  for (const auto& s : streams) data_sectors += (s.bytes.size() + ss - 1) / ss;
  std::size_t fat_sectors = 1;
  while (fat_sectors * per_fat < fat_sectors + directory_sectors + data_sectors) ++fat_sectors;
  if (fat_sectors > 109) throw std::runtime_error("test compound file too large");
  const std::size_t total = fat_sectors + directory_sectors + data_sectors;

  compound_layout layout;
  std::vector<std::uint32_t> fat(fat_sectors * per_fat, 0xFFFFFFFF);
  for (std::size_t i = 0; i < fat_sectors; ++i) fat[i] = 0xFFFFFFFD;
  layout.directory_first = static_cast<std::uint32_t>(fat_sectors);
  for (std::size_t i = 0; i < directory_sectors; ++i)
    fat[fat_sectors + i] = i + 1 < directory_sectors ? static_cast<std::uint32_t>(fat_sectors + i + 1) : 0xFFFFFFFE;
  std::size_t next = fat_sectors + directory_sectors;
  for (const auto& s : streams) {
    const std::size_t count = (s.bytes.size() + ss - 1) / ss;
    layout.first_sector.push_back(count ? static_cast<std::uint32_t>(next) : 0xFFFFFFFE);
    for (std::size_t i = 0; i < count; ++i)
      fat[next + i] = i + 1 < count ? static_cast<std::uint32_t>(next + i + 1) : 0xFFFFFFFE;
    next += count;
  }

  std::string& out = layout.bytes;
  out.assign(ss * (1 + total), '\0');
  const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(signature[i]);
  put_u16(out, 0x18, 0x3E);
  put_u16(out, 0x1A, 3);
  put_u16(out, 0x1C, 0xFFFE);
  put_u16(out, 0x1E, 9);
  put_u16(out, 0x20, 6);
  put_u32(out, 0x2C, static_cast<std::uint32_t>(fat_sectors));
  put_u32(out, 0x30, layout.directory_first);
  put_u32(out, 0x38, 0);  // mini-stream cutoff
  put_u32(out, 0x3C, 0xFFFFFFFE);
  put_u32(out, 0x44, 0xFFFFFFFE);
  for (std::size_t i = 0; i < 109; ++i) put_u32(out, 0x4C + 4 * i, i < fat_sectors ? static_cast<std::uint32_t>(i) : 0xFFFFFFFF);
  for (std::size_t i = 0; i < fat.size(); ++i) put_u32(out, ss + 4 * i, fat[i]);

  const auto entry_at = [&](std::size_t index) { return ss * (1 + fat_sectors) + 128 * index; };
  const auto write_entry = [&](std::size_t index, const std::u16string& name, std::uint8_t type, std::uint32_t right,
                               std::uint32_t child, std::uint32_t start, std::uint32_t size) {
    const std::size_t at = entry_at(index);
    for (std::size_t i = 0; i < name.size(); ++i) put_u16(out, at + 2 * i, name[i]);
    put_u16(out, at + 0x40, static_cast<std::uint16_t>(2 * (name.size() + 1)));
    out[at + 0x42] = static_cast<char>(type);
    put_u32(out, at + 0x44, 0xFFFFFFFF);
    put_u32(out, at + 0x48, right);
    put_u32(out, at + 0x4C, child);
    put_u32(out, at + 0x74, start);
    put_u32(out, at + 0x78, size);
  };
  write_entry(0, u"Root Entry", 5, 0xFFFFFFFF, streams.empty() ? 0xFFFFFFFF : 1, 0xFFFFFFFE, 0);
  for (std::size_t i = 0; i < streams.size(); ++i) {
    const std::u16string name(streams[i].name.begin(), streams[i].name.end());
    write_entry(i + 1, name, 2, i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : 0xFFFFFFFF, 0xFFFFFFFF,
                layout.first_sector[i], static_cast<std::uint32_t>(streams[i].bytes.size()));
  }
  for (std::size_t i = 0; i < streams.size(); ++i)
    if (!streams[i].bytes.empty()) out.replace(ss * (1 + layout.first_sector[i]), streams[i].bytes.size(), streams[i].bytes);
  return layout;
}

// Offset of FAT entry `sector` in a file made by write_compound.
inline std::size_t fat_entry_offset(std::uint32_t sector) { return 512 + 4 * std::size_t{sector}; }
// Offset of directory entry `index` (0 is the root) in a file made by write_compound.
inline std::size_t directory_entry_offset(const compound_layout& layout, std::size_t index) {
  return 512 * (1 + std::size_t{layout.directory_first}) + 128 * index;
}

struct piece {
  std::u16string text;         // UTF-16 text, or for 8-bit pieces one byte per unit
  bool eight_bit = false;
  long long claimed_count = -1;  // characters the table claims, when different from the text
};

// The streams of a Word 97 document: "WordDocument" with its FIB and the text of every piece, and
// the table stream holding the piece table.
struct word_parts {
  std::vector<piece> pieces;
  std::uint16_t identifier = 0xA5EC;
  std::uint16_t flags = 0x0200;
  std::string table_name = "1Table";
  std::string clx_prefix;  // property entries before the piece table
};

inline std::vector<named_stream> word_streams(const word_parts& parts) {
  std::string document(1024, '\0');
  put_u16(document, 0, parts.identifier);
  put_u16(document, 10, parts.flags);
  std::vector<std::uint32_t> positions{0}, offsets;
  for (const auto& p : parts.pieces) {
    const std::uint32_t at = static_cast<std::uint32_t>(document.size());
    if (p.eight_bit) {
      for (const char16_t c : p.text) document += static_cast<char>(c & 0xFF);
      offsets.push_back(0x40000000u | (at * 2));
    } else {
      for (const char16_t c : p.text) {
        document += static_cast<char>(c & 0xFF);
        document += static_cast<char>(c >> 8);
      }
      offsets.push_back(at);
    }
    const long long count = p.claimed_count >= 0 ? p.claimed_count : static_cast<long long>(p.text.size());
    positions.push_back(static_cast<std::uint32_t>(positions.back() + count));
  }
  std::string plc;
  for (const auto cp : positions) put_u32(plc, plc.size(), cp);
  for (const auto fc : offsets) {
    const std::size_t at = plc.size();
    plc.append(8, '\0');
    put_u32(plc, at + 2, fc);
  }
  std::string table = "table stream head";
  const std::uint32_t clx_start = static_cast<std::uint32_t>(table.size());
  table += parts.clx_prefix;
  table += '\x02';
  put_u32(table, table.size(), static_cast<std::uint32_t>(plc.size()));
  table += plc;
  put_u32(document, 418, clx_start);
  put_u32(document, 422, static_cast<std::uint32_t>(table.size() - clx_start));
  return {{"WordDocument", document}, {parts.table_name, table}};
}

inline std::string word_file(const word_parts& parts) { return write_compound(word_streams(parts)).bytes; }

}  // namespace doravek::office::testing
