#pragma once
// Events of a streamed answer pass from the worker thread that makes them to the connection that
// sends them. The worker never waits for the reader: when the client has gone, its events are
// dropped, and the worker finishes and stores its result for recovery.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app.hpp"

namespace doravek::backend {

class event_channel {
 public:
  void push(const nlohmann::json& event) {
    std::string block = "data: " + event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n\n";
    std::lock_guard lock(m_mutex);
    if (m_reader_gone) return;
    m_blocks.push_back(std::move(block));
    m_ready.notify_one();
  }
  void close() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_ready.notify_one();
  }
  void reader_gone() {
    std::lock_guard lock(m_mutex);
    m_reader_gone = true;
    m_blocks.clear();
  }
  // The next block; an empty text after a quiet while (a keep-alive comment goes out then);
  // nothing once the answer is complete.
  std::optional<std::string> next() {
    std::unique_lock lock(m_mutex);
    m_ready.wait_for(lock, std::chrono::seconds(15), [&] { return !m_blocks.empty() || m_closed; });
    if (!m_blocks.empty()) {
      std::string block = std::move(m_blocks.front());
      m_blocks.pop_front();
      return block;
    }
    if (m_closed) return std::nullopt;
    return std::string{};
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<std::string> m_blocks;
  bool m_closed = false;
  bool m_reader_gone = false;
};

// Answers with an event stream that `work` fills from a thread of its own; a failure of `work`
// becomes the stream's error event. `area` names the log line.
inline void stream_from_worker(httplib::Response& res, const std::string& area, std::function<void(event_channel&)> work) {
  auto channel = std::make_shared<event_channel>();
  std::thread([area, channel, work = std::move(work)] {
    try {
      work(*channel);
    } catch (const std::exception& e) {
      log_line(area, std::string("akış üretilemedi: ") + e.what());
      channel->push({{"type", "error"}, {"message", "Sunucuda bir sorun oluştu, lütfen tekrar deneyin."}});
    }
    channel->close();
  }).detach();

  res.status = 200;
  res.set_header("Cache-Control", "no-cache");
  res.set_chunked_content_provider(
      "text/event-stream",
      [channel](std::size_t, httplib::DataSink& sink) {
        auto block = channel->next();
        if (!block) {
          sink.done();
          return true;
        }
        if (block->empty()) *block = ": bekleniyor\n\n";
        if (!sink.write(block->data(), block->size())) {
          channel->reader_gone();
          return false;
        }
        return true;
      },
      [channel](bool) { channel->reader_gone(); });
}

}  // namespace doravek::backend
