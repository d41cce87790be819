#include "doravek/host/ui_server.hpp"

#include <httplib.h>
#include <sodium.h>

#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

#include "doravek/text/utf.hpp"
#include "os/os.hpp"

namespace doravek::host {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Signatures of the binary types the interface ships. HTML and XML are deliberately not sniffed:
// a missing script falls back to the entry page and must still be labelled by its path.
std::string_view sniff(std::string_view b) {
  struct signature {
    std::size_t offset;
    std::string_view magic;
    std::string_view type;
  };
  static constexpr signature signatures[] = {
      {0, "\x89PNG\r\n\x1a\n", "image/png"},
      {0, "\xff\xd8\xff", "image/jpeg"},
      {0, "GIF87a", "image/gif"},
      {0, "GIF89a", "image/gif"},
      {8, "WEBP", "image/webp"},
      {0, "BM", "image/bmp"},
      {0, std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
      {0, "II*", "image/tiff"},
      {0, "MM\x00*", "image/tiff"},
      {0, "wOF2", "font/woff2"},
      {0, "wOFF", "font/woff"},
      {0, std::string_view("\x00\x01\x00\x00\x00", 5), "font/ttf"},
      {0, "OTTO", "font/otf"},
      {0, "\x1f\x8b", "application/gzip"},
      {0, "PK\x03\x04", "application/zip"},
      {0, "%PDF-", "application/pdf"},
      {0, std::string_view("\x00" "asm", 4), "application/wasm"},
  };
  for (const auto& s : signatures) {
    if (b.size() >= s.offset + s.magic.size() && b.substr(s.offset, s.magic.size()) == s.magic) {
      if (s.type == "image/webp" && !starts_with(b, "RIFF")) continue;
      return s.type;
    }
  }
  return {};
}

std::string random_nonce() {
  unsigned char raw[16];
  randombytes_buf(raw, sizeof raw);
  char b64[sodium_base64_ENCODED_LEN(sizeof raw, sodium_base64_VARIANT_ORIGINAL)];
  sodium_bin2base64(b64, sizeof b64, raw, sizeof raw, sodium_base64_VARIANT_ORIGINAL);
  return b64;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

void replace_all(std::string& text, std::string_view marker, std::string_view value) {
  for (std::size_t pos = text.find(marker); pos != std::string::npos; pos = text.find(marker, pos + value.size()))
    text.replace(pos, marker.size(), value);
}

}  // namespace

std::string normalise_request_path(std::string_view target) {
  std::string_view path = target.substr(0, target.find_first_of("?#"));
  if (ends_with(path, "/")) path.remove_suffix(1);
  std::string decoded;
  decoded.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && hex_value(path[i + 1]) >= 0 && hex_value(path[i + 2]) >= 0) {
      decoded += static_cast<char>(hex_value(path[i + 1]) * 16 + hex_value(path[i + 2]));
      i += 2;
    } else {
      decoded += path[i];
    }
  }
  std::string result = text::sanitize_utf8(decoded);
  if (result.empty()) return "index.html";
  if (result.front() == '/') result.erase(0, 1);
  return result;
}

const embedded_asset* resolve_asset(const asset_table& table, std::string_view normalised) {
  const std::string base = "/" + std::string(normalised);
  for (const std::string& key : {base, base + ".html", base + "/index.html", std::string("/index.html")}) {
    if (const embedded_asset* asset = table.find(key)) return asset;
  }
  return nullptr;
}

std::string content_type_for(std::string_view path, std::string_view bytes) {
  if (!ends_with(path, ".svg")) {
    std::string_view sniffed = sniff(bytes);
    if (!sniffed.empty() && sniffed != "text/plain") return std::string(sniffed);
  }
  auto dot = path.rfind('.');
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
  struct mapping {
    std::string_view ext, type;
  };
  static constexpr mapping by_extension[] = {
      {"css", "text/css"},       {"less", "text/css"},
      {"sass", "text/css"},      {"styl", "text/css"},
      {"csv", "text/csv"},       {"html", "text/html"},
      {"ico", "image/vnd.microsoft.icon"},
      {"js", "text/javascript"}, {"mjs", "text/javascript"},
      {"json", "application/json"},
      {"jsonld", "application/ld+json"},
      {"mp4", "video/mp4"},      {"bin", "application/octet-stream"},
      {"rtf", "application/rtf"},
      {"svg", "image/svg+xml"},  {"txt", "text/plain"},
      {"wasm", "application/wasm"},
  };
  for (const auto& m : by_extension)
    if (m.ext == ext) return std::string(m.type);
  return "text/html";
}

std::string apply_content_security_policy(std::string& page, std::string_view policy,
                                          std::span<const std::string_view> script_hashes) {
  std::vector<std::pair<std::string, std::string>> directives;  // name, sources
  std::size_t start = 0;
  while (start <= policy.size()) {
    std::size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view part = trim(policy.substr(start, end - start));
    if (!part.empty()) {
      std::size_t space = part.find(' ');
      directives.emplace_back(std::string(part.substr(0, space)),
                              space == std::string_view::npos ? "" : std::string(trim(part.substr(space))));
    }
    start = end + 1;
  }
  auto add = [](std::string& sources, std::string_view source) {
    if (!sources.empty()) sources += ' ';
    sources += source;
  };
  for (auto& [name, sources] : directives) {
    if (name == "script-src") {
      const std::string nonce = random_nonce();
      replace_all(page, script_nonce_marker, nonce);
      add(sources, "'nonce-" + nonce + "'");
      for (std::string_view hash : script_hashes) add(sources, hash);
    } else if (name == "style-src") {
      const std::string nonce = random_nonce();
      replace_all(page, style_nonce_marker, nonce);
      add(sources, "'nonce-" + nonce + "'");
    }
  }
  std::string header;
  for (const auto& [name, sources] : directives) {
    if (!header.empty()) header += "; ";
    header += name;
    if (!sources.empty()) header += " " + sources;
  }
  return header;
}

bool accepts_brotli(std::string_view header) {
  std::optional<bool> star;
  while (!header.empty()) {
    std::size_t comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    std::size_t semicolon = item.find(';');
    std::string_view name = trim(item.substr(0, semicolon));
    // A quality of zero ("q=0", "q=0.000") refuses the coding; any other quality admits it.
    bool refused = false;
    if (semicolon != std::string_view::npos) {
      std::string_view params = item.substr(semicolon + 1);
      std::size_t q = params.find("q=");
      if (q != std::string_view::npos) {
        std::string_view value = trim(params.substr(q + 2, params.find(';', q) - q - 2));
        refused = !value.empty() && value.find_first_not_of("0.") == std::string_view::npos;
      }
    }
    auto lower_equals = [](std::string_view a, std::string_view b) {
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != b[i]) return false;
      return true;
    };
    if (lower_equals(name, "br")) return !refused;
    if (name == "*") star = !refused;
  }
  return star.value_or(false);
}

// Per asset: its leading bytes (the content type's signature) and, once a request needs them, its
// decoded bytes. Each is produced once, whichever thread asks first.
struct asset_responder::slot {
  std::once_flag leading_once;
  std::optional<std::string> leading;  // none: the stream is corrupt
  std::once_flag decoded_once;
  std::optional<result<std::string>> decoded;
};

asset_responder::asset_responder(const asset_table& table, std::string policy)
    : m_table(table), m_policy(std::move(policy)), m_slots(new slot[table.assets.size()]) {}

asset_responder::~asset_responder() = default;

asset_responder::slot& asset_responder::slot_of(const embedded_asset& asset) const {
  return m_slots[static_cast<std::size_t>(&asset - m_table.assets.data())];
}

result<served_response> asset_responder::respond(std::string_view target, bool brotli_accepted) const {
  const std::string path = normalise_request_path(target);
  const embedded_asset* asset = resolve_asset(m_table, path);
  if (!asset) return fail("ui.no_entry_page", "ui-server", "Arayüz dosyaları eksik.");
  slot& cached = slot_of(*asset);
  const bool html = ends_with(asset->path, ".html");
  auto decoded = [&]() -> const result<std::string>& {
    std::call_once(cached.decoded_once, [&] { cached.decoded.emplace(decompress(*asset)); });
    return *cached.decoded;
  };
  // Signatures sit in the first dozen bytes.
  std::call_once(cached.leading_once, [&] { cached.leading = decompress_prefix(*asset, 16); });

  served_response response;
  response.content_type = content_type_for(path, cached.leading.value_or(std::string()));
  if (html) {
    const auto& page = decoded();
    if (!page) return unexpected{page.error()};
    response.page = *page;
    response.policy = apply_content_security_policy(response.page, m_policy, m_table.script_hashes);
    return response;
  }
  response.varies = true;
  // The stored streams come from the build; one that is corrupt even at its start is refused below.
  if (brotli_accepted && cached.leading) {
    response.brotli = true;
    response.shared = std::string_view(reinterpret_cast<const char*>(asset->brotli.data()), asset->brotli.size());
    return response;
  }
  const auto& bytes = decoded();
  if (!bytes) return unexpected{bytes.error()};
  response.shared = *bytes;
  return response;
}

// ---------------------------------------------------------------------------------------------------

struct ui_server::impl {
  httplib::Server server;
  std::thread thread;
  std::uint16_t port = 0;
  std::unique_ptr<asset_responder> assets;
};

ui_server::ui_server(std::unique_ptr<impl> impl) : m_impl(std::move(impl)) {}

ui_server::~ui_server() { stop(); }

std::uint16_t ui_server::port() const { return m_impl->port; }

void ui_server::stop() {
  if (!m_impl) return;
  m_impl->server.stop();
  if (m_impl->thread.joinable()) m_impl->thread.join();
}

result<std::unique_ptr<ui_server>> ui_server::start(options opts) {
  if (sodium_init() < 0) return fail("ui.sodium", "ui-server", "Unable to spawn server");
  if (!opts.assets) return fail("ui.no_assets", "ui-server", "Unable to spawn server");
  auto state = std::make_unique<impl>();
  state->assets = std::make_unique<asset_responder>(*opts.assets, std::move(opts.policy));
  impl* self = state.get();

  // One filter for the whole boundary: nothing thrown inside a handler reaches the HTTP library.
  auto handler = [self](const httplib::Request& request, httplib::Response& response) {
    try {
      auto served = self->assets->respond(request.target, accepts_brotli(request.get_header_value("Accept-Encoding")));
      if (!served) {
        std::fprintf(stderr, "[ui-server] %s\n", served.error().message.c_str());
        response.status = 500;
        return;
      }
      if (!served->policy.empty()) response.set_header("Content-Security-Policy", served->policy);
      if (served->brotli) response.set_header("Content-Encoding", "br");
      if (served->varies) response.set_header("Vary", "Accept-Encoding");
      // A sized content provider keeps the HTTP library from re-compressing the body per request.
      // Shared bytes outlive the server; a rewritten page travels with its provider.
      auto page = std::make_shared<const std::string>(std::move(served->page));
      const std::string_view body = page->empty() ? served->shared : std::string_view(*page);
      response.set_content_provider(
          body.size(), served->content_type,
          [page, body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            if (offset >= body.size()) return true;
            return sink.write(body.data() + offset, std::min(length, body.size() - offset));
          });
      response.status = 200;
    } catch (...) {
      response.status = 500;
    }
  };
  // The request method is not examined.
  self->server.Get(".*", handler);
  self->server.Post(".*", handler);
  self->server.Put(".*", handler);
  self->server.Patch(".*", handler);
  self->server.Delete(".*", handler);
  self->server.Options(".*", handler);
  self->server.set_payload_max_length(64 * 1024);
  // The library's default adds SO_REUSEPORT, which would let two programs share the port and split
  // its connections; a taken port must fail to bind instead.
  // Headers and body go out as separate writes; without this, small pages wait on delayed ACKs.
  self->server.set_tcp_nodelay(true);
  self->server.set_socket_options([](auto sock) { os::claim_port_alone(static_cast<std::intptr_t>(sock)); });
  // A few workers: a web view keeps idle keep-alive and preconnected sockets open, and with a single
  // worker each of them would stall every other request until it times out.
  self->server.new_task_queue = [] { return new httplib::ThreadPool(4); };
  self->server.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
    response.status = 500;
  });

  int port = opts.port;
  if (port == 0) {
    port = self->server.bind_to_any_port(opts.host);
    if (port < 0) return fail("ui.bind", "ui-server", "Unable to spawn server");
  } else if (!self->server.bind_to_port(opts.host, port)) {
    return fail("ui.bind", "ui-server", "Unable to spawn server");
  }
  self->port = static_cast<std::uint16_t>(port);
  self->thread = std::thread([self] { self->server.listen_after_bind(); });
  // stop() only reaches a server that is already in its accept loop.
  for (int i = 0; i < 500 && !self->server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return std::unique_ptr<ui_server>(new ui_server(std::move(state)));
}

}  // namespace doravek::host
