// The loopback UI server with the embedded interface: requests per second and latency for the
// entry page and the largest script, for a client that accepts Brotli (as the web views do) and one
// that does not, against a reference server in the same run that answers the same bytes straight
// from memory; then every asset of the bundle in both ways against the same reference; and Brotli
// decoding of the largest script against a plain copy of the same (decompressed) bytes. Ratios are
// printed at the end.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "doravek/host/assets.hpp"
#include "doravek/host/ui_server.hpp"

namespace {

using namespace doravek::host;

const embedded_asset& largest_script() {
  static const embedded_asset* found = [] {
    const embedded_asset* best = nullptr;
    std::size_t best_size = 0;
    for (const auto& asset : embedded_assets().assets) {
      if (!asset.path.ends_with(".js")) continue;
      auto body = decompress(asset);
      if (body && body->size() > best_size) best_size = body->size(), best = &asset;
    }
    return best;
  }();
  return *found;
}

httplib::Client client_for(int port, bool brotli) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  client.set_decompress(false);  // the bytes as sent: a web view decodes Brotli natively
  client.set_default_headers({{"Accept-Encoding", brotli ? "br" : "identity"}});
  return client;
}

// What the host sends for one request: the stored stream to a Brotli client, the plain bytes to any
// other, the rewritten page for the entry page.
std::string expected_body(const std::string& path, bool brotli) {
  static asset_responder responder(embedded_assets(), configured_content_security_policy());
  auto served = responder.respond(path, brotli);
  return std::string(served->body());
}

std::string reference_key(const std::string& path, bool brotli) { return (brotli ? "br:" : "id:") + path; }

struct servers {
  std::unique_ptr<ui_server> host;
  httplib::Server reference;
  std::thread reference_thread;
  int reference_port = 0;
  std::map<std::string, std::string> bodies;  // reference_key -> bytes

  servers() {
    host = std::move(ui_server::start({.host = "127.0.0.1", .port = 0, .assets = &embedded_assets()}).value());
    for (const auto& asset : embedded_assets().assets)
      for (bool brotli : {true, false})
        bodies[reference_key(std::string(asset.path), brotli)] = expected_body(std::string(asset.path), brotli);
    bodies[reference_key("/", false)] = bodies[reference_key("/", true)] = expected_body("/", false);
    reference.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      const bool brotli = req.get_header_value("Accept-Encoding") == "br";
      static const std::string missing;
      auto found = bodies.find(reference_key(req.path, brotli));  // read-only while serving
      const std::string& body = found == bodies.end() ? missing : found->second;
      res.set_content_provider(body.size(), "text/plain", [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(body.data() + offset, std::min(length, body.size() - offset));
      });
    });
    reference.new_task_queue = [] { return new httplib::ThreadPool(4); };
    reference.set_tcp_nodelay(true);
    reference.set_socket_options([](int sock) {
      int on = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    reference_port = reference.bind_to_any_port("127.0.0.1");
    reference_thread = std::thread([this] { reference.listen_after_bind(); });
    while (!reference.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The host decodes an asset once, on its first plain request; that one-time cost is measured
    // apart (brotli_decode_largest_script), not spread over the requests timed below.
    auto warm = client_for(host->port(), false);
    for (const auto& asset : embedded_assets().assets) warm.Get(std::string(asset.path).c_str());
  }
  ~servers() {
    reference.stop();
    reference_thread.join();
  }
};

servers& shared() {
  static servers s;
  return s;
}

void fetch(benchmark::State& state, int port, const std::string& path, bool brotli) {
  auto client = client_for(port, brotli);
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto response = client.Get(path.c_str());
    if (!response || response->status != 200) {
      state.SkipWithError("request failed");
      return;
    }
    bytes += response->body.size();
  }
  state.SetItemsProcessed(state.iterations());  // requests/s
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void host_entry_page(benchmark::State& state) { fetch(state, shared().host->port(), "/", true); }
void reference_entry_page(benchmark::State& state) { fetch(state, shared().reference_port, "/", true); }
void host_largest_script_br(benchmark::State& state) {
  fetch(state, shared().host->port(), std::string(largest_script().path), true);
}
void reference_largest_script_br(benchmark::State& state) {
  fetch(state, shared().reference_port, std::string(largest_script().path), true);
}
void host_largest_script_plain(benchmark::State& state) {
  fetch(state, shared().host->port(), std::string(largest_script().path), false);
}
void reference_largest_script_plain(benchmark::State& state) {
  fetch(state, shared().reference_port, std::string(largest_script().path), false);
}

// Every asset, both ways: host and reference take turns request by request, and each keeps its
// fastest request, so a moment the shared machine spends elsewhere falls on neither.
struct sweep_row {
  std::string path;
  bool brotli;
  std::size_t bytes;
  double host_us, reference_us;
};

double time_request(httplib::Client& client, const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  auto response = client.Get(path.c_str());
  if (!response || response->status != 200) return 1e18;
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

std::vector<sweep_row> sweep_every_asset() {
  std::vector<sweep_row> rows;
  for (bool brotli : {true, false}) {
    auto host = client_for(shared().host->port(), brotli);
    auto reference = client_for(shared().reference_port, brotli);
    for (const auto& asset : embedded_assets().assets) {
      const std::string path(asset.path);
      const std::size_t bytes = shared().bodies[reference_key(path, brotli)].size();
      const int turns = static_cast<int>(std::clamp<std::size_t>(40'000'000 / (bytes + 100'000), 15, 60));
      double best_host = 1e18, best_reference = 1e18;
          for (int turn = 0; turn < turns; ++turn) {
        best_host = std::min(best_host, time_request(host, path));
        best_reference = std::min(best_reference, time_request(reference, path));
      }
      rows.push_back({path, brotli, bytes, best_host, best_reference});
    }
  }
  return rows;
}

void brotli_decode_largest_script(benchmark::State& state) {
  for (auto _ : state) {
    auto body = decompress(largest_script());
    benchmark::DoNotOptimize(body->data());
  }
}
void copy_largest_script(benchmark::State& state) {
  const std::string source = *decompress(largest_script());
  for (auto _ : state) {
    std::string copy(source.size(), '\0');
    std::memcpy(copy.data(), source.data(), source.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}

BENCHMARK(host_entry_page)->UseRealTime();
BENCHMARK(reference_entry_page)->UseRealTime();
BENCHMARK(host_largest_script_br)->UseRealTime();
BENCHMARK(reference_largest_script_br)->UseRealTime();
BENCHMARK(host_largest_script_plain)->UseRealTime();
BENCHMARK(reference_largest_script_plain)->UseRealTime();
BENCHMARK(brotli_decode_largest_script);
BENCHMARK(copy_largest_script);

// Prints each pair's ratio after the usual table.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [&](const char* label, const std::string& a, const std::string& b) {
      if (m_times.count(a) && m_times.count(b) && m_times[b] > 0)
        std::printf("%-52s %8.2fx\n", label, m_times[a] / m_times[b]);
    };
    std::printf("\nlargest script: %s (%zu bytes compressed)\n", std::string(largest_script().path).c_str(),
                largest_script().brotli.size());
    ratio("entry page: host / in-memory reference (latency)", "host_entry_page/real_time", "reference_entry_page/real_time");
    ratio("largest script, Brotli client: host / reference", "host_largest_script_br/real_time",
          "reference_largest_script_br/real_time");
    ratio("largest script, plain client: host / reference", "host_largest_script_plain/real_time",
          "reference_largest_script_plain/real_time");
    ratio("Brotli decode / plain copy of the same bytes", "brotli_decode_largest_script", "copy_largest_script");
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto rows = sweep_every_asset();
  std::printf("\nevery asset, host / in-memory reference (fastest request of each, taking turns):\n");
  for (bool brotli : {true, false}) {
    double worst = 0, total_host = 0, total_reference = 0;
    const sweep_row* worst_row = nullptr;
    int over = 0, count = 0;
    for (const auto& row : rows) {
      if (row.brotli != brotli) continue;
      const double ratio = row.host_us / row.reference_us;
      total_host += row.host_us, total_reference += row.reference_us, ++count;
      if (ratio > worst) worst = ratio, worst_row = &row;
      if (ratio > 1.5) {
        ++over;
        std::printf("  over 1.5x: %-48s %9zu bytes %8.1f us vs %8.1f us  %5.2fx\n", row.path.c_str(), row.bytes,
                    row.host_us, row.reference_us, ratio);
      }
    }
    std::printf("%s client: %d assets, worst %.2fx (%s), all together %.2fx, %d over 1.5x\n",
                brotli ? "Brotli" : "plain ", count, worst, worst_row ? worst_row->path.c_str() : "-",
                total_host / total_reference, over);
  }
  return 0;
}
