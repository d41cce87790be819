// The updater against a real loopback HTTP server and real libcurl, with a minisign key made here:
// the newer-version rule, manifest errors, progress events, and the signature check that decides
// whether anything is written or run.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <thread>

#include "doravek/host/application.hpp"
#include "doravek/host/updater.hpp"
#include "test_support.hpp"

namespace doravek::host {
namespace {

using json = nlohmann::json;
using testing::minisign_key;
using testing::temp_dir;
using testing::gzip;

#if defined(_WIN32)
// Windows starts only real programs: the installer is a small one built beside these tests, which
// writes its arguments into the marker file named in its environment.
std::string installer_for(const std::string& marker) {
  _putenv_s("DORAVEK_TEST_INSTALLER_MARKER", marker.c_str());
  std::ifstream in(DORAVEK_TEST_INSTALLER, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
#else
std::string installer_for(const std::string& marker) {
  return "#!/bin/sh\n# " + std::string(60000, 'x') + "\nprintf '%s\\n' \"$@\" > '" + marker + "'\n";
}
#endif

// A release server: manifests under /m/<name>, the installer plain, gzip-encoded (its announced
// length is the compressed one) and chunked (no length at all). Gzip only to a client that asks for
// it, as a release server does: a WinHTTP that cannot decompress (Wine's) does not ask.
class release_server {
 public:
  release_server(const minisign_key& signer, const std::string& marker) {
    installer = installer_for(marker);
    m_server.Get("/installer", [this](const httplib::Request&, httplib::Response& r) {
      r.set_content(installer, "application/octet-stream");
    });
    m_server.Get("/installer.gz", [this](const httplib::Request& req, httplib::Response& r) {
      gzip_asked = req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
      if (!gzip_asked) return r.set_content(installer, "application/octet-stream");
      r.set_header("Content-Encoding", "gzip");
      r.set_content(gzip(installer), "application/octet-stream");
    });
    m_server.Get("/installer.chunked", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
        if (offset >= installer.size()) {
          sink.done();
          return true;
        }
        return sink.write(installer.data() + offset, std::min<std::size_t>(7000, installer.size() - offset));
      });
    });
    m_server.Get(R"(/m/(\w+))", [this](const httplib::Request& req, httplib::Response& r) {
      auto it = manifests.find(req.matches[1].str());
      if (it == manifests.end()) {
        r.status = 404;
        return;
      }
      r.set_content(it->second.dump(), "application/json");
    });
    port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    signature = signer.sign(installer);
  }
  ~release_server() {
    m_server.stop();
    m_thread.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

  json manifest(const std::string& version, const std::string& path = "/installer") const {
    return {{"version", version},
            {"notes", "Hata düzeltmeleri"},
            {"pub_date", "2026-12-01T09:30:00.000Z"},
            {"platforms", {{"linux-x86_64", {{"url", base() + path}, {"signature", signature}}},
                           {"windows-x86_64", {{"url", base() + path}, {"signature", signature}}}}}};
  }

  std::string installer;
  std::atomic<bool> gzip_asked{false};
  std::string signature;
  std::map<std::string, json> manifests;
  int port = 0;

 private:
  httplib::Server m_server;
  std::thread m_thread;
};

bool appears_within(const std::filesystem::path& path, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (std::filesystem::exists(path)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::filesystem::exists(path);
}

struct updater_fixture {
  minisign_key release_key;
  temp_dir dir;
  std::filesystem::path marker = dir.path / "installer-ran";
  release_server server{release_key, marker.string()};

  updater make(const std::string& manifest_name, const std::string& public_key) const {
    return updater({.endpoint = server.base() + "/m/" + manifest_name,
                    .public_key = public_key,
                    .current_version = "0.1.8",
                    .target = "linux-x86_64",
                    .allow_plain_http = true});
  }
};

TEST(updater, offers_only_newer_versions_and_rejects_incomplete_manifests) {
  updater_fixture f;
  auto& m = f.server.manifests;
  m["equal"] = f.server.manifest("0.1.8");
  m["older"] = f.server.manifest("0.1.7");
  m["prerelease"] = f.server.manifest("0.1.8-beta.1");
  m["newer"] = f.server.manifest("0.1.9");
  m["minor"] = f.server.manifest("0.10.0");
  m["no_date"] = f.server.manifest("0.2.0");
  m["no_date"].erase("pub_date");
  m["no_url"] = f.server.manifest("0.2.0");
  m["no_url"]["platforms"]["linux-x86_64"].erase("url");
  m["no_signature"] = f.server.manifest("0.2.0");
  m["no_signature"]["platforms"]["linux-x86_64"].erase("signature");
  m["no_platform"] = f.server.manifest("0.2.0");
  m["no_platform"]["platforms"].erase("linux-x86_64");
  m["bad_date"] = f.server.manifest("0.2.0");
  m["bad_date"]["pub_date"] = "2026-13-01T09:30:00Z";
  m["bad_date2"] = f.server.manifest("0.2.0");
  m["bad_date2"]["pub_date"] = "dün";
  m["bad_version"] = f.server.manifest("sürüm 2");

  for (const char* none : {"equal", "older", "prerelease"}) {
    auto checked = f.make(none, f.release_key.public_key()).check();
    ASSERT_TRUE(checked) << none;
    EXPECT_FALSE(checked->has_value()) << none;
  }
  for (const char* offered : {"newer", "minor", "no_date"}) {
    auto checked = f.make(offered, f.release_key.public_key()).check();
    ASSERT_TRUE(checked) << offered;
    ASSERT_TRUE(checked->has_value()) << offered;
    EXPECT_EQ((*checked)->version, m[offered]["version"]);
    EXPECT_EQ((*checked)->raw, m[offered]);
  }
  for (const char* broken : {"no_url", "no_signature", "no_platform", "bad_date", "bad_date2", "bad_version", "missing"}) {
    auto checked = f.make(broken, f.release_key.public_key()).check();
    EXPECT_FALSE(checked) << broken;
  }
}

TEST(updater, plain_http_is_refused_outside_loopback_tests) {
  updater_fixture f;
  f.server.manifests["newer"] = f.server.manifest("0.1.9");
  updater strict({.endpoint = f.server.base() + "/m/newer", .current_version = "0.1.8", .target = "linux-x86_64"});
  EXPECT_FALSE(strict.check());
}

TEST(updater, installs_only_what_the_release_key_signed) {
  updater_fixture f;
  f.server.manifests["newer"] = f.server.manifest("0.1.9");
  minisign_key stranger;
  auto record = f.make("newer", f.release_key.public_key()).check();
  ASSERT_TRUE(record && record->has_value());

  // Signed by another key, or the bytes changed after signing: refused, nothing written or run.
  auto foreign = **record;
  foreign.signature = stranger.sign(f.server.installer);
  auto tampered = **record;
  tampered.signature = f.release_key.sign(f.server.installer + "\n");
  for (const auto* bad : {&foreign, &tampered}) {
    updater u = f.make("newer", f.release_key.public_key());
    auto bytes = u.download(*bad, {});
    ASSERT_TRUE(bytes);
    auto installed = u.install(*bad, *bytes);
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error().code, "update.signature");
  }
  // A host built with another public key refuses the genuine installer too.
  auto genuine_bytes = f.make("newer", stranger.public_key()).download(**record, {});
  ASSERT_TRUE(genuine_bytes);
  EXPECT_FALSE(f.make("newer", stranger.public_key()).install(**record, *genuine_bytes));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(std::filesystem::exists(f.marker));

  // The genuine pair: written, started in passive mode, and it runs.
  EXPECT_TRUE(f.make("newer", f.release_key.public_key()).install(**record, *genuine_bytes));
  ASSERT_TRUE(appears_within(f.marker, std::chrono::seconds(10)));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the installer may still be writing
  std::ifstream arguments(f.marker);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(arguments), {}), "/passive\n");
}

TEST(minisign, accepts_legacy_signatures_and_rejects_malformed_ones) {
  minisign_key key;
  const std::string data = "kurulum";
  EXPECT_TRUE(verify_minisign(key.public_key(), key.sign(data, false), data));
  EXPECT_TRUE(verify_minisign(key.public_key(), key.sign(data, true), data));
  EXPECT_FALSE(verify_minisign(key.public_key(), key.sign(data, true), data + "!"));
  for (const char* junk : {"", "!!!", "dW50cnVzdGVk"}) {
    EXPECT_FALSE(verify_minisign(key.public_key(), junk, data));
    EXPECT_FALSE(verify_minisign(junk, key.sign(data), data));
  }
  // A trusted comment edited after signing breaks the global signature.
  std::string sig(2000, '\0');
  std::size_t len = 0;
  const std::string b64 = key.sign(data);
  sodium_base642bin(reinterpret_cast<unsigned char*>(sig.data()), sig.size(), b64.data(), b64.size(), nullptr, &len,
                    nullptr, sodium_base64_VARIANT_ORIGINAL);
  sig.resize(len);
  sig.replace(sig.find("timestamp:"), 10, "timestamq:");
  EXPECT_FALSE(verify_minisign(key.public_key(), testing::b64(sig), data));
}

TEST(semantic_version, orders_releases_and_prereleases) {
  const std::vector<std::string> ascending = {"0.1.7", "0.1.8-alpha", "0.1.8-alpha.1", "0.1.8-alpha.beta",
                                              "0.1.8-beta.2", "0.1.8-beta.11", "0.1.8", "0.1.9", "0.2.0", "1.0.0"};
  for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
    auto a = parse_semantic_version(ascending[i]), b = parse_semantic_version(ascending[i + 1]);
    ASSERT_TRUE(a && b) << ascending[i];
    EXPECT_LT(compare_versions(*a, *b), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compare_versions(*b, *a), 0);
  }
  EXPECT_EQ(compare_versions(*parse_semantic_version("0.1.8+build.5"), *parse_semantic_version("0.1.8")), 0);
  for (const char* bad : {"", "1", "1.2", "01.2.3", "1.2.3-", "1.2.3.4", "v1.2.3", "1.x.3"})
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
}

TEST(rfc3339, dates) {
  for (const char* good : {"2026-12-01T09:30:00Z", "2026-12-01T09:30:00.123+03:00", "2024-02-29T00:00:00z",
                           "2026-06-30T23:59:60Z"})
    EXPECT_TRUE(is_rfc3339(good)) << good;
  for (const char* bad : {"2026-12-01", "2026-02-29T00:00:00Z", "2026-12-01 09:30:00Z", "2026-12-01T24:00:00Z",
                          "2026-12-01T09:30:00", "2026-12-01T09:30:00+0300", "2026-12-01T09:30:00.Z"})
    EXPECT_FALSE(is_rfc3339(bad)) << bad;
}

// Through the bridge: the record handed to the page and the progress events of a download.
class event_sink : public bridge::reply_sink {
 public:
  void send(const json& message) override {
    std::lock_guard lock(m_mutex);
    messages.push_back(message);
    m_changed.notify_all();
  }
  json reply_to(std::uint64_t id) {
    std::unique_lock lock(m_mutex);
    json found;
    m_changed.wait_for(lock, std::chrono::seconds(20), [&] {
      for (const auto& m : messages)
        if (m.contains("id") && m["id"] == id) return found = m, true;
      return false;
    });
    return found;
  }
  std::vector<json> events_on(std::uint64_t channel) {
    std::lock_guard lock(m_mutex);
    std::vector<json> out;
    for (const auto& m : messages)
      if (m.contains("callback") && m["callback"] == channel) out.push_back(m["payload"]);
    return out;
  }
  std::vector<json> messages;

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
};

TEST(update_commands, record_and_progress_events_for_each_kind_of_download) {
  updater_fixture f;
  f.server.manifests["plain"] = f.server.manifest("0.1.9", "/installer");
  f.server.manifests["gz"] = f.server.manifest("0.1.9", "/installer.gz");
  f.server.manifests["chunked"] = f.server.manifest("0.1.9", "/installer.chunked");
  const std::uint64_t installer_size = f.server.installer.size();

  struct download_case {
    const char* manifest;
    std::optional<std::uint64_t> announced;  // Started's contentLength
    bool compressed = false;                 // unless the client did not ask for gzip
  };
  const std::vector<download_case> cases = {
      {"plain", installer_size},
      // Announced length is the compressed size: the progress total runs past it.
      {"gz", gzip(f.server.installer).size(), true},
      {"chunked", std::nullopt},
  };
  std::uint64_t id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifest);
    host_services services;
    services.update = {.endpoint = f.server.base() + "/m/" + c.manifest,
                       .public_key = f.release_key.public_key(),
                       .current_version = "0.1.8",
                       .target = "linux-x86_64",
                       .allow_plain_http = true};
    application app(std::move(services), {"doravek"});
    bridge::dispatcher table;
    ASSERT_TRUE(app.register_commands(table));
    auto sink = std::make_shared<event_sink>();
    const bridge::call_origin page{"main", "http://localhost:14199", true};

    table.dispatch({{"id", ++id}, {"command", "checkForUpdate"}, {"args", json::object()}}, page, sink);
    json checked = sink->reply_to(id);
    ASSERT_EQ(checked["ok"], true) << checked.dump();
    const json& record = checked["value"];
    EXPECT_EQ(record["currentVersion"], "0.1.8");
    EXPECT_EQ(record["version"], "0.1.9");
    EXPECT_EQ(record["date"], "2026-12-01T09:30:00.000Z");
    EXPECT_EQ(record["body"], "Hata düzeltmeleri");
    EXPECT_EQ(record["rawJson"], f.server.manifests[c.manifest]);

    const std::uint64_t channel = 900 + id;
    table.dispatch({{"id", ++id}, {"command", "downloadUpdate"}, {"args", {{"rid", record["rid"]}, {"onEvent", channel}}}},
                   page, sink);
    json downloaded = sink->reply_to(id);
    ASSERT_EQ(downloaded["ok"], true) << downloaded.dump();
    auto events = sink->events_on(channel);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["event"], "Started");
    if (c.compressed && !f.server.gzip_asked) {
      EXPECT_EQ(events.front()["data"]["contentLength"], installer_size);
    } else if (c.announced) {
      EXPECT_EQ(events.front()["data"]["contentLength"], *c.announced);
    } else {
      EXPECT_FALSE(events.front()["data"].contains("contentLength"));
    }
    EXPECT_EQ(events.back(), (json{{"event", "Finished"}}));
    std::uint64_t total = 0;
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i]["event"], "Progress");
      total += events[i]["data"]["chunkLength"].get<std::uint64_t>();
    }
    EXPECT_EQ(total, installer_size);

    table.dispatch({{"id", ++id}, {"command", "closeHandle"}, {"args", {{"rid", record["rid"]}}}}, page, sink);
    EXPECT_EQ(sink->reply_to(id)["ok"], true);
    table.dispatch({{"id", ++id}, {"command", "downloadAndInstallUpdate"}, {"args", {{"rid", record["rid"]}}}}, page, sink);
    EXPECT_EQ(sink->reply_to(id)["ok"], false);  // the handle is gone
  }
}

}  // namespace
}  // namespace doravek::host
