#include "doravek/host/updater.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "os/https_fetch.hpp"
#include "os/os.hpp"

namespace doravek::host {

namespace {

using json = nlohmann::json;

void global_init() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (sodium_init() < 0) std::fprintf(stderr, "[guncelleme] libsodium başlatılamadı\n");
  });
}

auto check_failed() { return fail("update.check", "guncelleme", "Güncelleme bilgisi alınamadı."); }

std::optional<std::string> base64_decode(std::string_view text) {
  std::string out(text.size(), '\0');
  size_t len = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \r\n\t",
                        &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> parse_number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0') || s.size() > 18) return std::nullopt;
  return std::stoull(std::string(s));
}

}  // namespace

result<void> verify_minisign(std::string_view public_key_b64, std::string_view signature_b64, std::string_view data) {
  global_init();
  auto bad = [] { return fail("update.signature", "guncelleme", "Güncellemenin imzası doğrulanamadı."); };
  auto key_file = base64_decode(public_key_b64);
  auto sig_file = base64_decode(signature_b64);
  if (!key_file || !sig_file) return bad();
  auto key_lines = lines_of(*key_file);
  auto sig_lines = lines_of(*sig_file);
  if (key_lines.size() < 2 || sig_lines.size() < 4) return bad();
  auto key = base64_decode(key_lines[1]);
  auto sig = base64_decode(sig_lines[1]);
  auto global_sig = base64_decode(sig_lines[3]);
  constexpr std::string_view trusted_prefix = "trusted comment: ";
  if (!key || key->size() != 2 + 8 + crypto_sign_PUBLICKEYBYTES || key->substr(0, 2) != "Ed") return bad();
  if (!sig || sig->size() != 2 + 8 + crypto_sign_BYTES) return bad();
  if (!global_sig || global_sig->size() != crypto_sign_BYTES) return bad();
  if (sig_lines[2].substr(0, trusted_prefix.size()) != trusted_prefix) return bad();
  if (sig->substr(2, 8) != key->substr(2, 8)) return bad();  // signed by another key
  const auto* pk = reinterpret_cast<const unsigned char*>(key->data() + 10);
  const auto* signature = reinterpret_cast<const unsigned char*>(sig->data() + 10);

  std::string message;
  if (sig->substr(0, 2) == "ED") {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
    message.assign(reinterpret_cast<const char*>(digest), sizeof digest);
  } else if (sig->substr(0, 2) == "Ed") {
    message.assign(data);
  } else {
    return bad();
  }
  if (crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(message.data()), message.size(), pk) != 0)
    return bad();
  std::string global = sig->substr(10) + std::string(sig_lines[2].substr(trusted_prefix.size()));
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global_sig->data()),
                                  reinterpret_cast<const unsigned char*>(global.data()), global.size(), pk) != 0)
    return bad();
  return {};
}

std::optional<semantic_version> parse_semantic_version(std::string_view text) {
  semantic_version v;
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) text = text.substr(0, plus);
  std::size_t dash = text.find('-');
  std::string_view core = text.substr(0, dash);
  std::string_view parts[3];
  for (int i = 0; i < 3; ++i) {
    std::size_t dot = core.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    parts[i] = core.substr(0, dot);
    core = dot == std::string_view::npos ? std::string_view{} : core.substr(dot + 1);
  }
  auto major = parse_number(parts[0]), minor = parse_number(parts[1]), patch = parse_number(parts[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  if (dash != std::string_view::npos) {
    std::string_view pre = text.substr(dash + 1);
    while (true) {
      std::size_t dot = pre.find('.');
      std::string_view id = pre.substr(0, dot);
      if (id.empty()) return std::nullopt;
      v.pre.emplace_back(id);
      if (dot == std::string_view::npos) break;
      pre.remove_prefix(dot + 1);
    }
  }
  return v;
}

int compare_versions(const semantic_version& a, const semantic_version& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, {a.minor, b.minor}, {a.patch, b.patch}})
    if (x != y) return x < y ? -1 : 1;
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : (a.pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < std::min(a.pre.size(), b.pre.size()); ++i) {
    const bool an = all_digits(a.pre[i]), bn = all_digits(b.pre[i]);
    if (an && bn) {
      if (a.pre[i].size() != b.pre[i].size()) return a.pre[i].size() < b.pre[i].size() ? -1 : 1;
    } else if (an != bn) {
      return an ? -1 : 1;
    }
    if (int c = a.pre[i].compare(b.pre[i]); c != 0) return c < 0 ? -1 : 1;
  }
  return a.pre.size() == b.pre.size() ? 0 : (a.pre.size() < b.pre.size() ? -1 : 1);
}

bool is_rfc3339(std::string_view s) {
  auto num = [&](std::size_t at, std::size_t len, int lo, int hi) -> std::optional<int> {
    if (at + len > s.size() || !all_digits(s.substr(at, len))) return std::nullopt;
    int value = std::stoi(std::string(s.substr(at, len)));
    if (value < lo || value > hi) return std::nullopt;
    return value;
  };
  if (s.size() < 20 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't') || s[13] != ':' || s[16] != ':')
    return false;
  auto year = num(0, 4, 0, 9999), month = num(5, 2, 1, 12), day = num(8, 2, 1, 31);
  if (!year || !month || !day || !num(11, 2, 0, 23) || !num(14, 2, 0, 59) || !num(17, 2, 0, 60)) return false;
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
  if (*day > days[*month - 1] + (*month == 2 && leap ? 1 : 0)) return false;
  std::size_t pos = 19;
  if (pos < s.size() && s[pos] == '.') {
    std::size_t start = ++pos;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') ++pos;
    if (pos == start) return false;
  }
  if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) return pos + 1 == s.size();
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
    return pos + 6 == s.size() && s[pos + 3] == ':' && num(pos + 1, 2, 0, 23) && num(pos + 4, 2, 0, 59);
  return false;
}

updater::updater(options opts) : m_options(std::move(opts)) {
  if (!m_options.run_installer) m_options.run_installer = &updater::spawn_installer;
}

result<std::optional<update_record>> updater::check(const std::vector<std::pair<std::string, std::string>>& headers) const {
  auto body = os::https_fetch({.url = m_options.endpoint,
                               .allow_plain_http = m_options.allow_plain_http,
                               .max_bytes = 4 * 1024 * 1024,
                               .headers = headers});
  if (!body) return unexpected{body.error()};
  json manifest = json::parse(*body, nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object() || !manifest.contains("version") || !manifest["version"].is_string())
    return check_failed();
  auto current = parse_semantic_version(m_options.current_version);
  std::string version_text = manifest["version"].get<std::string>();
  auto offered = parse_semantic_version(version_text);
  if (!current || !offered) return check_failed();
  if (compare_versions(*offered, *current) <= 0) return std::optional<update_record>{};

  update_record record;
  record.current_version = m_options.current_version;
  record.version = version_text;
  record.raw = manifest;
  record.body = manifest.contains("notes") && manifest["notes"].is_string() ? manifest["notes"].get<std::string>() : "";
  record.date = nullptr;
  if (manifest.contains("pub_date") && !manifest["pub_date"].is_null()) {
    if (!manifest["pub_date"].is_string() || !is_rfc3339(manifest["pub_date"].get<std::string>())) return check_failed();
    record.date = manifest["pub_date"];
  }
  const json* entry = nullptr;
  if (manifest.contains("platforms") && manifest["platforms"].is_object() &&
      manifest["platforms"].contains(m_options.target))
    entry = &manifest["platforms"][m_options.target];
  if (!entry || !entry->is_object() || !entry->contains("url") || !(*entry)["url"].is_string() ||
      !entry->contains("signature") || !(*entry)["signature"].is_string())
    return check_failed();
  record.url = (*entry)["url"].get<std::string>();
  record.signature = (*entry)["signature"].get<std::string>();
  return std::optional<update_record>{std::move(record)};
}

result<std::string> updater::download(const update_record& update,
                                      const std::function<void(const download_progress&)>& progress) const {
  return os::https_fetch({.url = update.url,
                          .allow_plain_http = m_options.allow_plain_http,
                          .max_bytes = m_options.max_download,
                          .progress = &progress});
}

namespace {

// Windows installers come as an .msi package (run through msiexec) or as a program.
bool is_msi_package(std::string_view url) {
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  if (path.size() < 4) return false;
  std::string tail(path.substr(path.size() - 4));
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
  return tail == ".msi";
}

}  // namespace

result<void> updater::install(const update_record& update, const std::string& bytes) const {
  if (auto verified = verify_minisign(m_options.public_key, update.signature, bytes); !verified) return verified;
  auto path = os::write_temporary_file("doravek-guncelleme-", is_msi_package(update.url) ? ".msi" : ".exe", bytes);
  if (!path) return fail("update.write", "guncelleme", "Güncelleme dosyası yazılamadı.");
  return m_options.run_installer(*path);
}

result<void> updater::spawn_installer(const std::string& path) {
  // The installer's passive mode: it shows progress and asks nothing.
  auto started = path.size() > 4 && path.substr(path.size() - 4) == ".msi"
                     ? os::start_process("msiexec.exe", {"/i", path, "/passive"})
                     : os::start_process(path, {"/passive"});
  if (!started) return fail("update.start", "guncelleme", "Güncelleme başlatılamadı.");
  return {};
}

}  // namespace doravek::host
