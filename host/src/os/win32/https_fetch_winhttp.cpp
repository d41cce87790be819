// The updater's downloads through WinHTTP, Windows' own HTTP stack: the system's proxy settings and
// certificate store, HTTPS only (plain HTTP for loopback test servers), redirects within the same
// rule, gzip and deflate undone, a size cap, and progress per received piece.
#include "win32_text.hpp"

#include <winhttp.h>

#include <cstdio>
#include <memory>

#include "os/https_fetch.hpp"

namespace doravek::host::os {

namespace {

struct internet_closer {
  void operator()(HINTERNET h) const { ::WinHttpCloseHandle(h); }
};
using internet_ptr = std::unique_ptr<void, internet_closer>;

auto unreachable(const std::string& url, const char* step) {
  std::fprintf(stderr, "[guncelleme] %s: %s (%lu)\n", url.c_str(), step, ::GetLastError());
  return fail("update.network", "guncelleme", "Güncelleme sunucusuna ulaşılamadı.");
}

std::optional<std::uint64_t> content_length(HINTERNET request) {
  wchar_t text[32];
  DWORD size = sizeof text;
  if (!::WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text, &size,
                             WINHTTP_NO_HEADER_INDEX))
    return std::nullopt;
  std::uint64_t value = 0;
  for (const wchar_t* c = text; *c; ++c) {
    if (*c < L'0' || *c > L'9' || value > (UINT64_MAX - 9) / 10) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(*c - L'0');
  }
  return value;
}

}  // namespace

result<std::string> https_fetch(const fetch_request& request) {
  const std::wstring url = win32::widen(request.url);
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!::WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return unreachable(request.url, "address");
  const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  if (!secure && !(request.allow_plain_http && parts.nScheme == INTERNET_SCHEME_HTTP))
    return unreachable(request.url, "https only");
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  const std::wstring path = std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength) +
                            std::wstring(parts.lpszExtraInfo, parts.dwExtraInfoLength);

  const std::wstring agent = win32::widen("Doravek AI/" DORAVEK_VERSION);
  internet_ptr session(::WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                     WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session)  // before Windows 8.1 there is no automatic proxy: the configured one, then
    session.reset(::WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return unreachable(request.url, "session");
  ::WinHttpSetTimeouts(session.get(), 0, 30000, 30000, 60000);
  internet_ptr connection(::WinHttpConnect(session.get(), host.c_str(), parts.nPort, 0));
  if (!connection) return unreachable(request.url, "connect");
  internet_ptr call(::WinHttpOpenRequest(connection.get(), L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0));
  if (!call) return unreachable(request.url, "request");
  // An HTTPS download never follows a redirect to plain HTTP; test servers on loopback may.
  DWORD policy = request.allow_plain_http ? WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS
                                          : WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP;
  ::WinHttpSetOption(call.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  DWORD redirects = 5;
  ::WinHttpSetOption(call.get(), WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects, sizeof redirects);
  DWORD decompression = WINHTTP_DECOMPRESSION_FLAG_ALL;
  ::WinHttpSetOption(call.get(), WINHTTP_OPTION_DECOMPRESSION, &decompression, sizeof decompression);
  for (const auto& [name, value] : request.headers) {
    const std::wstring line = win32::widen(name + ": " + value);
    if (!::WinHttpAddRequestHeaders(call.get(), line.c_str(), static_cast<DWORD>(line.size()), WINHTTP_ADDREQ_FLAG_ADD))
      return unreachable(request.url, "header");
  }
  if (!::WinHttpSendRequest(call.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !::WinHttpReceiveResponse(call.get(), nullptr))
    return unreachable(request.url, "send");

  DWORD status = 0, size = sizeof status;
  if (!::WinHttpQueryHeaders(call.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX) ||
      status >= 400)
    return unreachable(request.url, ("status " + std::to_string(status)).c_str());

  const bool report = request.progress && *request.progress;
  if (report) (*request.progress)({download_progress::kind::started, content_length(call.get()), 0});
  std::string body;
  for (;;) {
    DWORD available = 0;
    if (!::WinHttpQueryDataAvailable(call.get(), &available)) return unreachable(request.url, "read");
    if (available == 0) break;
    if (body.size() + available > request.max_bytes)
      return fail("update.too_large", "guncelleme", "İndirilen dosya beklenenden büyük.");
    const std::size_t at = body.size();
    body.resize(at + available);
    DWORD read = 0;
    if (!::WinHttpReadData(call.get(), body.data() + at, available, &read)) return unreachable(request.url, "read");
    body.resize(at + read);
    if (read == 0) break;
    if (report) (*request.progress)({download_progress::kind::progress, std::nullopt, read});
  }
  if (report) (*request.progress)({download_progress::kind::finished, std::nullopt, 0});
  return body;
}

}  // namespace doravek::host::os
