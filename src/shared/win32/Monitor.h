// What a thread of the program's own shares with its caller: a lock with one condition to wait
// for under it, and the thread itself.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

#include "shared/win32/Handles.h"

namespace vantro {

class TMonitor {
 public:
  TMonitor() {
    InitializeCriticalSection(&Lock);
    InitializeConditionVariable(&Changed);
  }
  ~TMonitor() { DeleteCriticalSection(&Lock); }
  TMonitor(const TMonitor&) = delete;
  TMonitor& operator=(const TMonitor&) = delete;

  void Enter() { EnterCriticalSection(&Lock); }
  void Leave() { LeaveCriticalSection(&Lock); }
  // With the lock held: gives it up until woken, then holds it again.
  void Wait() { SleepConditionVariableCS(&Changed, &Lock, INFINITE); }
  void WakeAll() { WakeAllConditionVariable(&Changed); }

 private:
  CRITICAL_SECTION Lock;
  CONDITION_VARIABLE Changed;
};

// Holds a monitor's lock for its scope.
class TMonitorLock {
 public:
  explicit TMonitorLock(TMonitor& monitor) : Monitor(monitor) { Monitor.Enter(); }
  ~TMonitorLock() { Monitor.Leave(); }
  TMonitorLock(const TMonitorLock&) = delete;
  TMonitorLock& operator=(const TMonitorLock&) = delete;

 private:
  TMonitor& Monitor;
};

// A thread running work until it returns. The owner ends it with Stop, which sets the owner's
// flag under the monitor, wakes every waiter and waits for the work to return; the work must
// return once it sees the flag.
class TWorkerThread {
 public:
  explicit TWorkerThread(std::function<void()> work) : Work(std::move(work)) {
    Thread.Reset(CreateThread(nullptr, 0, Main, this, 0, nullptr));
  }
  ~TWorkerThread() {
    if (Thread) WaitForSingleObject(Thread.Get(), INFINITE);
  }
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // False when the system gave no thread: the owner does the work itself.
  bool Started() const { return bool(Thread); }
  void Stop(TMonitor& monitor, bool& stopping) {
    monitor.Enter();
    stopping = true;
    monitor.Leave();
    monitor.WakeAll();
    if (Thread) WaitForSingleObject(Thread.Get(), INFINITE);
    Thread.Reset();
  }

 private:
  static DWORD WINAPI Main(void* thread) {
    static_cast<TWorkerThread*>(thread)->Work();
    return 0;
  }
  const std::function<void()> Work;
  TKernelHandle Thread;
};

}  // namespace vantro
