#include "doravek/host/application.hpp"

#include <cstdio>
#include <thread>

#include "doravek/host/config.hpp"
#include "doravek/host/startup.hpp"

#if defined(DORAVEK_HAS_MCP_KURULUM)
#include "doravek/mcp_kurulum.hpp"
#endif

namespace doravek::host {

using bridge::json;

namespace {

[[maybe_unused]] const char* const not_ready_text =
    "Yapay zeka asistanı bağlantı kurulumu bu sürümde henüz kullanılamıyor. Lütfen uygulamayı güncelleyin.";

std::optional<std::uint64_t> id_arg(const json& args, const char* name) {
  return args.contains(name) ? bridge::as_id(args[name]) : std::nullopt;
}

json progress_message(const download_progress& p) {
  switch (p.what) {
    case download_progress::kind::started: {
      json data = json::object();
      if (p.content_length) data["contentLength"] = *p.content_length;
      return {{"event", "Started"}, {"data", data}};
    }
    case download_progress::kind::progress:
      return {{"event", "Progress"}, {"data", {{"chunkLength", p.chunk_length}}}};
    case download_progress::kind::finished:
      break;
  }
  return {{"event", "Finished"}};
}

}  // namespace

application::application(host_services services, std::vector<std::string> args)
    : m_services(std::move(services)), m_updater(m_services.update) {
  if (auto link = deep_link_from_args(args, config::deep_link_scheme))
    m_deep_links = std::vector<std::string>{*link};
}

void application::handle_activation(const std::vector<std::string>& args, const std::string&) {
  if (auto link = deep_link_from_args(args, config::deep_link_scheme)) {
    {
      std::lock_guard lock(m_mutex);
      m_deep_links = std::vector<std::string>{*link};
    }
    m_events.emit("new-deep-link", json::array({*link}));
  }
  if (m_services.show_main) m_services.show_main();
}

void application::page_loaded() { m_events.clear(); }

result<json> application::check_for_update(const json& args) {
  std::vector<std::pair<std::string, std::string>> headers;
  if (args.contains("headers") && args["headers"].is_array()) {
    for (const auto& pair : args["headers"]) {
      if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
        headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
    }
  }
  auto found = m_updater.check(headers);
  if (!found) {
    std::fprintf(stderr, "[guncelleme] kontrol edilemedi: %s\n", found.error().message.c_str());
    return unexpected{found.error()};
  }
  if (!*found) return json(nullptr);
  auto record = std::make_shared<const update_record>(std::move(**found));
  std::uint64_t rid;
  {
    std::lock_guard lock(m_mutex);
    rid = m_next_rid++;
    m_resources.emplace(rid, record);
  }
  return json{{"rid", rid},
              {"currentVersion", record->current_version},
              {"version", record->version},
              {"date", record->date},
              {"body", record->body},
              {"rawJson", record->raw}};
}

void application::download(std::shared_ptr<bridge::call> c, bool install) {
  auto rid = id_arg(c->args(), "rid");
  auto channel = id_arg(c->args(), "onEvent");
  std::shared_ptr<const update_record> record;
  {
    std::lock_guard lock(m_mutex);
    if (rid && m_resources.count(*rid))
      if (auto* r = std::get_if<std::shared_ptr<const update_record>>(&m_resources[*rid])) record = *r;
  }
  if (!record) return c->reject("Güncelleme bulunamadı.");
  // The download blocks on the network, so it runs off the UI thread; the call answers from there.
  std::thread([this, c, record, channel, install] {
    try {
      auto bytes = m_updater.download(*record, [&](const download_progress& p) {
        if (channel) c->emit(*channel, progress_message(p));
      });
      if (!bytes) return c->reject(bytes.error().message);
      if (!install) {
        std::lock_guard lock(m_mutex);
        std::uint64_t bytes_rid = m_next_rid++;
        m_resources.emplace(bytes_rid, std::make_shared<const std::string>(std::move(*bytes)));
        return c->resolve(bytes_rid);
      }
      if (auto installed = m_updater.install(*record, *bytes); !installed) {
        std::fprintf(stderr, "[guncelleme] kurulamadı: %s\n", installed.error().message.c_str());
        return c->reject(installed.error().message);
      }
      c->resolve(nullptr);
      if (m_services.exit) m_services.exit(0);
    } catch (...) {
      c->reject(bridge::unexpected_error_text);
    }
  }).detach();
}

result<void> application::register_commands(bridge::dispatcher& table) {
  std::vector<result<void>> added;
  added.push_back(table.add_sync("appVersion", [](const json&, const bridge::call_origin&) -> result<json> {
    return json(std::string(config::version));
  }));
  added.push_back(table.add_sync("currentDeepLinks", [this](const json&, const bridge::call_origin&) -> result<json> {
    std::lock_guard lock(m_mutex);
    if (!m_deep_links) return json(nullptr);
    return json(*m_deep_links);
  }));
  added.push_back(table.add("listenHostEvent", [this](std::shared_ptr<bridge::call> c) {
    const json& a = c->args();
    auto handler = id_arg(a, "handler");
    if (!a.contains("event") || !a["event"].is_string() || !handler) return c->reject("Geçersiz olay dinleyicisi.");
    c->resolve(m_events.listen(a["event"].get<std::string>(), *handler, c->sink()));
  }));
  added.push_back(table.add_sync("unlistenHostEvent", [this](const json& a, const bridge::call_origin&) -> result<json> {
    auto id = id_arg(a, "eventId");
    if (!a.contains("event") || !a["event"].is_string() || !id)
      return fail("bridge.args", "bridge", "Geçersiz olay dinleyicisi.");
    m_events.unlisten(a["event"].get<std::string>(), *id);
    return json(nullptr);
  }));
  added.push_back(table.add_sync("emitHostEvent", [this](const json& a, const bridge::call_origin&) -> result<json> {
    if (!a.contains("event") || !a["event"].is_string()) return fail("bridge.args", "bridge", "Geçersiz olay.");
    m_events.emit(a["event"].get<std::string>(), a.contains("payload") ? a["payload"] : json(nullptr));
    return json(nullptr);
  }));
  added.push_back(table.add("openExternal", [this](std::shared_ptr<bridge::call> c) {
    const json& a = c->args();
    if (!a.contains("path") || !a["path"].is_string()) return c->reject("Açılacak adres eksik.");
    const std::string url = a["path"].get<std::string>();
    if (!external_open_allowed(url)) return c->reject("Bu adres açılamaz: " + url);
    if (!m_services.open_external) return c->reject("Bu adres açılamadı.");
    c->finish([&]() -> result<json> {
      if (auto opened = m_services.open_external(url); !opened) return unexpected{opened.error()};
      return json(nullptr);
    }());
  }));
  added.push_back(table.add("checkForUpdate", [this](std::shared_ptr<bridge::call> c) {
    std::thread([this, c] {
      try {
        c->finish(check_for_update(c->args()));
      } catch (...) {
        c->reject(bridge::unexpected_error_text);
      }
    }).detach();
  }));
  added.push_back(table.add("downloadAndInstallUpdate", [this](std::shared_ptr<bridge::call> c) { download(c, true); }));
  added.push_back(table.add("downloadUpdate", [this](std::shared_ptr<bridge::call> c) { download(c, false); }));
  added.push_back(table.add("installUpdate", [this](std::shared_ptr<bridge::call> c) {
    auto update_rid = id_arg(c->args(), "updateRid"), bytes_rid = id_arg(c->args(), "bytesRid");
    std::shared_ptr<const update_record> record;
    std::shared_ptr<const std::string> bytes;
    {
      std::lock_guard lock(m_mutex);
      if (update_rid && m_resources.count(*update_rid))
        if (auto* r = std::get_if<std::shared_ptr<const update_record>>(&m_resources[*update_rid])) record = *r;
      if (bytes_rid && m_resources.count(*bytes_rid))
        if (auto* b = std::get_if<std::shared_ptr<const std::string>>(&m_resources[*bytes_rid])) bytes = *b;
    }
    if (!record || !bytes) return c->reject("Güncelleme bulunamadı.");
    std::thread([this, c, record, bytes] {
      if (auto installed = m_updater.install(*record, *bytes); !installed) return c->reject(installed.error().message);
      c->resolve(nullptr);
      if (m_services.exit) m_services.exit(0);
    }).detach();
  }));
  added.push_back(table.add_sync("closeHandle", [this](const json& a, const bridge::call_origin&) -> result<json> {
    auto rid = id_arg(a, "rid");
    std::lock_guard lock(m_mutex);
    if (rid) m_resources.erase(*rid);
    return json(nullptr);
  }));
  added.push_back(table.add("yeniden_baslat", [this](std::shared_ptr<bridge::call> c) {
    if (!m_services.restart) return c->reject("Uygulama yeniden başlatılamadı.");
    if (auto restarted = m_services.restart(); !restarted) return c->reject(restarted.error().message);
    c->leave_unanswered();  // the process is ending
  }));
#if defined(DORAVEK_HAS_MCP_KURULUM)
  // The configurator reads and writes other programs' files: off the UI thread.
  using mcp_command = result<json> (*)(const json&);
  for (auto [name, run] : {std::pair<const char*, mcp_command>{"mcp_kur", &mcp::kur},
                           {"mcp_kaldir", &mcp::kaldir},
                           {"mcp_istemcileri", &mcp::istemciler}}) {
    added.push_back(table.add(name, [run](std::shared_ptr<bridge::call> c) {
      std::thread([c, run] {
        try {
          c->finish(run(c->args()));
        } catch (...) {
          c->reject(bridge::unexpected_error_text);
        }
      }).detach();
    }));
  }
#else
  // Builds without the configurator module answer its commands plainly.
  for (const char* name : {"mcp_kur", "mcp_kaldir", "mcp_istemcileri"}) {
    added.push_back(table.add_sync(name, [](const json&, const bridge::call_origin&) -> result<json> {
      return fail("mcp.unavailable", "mcp", not_ready_text);
    }));
  }
#endif
  for (auto& r : added)
    if (!r) return r;
  return {};
}

}  // namespace doravek::host
