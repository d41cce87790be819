#pragma once
// Helpers the host's tests share: an asset table built from in-memory files, a minisign key pair
// and signer made with libsodium (the release process's format), and a private runtime folder.
#include <brotli/encode.h>
#include <sodium.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "doravek/host/assets.hpp"

namespace doravek::host::testing {

inline std::string brotli_compress(const std::string& input) {
  size_t size = BrotliEncoderMaxCompressedSize(input.size()) + 64;
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                        reinterpret_cast<const uint8_t*>(input.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Owns the compressed bytes behind an asset_table.
// Gzip framing (as a server sends with Content-Encoding: gzip, or as the OCR model is stored).
inline std::string gzip(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::string out(compressBound(data.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct fixture_table {
  explicit fixture_table(const std::map<std::string, std::string>& files, std::vector<std::string> hashes = {})
      : m_hashes(std::move(hashes)) {
    for (const auto& [path, content] : files) m_blobs.emplace_back(path, brotli_compress(content));
    for (const auto& [path, blob] : m_blobs)
      m_assets.push_back({path, {reinterpret_cast<const unsigned char*>(blob.data()), blob.size()}});
    for (const auto& h : m_hashes) m_hash_views.push_back(h);
    table = asset_table{m_assets, m_hash_views};
  }
  asset_table table;

 private:
  std::vector<std::pair<std::string, std::string>> m_blobs;  // sorted: built from a std::map
  std::vector<embedded_asset> m_assets;
  std::vector<std::string> m_hashes;
  std::vector<std::string_view> m_hash_views;
};

inline std::string b64(const std::string& bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// A minisign key pair; `public_key()` and `sign()` give what the release process publishes.
struct minisign_key {
  minisign_key() {
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(pk, sk);
    randombytes_buf(key_id, sizeof key_id);
  }
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  unsigned char key_id[8];

  std::string public_key() const {
    std::string raw = "Ed" + std::string(reinterpret_cast<const char*>(key_id), 8) +
                      std::string(reinterpret_cast<const char*>(pk), sizeof pk);
    return b64("untrusted comment: minisign public key\n" + b64(raw) + "\n");
  }

  std::string sign(const std::string& data, bool prehashed = true) const {
    std::string message = data;
    if (prehashed) {
      unsigned char digest[crypto_generichash_BYTES_MAX];
      crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                         nullptr, 0);
      message.assign(reinterpret_cast<const char*>(digest), sizeof digest);
    }
    unsigned char sig[crypto_sign_BYTES];
    crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(), sk);
    std::string sig_raw = std::string(prehashed ? "ED" : "Ed") + std::string(reinterpret_cast<const char*>(key_id), 8) +
                          std::string(reinterpret_cast<const char*>(sig), sizeof sig);
    const std::string trusted = "timestamp:1765000000\tfile:doravek-setup.exe";
    std::string global = std::string(reinterpret_cast<const char*>(sig), sizeof sig) + trusted;
    unsigned char global_sig[crypto_sign_BYTES];
    crypto_sign_detached(global_sig, nullptr, reinterpret_cast<const unsigned char*>(global.data()), global.size(), sk);
    return b64("untrusted comment: signature from minisign secret key\n" + b64(sig_raw) + "\ntrusted comment: " +
               trusted + "\n" + b64(std::string(reinterpret_cast<const char*>(global_sig), sizeof global_sig)) + "\n");
  }
};

struct temp_dir {
  temp_dir() {
    // A name no other run has: create_directory fails on an existing one, so draw again.
    if (sodium_init() < 0) std::abort();
    for (;;) {
      unsigned char raw[8];
      randombytes_buf(raw, sizeof raw);
      char name[32];
      std::snprintf(name, sizeof name, "doravek-test-%02x%02x%02x%02x%02x%02x", raw[0], raw[1], raw[2], raw[3], raw[4],
                    raw[5]);
      path = std::filesystem::temp_directory_path() / name;
      if (std::filesystem::create_directory(path)) break;
    }
  }
  ~temp_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace doravek::host::testing
