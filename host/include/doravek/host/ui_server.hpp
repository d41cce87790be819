#pragma once
// The loopback UI server: hands the embedded interface to the web view over plain HTTP. It reads
// nothing from disk, accepts no uploads and has no API of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/host/assets.hpp"
#include "doravek/result.hpp"

namespace doravek::host {

// Request target -> the normalised path used for lookup and for the content type: query and
// fragment cut, one trailing "/" removed, percent-decoded (bad UTF-8 becomes U+FFFD), "" becomes
// "index.html", one leading "/" removed.
std::string normalise_request_path(std::string_view target);

// The asset a normalised path resolves to: the path, path + ".html", path + "/index.html", then
// the entry page. Null only when the table has no entry page.
const embedded_asset* resolve_asset(const asset_table& table, std::string_view normalised);

// Content type from the leading bytes (unless the path ends in ".svg"), else from the extension.
std::string content_type_for(std::string_view normalised_path, std::string_view bytes);

// The configured policy text, "; "-separated directives.
std::string configured_content_security_policy();

// Replaces the nonce markers of an HTML page with fresh nonces and returns the policy header with
// those nonces and the build-time hashes added. `page` is rewritten in place.
std::string apply_content_security_policy(std::string& page, std::string_view policy,
                                          std::span<const std::string_view> script_hashes);

inline constexpr std::string_view script_nonce_marker = "__DORAVEK_SCRIPT_NONCE__";
inline constexpr std::string_view style_nonce_marker = "__DORAVEK_STYLE_NONCE__";

// Whether a request's Accept-Encoding admits Brotli: "br", or "*" when "br" is not named, with a
// quality above zero.
bool accepts_brotli(std::string_view accept_encoding);

struct served_response {
  std::string content_type;
  std::string policy;    // empty for non-HTML assets
  bool brotli = false;   // `shared` is the stored Brotli stream: sent with Content-Encoding: br
  bool varies = false;   // the bytes depend on Accept-Encoding: sent with Vary: Accept-Encoding
  std::string_view shared;  // bytes that live as long as the responder (the table's or its cache's)
  std::string page;         // or an HTML page rewritten for this one response

  std::string_view body() const { return page.empty() ? shared : std::string_view(page); }
};

// Everything one request gets, independent of the HTTP library (the benchmarks call it directly).
// Each asset is decoded at most once, on its first request that needs the plain bytes, and kept; a
// client that accepts Brotli gets the stored stream as it is, except for HTML pages, which are
// rewritten per response (their nonces). Any thread.
class asset_responder {
 public:
  asset_responder(const asset_table& table, std::string policy);
  ~asset_responder();
  asset_responder(const asset_responder&) = delete;
  asset_responder& operator=(const asset_responder&) = delete;

  result<served_response> respond(std::string_view target, bool brotli_accepted) const;

 private:
  struct slot;
  slot& slot_of(const embedded_asset& asset) const;  // the cache changes behind a const face

  const asset_table& m_table;
  std::string m_policy;
  std::unique_ptr<slot[]> m_slots;
};

class ui_server {
 public:
  struct options {
    std::string host = "localhost";
    std::uint16_t port = 0;  // 0: any free port (tests)
    const asset_table* assets = nullptr;
    std::string policy = configured_content_security_policy();
  };

  // Binds at once and serves on its own thread. A bind failure is an error ("Unable to spawn
  // server"); the caller logs it and keeps running. Any thread.
  static result<std::unique_ptr<ui_server>> start(options opts);
  ~ui_server();
  ui_server(const ui_server&) = delete;
  ui_server& operator=(const ui_server&) = delete;

  std::uint16_t port() const;
  void stop();  // any thread; joins the server thread

 private:
  struct impl;
  explicit ui_server(std::unique_ptr<impl> impl);
  std::unique_ptr<impl> m_impl;
};

}  // namespace doravek::host
