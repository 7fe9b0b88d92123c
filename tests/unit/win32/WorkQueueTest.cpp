// The work queue's protocol on real threads: jobs under one key in turn, a settle that waits for
// its key or runs what no thread has begun, withdrawn jobs that never run, and nothing given that
// is lost when the queue goes. A job that holds the only thread until the test lets it go makes
// each state one the test can wait for.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "shared/win32/Handles.h"
#include "shared/win32/WorkQueue.h"

namespace vantro {
namespace {

class TEvent {
 public:
  TEvent() : Handle(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  void Set() { SetEvent(Handle.Get()); }
  void Wait() { WaitForSingleObject(Handle.Get(), INFINITE); }

 private:
  TKernelHandle Handle;
};

// Holds the queue's one thread until Release.
class THeldThread {
 public:
  explicit THeldThread(TWorkQueue& queue) : Queue(queue) {
    Queue.Submit("hold", [this] {
      Begun.Set();
      Released.Wait();
    });
    Begun.Wait();
  }
  void Release() {
    Released.Set();
    Queue.Settle("hold");
  }

 private:
  TWorkQueue& Queue;
  TEvent Begun, Released;
};

TEST(WorkQueueTest, JobsUnderOneKeyRunInTurnAndASettleWaitsForAllOfThem) {
  TWorkQueue queue({.Threads = 4});
  constexpr int kKeys = 3, kJobs = 300;
  std::vector<int> order[kKeys];
  LONG running[kKeys] = {};
  LONG overlaps = 0;
  for (int i = 0; i < kJobs; ++i) {
    const int key = i % kKeys;
    queue.Submit("key " + std::to_string(key), [&, key, i] {
      if (InterlockedIncrement(&running[key]) != 1) InterlockedIncrement(&overlaps);
      order[key].push_back(i);
      InterlockedDecrement(&running[key]);
    });
  }
  for (int key = 0; key < kKeys; ++key) {
    queue.Settle("key " + std::to_string(key));
    ASSERT_EQ(order[key].size(), size_t(kJobs / kKeys)) << key;
    for (size_t j = 0; j < order[key].size(); ++j)
      EXPECT_EQ(order[key][j], int(j) * kKeys + key) << key;
  }
  EXPECT_EQ(overlaps, 0);
}

TEST(WorkQueueTest, WhatNoThreadHasBegunRunsAtItsSettleOrNeverOnceWithdrawn) {
  const DWORD caller = GetCurrentThreadId();
  TWorkQueue queue({.Threads = 1, .Limit = 3});
  THeldThread held(queue);
  std::mutex lock;  // once the thread is let go, it and the caller may both run jobs
  std::vector<std::string> ran;
  DWORD ranOn = 0;
  auto job = [&](const std::string& name) {
    return [&, name] {
      const std::lock_guard<std::mutex> locked(lock);
      ran.push_back(name);
      ranOn = GetCurrentThreadId();
    };
  };
  // A settled key's jobs run here, in their order.
  queue.Submit("a", job("a1"));
  queue.Submit("a", job("a2"));
  queue.Settle("a");
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "a2"}));
  EXPECT_EQ(ranOn, caller);
  // A settled job runs with those before it under its key, not those after.
  queue.Submit("b", job("b1"));
  const TWorkQueue::TTicket b2 = queue.Submit("b", job("b2"));
  queue.Submit("b", job("b3"));
  queue.Settle(b2);
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "a2", "b1", "b2"}));
  // Withdrawn, b3 never runs; with the limit of three waiting reached, a further job runs as it
  // is given, after its key's earlier one.
  queue.Withdraw("b");
  queue.Submit("c", job("c1"));
  queue.Submit("d", job("d1"));
  queue.Submit("e", job("e1"));
  queue.Submit("c", job("c2"));
  EXPECT_EQ(ran, (std::vector<std::string>{"a1", "a2", "b1", "b2", "c1", "c2"}));
  EXPECT_EQ(ranOn, caller);
  held.Release();
  queue.Settle("d");
  queue.Settle("e");
  EXPECT_EQ(ran.size(), 8u);
  EXPECT_EQ(std::count(ran.begin(), ran.end(), "b3"), 0);
}

// More jobs than it keeps waiting, woken in batches, and some still waiting when it goes: every
// one runs, also where no thread is started at all.
TEST(WorkQueueTest, EveryJobGivenRunsBeforeTheQueueGoes) {
  for (const int threads : {0, 1}) {
    LONG done = 0;
    {
      TWorkQueue queue({.Threads = threads, .Batch = 16, .Limit = 256});
      for (int i = 0; i < 600; ++i)
        queue.Submit(std::to_string(i), [&done] { InterlockedIncrement(&done); });
    }
    EXPECT_EQ(done, 600) << threads;
  }
}

}  // namespace
}  // namespace vantro
