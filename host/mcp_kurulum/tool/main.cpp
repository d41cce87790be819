// mcp_kurulum_tool <mcp_kur|mcp_kaldir|mcp_istemcileri> ['{"id": ..., "url": ...}']
// Prints the command's JSON reply; on failure prints the Turkish message to stderr and exits 1.
#include <iostream>
#include <string_view>

#include "doravek/mcp_kurulum.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "kullanım: mcp_kurulum_tool <mcp_kur|mcp_kaldir|mcp_istemcileri> [argümanlar JSON]\n";
    return 2;
  }
  const std::string_view command = argv[1];
  const nlohmann::json args = argc > 2 ? nlohmann::json::parse(argv[2], nullptr, false) : nlohmann::json::object();
  if (command == "mcp_istemcileri") {
    std::cout << doravek::mcp::istemciler_sirali(args).dump() << '\n';
    return 0;
  }
  doravek::result<nlohmann::json> reply =
      command == "mcp_kur"      ? doravek::mcp::kur(args)
      : command == "mcp_kaldir" ? doravek::mcp::kaldir(args)
                                : doravek::result<nlohmann::json>(doravek::fail("mcp.command", "mcp", "Bilinmeyen komut"));
  if (!reply) {
    std::cerr << reply.error().message << '\n';
    return 1;
  }
  std::cout << reply->dump() << '\n';
  return 0;
}
