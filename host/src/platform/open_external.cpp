#include "doravek/host/platform.hpp"
#include "os/os.hpp"

namespace doravek::host {

// The system's default handler; backends with a handler of their own override this.
result<void> platform::open_external_impl(const std::string& url) { return os::open_with_default_handler(url); }

}  // namespace doravek::host
