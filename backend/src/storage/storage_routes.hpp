#pragma once
#include "../app.hpp"

namespace doravek::backend::storage {

// Prepares the storage folder (removing what an interrupted write left) and serves /storage/v1.
// Without a storage folder setting every storage call answers 503.
void register_storage_routes(httplib::Server& server, app& a);

}  // namespace doravek::backend::storage
