#include "object_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "../jwt.hpp"

namespace doravek::backend::storage {

namespace fs = std::filesystem;

pending_file::pending_file(pending_file&& other) noexcept : m_path(std::move(other.m_path)), m_file(other.m_file) {
  other.m_file = nullptr;
  other.m_path.clear();
}

pending_file::~pending_file() {
  if (m_file) std::fclose(m_file);
  if (!m_path.empty()) {
    std::error_code ec;
    fs::remove(m_path, ec);
  }
}

bool pending_file::append(const char* data, std::size_t n) {
  return m_file && std::fwrite(data, 1, n, m_file) == n;
}

bool pending_file::place(const fs::path& target) {
  if (!m_file) return false;
  const bool flushed = std::fflush(m_file) == 0 && ::fsync(fileno(m_file)) == 0;
  std::fclose(m_file);
  m_file = nullptr;
  if (!flushed) return false;
  std::error_code ec;
  fs::rename(m_path, target, ec);
  if (ec) return false;
  m_path.clear();
  // The move itself must survive a crash once the row that names the file is committed.
  if (int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool object_files::prepare(std::string& problem) const {
  std::error_code ec;
  fs::create_directories(m_root / "objects", ec);
  if (!ec) fs::create_directories(m_root / "tmp", ec);
  if (ec) problem = "depolama klasörü hazırlanamadı: " + m_root.string() + ": " + ec.message();
  return !ec;
}

std::optional<pending_file> object_files::begin() const {
  pending_file f;
  f.m_path = m_root / "tmp" / random_token(18);
  const int fd = ::open(f.m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    f.m_path.clear();
    return std::nullopt;
  }
  f.m_file = ::fdopen(fd, "wb");
  if (!f.m_file) {
    ::close(fd);
    return std::nullopt;
  }
  return f;
}

fs::path object_files::path_of(const std::string& object_id) const { return m_root / "objects" / object_id; }

void object_files::remove(const std::string& object_id) const {
  std::error_code ec;
  fs::remove(path_of(object_id), ec);
}

int object_files::sweep(const std::set<std::string>& known_ids) const {
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(m_root / "tmp", ec))
    if (fs::remove(entry.path(), ec)) ++removed;
  for (const auto& entry : fs::directory_iterator(m_root / "objects", ec))
    if (!known_ids.count(entry.path().filename().string()) && fs::remove(entry.path(), ec)) ++removed;
  return removed;
}

}  // namespace doravek::backend::storage
