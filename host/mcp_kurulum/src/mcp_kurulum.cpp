/*
 * Maps each client id to a configuration file under the user's home or application-data folder and
 * edits the server entry named by entry_name there, either as a member of a JSON servers object or
 * as a TOML table. install checks the address, then the id, then the base folders, backs the file
 * up and rewrites it. remove does the same without the address check, and writes nothing when the
 * file is absent. statuses reads every file afresh and never writes; the bridge commands build an
 * environment from the process variables and pass it to these functions.
 */
#include "doravek/mcp_kurulum.hpp"

#include <cstdlib>

#include "doravek/json_depth.hpp"
#include "files.hpp"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace doravek::mcp {
namespace {

using json = nlohmann::json;

constexpr std::string_view area = "mcp";
constexpr std::string_view entry_name = "doravek";
// The installer writes this exact header, the presence check searches for it as a substring, and
// toml_without_entry matches it after trimming.
constexpr std::string_view toml_header = "[mcp_servers.doravek]";

// Nesting deeper than this is no configuration file; refusing it keeps the recursive writer and
// destructor of the JSON tree within the stack.
constexpr int max_json_depth = 512;

// Only the claude-desktop row carries a note; statuses copies it into that record.
constexpr std::string_view claude_desktop_note =
    "Claude'un masaüstü uygulaması yalnız yerel köprü kabul eder; bilgisayarda Node.js kurulu "
    "olmalı. Node yoksa claude.ai üzerinden bağlayıcı eklemek daha kolay.";

// VS Code keeps an extension's global storage in a folder named by its publisher-qualified
// identifier; Cline is published as saoudrizwan.claude-dev.
constexpr std::string_view cline_extension_id = "saoudrizwan.claude-dev";

// Every error code gets the "mcp." prefix and the area "mcp".
doravek::unexpected failure(std::string code, std::string message) {
  return fail("mcp." + std::move(code), std::string(area), std::move(message));
}

char separator(const environment& env) { return env.system == platform::windows ? '\\' : '/'; }

// One join with the system separator; forward slashes inside `part` stay as written.
std::string join(const environment& env, const std::string& base, std::string_view part) {
  std::string out = base;
  // A base that already ends in the system separator or in '/' gets no second one. For example,
  // "C:\Users\av" joined with "AppData/Roaming" gives "C:\Users\av\AppData/Roaming".
  if (out.empty() || (out.back() != separator(env) && out.back() != '/')) out += separator(env);
  out += part;
  return out;
}

// An empty variable is treated as unset: joining onto "" would aim at the working folder.
std::optional<std::string> non_empty(const std::optional<std::string>& value) {
  if (value && !value->empty()) return value;
  return std::nullopt;
}

struct base_folders {
  std::string home;
  std::string appdata;
};

// HOME wins over USERPROFILE on every platform. A set APPDATA wins over the platform default even
// outside Windows. XDG_CONFIG_HOME is consulted only on the xdg platform and only when it is
// absolute. The result is absent only when both home variables are unset or empty.
std::optional<base_folders> bases(const environment& env) {
  std::optional<std::string> home = non_empty(env.home);
  if (!home) home = non_empty(env.userprofile);
  if (!home) return std::nullopt;
  base_folders b{*home, {}};
  if (auto appdata = non_empty(env.appdata)) {
    b.appdata = *appdata;
  } else if (env.system == platform::windows) {
    b.appdata = join(env, *home, "AppData/Roaming");
  } else if (env.system == platform::macos) {
    b.appdata = join(env, *home, "Library/Application Support");
  } else if (auto xdg = non_empty(env.xdg_config_home); xdg && xdg->front() == '/') {
    b.appdata = *xdg;  // a relative value is ignored, as the XDG rules ask
  } else {
    b.appdata = join(env, *home, ".config");
  }
  return b;
}

std::string_view servers_member(const client& c) {
  // Only the json_typed form, the vscode row, uses "servers"; every other JSON form uses
  // "mcpServers".
  return c.form == entry_form::json_typed ? "servers" : "mcpServers";
}

// json_url falls to the default and gives a bare url member; toml_table would as well, but
// install_toml writes its own text and never calls this.
json entry_for(entry_form form, std::string_view url) {
  switch (form) {
    case entry_form::json_typed:
      return json{{"type", "http"}, {"url", url}};
    case entry_form::json_bridge:
      return json{{"command", "npx"}, {"args", json::array({"-y", "mcp-remote", url})}};
    default:
      return json{{"url", url}};
  }
}

bool only_white_space(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

doravek::unexpected unparsable(const std::string& reason) {
  return failure("json_parse", "Ayar dosyası çözümlenemedi, elle kontrol edin: " + reason);
}

// The parser's message without nlohmann's "[json.exception.parse_error.101] " tag; what is left
// names line and column.
std::string parser_message(const json::exception& e) {
  std::string_view what = e.what();
  if (const auto end = what.find("] "); what.starts_with("[json.exception.") && end != std::string_view::npos)
    what.remove_prefix(end + 2);
  return std::string(what);
}

// An absent file, or one holding only white space, counts as an empty object, so install can
// create the file. Comments are stripped before parsing and so do not survive a rewrite. Any text
// that does not parse into an object is reported, and the caller writes nothing.
doravek::result<json> read_json_document(const std::string& path) {
  if (!files::exists(path)) return json::object();
  auto text = files::read_text(path);
  if (!text) return failure("read", "Dosya okunamadı: " + text.error().message);
  if (only_white_space(*text)) return json::object();
  const std::string cleaned = strip_json_comments(*text);
  // The depth check runs before parse, so a deeply nested file fails with a message instead of
  // exhausting the stack.
  if (doravek::json_nesting_exceeds(cleaned, max_json_depth))
    return unparsable("iç içe yapı " + std::to_string(max_json_depth) + " düzeyden derin");
  json document;
  try {
    document = json::parse(cleaned);
  } catch (const json::exception& e) {
    // A number too large for a double arrives as out_of_range, not as parse_error.
    return unparsable(parser_message(e));
  }
  if (!document.is_object())
    return failure("json_root", "Ayar dosyası beklenen biçimde değil (kökte nesne yok).");
  return document;
}

doravek::result<void> install_toml(const std::string& path, std::string_view url) {
  std::string text;
  if (files::exists(path)) {
    auto read = files::read_text(path);
    if (!read) return failure("read", "Dosya okunamadı: " + read.error().message);
    text = std::move(*read);
  }
  // Any earlier table is dropped first, so a repeated install leaves exactly one table, always at
  // the end. Non-empty text gets one extra break unless it already ends in two. For example, "a =
  // 1\n" becomes "a = 1\n\n" followed by the header.
  std::string updated = toml_without_entry(text);
  if (!updated.empty() && !updated.ends_with("\n\n")) updated += '\n';
  updated += toml_header;
  updated += '\n';
  updated += "url = " + toml_basic_string(url) + '\n';
  return files::write_text(path, updated);
}

doravek::result<void> install_json(const client& c, const std::string& path, std::string_view url) {
  auto document = read_json_document(path);
  if (!document) return doravek::unexpected{document.error()};
  const std::string member(servers_member(c));
  // operator[] inserts a null member when it is missing, and that null becomes an empty object; an
  // existing member of another type is refused rather than replaced.
  json& servers = (*document)[member];
  if (servers.is_null()) servers = json::object();
  if (!servers.is_object())
    return failure("servers_not_object",
                   "Ayar dosyasında \"" + member + "\" nesne değil, elle kontrol edin.");
  // Assignment replaces an earlier entry whole, so members the new form lacks, such as headers,
  // are dropped.
  servers[std::string(entry_name)] = entry_for(c.form, url);
  return files::write_text(path, format_json_document(*document));
}

struct located {
  const client* c;
  client_paths paths;
};

// The id is checked before the base folders, so an unknown id is reported even when no home
// variable is set.
doravek::result<located> locate(const environment& env, std::string_view id) {
  const client* c = find_client(id);
  if (!c) return failure("unknown_client", "Bilinmeyen istemci: " + std::string(id));
  auto paths = paths_for(*c, env);
  if (!paths) return failure("unsupported", "Bu platformda desteklenmiyor.");
  return located{c, std::move(*paths)};
}

// A plain substring search, so the header inside a comment also counts as present; a failed read
// counts as absent.
bool toml_entry_present(const std::string& path) {
  auto text = files::read_text(path);
  return text && text->find(toml_header) != std::string::npos;
}

// A file that cannot be read or parsed, or whose servers member is not an object, counts as not
// installed.
bool json_entry_present(const client& c, const std::string& path) {
  auto document = read_json_document(path);
  if (!document) return false;
  const auto servers = document->find(servers_member(c));
  return servers != document->end() && servers->is_object() && servers->contains(entry_name);
}

// A non-object argument, a missing member or a non-string value all give an empty string, which
// install and locate then reject.
std::string text_argument(const json& args, const char* name) {
  if (!args.is_object()) return {};
  const auto value = args.find(name);
  return value != args.end() && value->is_string() ? value->get<std::string>() : std::string();
}

#if defined(_WIN32)
std::optional<std::string> variable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  if (!value) return std::nullopt;
  const int wide_length = static_cast<int>(wcslen(value));
  // The first call, made without a buffer, returns the needed byte count; the second call fills
  // the string.
  const int size = WideCharToMultiByte(CP_UTF8, 0, value, wide_length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, value, wide_length, out.data(), size, nullptr, nullptr);
  return out;
}
// Token pasting makes the narrow literal wide, so the call sites read the same on both platforms.
#define DORAVEK_VARIABLE(name) variable(L##name)
#else
std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}
#define DORAVEK_VARIABLE(name) variable(name)
#endif

}  // namespace

environment process_environment() {
  environment env;
  env.home = DORAVEK_VARIABLE("HOME");
  env.userprofile = DORAVEK_VARIABLE("USERPROFILE");
  env.appdata = DORAVEK_VARIABLE("APPDATA");
  env.xdg_config_home = DORAVEK_VARIABLE("XDG_CONFIG_HOME");
  return env;
}

// A function-local static is built once on first use. Its order is the order of statuses and of
// the status reply. find_client returns pointers into it that stay valid for the rest of the
// program.
const std::vector<client>& clients() {
  static const std::vector<client> table = {
      {"claude-desktop", "Claude Desktop", entry_form::json_bridge, claude_desktop_note},
      {"claude-code", "Claude Code", entry_form::json_url, std::nullopt},
      {"cursor", "Cursor", entry_form::json_url, std::nullopt},
      {"vscode", "VS Code", entry_form::json_typed, std::nullopt},
      {"cline", "Cline", entry_form::json_url, std::nullopt},
      {"windsurf", "Windsurf", entry_form::json_url, std::nullopt},
      {"gemini-cli", "Gemini CLI", entry_form::json_url, std::nullopt},
      {"codex", "Codex", entry_form::toml_table, std::nullopt},
  };
  return table;
}

const client* find_client(std::string_view id) {
  for (const client& c : clients())
    if (c.id == id) return &c;
  return nullptr;
}

// For claude-code, cursor, gemini-cli and codex the file's folder is fixed relative to home, and
// claude-code's file lies beside its .claude folder rather than inside it. The others use `under`,
// where the detection folder is the folder that holds the file. An id not handled here gets no
// paths.
std::optional<client_paths> paths_for(const client& c, const environment& env) {
  const auto b = bases(env);
  if (!b) return std::nullopt;
  // For example, base "/home/av/.config", folder "Code/User" and file "mcp.json" give the
  // detection folder "/home/av/.config/Code/User" and the file
  // "/home/av/.config/Code/User/mcp.json".
  const auto under = [&](const std::string& base, std::string_view folder, std::string_view file) {
    const std::string detection = join(env, base, folder);
    return client_paths{join(env, detection, file), detection};
  };
  const std::string_view id = c.id;
  if (id == "claude-desktop") return under(b->appdata, "Claude", "claude_desktop_config.json");
  if (id == "claude-code") return client_paths{join(env, b->home, ".claude.json"), join(env, b->home, ".claude")};
  if (id == "cursor") return client_paths{join(env, b->home, ".cursor/mcp.json"), join(env, b->home, ".cursor")};
  if (id == "vscode") return under(b->appdata, "Code/User", "mcp.json");
  if (id == "cline")
    return under(b->appdata, "Code/User/globalStorage/" + std::string(cline_extension_id),
                 "settings/cline_mcp_settings.json");
  if (id == "windsurf") return under(b->home, ".codeium/windsurf", "mcp_config.json");
  if (id == "gemini-cli")
    return client_paths{join(env, b->home, ".gemini/settings.json"), join(env, b->home, ".gemini")};
  if (id == "codex") return client_paths{join(env, b->home, ".codex/config.toml"), join(env, b->home, ".codex")};
  return std::nullopt;
}

doravek::result<void> install(const environment& env, std::string_view id, std::string_view url) {
  // "https://" has the eight characters the address must at least have.
  if (!url.starts_with("https://")) return failure("bad_url", "Geçersiz bağlantı adresi.");
  auto where = locate(env, id);
  if (!where) return doravek::unexpected{where.error()};
  const std::string& path = where->paths.config_file;
  // The backup is taken before reading, so it exists even when the read or parse then fails and
  // nothing is written; an absent file is not copied.
  files::backup(path);
  if (where->c->form == entry_form::toml_table) return install_toml(path, url);
  return install_json(*where->c, path, url);
}

doravek::result<void> remove(const environment& env, std::string_view id) {
  auto where = locate(env, id);
  if (!where) return doravek::unexpected{where.error()};
  const std::string& path = where->paths.config_file;
  // A missing file leaves nothing to remove, so no backup, folder or file is created.
  if (!files::exists(path)) return {};
  files::backup(path);
  if (where->c->form == entry_form::toml_table) {
    auto text = files::read_text(path);
    // This read error carries only the bare reason, without the "Dosya okunamadı: " prefix used on
    // the install path.
    if (!text) return failure("read", text.error().message);
    return files::write_text(path, toml_without_entry(*text));
  }
  auto document = read_json_document(path);
  if (!document) return doravek::unexpected{document.error()};
  const auto servers = document->find(servers_member(*where->c));
  // A servers member that is absent or not an object is left as it is, but the document is still
  // rewritten in the sorted, comment-free format.
  if (servers != document->end() && servers->is_object()) servers->erase(std::string(entry_name));
  return files::write_text(path, format_json_document(*document));
}

std::vector<client_status> statuses(const environment& env) {
  std::vector<client_status> records;
  for (const client& c : clients()) {
    const auto paths = paths_for(c, env);
    // A client without paths is skipped, so with no home variable the list is empty.
    if (!paths) continue;
    client_status record;
    record.id = c.id;
    record.ad = c.ad;
    // The config file is inspected only when the detection folder exists, so kurulu is true only
    // together with bulundu.
    record.bulundu = files::is_folder(paths->detection_folder);
    if (record.bulundu && files::exists(paths->config_file)) {
      record.kurulu = c.form == entry_form::toml_table ? toml_entry_present(paths->config_file)
                                                       : json_entry_present(c, paths->config_file);
    }
    record.yol = paths->config_file;
    if (c.note) record.note = std::string(*c.note);
    records.push_back(std::move(record));
  }
  return records;
}

// ordered_json keeps insertion order, so members appear as id, ad, bulundu, kurulu, yol, not; a
// missing note becomes JSON null rather than being omitted.
nlohmann::ordered_json to_json(const std::vector<client_status>& records) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const client_status& r : records) {
    nlohmann::ordered_json record;
    record["id"] = r.id;
    record["ad"] = r.ad;
    record["bulundu"] = r.bulundu;
    record["kurulu"] = r.kurulu;
    record["yol"] = r.yol;
    record["not"] = r.note ? nlohmann::ordered_json(*r.note) : nlohmann::ordered_json(nullptr);
    out.push_back(std::move(record));
  }
  return out;
}

doravek::result<json> kur(const json& args) {
  auto done = install(process_environment(), text_argument(args, "id"), text_argument(args, "url"));
  if (!done) return doravek::unexpected{done.error()};
  return json(nullptr);
}

doravek::result<json> kaldir(const json& args) {
  auto done = remove(process_environment(), text_argument(args, "id"));
  if (!done) return doravek::unexpected{done.error()};
  return json(nullptr);
}

nlohmann::ordered_json istemciler_sirali(const json&) { return to_json(statuses(process_environment())); }

// Converting to nlohmann::json sorts each record's members by name; lookups by name still work.
doravek::result<json> istemciler(const json& args) { return json(istemciler_sirali(args)); }

}  // namespace doravek::mcp
