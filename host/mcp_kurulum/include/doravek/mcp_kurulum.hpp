#pragma once
// The connector configurator: puts the service's MCP server entry (named `doravek`) into the
// configuration files of the assistant programs on this computer, removes it again and reports
// where it is present. Nothing of the user's own configuration may be lost: every change is
// preceded by a backup copy next to the file, and a file we cannot read safely is left alone.
//
// Thread: any thread. No state is kept between calls; every call reads the files afresh.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "doravek/result.hpp"

namespace doravek::mcp {

// ---- The three native commands of the bridge --------------------------------------------------
// Arguments are the bridge call's JSON object; the error's `message` is the Turkish text the bridge
// returns unchanged. They read the process environment.

// `mcp_kur` {id, url} -> null
doravek::result<nlohmann::json> kur(const nlohmann::json& args);
// `mcp_kaldir` {id} -> null
doravek::result<nlohmann::json> kaldir(const nlohmann::json& args);
// `mcp_istemcileri` {} -> array of status records in client-table order. Never fails. The records'
// member order (id, ad, bulundu, kurulu, yol, not) is lost in nlohmann::json, which sorts members;
// a reply that must keep it uses istemciler_sirali.
doravek::result<nlohmann::json> istemciler(const nlohmann::json& args);
nlohmann::ordered_json istemciler_sirali(const nlohmann::json& args);

// ---- Lower level: an explicit environment, for tests and tools --------------------------------

// xdg: Linux and the other desktops that follow the XDG base-folder rules.
enum class platform { windows, xdg, macos };

#if defined(_WIN32)
inline constexpr platform native_platform = platform::windows;
#elif defined(__APPLE__)
inline constexpr platform native_platform = platform::macos;
#else
inline constexpr platform native_platform = platform::xdg;
#endif

// The variables the configurator looks at; an absent optional is an unset variable.
struct environment {
  std::optional<std::string> home;
  std::optional<std::string> userprofile;
  std::optional<std::string> appdata;
  std::optional<std::string> xdg_config_home;
  platform system = native_platform;
};

environment process_environment();

enum class entry_form { json_url, json_typed, json_bridge, toml_table };

struct client {
  std::string_view id;
  std::string_view ad;
  entry_form form;
  std::optional<std::string_view> note;
};

// The eight clients, in the order they are always reported.
const std::vector<client>& clients();
const client* find_client(std::string_view id);

// Where a client's files are. Absent when neither HOME nor USERPROFILE is set.
struct client_paths {
  std::string config_file;
  std::string detection_folder;
};
std::optional<client_paths> paths_for(const client& c, const environment& env);

struct client_status {
  std::string id;
  std::string ad;
  bool bulundu = false;
  bool kurulu = false;
  std::string yol;
  std::optional<std::string> note;
};

doravek::result<void> install(const environment& env, std::string_view id, std::string_view url);
doravek::result<void> remove(const environment& env, std::string_view id);
std::vector<client_status> statuses(const environment& env);
nlohmann::ordered_json to_json(const std::vector<client_status>& records);

// ---- Text rules, exposed because they are where the user's data is at stake -------------------

// Drops // and /* */ comments outside string literals in one pass; everything else, trailing
// commas included, is copied unchanged.
std::string strip_json_comments(std::string_view text);

// The JSON text we write: members sorted by name, two-space indent, non-ASCII unescaped, final
// line break.
std::string format_json_document(const nlohmann::json& document);

// `text` quoted as a TOML basic string.
std::string toml_basic_string(std::string_view text);

// `text` without the [mcp_servers.doravek] table (up to the next line starting with "["), with
// plain line breaks.
std::string toml_without_entry(std::string_view text);

}  // namespace doravek::mcp
