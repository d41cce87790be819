/*
 * Reads and writes whole configuration files through C stdio, turning UTF-8 path text into
 * filesystem paths and each failure into a result whose message is the operating system's error
 * text. Reads refuse folders, files over the size cap and bytes that are not valid UTF-8. Writes
 * first create the missing parent folders and also report errors that only appear when the file is
 * closed. backup copies a file beside itself before a change and swallows its own failure.
 */
#include "files.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "doravek/text/utf.hpp"

namespace doravek::mcp::files {
namespace fs = std::filesystem;

namespace {

// Configuration files are a few kilobytes; anything this large is not one of them, and reading it
// whole would only cost memory.
constexpr std::uintmax_t max_file_size = 64u << 20;

// Deleter for unique_ptr, so every early return closes the stream; write_text releases the pointer
// so it can check fclose's result itself.
struct file_closer {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// On Windows a path's native form is wide, so _wfopen is used there; binary modes keep line breaks
// byte for byte.
file_ptr open_file(const fs::path& path, bool for_writing) {
#if defined(_WIN32)
  return file_ptr(_wfopen(path.c_str(), for_writing ? L"wb" : L"rb"));
#else
  return file_ptr(std::fopen(path.c_str(), for_writing ? "wb" : "rb"));
#endif
}

std::string errno_text(int error_number) {
  return std::generic_category().message(error_number);
}

}  // namespace

// The bytes go into a u8string so the path constructor takes them as UTF-8 rather than in the
// narrow locale encoding.
fs::path to_path(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(to_path(path), ec);
}

bool is_folder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(to_path(path), ec);
}

doravek::result<std::string> read_text(const std::string& path) {
  const fs::path p = to_path(path);
  std::error_code ec;
  if (fs::is_directory(p, ec)) return fail("mcp.read", "mcp", errno_text(EISDIR));
  // errno is cleared so that an open which fails without setting it reports EIO rather than a
  // stale value.
  errno = 0;
  file_ptr file = open_file(p, false);
  if (!file) return fail("mcp.read", "mcp", errno_text(errno ? errno : EIO));

  std::string text;
  char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, n);
    // The cap is checked after each chunk, so the text held never exceeds the cap by more than one
    // buffer.
    if (text.size() > max_file_size) return fail("mcp.read", "mcp", errno_text(EFBIG));
    // A short read means end of file or an error; ferror below tells the two apart.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get())) return fail("mcp.read", "mcp", errno_text(errno ? errno : EIO));
  // sanitize_utf8 leaves valid text untouched, so any change marks malformed bytes.
  if (text::sanitize_utf8(text) != text)
    return fail("mcp.read", "mcp", "geçerli bir UTF-8 metni değil");
  return text;
}

doravek::result<void> write_text(const std::string& path, const std::string& text) {
  const fs::path p = to_path(path);
  std::error_code ec;
  if (p.has_parent_path()) {
    fs::create_directories(p.parent_path(), ec);
    if (ec) return fail("mcp.folder", "mcp", "Klasör açılamadı: " + ec.message());
  }
  const auto write_failed = [](int error_number) {
    return fail("mcp.write", "mcp", "Dosya yazılamadı: " + errno_text(error_number ? error_number : EIO));
  };
  errno = 0;
  file_ptr file = open_file(p, true);
  if (!file) return write_failed(errno);
  // A short write counts as failure; the file may already be truncated by the "wb" open at this
  // point.
  if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size()) return write_failed(errno);
  // fclose flushes; a full disk often shows only there.
  if (std::fclose(file.release()) != 0) return write_failed(errno);
  return {};
}

void backup(const std::string& path) {
  std::error_code ec;
  const fs::path source = to_path(path);
  if (!fs::exists(source, ec)) return;
  fs::copy_file(source, to_path(path + ".doravek-yedek"), fs::copy_options::overwrite_existing, ec);
}

}  // namespace doravek::mcp::files
