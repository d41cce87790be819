// doravek-import: loads corpus and reference files into the local backend's database, as the
// cluster's owner over its Unix socket (the same DORAVEK_DB_* settings as the gateway). The gateway
// must have run once, so the tables exist. Usage: doravek-import <subcommand> <file>.
#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "import_commands.hpp"

using namespace doravek;

namespace {

// One line per subcommand.
const import::import_command commands[] = {
    {"statutes", "<statutes.jsonl>", "kanun maddeleri (derlem)", import::import_statutes},
    {"decisions", "<decisions.jsonl>", "mahkeme kararları (derlem)", import::import_decisions},
    {"legislation-changes", "<dosya.jsonl>", "Resmî Gazete öğeleri, değişiklikler, önceki metinler", import::import_legislation_changes},
};

std::string setting(const char* key, const char* fallback) {
  const char* value = std::getenv(key);
  return value && *value ? value : fallback;
}

void usage() {
  std::cerr << "kullanım: doravek-import <alt komut> <dosya>" << std::endl;
  for (const auto& c : commands) std::cerr << "  " << c.name << " " << c.usage << "  " << c.what << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    usage();
    return argc < 2 ? 2 : 0;
  }
  if (sodium_init() < 0) {
    std::cerr << "[import] libsodium başlatılamadı" << std::endl;
    return 1;
  }
  const import::import_command* chosen = nullptr;
  for (const auto& c : commands)
    if (c.name == argv[1]) chosen = &c;
  if (!chosen) {
    std::cerr << "[import] bilinmeyen alt komut: " << argv[1] << std::endl;
    usage();
    return 2;
  }
  const std::string socket_dir = setting("DORAVEK_DB_HOST", "");
  if (socket_dir.empty()) {
    std::cerr << "[import] DORAVEK_DB_HOST (PostgreSQL soket klasörü) gerekli" << std::endl;
    return 2;
  }
  backend::db_pool pool({socket_dir, setting("DORAVEK_DB_PORT", "5432"), setting("DORAVEK_DB_NAME", "postgres"),
                         setting("DORAVEK_DB_USER", "postgres")},
                        1);
  std::string failure;
  auto lease = pool.acquire(failure);
  if (!lease) {
    std::cerr << "[import] veritabanına bağlanılamadı: " << failure << std::endl;
    return 1;
  }
  const std::vector<std::string> args(argv + 2, argv + argc);
  return chosen->run(**lease, args);
}
