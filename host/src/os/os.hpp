#pragma once
// The few operating-system services the shared host code needs, one implementation per system
// (os/posix, os/win32), so that start-up, restart and the updater are written once. Texts and paths
// are UTF-8 on both sides; the Windows files convert at the API boundary. Any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doravek/result.hpp"

namespace doravek::host::os {

// 127.0.0.1 at `port` can be bound and listened on (backlog 128); the probe socket is closed at once.
bool can_listen(std::uint16_t port);

// Socket options for a listening socket that must not share its port with another program, while
// a port whose last connections linger after closing is still taken again.
void claim_port_alone(std::intptr_t socket);

// The running program's own file, for starting it again.
std::string own_executable();
std::string current_directory();
unsigned long process_id();

// Starts `program` with `args` (the program itself not included) as an independent process that
// inherits no handles and outlives this one. Nothing is awaited.
result<void> start_process(const std::string& program, const std::vector<std::string>& args);

// Writes `bytes` to a new file in the user's temporary folder, named `stem`, a random part and
// `extension`, readable and runnable by this user only; answers its path.
result<std::string> write_temporary_file(std::string_view stem, std::string_view extension, std::string_view bytes);

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it. False when no such
// thread can be made.
bool run_with_stack(std::size_t stack_bytes, const std::function<void()>& body);

// Opens a URL with the system's default handler.
result<void> open_with_default_handler(const std::string& url);

}  // namespace doravek::host::os
