#include "doravek/host/config.hpp"

#include "doravek/host/ui_server.hpp"

namespace doravek::host {

namespace config {

const std::string_view version = DORAVEK_VERSION;
const std::string_view service_origin = DORAVEK_SERVICE_ORIGIN;
const std::string_view update_public_key = DORAVEK_UPDATE_PUBKEY;
#if defined(_WIN32)
const std::string_view update_target = "windows-x86_64";
#else
const std::string_view update_target = "linux-x86_64";
#endif

std::string update_endpoint() { return std::string(service_origin) + "/desktop/releases/latest.json"; }

bool is_allowed_origin(std::string_view origin) {
  for (auto port : port_candidates)
    if (origin == "http://localhost:" + std::to_string(port)) return true;
  return false;
}

std::string origin_of(std::string_view url) {
  std::size_t scheme_end = url.find("://");
  if (scheme_end == std::string_view::npos) return {};
  std::string_view scheme = url.substr(0, scheme_end);
  if (scheme != "http" && scheme != "https") return {};
  std::size_t host_end = url.find_first_of("/?#", scheme_end + 3);
  return std::string(url.substr(0, host_end));
}

}  // namespace config

std::string configured_content_security_policy() {
  const std::string service(config::service_origin);
  const std::string backend = DORAVEK_BACKEND_SOURCES;
  return "default-src 'self'; "
         "img-src 'self' data: https:; "
         "style-src 'self' 'unsafe-inline' https://accounts.google.com; "
         "font-src 'self' data:; "
         "connect-src 'self' https://lh3.googleusercontent.com https://challenges.cloudflare.com " + service + " " +
         backend + " https://open.er-api.com http://127.0.0.1:8619 ws://localhost:1421 ws://localhost:1420 "
         "https://www.googleapis.com https://content.googleapis.com https://accounts.google.com; "
         // The engine module is WebAssembly, which needs 'wasm-unsafe-eval' to compile.
         "script-src 'self' 'wasm-unsafe-eval' https://challenges.cloudflare.com https://accounts.google.com "
         "https://apis.google.com https://www.gstatic.com; "
         "frame-src https://challenges.cloudflare.com https://accounts.google.com https://docs.google.com "
         "https://content.googleapis.com https://drive.google.com";
}

}  // namespace doravek::host
