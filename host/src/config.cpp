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

#if defined(DORAVEK_DEV_SERVER)
const bool development_build = true;
#else
const bool development_build = false;
#endif

std::string content_url(std::uint16_t port, bool development) {
  if (development) return std::string(dev_server_origin);
  return "http://localhost:" + std::to_string(port);
}

std::vector<std::string> bridge_origins(bool development) {
  std::vector<std::string> origins;
  for (auto port : port_candidates) origins.push_back("http://localhost:" + std::to_string(port));
  if (development) origins.push_back(origin_of(dev_server_origin));
  return origins;
}

bool is_allowed_origin(std::string_view origin, bool development) {
  for (const auto& allowed : bridge_origins(development))
    if (origin == allowed) return true;
  return false;
}

std::string bridge_script_for(std::string_view script, const std::vector<std::string>& origins) {
  constexpr std::string_view list_start = "var origins = [";
  std::size_t begin = script.find(list_start);
  if (begin == std::string_view::npos) return {};
  begin += list_start.size();
  std::size_t end = script.find(']', begin);
  if (end == std::string_view::npos) return {};
  std::string list;
  for (const auto& origin : origins) {
    if (!list.empty()) list += ", ";
    list += '"' + origin + '"';  // origins are plain ASCII URLs of ours, nothing to escape
  }
  return std::string(script.substr(0, begin)) + list + std::string(script.substr(end));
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
