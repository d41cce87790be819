#pragma once
// cpp-httplib gives every connection one worker for its whole life: each keep-alive connection and
// each realtime socket holds a thread while it waits. A fixed pool therefore makes a new client
// wait behind other clients' idle connections. This queue starts a worker whenever none is free, up
// to a cap, and lets workers that stay idle for a while go, keeping a few.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace doravek::backend {

class elastic_task_queue final : public httplib::TaskQueue {
 public:
  struct limits {
    std::size_t kept = 8;        // workers that stay however long they idle
    std::size_t most = 512;      // beyond this, connections wait for a free worker
    std::chrono::seconds idle{60};
  };
  explicit elastic_task_queue(limits l) : m_limits(l) {}
  ~elastic_task_queue() override { shutdown(); }

  void enqueue(std::function<void()> job) override;
  // Runs what is queued, then waits for every worker to end.
  void shutdown() override;

 private:
  void work();

  const limits m_limits;
  std::mutex m_mutex;
  std::condition_variable m_wake;   // a job arrived, or shutting down
  std::condition_variable m_ended;  // a worker ended
  std::deque<std::function<void()>> m_jobs;
  std::size_t m_workers = 0;
  std::size_t m_idle = 0;
  bool m_stopping = false;
};

}  // namespace doravek::backend
