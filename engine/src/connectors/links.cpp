/*
 * Builds, for one server address, the list of ways each assistant client can connect: a connector
 * page, a one-click install link or a shell command. Each entry is tagged with a way value, which
 * way_name turns into a label. Install links carry the address as compact JSON, which is
 * base64-encoded for Cursor and LM Studio and left plain for VS Code, and then percent-encoded as
 * one URL component. Commands pass the address in double quotes.
 */
#include "doravek/connectors/links.hpp"

#include <nlohmann/json.hpp>

#include "doravek/connectors/encoding.hpp"

namespace doravek::connectors {

namespace {

using ordered = nlohmann::ordered_json;

// Compact, members in insertion order, as JSON.stringify writes them.
std::string compact(const ordered& value) { return value.dump(-1, ' ', false, ordered::error_handler_t::replace); }

// Double quotes make the shell pass the address as a single argument.
std::string in_quotes(std::string_view url) { return "\"" + std::string(url) + "\""; }

}  // namespace

std::string_view way_name(way w) {
  switch (w) {
    case way::connector_page: return "baglayici";
    case way::install_link: return "deeplink";
    case way::command: return "komut";
  }
  // Reached only for a value outside the three enumerators, and gives an empty label.
  return "";
}

std::vector<assistant_link> assistant_links(std::string_view url, std::string_view plain_address, const connector_pages& pages) {
  const std::string u(url);
  // The same config, {"url":"<address>"} before base64, serves both Cursor and LM Studio.
  const std::string url_config = base64(compact(ordered{{"url", u}}));
  const std::string vscode_config = compact(ordered{{"name", "doravek"}, {"type", "http"}, {"url", u}});
  const std::string plain(plain_address);
  // Connector-page entries carry the plain address and the page link. Install-link entries leave
  // the last text empty, and command entries leave the link empty.
  return {
      {"claude", "Claude", way::connector_page, false, pages.claude, plain},
      {"chatgpt", "ChatGPT", way::connector_page, false, pages.chatgpt, plain},
      {"cursor", "Cursor", way::install_link, true,
       "cursor://anysphere.cursor-deeplink/mcp/install?name=doravek&config=" + url_component(url_config), ""},
      {"vscode", "VS Code", way::install_link, true, "vscode:mcp/install?" + url_component(vscode_config), ""},
      {"lmstudio", "LM Studio", way::install_link, true, "lmstudio://add_mcp?name=doravek&config=" + url_component(url_config), ""},
      {"claude-code", "Claude Code", way::command, true, "", "claude mcp add --scope user --transport http doravek " + in_quotes(u)},
      {"gemini-cli", "Gemini CLI", way::command, true, "", "gemini mcp add --scope user --transport http doravek " + in_quotes(u)},
      {"codex", "Codex", way::command, true, "", "codex mcp add doravek --url " + in_quotes(u)},
  };
}

}  // namespace doravek::connectors
