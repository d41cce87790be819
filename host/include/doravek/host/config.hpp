#pragma once
// The built-in application configuration, compiled into the executable.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace doravek::host::config {

inline constexpr std::string_view product_name = "Doravek AI";
extern const std::string_view version;  // "0.1.8"
inline constexpr std::string_view identifier = "ai.doravek.app";
inline constexpr std::string_view description = "Doravek AI masaüstü uygulaması";
inline constexpr std::string_view package_name = "morun-desktop";
inline constexpr std::string_view deep_link_scheme = "doravek";
inline constexpr std::string_view dev_server_origin = "http://localhost:1420/";

inline constexpr std::array<std::uint16_t, 3> port_candidates{14199, 14200, 14201};

inline constexpr std::string_view main_window_label = "main";
// Users are Turkish lawyers whatever the machine's locale: dates read DD.MM.YYYY.
inline constexpr std::string_view interface_language = "tr-TR";
inline constexpr int main_window_width = 1380;
inline constexpr int main_window_height = 880;
inline constexpr int main_window_min_width = 980;
inline constexpr int main_window_min_height = 640;

// Single-instance names, derived from the identifier.
inline constexpr std::string_view single_instance_mutex = "ai.doravek.app-sim";
inline constexpr std::string_view single_instance_class = "ai.doravek.app-sic";
inline constexpr std::string_view single_instance_window = "ai.doravek.app-siw";
inline constexpr std::uint32_t single_instance_tag = 1542;

extern const std::string_view service_origin;  // build setting
extern const std::string_view update_public_key;  // build setting: Base64 of the minisign key file
std::string update_endpoint();  // service origin + "/desktop/releases/latest.json"
// The manifest's platform entry this build installs from.
extern const std::string_view update_target;

// A development build (CMake option DORAVEK_HOST_DEV_SERVER) loads the interface from the Vite
// server at `dev_server_origin` instead of the embedded bundle.
extern const bool development_build;

// What the main window loads: "http://localhost:<port>", or the development server's address.
std::string content_url(std::uint16_t port, bool development = development_build);
// Origins whose pages in the main window get the bridge: the three loopback ports, and in a
// development build the development server as well.
std::vector<std::string> bridge_origins(bool development = development_build);
bool is_allowed_origin(std::string_view origin, bool development = development_build);
// The injected script with its own origin check widened to `origins`; empty when the script has no
// such list to widen.
std::string bridge_script_for(std::string_view script, const std::vector<std::string>& origins);
// "http://localhost:14199" from "http://localhost:14199/any/path?x"; empty when not http(s).
std::string origin_of(std::string_view url);

}  // namespace doravek::host::config
