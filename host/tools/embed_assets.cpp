// Build-time tool: compresses every file of the built interface with Brotli, one by one, and writes
// an assembly file that links the compressed bytes into the host plus a C++ table naming them. It
// also hashes (SHA-256) the script the host injects and every inline script of the HTML pages, so
// the content-security policy can allow exactly those.
//
//   doravek_embed_assets --out DIR --dist DIR --injected FILE [--cache DIR] [--extra /url/path=FILE]...
//
// Brotli at its highest quality takes minutes on the bundle, and an interface change touches only a
// few files: compressed bytes are kept in the cache folder under the SHA-256 of their input.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "embed_assets: cannot read " << path << "\n";
    std::exit(1);
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void write_file_if_changed(const fs::path& path, const std::string& content) {
  if (fs::exists(path)) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream old;
    old << in.rdbuf();
    if (old.str() == content) return;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) {
    std::cerr << "embed_assets: cannot write " << path << "\n";
    std::exit(1);
  }
}

std::string brotli(const std::string& input) {
  size_t size = BrotliEncoderMaxCompressedSize(input.size());
  if (size == 0) size = input.size() + 1024;
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                             reinterpret_cast<const uint8_t*>(input.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    std::cerr << "embed_assets: brotli failed\n";
    std::exit(1);
  }
  out.resize(size);
  return out;
}

std::string hex_sha256(const std::string& input) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(input.data()), input.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return hex;
}

// Several build trees may share one cache: an entry is written under a temporary name and renamed,
// so a reader never sees half of one.
std::string cached_brotli(const fs::path& cache, const std::string& input) {
  if (cache.empty()) return brotli(input);
  const fs::path entry = cache / (hex_sha256(input) + ".br");
  if (fs::exists(entry)) return read_file(entry);
  std::string compressed = brotli(input);
  fs::create_directories(cache);
  const fs::path partial = entry.string() + "." + std::to_string(::getpid()) + ".tmp";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << compressed;
  }
  std::error_code ignored;
  fs::rename(partial, entry, ignored);
  return compressed;
}

std::string hash_source(const std::string& script) {
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(script.data()), script.size());
  char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
  return "'sha256-" + std::string(b64) + "'";
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The bodies of <script> elements without a src attribute. Vite writes the page, so a plain scan
// for the tags is enough; the test of the served page checks that the hashes match.
std::vector<std::string> inline_scripts(const std::string& html) {
  std::vector<std::string> scripts;
  const std::string low = lower(html);
  size_t pos = 0;
  while ((pos = low.find("<script", pos)) != std::string::npos) {
    size_t tag_end = low.find('>', pos);
    if (tag_end == std::string::npos) break;
    std::string tag = low.substr(pos, tag_end - pos);
    size_t close = low.find("</script>", tag_end);
    if (close == std::string::npos) break;
    if (tag.find(" src=") == std::string::npos) scripts.push_back(html.substr(tag_end + 1, close - tag_end - 1));
    pos = close + 9;
  }
  return scripts;
}

std::string cpp_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return 1;
  fs::path out_dir, dist, injected, cache;
  std::map<std::string, fs::path> files;  // URL path -> source file
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--out") out_dir = value;
    else if (flag == "--dist") dist = value;
    else if (flag == "--injected") injected = value;
    else if (flag == "--cache") cache = value;
    else if (flag == "--extra") {
      auto eq = value.find('=');
      if (eq == std::string::npos) return 2;
      files[value.substr(0, eq)] = value.substr(eq + 1);
    } else {
      std::cerr << "embed_assets: unknown flag " << flag << "\n";
      return 2;
    }
  }
  if (out_dir.empty() || dist.empty() || injected.empty()) return 2;
  if (!fs::exists(dist / "index.html")) {
    std::cerr << "embed_assets: " << dist << " has no index.html; build the interface first\n";
    return 1;
  }
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (!entry.is_regular_file()) continue;
    std::string rel = fs::relative(entry.path(), dist).generic_string();
    files.emplace("/" + rel, entry.path());
  }
  fs::create_directories(out_dir / "blobs");

  const std::string injected_script = read_file(injected);
  std::vector<std::string> hashes{hash_source(injected_script)};

  std::ostringstream asm_out, cpp_out;
  asm_out << "# Generated by doravek_embed_assets.\n";
  asm_out << "#ifdef __ELF__\n.section .note.GNU-stack,\"\",@progbits\n#endif\n";
  // Read-only data: ELF's .rodata, PE/COFF's .rdata (the Windows build assembles the same file).
  asm_out << "#ifdef _WIN32\n.section .rdata,\"dr\"\n#else\n.section .rodata\n#endif\n";
  cpp_out << "// Generated by doravek_embed_assets from the built interface.\n"
          << "#include \"doravek/host/assets.hpp\"\n\nnamespace {\n";
  std::ostringstream table;
  size_t index = 0;
  for (const auto& [url, source] : files) {
    std::string content = read_file(source);
    if (url.size() > 5 && url.substr(url.size() - 5) == ".html") {
      for (const auto& script : inline_scripts(content)) hashes.push_back(hash_source(script));
    }
    std::string compressed = cached_brotli(cache, content);
    fs::path blob = out_dir / "blobs" / (std::to_string(index) + ".br");
    write_file_if_changed(blob, compressed);
    std::string symbol = "doravek_asset_" + std::to_string(index);
    asm_out << ".global " << symbol << "\n.balign 16\n" << symbol << ":\n.incbin \"" << blob.generic_string() << "\"\n"
            << "#ifdef __ELF__\n.type " << symbol << ", @object\n.size " << symbol << ", " << compressed.size() << "\n#endif\n";
    cpp_out << "extern \"C\" const unsigned char " << symbol << "[];\n";
    table << "    {" << cpp_string(url) << ", {" << symbol << ", " << compressed.size() << "u}},\n";
    ++index;
  }
  fs::path injected_blob = out_dir / "blobs" / "injected.js";
  write_file_if_changed(injected_blob, injected_script);
  asm_out << ".global doravek_injected_script\n.balign 16\ndoravek_injected_script:\n.incbin \""
          << injected_blob.generic_string() << "\"\n";
  cpp_out << "extern \"C\" const char doravek_injected_script[];\n\n"
          << "const doravek::host::embedded_asset assets[] = {\n" << table.str() << "};\n\n"
          << "const std::string_view hashes[] = {\n";
  for (const auto& hash : hashes) cpp_out << "    " << cpp_string(hash) << ",\n";
  cpp_out << "};\n\n}  // namespace\n\nnamespace doravek::host {\n\n"
          << "const asset_table& embedded_assets() {\n"
          << "  static const asset_table table{assets, hashes};\n  return table;\n}\n\n"
          << "std::string_view injected_bridge_script() {\n"
          << "  return {doravek_injected_script, " << injected_script.size() << "u};\n}\n\n"
          << "}  // namespace doravek::host\n";
  write_file_if_changed(out_dir / "embedded_assets.S", asm_out.str());
  write_file_if_changed(out_dir / "embedded_assets.cpp", cpp_out.str());
  return 0;
}
