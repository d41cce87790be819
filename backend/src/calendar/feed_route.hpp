#pragma once
#include "app.hpp"

namespace doravek::backend::calendar {
void register_feed_route(httplib::Server& server, app& a);
}
