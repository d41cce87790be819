// The updater's downloads through libcurl: HTTPS only (plain HTTP for loopback test servers),
// redirects followed within the same protocols, a size cap, and progress per received piece.
#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "os/https_fetch.hpp"

namespace doravek::host::os {

namespace {

// RAII for curl's handles, so no code path forgets a cleanup.
struct curl_easy_deleter {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct curl_slist_deleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using curl_ptr = std::unique_ptr<CURL, curl_easy_deleter>;
using curl_slist_ptr = std::unique_ptr<curl_slist, curl_slist_deleter>;

struct transfer {
  std::string body;
  std::uint64_t cap = 0;
  bool too_large = false;
  bool started = false;
  CURL* handle = nullptr;
  const std::function<void(const download_progress&)>* progress = nullptr;

  void announce_start() {
    if (started) return;
    started = true;
    if (!progress || !*progress) return;
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    download_progress event{download_progress::kind::started, std::nullopt, 0};
    if (length >= 0) event.content_length = static_cast<std::uint64_t>(length);
    (*progress)(event);
  }

  static size_t write(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<transfer*>(user);
    const size_t n = size * count;
    if (self->body.size() + n > self->cap) {
      self->too_large = true;
      return 0;
    }
    self->announce_start();
    self->body.append(data, n);
    if (self->progress && *self->progress)
      (*self->progress)(download_progress{download_progress::kind::progress, std::nullopt, n});
    return n;
  }
};

}  // namespace

result<std::string> https_fetch(const fetch_request& request) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  curl_ptr handle(curl_easy_init());
  if (!handle) return fail("update.curl", "guncelleme", "Bağlantı kurulamadı.");
  transfer t;
  t.cap = request.max_bytes;
  t.handle = handle.get();
  t.progress = request.progress;
  curl_slist_ptr header_list;
  for (const auto& [name, value] : request.headers) {
    curl_slist* appended = curl_slist_append(header_list.get(), (name + ": " + value).c_str());
    if (!appended) return fail("update.curl", "guncelleme", "Bağlantı kurulamadı.");
    (void)header_list.release();
    header_list.reset(appended);
  }
  const char* protocols = request.allow_plain_http ? "http,https" : "https";
  CURL* h = handle.get();
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(h, CURLOPT_USERAGENT, "Doravek AI/" DORAVEK_VERSION);
  if (header_list) curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &transfer::write);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  CURLcode code = curl_easy_perform(h);
  if (t.too_large) return fail("update.too_large", "guncelleme", "İndirilen dosya beklenenden büyük.");
  if (code != CURLE_OK) {
    std::fprintf(stderr, "[guncelleme] %s: %s\n", request.url.c_str(), curl_easy_strerror(code));
    return fail("update.network", "guncelleme", "Güncelleme sunucusuna ulaşılamadı.");
  }
  t.announce_start();
  if (t.progress && *t.progress) (*t.progress)(download_progress{download_progress::kind::finished, std::nullopt, 0});
  return std::move(t.body);
}

}  // namespace doravek::host::os
