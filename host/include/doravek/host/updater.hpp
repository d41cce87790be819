#pragma once
// Self-update from signed installers: the manifest over HTTPS, the newer-version rule, download
// with progress, and the minisign (Ed25519) check that comes before anything is written or run.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doravek/result.hpp"

namespace doravek::host {

// Checks a minisign signature (Base64 of the signature file) over `data` against a public key
// (Base64 of the key file): key id, Ed25519 (plain or BLAKE2b-prehashed) and the trusted comment.
result<void> verify_minisign(std::string_view public_key_b64, std::string_view signature_b64, std::string_view data);

// Semantic versions; nullopt when `text` is not one.
struct semantic_version {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre;  // dot-separated identifiers after '-'
};
std::optional<semantic_version> parse_semantic_version(std::string_view text);
int compare_versions(const semantic_version& a, const semantic_version& b);  // <0, 0, >0

// RFC 3339 date-time ("2026-12-01T10:00:00Z", offsets and fractions allowed).
bool is_rfc3339(std::string_view text);

struct update_record {
  std::string current_version;
  std::string version;
  nlohmann::json date;  // the manifest's pub_date, or null
  std::string body;
  nlohmann::json raw;
  std::string url;
  std::string signature;
};

struct download_progress {
  enum class kind { started, progress, finished } what;
  std::optional<std::uint64_t> content_length;  // started
  std::uint64_t chunk_length = 0;               // progress
};

class updater {
 public:
  struct options {
    std::string endpoint;
    std::string public_key;  // Base64 of the minisign key file
    std::string current_version;
    std::string target;      // manifest platform key
    bool allow_plain_http = false;  // loopback test servers only
    std::uint64_t max_download = std::uint64_t{1} << 30;
    // Starts the verified installer; the default spawns it detached in passive mode.
    std::function<result<void>(const std::string& path)> run_installer;
  };

  explicit updater(options opts);

  // nullopt when the manifest's version is not newer. Any thread (blocks on the network).
  result<std::optional<update_record>> check(const std::vector<std::pair<std::string, std::string>>& headers = {}) const;
  // The installer's bytes; progress is called on this thread. Any thread.
  result<std::string> download(const update_record& update,
                               const std::function<void(const download_progress&)>& progress) const;
  // Verifies the signature, then writes the installer to a temporary file and starts it.
  result<void> install(const update_record& update, const std::string& bytes) const;

  static result<void> spawn_installer(const std::string& path);

 private:
  options m_options;
};

}  // namespace doravek::host
