// A whole petition masked against outputs recorded from a reviewed run: every step, the numbering
// of each category and every value key must stay as they were when the masker's passes are
// reorganised for speed. The outputs depend on the name lists too, which grow on their own schedule:
// the fixtures carry a fingerprint of the lists they were recorded with and are not compared against
// other lists. After a deliberate change of the lists or the rules, run the tests once with
// DORAVEK_WRITE_GOLDEN=1, review the diff of fixtures/ and commit it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "doravek/masking/masking.hpp"

namespace {

using doravek::masking::mask_options;
using doravek::masking::masker;

std::filesystem::path fixture_path(const std::string& name) {
  return std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
}

std::string read_fixture(const std::string& name) {
  std::ifstream in(fixture_path(name), std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + fixture_path(name).string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool recording() { return std::getenv("DORAVEK_WRITE_GOLDEN") != nullptr; }

// A fingerprint of the name lists compiled into the masker (FNV-1a of their source).
std::string lists_fingerprint() {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "../../src/masking/word_lists.inc";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing " + path.string());
  std::uint64_t h = 1469598103934665603ULL;
  for (char c; in.get(c);) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  return std::to_string(h);
}

// Compares with the recorded fixture, or records it when asked to.
void expect_golden(const std::string& name, const std::string& actual) {
  if (recording()) {
    std::ofstream(fixture_path(name), std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(read_fixture(name), actual) << "differs from fixtures/" << name;
}

class MaskingGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    if (recording()) {
      std::ofstream(fixture_path("lists.fingerprint"), std::ios::binary) << lists_fingerprint() << "\n";
    } else if (read_fixture("lists.fingerprint") != lists_fingerprint() + "\n") {
      GTEST_SKIP() << "the name lists changed since fixtures/ was recorded; record it again with "
                      "DORAVEK_WRITE_GOLDEN=1 and review the diff";
    }
  }
};

TEST_F(MaskingGolden, PetitionWithThePartiesNamesSet) {
  const std::string text = read_fixture("petition.txt");
  masker m;
  m.set_names("Ahmet Yılmaz", "Kuzey İnşaat Ltd");
  const auto result = m.mask(text);
  expect_golden("petition.masked.txt", result.text);
  std::ostringstream entries;
  entries << result.count << "\n";
  for (const auto& e : m.entries()) entries << e.placeholder << "\t" << e.value_key << "\t" << e.value << "\n";
  expect_golden("petition.entries.tsv", entries.str());
}

TEST_F(MaskingGolden, PetitionAsASearchQuery) {
  masker m;
  mask_options query;
  query.excluded.insert("DOSYA_NO");
  expect_golden("petition.query.txt", m.mask(read_fixture("petition.txt"), query).text);
}

}  // namespace
