#include <gtest/gtest.h>
#include <sodium.h>

#include "jwt.hpp"

using namespace doravek::backend;

namespace {
const std::string secret = "a-test-secret-that-is-at-least-32-bytes-long";

struct sodium_ready : ::testing::Environment {
  void SetUp() override { ASSERT_GE(sodium_init(), 0); }
};
const auto* env = ::testing::AddGlobalTestEnvironment(new sodium_ready);
}  // namespace

TEST(jwt, round_trip_keeps_claims_and_rejects_expiry) {
  const auto token = jwt_sign({{"sub", "u1"}, {"role", "authenticated"}, {"exp", 2000}}, secret);
  auto ok = jwt_verify(token, secret, 1999);
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok)["sub"], "u1");
  auto late = jwt_verify(token, secret, 2000);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().code, "jwt.expired");
}

TEST(jwt, forged_and_malformed_tokens_are_refused) {
  const auto token = jwt_sign({{"role", "anon"}}, secret);
  const auto header = token.substr(0, token.find('.'));
  const auto signature = token.substr(token.rfind('.') + 1);
  const std::string other_payload = base64url_encode(R"({"role":"service_role"})");
  const std::string none_header = base64url_encode(R"({"alg":"none","typ":"JWT"})");
  const std::string rs_header = base64url_encode(R"({"alg":"RS256","typ":"JWT"})");
  const struct {
    std::string token;
    std::string code;
  } cases[] = {
      {header + "." + other_payload + "." + signature, "jwt.signature"},       // payload swapped
      {jwt_sign({{"role", "anon"}}, "another-secret-of-32-bytes-length!!"), "jwt.signature"},
      {none_header + "." + other_payload + ".", "jwt.malformed"},              // alg none
      {rs_header + "." + other_payload + "." + signature, "jwt.malformed"},
      {"abc", "jwt.malformed"},
      {"a.b", "jwt.malformed"},
      {"a.b.c.d", "jwt.malformed"},
      {header + ".%%%." + signature, "jwt.malformed"},
      {header + "." + base64url_encode("[1,2]") + "." + signature, "jwt.signature"},
      {std::string(20000, 'a'), "jwt.malformed"},
  };
  for (const auto& c : cases) {
    auto r = jwt_verify(c.token, secret, 0);
    ASSERT_FALSE(r) << c.token.substr(0, 80);
    EXPECT_EQ(r.error().code, c.code) << c.token.substr(0, 80);
  }
}

TEST(jwt, hmac_matches_rfc4231_case_2) {
  // Key "Jefe", data "what do ya want for nothing?"
  const auto mac = hmac_sha256("Jefe", "what do ya want for nothing?");
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, reinterpret_cast<const unsigned char*>(mac.data()), mac.size());
  EXPECT_STREQ(hex, "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}
