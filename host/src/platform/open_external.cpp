#include <gio/gio.h>

#include <memory>

#include "doravek/host/platform.hpp"

namespace doravek::host {

namespace {
struct g_error_deleter {
  void operator()(GError* e) const { g_error_free(e); }
};
using g_error_ptr = std::unique_ptr<GError, g_error_deleter>;
}  // namespace

// The system's default handler through GIO (xdg-open's registry); backends may override.
result<void> platform::open_external_impl(const std::string& url) {
  GError* raw = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &raw);
  g_error_ptr error(raw);
  if (!ok) return fail("open.failed", "open", "Bu adres açılamadı.");
  return {};
}

}  // namespace doravek::host
