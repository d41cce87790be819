// The UI server over real loopback HTTP: lookup and fallback, content types, the policy header and
// its nonces, and serving on after a client drops its connection.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sodium.h>

#include <regex>

#include "doravek/host/ui_server.hpp"
#include "test_socket.hpp"
#include "test_support.hpp"

namespace doravek::host {
namespace {

using testing::fixture_table;
using testing::gzip;

const std::string entry_page =
    "<!doctype html><html><head><style nonce=\"__DORAVEK_STYLE_NONCE__\">body{}</style>"
    "<script>var boot = 1;</script></head><body><div id=\"root\"></div></body></html>";
const std::string model = gzip(std::string(4096, 'x'));

fixture_table& fixture() {
  static fixture_table table({{"/index.html", entry_page},
                              {"/about.html", "<p>hakkında</p>"},
                              {"/docs/index.html", "<p>belgeler</p>"},
                              {"/assets/index-De50OC5-.js", "export const x = 1;"},
                              {"/assets/engine-1.wasm", std::string("\0asm\x01\0\0\0", 8)},
                              {"/manifest.webmanifest", "{\"name\":\"Doravek AI\"}"},
                              {"/tessdata/tur.traineddata.gz", model},
                              {"/courts/aym.svg", "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
                              {"/fonts/noto-sans-tr.ttf", std::string("\0\1\0\0\0\x10", 6) + "glyphs"},
                              {"/fonts/LICENSE.txt", "SIL Open Font License"},
                              {"/doravek-logo.png", std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR"}},
                             {"'sha256-injected='"});
  return table;
}

class ui_server_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto started = ui_server::start({.host = "127.0.0.1", .port = 0, .assets = &fixture().table});
    ASSERT_TRUE(started) << started.error().message;
    server = std::move(*started).release();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  static httplib::Result get(const std::string& target) {
    httplib::Client client("127.0.0.1", server->port());
    return client.Get(target.c_str());
  }
  static inline ui_server* server = nullptr;
};

TEST_F(ui_server_test, answers_each_request_by_path_rules) {
  struct request_case {
    std::string target;
    std::string type;
    bool policy;
    std::string body;
  };
  const std::vector<request_case> cases = {
      {"/", "text/html", true, entry_page},
      {"/index.html", "text/html", true, entry_page},
      {"/assets/index-De50OC5-.js?v=1", "text/javascript", false, "export const x = 1;"},
      {"/assets/index-De50OC5-.js#top", "text/javascript", false, "export const x = 1;"},
      {"/yukle", "text/html", true, entry_page},
      {"/yukle/", "text/html", true, entry_page},
      // The type follows the requested path, the policy the key that was found.
      {"/assets/eksik.js", "text/javascript", true, entry_page},
      {"/about", "text/html", true, "<p>hakkında</p>"},
      {"/docs", "text/html", true, "<p>belgeler</p>"},
      {"/manifest.webmanifest", "text/html", false, "{\"name\":\"Doravek AI\"}"},
      {"/tessdata/tur.traineddata.gz", "application/gzip", false, model},
      {"/courts/aym.svg", "image/svg+xml", false, "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>"},
      {"/fonts/noto%2Dsans%2Dtr.ttf", "font/ttf", false, std::string("\0\1\0\0\0\x10", 6) + "glyphs"},
      {"/fonts/LICENSE.txt", "text/plain", false, "SIL Open Font License"},
      {"/assets/engine-1.wasm", "application/wasm", false, std::string("\0asm\x01\0\0\0", 8)},
      {"/doravek-logo.png?x=%zz", "image/png", false, std::string("\x89PNG\r\n\x1a\n", 8) + "IHDR"},
      // A bad escape stays as it is; paths are case-sensitive.
      {"/Index.html", "text/html", true, entry_page},
      {"/%zz", "text/html", true, entry_page},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    auto response = get(c.target);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->get_header_value("Content-Type"), c.type);
    EXPECT_EQ(response->has_header("Content-Security-Policy"), c.policy);
    if (c.policy) {
      // Nonces replace the markers; compare the page with the markers put back.
      std::string body = std::regex_replace(response->body, std::regex("nonce=\"[^\"]+\""),
                                            "nonce=\"__DORAVEK_STYLE_NONCE__\"");
      EXPECT_EQ(body, c.body);
    } else {
      EXPECT_EQ(response->body, c.body);
    }
    EXPECT_FALSE(response->has_header("Cache-Control"));
    EXPECT_FALSE(response->has_header("Content-Encoding"));
  }
}

// A client that accepts Brotli gets the stored stream as it is, any other the plain bytes; the type
// stays the one of the plain bytes either way. Pages are rewritten per response, never compressed.
TEST_F(ui_server_test, sends_the_stored_brotli_stream_to_clients_that_accept_it) {
  const std::vector<std::pair<std::string, bool>> accepts = {
      {"br", true},          {"gzip, deflate, br", true}, {"gzip;q=1.0, BR;q=0.5", true},
      {"*", true},           {"br;q=0", false},           {"gzip, deflate", false},
      {"identity", false},   {"*;q=0", false},            {"br;q=0.000, *", false},
      {"gzip, *;q=0.1", true}};
  const std::vector<std::pair<std::string, std::string>> assets = {
      {"/assets/index-De50OC5-.js", "text/javascript"},
      {"/tessdata/tur.traineddata.gz", "application/gzip"},
      {"/doravek-logo.png", "image/png"}};
  httplib::Client client("127.0.0.1", server->port());
  client.set_decompress(false);
  for (const auto& [accept, brotli] : accepts) {
    for (const auto& [path, type] : assets) {
      SCOPED_TRACE(accept + " " + path);
      auto response = client.Get(path.c_str(), {{"Accept-Encoding", accept}});
      ASSERT_TRUE(response);
      EXPECT_EQ(response->get_header_value("Content-Type"), type);
      EXPECT_EQ(response->get_header_value("Vary"), "Accept-Encoding");
      EXPECT_EQ(response->get_header_value("Content-Encoding"), brotli ? "br" : "");
      std::string body = response->body;
      if (brotli) {
        auto span = std::span(reinterpret_cast<const unsigned char*>(body.data()), body.size());
        auto decoded = decompress(embedded_asset{path, span});
        ASSERT_TRUE(decoded);
        body = *decoded;
      }
      EXPECT_EQ(body, *decompress(*fixture().table.find(path)));
    }
    auto page = client.Get("/yukle", {{"Accept-Encoding", accept}});
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->has_header("Content-Encoding"));
    EXPECT_TRUE(page->has_header("Content-Security-Policy"));
    EXPECT_EQ(page->body.find("__DORAVEK_"), std::string::npos);
  }
}

TEST_F(ui_server_test, methods_are_not_examined) {
  httplib::Client client("127.0.0.1", server->port());
  auto response = client.Post("/assets/index-De50OC5-.js", "x", "text/plain");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "export const x = 1;");
}

std::string directive(const std::string& policy, const std::string& name) {
  std::size_t at = policy.find(name + " ");
  if (at == std::string::npos) return {};
  return policy.substr(at, policy.find(';', at) - at);
}

TEST_F(ui_server_test, every_entry_page_load_carries_fresh_nonces_matching_the_page) {
  auto first = get("/");
  auto second = get("/");
  ASSERT_TRUE(first && second);
  std::smatch m1, m2;
  std::regex style_nonce("<style nonce=\"([^\"]+)\"");
  ASSERT_TRUE(std::regex_search(first->body, m1, style_nonce));
  ASSERT_TRUE(std::regex_search(second->body, m2, style_nonce));
  EXPECT_NE(m1[1].str(), m2[1].str());
  EXPECT_EQ(first->body.find("__DORAVEK_"), std::string::npos);
  const std::string policy = first->get_header_value("Content-Security-Policy");
  EXPECT_NE(directive(policy, "style-src").find("'nonce-" + m1[1].str() + "'"), std::string::npos);
  const std::string scripts = directive(policy, "script-src");
  EXPECT_NE(scripts.find("'wasm-unsafe-eval'"), std::string::npos);
  EXPECT_NE(scripts.find("'sha256-injected='"), std::string::npos);
  EXPECT_NE(scripts.find("'nonce-"), std::string::npos);
  EXPECT_NE(second->get_header_value("Content-Security-Policy"), policy);
  // Seven directives, "; "-separated, the rest untouched.
  EXPECT_EQ(std::count(policy.begin(), policy.end(), ';'), 6);
  EXPECT_NE(policy.find("default-src 'self'; img-src 'self' data: https:; "), std::string::npos);
}

TEST_F(ui_server_test, keeps_serving_after_clients_drop_their_connections) {
  for (int i = 0; i < 20; ++i) {
    auto client = testing::tcp_socket::connected(server->port());
    ASSERT_TRUE(client.valid());
    const std::string request = i % 2 ? "GET /tessdata/tur.traineddata.gz HTTP/1.1\r\nHost: x\r\n\r\n"
                                      : "GET / HTTP/1.1\r\nHost: x\r\n";  // cut mid-request
    ASSERT_TRUE(client.send(request));
    client.reset();  // close with RST, before reading anything
  }
  auto response = get("/assets/index-De50OC5-.js");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, "export const x = 1;");
}

TEST(ui_server, a_taken_port_is_an_error_not_a_crash) {
  auto first = ui_server::start({.host = "127.0.0.1", .port = 0, .assets = &fixture().table});
  ASSERT_TRUE(first);
  auto second = ui_server::start({.host = "127.0.0.1", .port = (*first)->port(), .assets = &fixture().table});
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().message, "Unable to spawn server");
}

std::string sha256_source(const std::string& text) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return "'sha256-" + testing::b64(std::string(reinterpret_cast<const char*>(digest), sizeof digest)) + "'";
}

// The bundle linked into the executable: its inline script and the injected bridge are allowed
// by hash, and its scripts are served as scripts.
TEST(embedded_bundle, policy_allows_exactly_the_inline_and_injected_scripts) {
  ASSERT_EQ(sodium_init() >= 0, true);
  const asset_table& table = embedded_assets();
  auto started = ui_server::start({.host = "127.0.0.1", .port = 0, .assets = &table});
  ASSERT_TRUE(started);
  httplib::Client client("127.0.0.1", (*started)->port());
  auto page = client.Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->body.find("__DORAVEK_STYLE_NONCE__"), std::string::npos);
  const std::string scripts = directive(page->get_header_value("Content-Security-Policy"), "script-src");
  std::smatch m;
  std::string rest = page->body;
  int inline_scripts = 0;
  while (std::regex_search(rest, m, std::regex("<script>([\\s\\S]*?)</script>"))) {
    EXPECT_NE(scripts.find(sha256_source(m[1].str())), std::string::npos) << m[1].str();
    ++inline_scripts;
    rest = m.suffix();
  }
  EXPECT_EQ(inline_scripts, 1);
  EXPECT_NE(scripts.find(sha256_source(std::string(injected_bridge_script()))), std::string::npos);

  const embedded_asset* largest_script = nullptr;
  std::size_t largest = 0;
  for (const auto& asset : table.assets) {
    if (!asset.path.ends_with(".js")) continue;
    auto body = decompress(asset);
    ASSERT_TRUE(body);
    if (body->size() > largest) largest = body->size(), largest_script = &asset;
  }
  ASSERT_NE(largest_script, nullptr);
  auto script = client.Get(std::string(largest_script->path).c_str());
  ASSERT_TRUE(script);
  EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript");
  EXPECT_EQ(script->body.size(), largest);
  for (const char* font : {"/fonts/noto-sans-tr.ttf", "/fonts/noto-sans-tr-bold.ttf"}) {
    auto response = client.Get(font);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->get_header_value("Content-Type"), "font/ttf") << font;
  }
}

TEST(assets, corrupt_or_oversized_streams_are_errors) {
  const unsigned char garbage[] = {0xff, 0xfe, 0x00, 0x13, 0x37};
  EXPECT_FALSE(decompress(embedded_asset{"/x", garbage}));
  fixture_table big({{"/big", std::string(1 << 20, 'a')}});
  EXPECT_TRUE(decompress(big.table.assets[0]));
  EXPECT_FALSE(decompress(big.table.assets[0], 1000));
}

}  // namespace
}  // namespace doravek::host
