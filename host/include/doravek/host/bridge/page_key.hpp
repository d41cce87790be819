#pragma once
// WebKit offers the page's script-message channel to every frame of the page, the top frame's own
// and any embedded one (a captcha's, a sign-in provider's). The host therefore hands a random key to
// the top frame's bridge script alone; every call carries it, and a call without it is not the main
// frame's.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace doravek::host::bridge {

// 32 random bytes as hex; drawn once per window.
std::string new_page_key();

// The script injected into top frames just before the bridge script: on a page of `origins` it
// leaves the key where the bridge script takes it (and removes it) before any page script runs.
std::string page_key_script(std::string_view key, const std::vector<std::string>& origins);

// True when `request` carries `key` (compared in constant time). The key is removed from the
// request either way, so it never reaches a handler or a log.
bool take_page_key(nlohmann::json& request, std::string_view key);

}  // namespace doravek::host::bridge
