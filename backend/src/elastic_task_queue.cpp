#include "elastic_task_queue.hpp"

#include <thread>

namespace doravek::backend {

void elastic_task_queue::enqueue(std::function<void()> job) {
  bool start = false;
  {
    std::lock_guard lock(m_mutex);
    if (m_stopping) return;
    m_jobs.push_back(std::move(job));
    // Every idle worker is already spoken for by a queued job: one more is needed.
    if (m_jobs.size() > m_idle && m_workers < m_limits.most) {
      ++m_workers;
      start = true;
    }
  }
  if (!start) {
    m_wake.notify_one();
    return;
  }
  try {
    std::thread([this] { work(); }).detach();
  } catch (...) {
    // No thread to be had: the job waits for a worker that exists.
    std::lock_guard lock(m_mutex);
    --m_workers;
    m_ended.notify_all();
  }
}

void elastic_task_queue::work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    ++m_idle;
    const bool woken = m_wake.wait_for(lock, m_limits.idle, [&] { return m_stopping || !m_jobs.empty(); });
    --m_idle;
    if (m_jobs.empty() && (m_stopping || (!woken && m_workers > m_limits.kept))) break;
    if (m_jobs.empty()) continue;
    auto job = std::move(m_jobs.front());
    m_jobs.pop_front();
    lock.unlock();
    job();
    job = nullptr;  // whatever the job holds is released outside the lock
    lock.lock();
  }
  --m_workers;
  m_ended.notify_all();
}

void elastic_task_queue::shutdown() {
  std::unique_lock lock(m_mutex);
  m_stopping = true;
  m_wake.notify_all();
  m_ended.wait(lock, [&] { return m_workers == 0; });
}

}  // namespace doravek::backend
