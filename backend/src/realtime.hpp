#pragma once
#include <memory>

#include "app.hpp"

namespace doravek::backend {

// The HTTP server, which also answers websocket upgrades on /realtime/v1/websocket with the small
// part of the realtime protocol supabase-js needs: joins, heartbeats, leaves and broadcast between
// the sockets of one topic (plus POST /realtime/v1/api/broadcast for server-side sends).
std::unique_ptr<httplib::Server> make_server(app& a);

// Breaks the response being written on this thread so the client sees a torn stream when the
// connection closes (scripted "cut connection" answers).
void abort_current_connection();

}  // namespace doravek::backend
