#pragma once
// Where a decision's source link may lead. A link is opened only when it is https on a known host
// (the courts' and ministries' portals, the European Court's database); document-fetch addresses
// are replaced by the portal they come from, and the case number is then copied for the user.
#include <string>
#include <string_view>

namespace doravek::caselaw {

struct source_link {
  std::string url;        // what to open; empty when the link is only shown as text
  bool replaced = false;  // the portal's start page stands for a document-fetch address
};

source_link decide_source_link(std::string_view url, std::string_view court_key);

// The host of an https URL, lower case; empty when the URL is not https or has no host.
std::string https_host(std::string_view url);

}  // namespace doravek::caselaw
