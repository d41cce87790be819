/*
 * Keeps one running copy per user. The first process takes an exclusive flock on a lock file in
 * the runtime folder and listens on a Unix socket beside it. Later processes fail to get the lock,
 * connect, send their start payload and report role::forwarded. A receiver thread in the first
 * copy accepts clients one at a time and reads a tag-and-length header followed by the payload. It
 * parses the payload and calls the activation handler on that thread.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "doravek/host/config.hpp"
#include "doravek/host/single_instance.hpp"
#include "doravek/host/startup.hpp"

namespace doravek::host {

namespace {

// Repeats until every byte is sent, retrying on EINTR; MSG_NOSIGNAL makes a closed peer return an
// error instead of raising SIGPIPE.
bool write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The 2-second limit applies to each wait for more data, not to the whole read.
bool read_all(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 2000) <= 0) return false;  // a silent client does not hold the receiver
    ssize_t n = ::recv(fd, p, size, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

sockaddr_un socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Copies at most one byte less than sun_path, so the zeroed last byte stays a terminator;
  // acquire rejects paths that would be cut.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

}  // namespace

struct single_instance::impl {
  role which = role::alone;
  int lock_fd = -1;
  int listen_fd = -1;
  // Self-pipe: a byte written to wake[1] wakes the poll in receive_loop so the thread can return.
  int wake[2] = {-1, -1};
  std::string socket_path;
  std::thread receiver;
  activation_handler handler;

  void receive_loop() {
    for (;;) {
      pollfd fds[2] = {{listen_fd, POLLIN, 0}, {wake[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // The wake pipe is checked before accept, so a stop request wins over clients still waiting.
      if (fds[1].revents) return;
      int client = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::uint32_t header[2];
      // A wrong tag or a length above max_payload closes the client without reading the body.
      // Header words are in host byte order, which both ends share on one machine.
      if (read_all(client, header, sizeof header) && header[0] == config::single_instance_tag &&
          header[1] <= single_instance::max_payload) {
        std::string payload(header[1], '\0');
        if (read_all(client, payload.data(), payload.size())) {
          forwarded_start start = parse_forwarded(payload);
          // The handler runs on the receiver thread, not on the thread that called acquire.
          if (handler) handler(std::move(start.args), std::move(start.cwd));
        }
      }
      ::close(client);
    }
  }

  void release() {
    if (wake[1] >= 0) {
      char byte = 1;
      (void)!::write(wake[1], &byte, 1);
    }
    // Join is skipped when release runs on the receiver itself, for example from the handler,
    // because joining would deadlock; that thread is detached instead.
    if (receiver.joinable() && receiver.get_id() != std::this_thread::get_id()) receiver.join();
    if (receiver.joinable()) receiver.detach();
    if (listen_fd >= 0) {
      ::close(listen_fd);
      ::unlink(socket_path.c_str());
      listen_fd = -1;
    }
    if (lock_fd >= 0) {
      ::close(lock_fd);
      lock_fd = -1;
    }
    for (int& fd : wake)
      if (fd >= 0) ::close(std::exchange(fd, -1));
  }
};

single_instance::single_instance(std::unique_ptr<impl> impl) : m_impl(std::move(impl)) {}
// release can run twice, because each descriptor is reset to -1 and the thread is no longer
// joinable after the first call.
single_instance::~single_instance() { m_impl->release(); }
single_instance::role single_instance::current_role() const { return m_impl->which; }
void single_instance::release() { m_impl->release(); }

std::string single_instance::runtime_folder() {
  // An unset or empty XDG_RUNTIME_DIR falls back to a per-uid folder under /tmp. mkdir errors such
  // as EEXIST are ignored, since acquire checks the folder next.
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) return dir;
  std::string dir = "/tmp/doravek-" + std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  return dir;
}

result<std::unique_ptr<single_instance>> single_instance::acquire(const std::string& payload,
                                                                  activation_handler handler) {
  auto state = std::make_unique<impl>();
  state->handler = std::move(handler);
  const std::string folder = runtime_folder();
  struct stat info {};
  // lstat refuses a symlink: the folder must be a real directory owned by this user.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
    return fail("single_instance.folder", "single-instance", "Çalışma klasörü kullanılamıyor: " + folder);
  const std::string base = folder + "/" + std::string(config::single_instance_mutex);
  state->socket_path = base + ".sock";
  // A path as long as sun_path or longer is rejected, which keeps room for the terminator.
  if (state->socket_path.size() >= sizeof(sockaddr_un{}.sun_path))
    return fail("single_instance.path", "single-instance", "Çalışma klasörünün yolu çok uzun.");

  state->lock_fd = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (state->lock_fd < 0) return fail("single_instance.lock", "single-instance", "Kilit dosyası açılamadı.");
  const sockaddr_un address = socket_address(state->socket_path);

  // Any flock failure, not only a lock held elsewhere, takes the second-copy path, and the lock
  // descriptor is closed at once.
  if (::flock(state->lock_fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(std::exchange(state->lock_fd, -1));
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      std::uint32_t header[2] = {config::single_instance_tag, static_cast<std::uint32_t>(payload.size())};
      // No acknowledgement is awaited.
      write_all(fd, header, sizeof header) && write_all(fd, payload.data(), payload.size());
      ::close(fd);
      // forwarded is reported whenever connect succeeded, even if a write failed.
      state->which = role::forwarded;
    } else {
      if (fd >= 0) ::close(fd);
      // No listener is reachable, so this copy runs alone without holding the lock or receiving
      // forwards.
      state->which = role::alone;
    }
    return std::unique_ptr<single_instance>(new single_instance(std::move(state)));
  }

  // First copy: a socket file left by a copy that crashed is stale, since we hold the lock.
  ::unlink(state->socket_path.c_str());
  state->listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state->listen_fd < 0 || ::bind(state->listen_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state->listen_fd, 16) != 0 || ::pipe2(state->wake, O_CLOEXEC) != 0) {
    // Closes whatever was opened so far, including the lock, and unlinks the socket path if the
    // listen socket exists.
    state->release();
    return fail("single_instance.listen", "single-instance", "Tek kopya alıcısı başlatılamadı.");
  }
  ::chmod(state->socket_path.c_str(), 0600);
  state->which = role::first;
  // The thread keeps a raw impl pointer; release in the destructor joins the thread before impl is
  // freed, unless release runs on the receiver itself.
  impl* self = state.get();
  state->receiver = std::thread([self] { self->receive_loop(); });
  return std::unique_ptr<single_instance>(new single_instance(std::move(state)));
}

}  // namespace doravek::host
