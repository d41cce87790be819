#pragma once
// One running copy per user session. On Windows a named mutex marks the running copy and a hidden
// message-only window receives from later starts (WM_COPYDATA); on Linux a lock file stands for the
// mutex and a Unix-domain socket for the window, both in the user's runtime folder. Either way a
// second start sends its working directory and arguments ("cwd|arg0|…", UTF-8, tag 1542) and exits.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "doravek/result.hpp"

namespace doravek::host {

class single_instance {
 public:
  // Called on the receiver thread with the forwarded arguments (program path first) and cwd.
  using activation_handler = std::function<void(std::vector<std::string> args, std::string cwd)>;

  enum class role { first, forwarded, alone };

  // A receiver reads no more than this from one forwarded start. Windows caps a command line at
  // 32767 UTF-16 units, up to three UTF-8 bytes each, and the working directory adds as much again.
  static constexpr std::uint32_t max_payload = 256 * 1024;

  // First copy: takes the lock and listens. Another copy running: forwards `payload` and answers
  // `forwarded` (the caller exits 0). Lock held but nobody listening: `alone` (start-up continues
  // without a receiver).
  static result<std::unique_ptr<single_instance>> acquire(const std::string& payload, activation_handler handler);
  ~single_instance();

  role current_role() const;
  // Gives the lock and socket up (before a restart starts the next copy). Any thread.
  void release();

#if !defined(_WIN32)
  // $XDG_RUNTIME_DIR, or /tmp/doravek-<uid> created private to the user.
  static std::string runtime_folder();
#endif

 private:
  struct impl;
  explicit single_instance(std::unique_ptr<impl> impl);
  std::unique_ptr<impl> m_impl;
};

}  // namespace doravek::host
