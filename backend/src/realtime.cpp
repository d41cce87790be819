// cpp-httplib 0.11 has no websocket support and keeps its per-connection entry point private. This
// file alone widens that access so it can note which socket a worker serves and let the websocket
// route take it over; the class layout is unchanged. Standard headers come first so only httplib.h sees the macro.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <openssl/sha.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>

#define private protected
#include <httplib.h>
#undef private

#include "realtime.hpp"

namespace doravek::backend {

namespace {

using json = nlohmann::json;

// The raw fd of the connection this worker thread is serving, set by process_and_close_socket and
// -1 at all other times; upgrade and abort_current_connection read it to reach the socket behind
// the request they handle.
thread_local int current_socket = -1;

// A 1 MiB cap that applies to a single frame's payload and also to a message reassembled from
// fragments; run_session closes the session when either would go past it.
constexpr std::size_t max_frame = 1024 * 1024;

// One upgraded socket. It lives on upgrade's stack for the length of the session, and the hub
// keeps only a raw pointer to it, so remove and drain must finish before it goes out of scope.
class ws_connection {
 public:
  explicit ws_connection(int fd) : m_fd(fd) {}
  int fd() const { return m_fd; }

  // Builds one unfragmented, unmasked server frame: the FIN bit with the opcode, then the length
  // in its 7-bit, 16-bit or 64-bit big-endian form. For example, a 300-byte text payload starts
  // 0x81, 126, 0x01, 0x2C. Returns false at the first send that fails or returns 0, and part of
  // the frame may already be on the wire by then.
  bool send_frame(unsigned char opcode, const std::string& payload) {
    std::string frame;
    frame += static_cast<char>(0x80 | opcode);
    if (payload.size() < 126) {
      frame += static_cast<char>(payload.size());
    } else if (payload.size() < 65536) {
      frame += static_cast<char>(126);
      frame += static_cast<char>((payload.size() >> 8) & 0xff);
      frame += static_cast<char>(payload.size() & 0xff);
    } else {
      frame += static_cast<char>(127);
      for (int i = 7; i >= 0; --i) frame += static_cast<char>((static_cast<std::uint64_t>(payload.size()) >> (8 * i)) & 0xff);
    }
    frame += payload;
    // The frame is built before the lock is taken. The lock then covers the whole write loop, so
    // frames from publishers and from the session thread never interleave on the socket.
    std::lock_guard lock(m_write);
    std::size_t sent = 0;
    while (sent < frame.size()) {
      // MSG_NOSIGNAL stops a closed peer from raising SIGPIPE; the failure comes back as n <= 0
      // instead.
      const ssize_t n = ::send(m_fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  // The topic names this socket has joined; publish matches on them by exact string.
  std::set<std::string> topics;  // guarded by the hub's mutex

 private:
  int m_fd;
  std::mutex m_write;
};

// The registry of live sockets and their topics, shared by the HTTP broadcast route and every
// session thread. All of its state sits under m_mutex. m_busy counts the sends in progress to each
// socket so that a connection is never freed while another thread is still writing to it.
class hub {
 public:
  void add(ws_connection* c) {
    std::lock_guard lock(m_mutex);
    m_connections.insert(c);
  }
  void remove(ws_connection* c) {
    std::lock_guard lock(m_mutex);
    m_connections.erase(c);
  }
  // Joining a topic a second time only updates the echo setting, since the topic set ignores
  // duplicates.
  void join(ws_connection* c, const std::string& topic, bool self) {
    std::lock_guard lock(m_mutex);
    c->topics.insert(topic);
    if (self) m_self.insert({c, topic});
    else m_self.erase({c, topic});
  }
  void leave(ws_connection* c, const std::string& topic) {
    std::lock_guard lock(m_mutex);
    c->topics.erase(topic);
    m_self.erase({c, topic});
  }
  // Sends to every socket joined to `topic` except the sender (unless it asked for its own echo).
  void publish(ws_connection* from, const std::string& topic, unsigned char opcode, const std::string& payload) {
    std::vector<ws_connection*> targets;
    {
      std::lock_guard lock(m_mutex);
      for (auto* c : m_connections)
        if (c->topics.count(topic) && (c != from || m_self.count({c, topic}))) targets.push_back(c);
      // Targets are chosen and their busy counts raised in the same critical section, so a remove
      // followed by drain that comes after this point waits for these sends. The sends themselves
      // run outside the lock, so a slow socket does not hold up joins, leaves or other publishes.
      for (auto* c : targets) m_busy[c]++;
    }
    // A failed send is ignored here; the dead socket's own session notices the failure and ends.
    for (auto* c : targets) c->send_frame(opcode, payload);
    std::lock_guard lock(m_mutex);
    for (auto* c : targets)
      if (--m_busy[c] == 0) m_busy.erase(c);
    // Wakes every drain that is waiting; each one re-checks only its own socket's entry.
    m_idle.notify_all();
  }
  // Waits until no publisher still writes to `c`, so the connection can be freed.
  void drain(ws_connection* c) {
    // Callers run this after remove. From then on no publisher can pick up c, so the wait covers
    // only sends that had already started.
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_busy.find(c) == m_busy.end(); });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_idle;
  std::set<ws_connection*> m_connections;
  // The (socket, topic) pairs that asked to receive their own broadcasts through
  // config.broadcast.self at join.
  std::set<std::pair<ws_connection*, std::string>> m_self;
  // The number of publish calls currently writing to each socket. An entry is erased when it
  // reaches zero, so drain tests for its absence.
  std::map<ws_connection*, int> m_busy;
};

// A binary broadcast frame: kind byte 4, one byte each for the topic and event lengths, a zero
// byte, the encoding byte, then the topic, event and payload. Each length is a single byte, so
// topic and event must be at most 255 bytes. http_broadcast checks this, and the lengths on_binary
// passes come from single bytes already.
std::string user_broadcast_frame(const std::string& topic, const std::string& event, unsigned char encoding,
                                 const std::string& payload) {
  std::string out;
  out += static_cast<char>(4);
  out += static_cast<char>(topic.size());
  out += static_cast<char>(event.size());
  out += static_cast<char>(0);
  out += static_cast<char>(encoding);
  return out + topic + event + payload;
}

// True only when poll reports the fd ready within ms milliseconds; both a timeout and a poll error
// give false.
bool wait_readable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, ms) > 0;
}

// Reads exactly n bytes, polling in one-second slices so that a set stopping flag is seen within
// about a second even on a silent socket. Returns false on stop, end of stream or a recv error,
// with the bytes read so far left in out.
bool read_exact(int fd, char* out, std::size_t n, const std::atomic<bool>& stopping) {
  std::size_t got = 0;
  while (got < n) {
    if (stopping) return false;
    if (!wait_readable(fd, 1000)) continue;
    const ssize_t r = ::recv(fd, out + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// An httplib server with two extra routes. Each websocket session runs on the worker thread that
// received the upgrade request and keeps that thread busy until the session ends.
class gateway_server : public httplib::Server {
 public:
  // m_app is held by reference, so the app must outlive the server.
  explicit gateway_server(app& a) : m_app(a) {
    Post("/realtime/v1/api/broadcast", [this](const httplib::Request& req, httplib::Response& res) { http_broadcast(req, res); });
    Get("/realtime/v1/websocket", [this](const httplib::Request& req, httplib::Response& res) { upgrade(req, res); });
  }
  // Setting m_stopping makes every session loop, and any read_exact inside it, return within about
  // one poll slice.
  ~gateway_server() override { m_stopping = true; }

 protected:
  // Remembers which socket this worker thread serves, so a websocket upgrade can take it over.
  bool process_and_close_socket(socket_t sock) override {
    // Set before the library reads any request on sock and cleared afterwards, so its value is
    // valid only inside handlers running on this thread.
    current_socket = sock;
    const bool kept = httplib::Server::process_and_close_socket(sock);
    current_socket = -1;
    return kept;
  }

 private:
  // Only a caller identified with role service_role may publish. Each message needs string topic
  // and event fields. Malformed entries, and entries whose prefixed topic or event is longer than
  // 255 bytes, are skipped without notice, and the reply is 202 either way. The payload defaults
  // to {} and goes out JSON-encoded (encoding 1) as a binary frame with no sender, so every socket
  // that has joined the topic receives it.
  void http_broadcast(const httplib::Request& req, httplib::Response& res) {
    std::string why;
    auto who = identify(m_app, req, why);
    if (!who || who->role != "service_role")
      return reply_json(res, 401, {{"message", "Yalnızca servis anahtarıyla yayın yapılabilir."}});
    auto body = parse_body_json(req.body);
    if (!body.is_object() || !body.contains("messages") || !body["messages"].is_array())
      return reply_json(res, 400, {{"message", "messages dizisi gerekli"}});
    for (const auto& m : body["messages"]) {
      if (!m.is_object() || !m.contains("topic") || !m["topic"].is_string() || !m.contains("event") || !m["event"].is_string()) continue;
      // With this prefix, topic "room1" reaches the sockets that joined "realtime:room1".
      const std::string topic = "realtime:" + m["topic"].get<std::string>();
      const std::string event = m["event"];
      const json payload = m.value("payload", json::object());
      if (topic.size() > 255 || event.size() > 255) continue;
      m_hub.publish(nullptr, topic, 0x2, user_broadcast_frame(topic, event, 1, payload.dump()));
    }
    res.status = 202;
  }

  // Checks the upgrade request, writes the 101 reply by hand straight to the socket, and then runs
  // the session on this thread until it ends.
  void upgrade(const httplib::Request& req, httplib::Response& res) {
    std::string upgrade_header = req.get_header_value("Upgrade");
    // The Upgrade header is lowercased so that it is compared without regard to case.
    std::transform(upgrade_header.begin(), upgrade_header.end(), upgrade_header.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string key = req.get_header_value("Sec-WebSocket-Key");
    // A negative current_socket means this handler is not running inside process_and_close_socket,
    // so there is no socket to take over. The key is also refused when it is empty or longer than
    // 64 bytes.
    if (current_socket < 0 || upgrade_header != "websocket" || key.empty() || key.size() > 64)
      return reply_json(res, 426, {{"message", "Websocket bağlantısı gerekli."}});
    // The socket is accepted only with a valid key of this project in the query.
    httplib::Request probe;
    // identify sees only this one header, not the headers of the real request.
    probe.headers.emplace("apikey", req.get_param_value("apikey"));
    std::string why;
    if (!identify(m_app, probe, why)) return reply_json(res, 403, {{"message", "Geçersiz anahtar."}});
    const int fd = current_socket;
    // The Sec-WebSocket-Accept value defined by the websocket standard: base64 of the SHA-1 of the
    // client key followed by the fixed GUID.
    const std::string magic = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(magic.data()), magic.size(), digest);
    char accept[64];
    // A 20-byte digest encodes to 28 characters plus a NUL, which fits well inside the 64-byte
    // buffer.
    sodium_bin2base64(accept, sizeof accept, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    const std::string reply = std::string("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                          "Sec-WebSocket-Accept: ") + accept + "\r\n\r\n";
    // If the 101 reply cannot be sent in full, no session starts and the socket is just shut down.
    if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(reply.size())) {
      ws_connection conn(fd);
      m_hub.add(&conn);
      run_session(conn);
      // Removing first means no new publish can choose this connection; drain then waits out the
      // sends already in progress, and only after that does conn's destructor run.
      m_hub.remove(&conn);
      m_hub.drain(&conn);
    }
    // The library still writes a response after this handler; with the socket shut it goes
    // nowhere and the connection is closed.
    ::shutdown(fd, SHUT_RDWR);
    res.status = 101;
  }

  // Reads client frames until the server stops, a read fails, a close frame arrives or a frame
  // breaks the rules. Close, ping and pong are handled in place, even between fragments. Text (1)
  // and binary (2) frames start a new message, continuation frames (0) append to it, and any other
  // opcode ends the session. Once FIN is set, the whole message is dispatched by the opcode of its
  // first frame.
  void run_session(ws_connection& conn) {
    std::string message;
    unsigned char message_opcode = 0;
    while (!m_stopping && is_running()) {
      unsigned char header[2];
      if (!read_exact(conn.fd(), reinterpret_cast<char*>(header), 2, m_stopping)) return;
      const bool fin = header[0] & 0x80;
      const unsigned char opcode = header[0] & 0x0f;
      const bool masked = header[1] & 0x80;
      std::uint64_t length = header[1] & 0x7f;
      if (length == 126 || length == 127) {
        unsigned char ext[8];
        const int bytes = length == 126 ? 2 : 8;
        if (!read_exact(conn.fd(), reinterpret_cast<char*>(ext), bytes, m_stopping)) return;
        length = 0;
        // The extended length is big-endian: 126 means two bytes follow and 127 means eight. For
        // example, 0x01 0x00 gives 256.
        for (int i = 0; i < bytes; ++i) length = (length << 8) | ext[i];
      }
      // Client frames must be masked. The length is checked on its own first, which keeps the sum
      // with message.size() from overflowing when a huge 64-bit length arrives.
      if (!masked || length > max_frame || message.size() + length > max_frame) {
        conn.send_frame(0x8, std::string("\x03\xf1", 2));  // 1009: message too big / protocol error
        return;
      }
      unsigned char mask[4];
      if (!read_exact(conn.fd(), reinterpret_cast<char*>(mask), 4, m_stopping)) return;
      std::string payload(length, '\0');
      if (length && !read_exact(conn.fd(), payload.data(), length, m_stopping)) return;
      // Unmasking: each byte is XORed with mask byte i mod 4.
      for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
      if (opcode == 0x8) {
        // The close reply echoes the peer's status code, which is its first two payload bytes, or
        // is sent empty when the peer gave none.
        conn.send_frame(0x8, payload.substr(0, 2));
        return;
      }
      if (opcode == 0x9) {
        conn.send_frame(0xA, payload);
        continue;
      }
      // Pongs are read and dropped.
      if (opcode == 0xA) continue;
      if (opcode == 0x1 || opcode == 0x2) {
        message = payload;
        message_opcode = opcode;
      } else if (opcode == 0x0) {
        message += payload;
      } else {
        return;
      }
      // Non-final fragments keep accumulating in message until a frame with FIN set arrives.
      if (!fin) continue;
      if (message_opcode == 0x1) on_text(conn, message);
      else on_binary(conn, message);
      // A control frame that arrives between fragments never reaches this line, so a partly built
      // message survives it.
      message.clear();
    }
  }

  // A Phoenix-style reply array [join_ref, ref, topic, "phx_reply", {status, response}]; every
  // reply built here reports status ok.
  void reply(ws_connection& conn, const json& join_ref, const json& ref, const std::string& topic, const json& response) {
    conn.send_frame(0x1, json::array({join_ref, ref, topic, "phx_reply", {{"status", "ok"}, {"response", response}}}).dump());
  }

  // A text message must be the five-element array [join_ref, ref, topic, event, payload]. Anything
  // else, invalid JSON included, is dropped without an answer.
  void on_text(ws_connection& conn, const std::string& text) {
    auto msg = json::parse(text, nullptr, false);
    if (!msg.is_array() || msg.size() != 5 || !msg[2].is_string() || !msg[3].is_string()) return;
    const json join_ref = msg[0], ref = msg[1];
    const std::string topic = msg[2], event = msg[3];
    const json& payload = msg[4];
    // A heartbeat reply carries a null join_ref.
    if (event == "heartbeat") return reply(conn, nullptr, ref, topic, json::object());
    if (event == "phx_join") {
      json changes = json::array();
      bool self = false;
      if (payload.is_object() && payload.contains("config") && payload["config"].is_object()) {
        const auto& config = payload["config"];
        if (config.contains("broadcast") && config["broadcast"].is_object()) self = config["broadcast"].value("self", false);
        // Row-change subscriptions are acknowledged with ids so the client is content; this
        // local service does not deliver row changes.
        if (config.contains("postgres_changes") && config["postgres_changes"].is_array()) {
          // Ids count up from 1 in list order. Entries that are not objects are skipped without
          // using a number, so [{a}, 5, {b}] gives ids 1 and 2.
          int id = 1;
          for (auto change : config["postgres_changes"]) {
            if (!change.is_object()) continue;
            change["id"] = id++;
            changes.push_back(change);
          }
        }
      }
      // The socket is added to the topic before its ok reply is sent.
      m_hub.join(&conn, topic, self);
      reply(conn, join_ref, ref, topic, {{"postgres_changes", changes}});
      // When presence is enabled, an empty presence_state message follows the join reply.
      if (payload.is_object() && payload.contains("config") && payload["config"].is_object() &&
          payload["config"].contains("presence") && payload["config"]["presence"].is_object() &&
          payload["config"]["presence"].value("enabled", false))
        conn.send_frame(0x1, json::array({join_ref, nullptr, topic, "presence_state", json::object()}).dump());
      return;
    }
    if (event == "phx_leave") {
      m_hub.leave(&conn, topic);
      reply(conn, join_ref, ref, topic, json::object());
      // The ok reply comes first, then phx_close for the same refs.
      conn.send_frame(0x1, json::array({join_ref, ref, topic, "phx_close", json::object()}).dump());
      return;
    }
    if (event == "broadcast") {
      // A text broadcast is sent on as [null, null, topic, "broadcast", payload]. A payload that
      // is not an object is not forwarded, but it is still acknowledged when the message carries a
      // ref.
      if (payload.is_object()) m_hub.publish(&conn, topic, 0x1, json::array({nullptr, nullptr, topic, "broadcast", payload}).dump());
      if (!ref.is_null()) reply(conn, join_ref, ref, topic, json::object());
      return;
    }
    // Any other event is only acknowledged, and only when it carries a ref.
    if (!ref.is_null()) reply(conn, join_ref, ref, topic, json::object());  // access_token, presence, …
  }

  // Frames shorter than the 7-byte header, or whose declared lengths add up to more than the data
  // holds, are dropped. For example, lengths 1, 1, 5, 3 and 0 place the payload at offset 17. The
  // metadata is skipped and not forwarded.
  void on_binary(ws_connection& conn, const std::string& data) {
    // userBroadcastPush: kind 3, then lengths of join ref, ref, topic, event, metadata, encoding.
    if (data.size() < 7 || static_cast<unsigned char>(data[0]) != 3) return;
    const std::size_t join_len = static_cast<unsigned char>(data[1]), ref_len = static_cast<unsigned char>(data[2]),
                      topic_len = static_cast<unsigned char>(data[3]), event_len = static_cast<unsigned char>(data[4]),
                      meta_len = static_cast<unsigned char>(data[5]);
    const unsigned char encoding = static_cast<unsigned char>(data[6]);
    std::size_t offset = 7;
    if (data.size() < offset + join_len + ref_len + topic_len + event_len + meta_len) return;
    const std::string join_ref = data.substr(offset, join_len);
    offset += join_len;
    const std::string ref = data.substr(offset, ref_len);
    offset += ref_len;
    const std::string topic = data.substr(offset, topic_len);
    offset += topic_len;
    const std::string event = data.substr(offset, event_len);
    // The offset skips the event and the metadata, so only the payload is re-framed as kind 4 with
    // the sender's encoding byte.
    offset += event_len + meta_len;
    m_hub.publish(&conn, topic, 0x2, user_broadcast_frame(topic, event, encoding, data.substr(offset)));
    // An acknowledgement is sent only when ref is non-empty, and an empty join ref is sent as JSON
    // null.
    if (!ref.empty()) reply(conn, join_ref.empty() ? json(nullptr) : json(join_ref), ref, topic, json::object());
  }

  app& m_app;
  hub m_hub;
  // Atomic because session threads read it while the destructor sets it.
  std::atomic<bool> m_stopping{false};
};

}  // namespace

// The destructor is declared override, so deleting through the base pointer still runs
// ~gateway_server and sets m_stopping.
std::unique_ptr<httplib::Server> make_server(app& a) { return std::make_unique<gateway_server>(a); }

// Does nothing unless this thread is inside a connection handled by gateway_server. The bytes go
// straight to the socket, ahead of anything the library writes later, and the send result is
// ignored.
void abort_current_connection() {
  if (current_socket < 0) return;
  // A chunk that announces more bytes than ever arrive.
  static const char torn[] = "1000\r\ndata: {\"type\":";
  ::send(current_socket, torn, sizeof torn - 1, MSG_NOSIGNAL);
}

}  // namespace doravek::backend
