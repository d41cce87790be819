// The gateway's worker queue: every connection holds its worker while it waits, so jobs that wait
// on one another must all get a worker at once, past any fixed count; the cap still holds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "elastic_task_queue.hpp"

namespace doravek::backend {
namespace {

// Jobs that each wait until `count` of them have run at the same time, as idle keep-alive and
// realtime connections hold their workers while new clients arrive. The wait is bounded only so a
// broken queue fails the test instead of hanging it.
struct rendezvous {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0, most = 0, done = 0;

  void job(int count) {
    std::unique_lock lock(mutex);
    most = std::max(most, ++running);
    changed.notify_all();
    changed.wait_for(lock, std::chrono::seconds(20), [&] { return most >= count; });
    --running;
    ++done;
    changed.notify_all();
  }
  bool wait_done(int count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(30), [&] { return done == count; });
  }
};

TEST(elastic_task_queue, gives_every_waiting_job_a_worker_up_to_the_cap) {
  struct row {
    std::size_t cap;
    int jobs;
    int together;  // how many run at once
  };
  for (const row r : {row{512, 120, 120}, row{16, 40, 16}}) {
    SCOPED_TRACE(r.cap);
    rendezvous meeting;
    elastic_task_queue queue({.kept = 2, .most = r.cap, .idle = std::chrono::seconds(60)});
    for (int i = 0; i < r.jobs; ++i) queue.enqueue([&meeting, r] { meeting.job(r.together); });
    ASSERT_TRUE(meeting.wait_done(r.jobs));
    EXPECT_EQ(meeting.most, r.together);
    queue.shutdown();
  }
}

TEST(elastic_task_queue, shutdown_runs_what_is_queued_and_refuses_more) {
  std::atomic<int> ran{0};
  elastic_task_queue queue({.kept = 1, .most = 1, .idle = std::chrono::seconds(60)});
  for (int i = 0; i < 50; ++i) queue.enqueue([&ran] { ++ran; });
  queue.shutdown();
  EXPECT_EQ(ran, 50);
  queue.enqueue([&ran] { ++ran; });
  EXPECT_EQ(ran, 50);
}

}  // namespace
}  // namespace doravek::backend
