#pragma once
// Compound files (OLE2 structured storage), the container of Word 97-2003 documents. Only what the
// legacy readers need: find a stream under the root storage and give its bytes. The input is
// hostile: every sector number, chain and size is checked against the file before it is used.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/result.hpp"

namespace doravek::office {

class compound_file {
 public:
  // Reads the header, the allocation tables and the directory. The bytes must outlive the object.
  static result<compound_file> open(std::string_view bytes);

  // The stream `name` directly under the root storage (names compare without ASCII case, as the
  // format says). Fails with code "office.no_stream" when there is none, "office.bad_compound_file"
  // when its sectors cannot be followed.
  result<std::string> stream(std::string_view name) const;

 private:
  struct entry {
    std::u16string name;
    std::uint8_t type = 0;
    std::uint32_t left = 0, right = 0, child = 0;
    std::uint32_t start = 0;
    std::uint64_t size = 0;
  };

  result<std::string> read_chain(std::uint32_t start, std::uint64_t size) const;
  result<std::string> read_mini_chain(std::uint32_t start, std::uint64_t size) const;

  std::string_view m_bytes;
  std::size_t m_sector_size = 512;
  std::size_t m_mini_sector_size = 64;
  std::uint32_t m_mini_cutoff = 4096;
  std::vector<std::uint32_t> m_fat;
  std::vector<std::uint32_t> m_mini_fat;
  std::vector<entry> m_entries;
  std::string m_mini_stream;
};

}  // namespace doravek::office
