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

struct served_response {
  std::string content_type;
  std::string policy;  // empty for non-HTML assets
  std::string body;
};

// Everything one request gets, independent of the HTTP library (the benchmarks call it directly).
result<served_response> serve_request(const asset_table& table, std::string_view target,
                                      std::string_view policy);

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
