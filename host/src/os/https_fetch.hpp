#pragma once
// One HTTP(S) GET with a size cap and download progress, for the updater: libcurl on Linux, WinHTTP
// on Windows (Windows' own HTTP stack and certificate store).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "doravek/host/updater.hpp"

namespace doravek::host::os {

struct fetch_request {
  std::string url;
  bool allow_plain_http = false;  // loopback test servers only
  std::uint64_t max_bytes = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  // Started, one Progress per received piece, Finished. On the calling thread.
  const std::function<void(const download_progress&)>* progress = nullptr;
};

result<std::string> https_fetch(const fetch_request& request);

}  // namespace doravek::host::os
