#include <gtest/gtest.h>

#include "doravek/masking/masking.hpp"

namespace {

using namespace doravek::masking;

TEST(Checks, IdentityTaxIbanLuhn) {
  EXPECT_TRUE(valid_identity_number("10000000146"));
  EXPECT_FALSE(valid_identity_number("10000000147"));
  EXPECT_FALSE(valid_identity_number("00000000000"));
  EXPECT_FALSE(valid_identity_number("1000000014"));

  EXPECT_TRUE(valid_tax_number("1234567808"));
  EXPECT_FALSE(valid_tax_number("1234567809"));
  EXPECT_FALSE(valid_tax_number("12345678a2"));

  EXPECT_TRUE(valid_iban("TR33 0006 1005 1978 6457 8413 26"));
  EXPECT_TRUE(valid_iban("tr330006100519786457841326"));
  EXPECT_FALSE(valid_iban("TR33 0006 1005 1978 6457 8413 27"));
  EXPECT_FALSE(valid_iban("DE89 3704 0044 0532 0130 00"));

  EXPECT_TRUE(luhn_valid("4111111111111111"));
  EXPECT_FALSE(luhn_valid("4111111111111112"));
}

TEST(Checks, CategoryTable) {
  ASSERT_EQ(categories().size(), 39u);
  for (std::size_t i = 0; i < categories().size(); ++i) EXPECT_EQ(categories()[i].person, i < 12) << i;
  EXPECT_EQ(find_category("HAKIM")->label, "hâkim adı");
  EXPECT_EQ(find_category("YOK"), nullptr);
}

}  // namespace
