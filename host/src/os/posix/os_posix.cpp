// The POSIX side of the host's operating-system services (Linux here).
#include <fcntl.h>
#include <gio/gio.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <memory>

#include "os/os.hpp"

extern char** environ;

namespace doravek::host::os {

namespace {
struct g_error_deleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using g_error_ptr = std::unique_ptr<GError, g_error_deleter>;
}  // namespace

bool can_listen(std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo("127.0.0.1", std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    // As the server will: a port whose last connections linger in TIME_WAIT is still free.
    int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ok = ::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, 128) == 0;
    ::close(fd);
  }
  freeaddrinfo(found);
  return ok;
}

void claim_port_alone(std::intptr_t socket) {
  int on = 1;
  ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

std::string own_executable() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string("/proc/self/exe");
}

std::string current_directory() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : cwd.string();
}

unsigned long process_id() { return static_cast<unsigned long>(::getpid()); }

result<void> start_process(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return fail("process.start", "host", "Program başlatılamadı.");
  return {};
}

result<std::string> write_temporary_file(std::string_view stem, std::string_view extension, std::string_view bytes) {
  auto failed = [] { return fail("temp.write", "host", "Geçici dosya yazılamadı."); };
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
  if (ec) dir = "/tmp";
  std::string path = (dir / (std::string(stem) + "XXXXXX" + std::string(extension))).string();
  int fd = ::mkstemps(path.data(), static_cast<int>(extension.size()));
  if (fd < 0) return failed();
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      ::close(fd);
      ::unlink(path.c_str());
      return failed();
    }
    done += static_cast<std::size_t>(n);
  }
  ::fchmod(fd, 0700);
  if (::close(fd) != 0) return failed();
  return path;
}

bool run_with_stack(std::size_t stack_bytes, const std::function<void()>& body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  auto trampoline = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  const bool made = pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&body)) == 0;
  pthread_attr_destroy(&attr);
  if (made) pthread_join(thread, nullptr);
  return made;
}

// The system's default handler through GIO (xdg-open's registry).
result<void> open_with_default_handler(const std::string& url) {
  GError* raw = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw);
  g_error_ptr error(raw);
  if (!ok) return fail("open.failed", "open", "Bu adres açılamadı.");
  return {};
}

}  // namespace doravek::host::os
