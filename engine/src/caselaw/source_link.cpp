#include "doravek/caselaw/source_link.hpp"

#include <array>

#include "text_util.hpp"

namespace doravek::caselaw {
namespace {

// Hosts a decision's source may be opened on: a name equal to one of these, or ending in "." and
// one of them.
constexpr std::array known_hosts = {
    std::string_view("karararama.yargitay.gov.tr"), std::string_view("yargitay.gov.tr"),
    std::string_view("danistay.gov.tr"),            std::string_view("anayasa.gov.tr"),
    std::string_view("emsal.uyap.gov.tr"),          std::string_view("uyap.gov.tr"),
    std::string_view("adalet.gov.tr"),              std::string_view("mevzuat.gov.tr"),
    std::string_view("resmigazete.gov.tr"),         std::string_view("sayistay.gov.tr"),
    std::string_view("kik.gov.tr"),                 std::string_view("rekabet.gov.tr"),
    std::string_view("kvkk.gov.tr"),                std::string_view("gib.gov.tr"),
    std::string_view("uyusmazlik.gov.tr"),          std::string_view("hudoc.echr.coe.int"),
};

bool known(std::string_view host) {
  for (const auto k : known_hosts) {
    if (host == k) return true;
    if (host.size() > k.size() && host.substr(host.size() - k.size()) == k && host[host.size() - k.size() - 1] == '.') return true;
  }
  return false;
}

}  // namespace

std::string https_host(std::string_view url) {
  const std::string_view trimmed = text::trim(url);
  if (trimmed.size() < 9) return {};
  std::string scheme(trimmed.substr(0, 8));
  for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "https://") return {};
  std::string_view rest = trimmed.substr(8);
  const std::size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  if (authority.find('@') != std::string_view::npos) return {};  // credentials hide the real host
  if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
    const std::string_view port = authority.substr(colon + 1);
    if (port.empty() || port.find_first_not_of("0123456789") != std::string_view::npos) return {};
    authority = authority.substr(0, colon);
  }
  std::string host;
  for (const char c : authority) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!(std::isalnum(u) || c == '-' || c == '.')) return {};
    host += static_cast<char>(std::tolower(u));
  }
  while (!host.empty() && host.back() == '.') host.pop_back();
  return host;
}

source_link decide_source_link(std::string_view url, std::string_view court_key) {
  const std::string host = https_host(url);
  if (host.empty() || !known(host)) return {};
  const bool fetch_address = url.find("/getDokuman") != std::string_view::npos || url.find("/getDocumentContent") != std::string_view::npos;
  if (!fetch_address) return {std::string(text::trim(url)), false};
  // The Ministry of Justice's document service: the Court of Cassation's search for its own
  // decisions, the UYAP precedent portal for the others.
  if (host == "adalet.gov.tr" || host.ends_with(".adalet.gov.tr")) {
    if (court_key.empty() || court_key == "yargitay") return {"https://karararama.yargitay.gov.tr/", true};
    return {"https://emsal.uyap.gov.tr/", true};
  }
  if (host.ends_with("yargitay.gov.tr")) return {"https://karararama.yargitay.gov.tr/", true};
  if (host.ends_with("uyap.gov.tr")) return {"https://emsal.uyap.gov.tr/", true};
  if (host.ends_with("danistay.gov.tr")) return {"https://karararama.danistay.gov.tr/", true};
  return {};
}

}  // namespace doravek::caselaw
