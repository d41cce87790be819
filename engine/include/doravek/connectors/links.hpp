#pragma once
// The assistants a user can connect from the connection screen, in their fixed order, with the
// link to open or the command to copy for a connector URL.
#include <string>
#include <string_view>
#include <vector>

namespace doravek::connectors {

enum class way { connector_page, install_link, command };

// The screen's names for the ways: "baglayici", "deeplink", "komut".
std::string_view way_name(way w);

struct assistant_link {
  std::string id;
  std::string name;
  connectors::way way;
  // The desktop host configures this assistant through its configuration file instead of a link.
  bool desktop_file;
  std::string open;  // what is opened ("" for a command)
  std::string copy;  // what goes to the clipboard ("" for an install link)
};

// The connector settings pages of the two assistants that sign in by themselves; deployment values.
struct connector_pages {
  std::string claude;
  std::string chatgpt;
};

// The eight assistants. `url` is what the install links and commands carry (the keyed URL when a
// key was just made, else the plain address); connector pages always get `plain_address`, since
// those assistants sign in by themselves.
std::vector<assistant_link> assistant_links(std::string_view url, std::string_view plain_address, const connector_pages& pages);

}  // namespace doravek::connectors
