#pragma once
// One running copy per user session. On Linux a lock file stands for the named mutex and a
// Unix-domain socket for the receiver window, both in the user's runtime folder; a second start
// sends its working directory and arguments ("cwd|arg0|…", tag 1542) and exits.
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

  // First copy: takes the lock and listens. Another copy running: forwards `payload` and answers
  // `forwarded` (the caller exits 0). Lock held but nobody listening: `alone` (start-up continues
  // without a receiver).
  static result<std::unique_ptr<single_instance>> acquire(const std::string& payload, activation_handler handler);
  ~single_instance();

  role current_role() const;
  // Gives the lock and socket up (before a restart starts the next copy). Any thread.
  void release();

  // $XDG_RUNTIME_DIR, or /tmp/doravek-<uid> created private to the user.
  static std::string runtime_folder();

 private:
  struct impl;
  explicit single_instance(std::unique_ptr<impl> impl);
  std::unique_ptr<impl> m_impl;
};

}  // namespace doravek::host
