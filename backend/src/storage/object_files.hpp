#pragma once
// The bytes of stored objects, on disk under the storage folder, one file per object named by its
// id: an object's key never becomes a path. A file is written under tmp/ first and moved into
// objects/ only inside the transaction that records it, so a failure leaves no file behind, and
// the start-up sweep removes what a crash between the two left.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace doravek::backend::storage {

class pending_file {
 public:
  pending_file() = default;
  pending_file(const pending_file&) = delete;
  pending_file& operator=(const pending_file&) = delete;
  pending_file(pending_file&& other) noexcept;
  ~pending_file();

  bool append(const char* data, std::size_t n);
  // Flushes and moves the file to `target`; false leaves nothing behind.
  bool place(const std::filesystem::path& target);
  bool open() const { return m_file != nullptr; }

 private:
  friend class object_files;
  std::filesystem::path m_path;
  std::FILE* m_file = nullptr;
};

class object_files {
 public:
  explicit object_files(std::filesystem::path root) : m_root(std::move(root)) {}
  bool prepare(std::string& problem) const;  // makes the folders
  std::optional<pending_file> begin() const;
  std::filesystem::path path_of(const std::string& object_id) const;
  void remove(const std::string& object_id) const;
  // Removes unfinished writes and files no object row names; returns how many.
  int sweep(const std::set<std::string>& known_ids) const;

 private:
  std::filesystem::path m_root;
};

}  // namespace doravek::backend::storage
