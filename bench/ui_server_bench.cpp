// The loopback UI server with the embedded interface: requests per second and latency for the
// entry page and the largest script, against a reference server in the same run that answers the
// same bytes straight from memory; and Brotli decoding of the largest script against a plain copy
// of the same (decompressed) bytes. Ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <httplib.h>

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

struct servers {
  std::unique_ptr<ui_server> host;
  httplib::Server reference;
  std::thread reference_thread;
  int reference_port = 0;
  std::map<std::string, std::string> bodies;

  servers() {
    host = std::move(ui_server::start({.host = "127.0.0.1", .port = 0, .assets = &embedded_assets()}).value());
    for (std::string path : {std::string("/"), std::string(largest_script().path)}) {
      auto served = serve_request(embedded_assets(), path, configured_content_security_policy());
      bodies[path] = served->body;
    }
    reference.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string& body = bodies[req.path];
      res.set_content_provider(body.size(), "text/plain", [&body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        return sink.write(body.data() + offset, std::min(length, body.size() - offset));
      });
    });
    reference.set_tcp_nodelay(true);
    reference.set_socket_options([](int sock) {
      int on = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    });
    reference_port = reference.bind_to_any_port("127.0.0.1");
    reference_thread = std::thread([this] { reference.listen_after_bind(); });
    while (!reference.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

void fetch(benchmark::State& state, int port, const std::string& path) {
  httplib::Client client("127.0.0.1", port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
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

void host_entry_page(benchmark::State& state) { fetch(state, shared().host->port(), "/"); }
void reference_entry_page(benchmark::State& state) { fetch(state, shared().reference_port, "/"); }
void host_largest_script(benchmark::State& state) {
  fetch(state, shared().host->port(), std::string(largest_script().path));
}
void reference_largest_script(benchmark::State& state) {
  fetch(state, shared().reference_port, std::string(largest_script().path));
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
BENCHMARK(host_largest_script)->UseRealTime();
BENCHMARK(reference_largest_script)->UseRealTime();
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
    ratio("largest script: host / in-memory reference (latency)", "host_largest_script/real_time",
          "reference_largest_script/real_time");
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
  return 0;
}
