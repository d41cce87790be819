#pragma once
// A bare TCP socket on 127.0.0.1 for tests that hold a port or drop a connection abruptly, on
// POSIX sockets and Winsock alike (the host's tests also run as Windows programs under Wine).
#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <string_view>
#include <utility>

namespace doravek::host::testing {

class tcp_socket {
 public:
#if defined(_WIN32)
  using handle = SOCKET;
  static constexpr handle none = INVALID_SOCKET;
#else
  using handle = int;
  static constexpr handle none = -1;
#endif

  // Bound to `wanted` (0: any free port) and listening; invalid when the port is taken.
  static tcp_socket listening(std::uint16_t wanted = 0) {
    tcp_socket s;
    sockaddr_in a = loopback(wanted);
    if (::bind(s.m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(s.m_fd, 1) != 0) {
      s.close();
      return s;
    }
    socklen_t len = sizeof a;
    ::getsockname(s.m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    s.m_port = ntohs(a.sin_port);
    return s;
  }

  static tcp_socket connected(std::uint16_t port) {
    tcp_socket s;
    sockaddr_in a = loopback(port);
    if (::connect(s.m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) s.close();
    return s;
  }

  tcp_socket(tcp_socket&& other) noexcept
      : m_fd(std::exchange(other.m_fd, none)), m_port(std::exchange(other.m_port, 0)) {}
  tcp_socket& operator=(tcp_socket&&) = delete;
  ~tcp_socket() { close(); }

  bool valid() const { return m_fd != none; }
  std::uint16_t port() const { return m_port; }

  bool send(std::string_view bytes) {
#if defined(_WIN32)
    return ::send(m_fd, bytes.data(), static_cast<int>(bytes.size()), 0) > 0;
#else
    return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) > 0;
#endif
  }

  // Closes with a reset instead of an orderly shutdown.
  void reset() {
    linger hard{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard);
    close();
  }

 private:
  tcp_socket() {
#if defined(_WIN32)
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
#endif
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  }
  static sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  void close() {
    if (m_fd == none) return;
#if defined(_WIN32)
    ::closesocket(m_fd);
#else
    ::close(m_fd);
#endif
    m_fd = none;
  }

  handle m_fd = none;
  std::uint16_t m_port = 0;
};

}  // namespace doravek::host::testing
