#include "shared/win32/WorkQueue.h"

#include <utility>

namespace vantro {

namespace {

class TLocked {
 public:
  explicit TLocked(CRITICAL_SECTION& lock) : Lock(lock) { EnterCriticalSection(&Lock); }
  ~TLocked() { LeaveCriticalSection(&Lock); }
  TLocked(const TLocked&) = delete;
  TLocked& operator=(const TLocked&) = delete;

 private:
  CRITICAL_SECTION& Lock;
};

// The lock given up for a job's run, taken again after it.
class TUnlocked {
 public:
  explicit TUnlocked(CRITICAL_SECTION& lock) : Lock(lock) { LeaveCriticalSection(&Lock); }
  ~TUnlocked() { EnterCriticalSection(&Lock); }
  TUnlocked(const TUnlocked&) = delete;
  TUnlocked& operator=(const TUnlocked&) = delete;

 private:
  CRITICAL_SECTION& Lock;
};

void Run(const TWorkQueue::TJob& job) noexcept { job(); }

}  // namespace

TWorkQueue::TWorkQueue(TOptions options) : Options(options) {
  InitializeCriticalSection(&Lock);
  InitializeConditionVariable(&JobGiven);
  InitializeConditionVariable(&JobDone);
}

TWorkQueue::~TWorkQueue() {
  {
    TLocked locked(Lock);
    SettleAll();
    Ending = true;
  }
  WakeAllConditionVariable(&JobGiven);
  for (const TKernelHandle& thread : Threads) WaitForSingleObject(thread.Get(), INFINITE);
  Threads.clear();
  DeleteCriticalSection(&Lock);
}

DWORD WINAPI TWorkQueue::ThreadMain(void* queue) {
  static_cast<TWorkQueue*>(queue)->Work();
  return 0;
}

void TWorkQueue::StartThreads() {
  Started = true;
  for (int i = 0; i < Options.Threads; ++i) {
    TKernelHandle thread(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!thread) break;  // fewer threads, or none: the jobs run as they are submitted
    Threads.push_back(std::move(thread));
  }
}

void TWorkQueue::Work() {
  std::vector<TEntries::iterator> batch;
  TLocked locked(Lock);
  for (;;) {
    for (auto entry = Entries.begin(); entry != Entries.end() && batch.size() < Options.Batch;
         ++entry)
      if (Runnable(*entry)) {
        Begin(entry);
        batch.push_back(entry);
      }
    if (batch.empty()) {
      if (Ending) break;
      ++Idle;
      SleepConditionVariableCS(&JobGiven, &Lock, INFINITE);
      --Idle;
      WakePending = false;
      continue;
    }
    {
      TUnlocked unlocked(Lock);
      for (const TEntries::iterator entry : batch) Run(entry->Job);
    }
    for (const TEntries::iterator entry : batch) Finish(entry);
    batch.clear();
    if (Settling > 0) WakeAllConditionVariable(&JobDone);
  }
}

TWorkQueue::TEntries::iterator TWorkQueue::FirstWaiting(TKeys::iterator key) {
  for (auto entry = Entries.begin(); entry != Entries.end(); ++entry)
    if (entry->Key == key && !entry->Begun) return entry;
  return Entries.end();
}

void TWorkQueue::Begin(TEntries::iterator entry) {
  entry->Begun = true;
  entry->Key->second.Running = true;
  --Waiting;
}

void TWorkQueue::Finish(TEntries::iterator entry) {
  const TKeys::iterator key = entry->Key;
  key->second.Running = false;
  Entries.erase(entry);
  if (--key->second.Unfinished == 0) Keys.erase(key);
}

void TWorkQueue::RunHere(TEntries::iterator entry) {
  Begin(entry);
  {
    TUnlocked unlocked(Lock);
    Run(entry->Job);
  }
  Finish(entry);
  // A thread that found the key busy went back to sleep.
  WakeIfDue();
}

void TWorkQueue::WakeIfDue() {
  if (Idle > 0 && !WakePending && Waiting > 0 && Waiting >= Options.Batch) {
    WakePending = true;
    WakeAllConditionVariable(&JobGiven);
  }
}

void TWorkQueue::Drop(TEntries::iterator entry) {
  const TKeys::iterator key = entry->Key;
  Entries.erase(entry);
  --Waiting;
  if (--key->second.Unfinished == 0) Keys.erase(key);
}

void TWorkQueue::WaitForAJob() {
  ++Settling;
  SleepConditionVariableCS(&JobDone, &Lock, INFINITE);
  --Settling;
}

TWorkQueue::TTicket TWorkQueue::Submit(const std::string& key, TJob job) {
  TLocked locked(Lock);
  if (!Started) StartThreads();
  const TTicket ticket = ++LastTicket;
  if (Threads.empty() || Waiting >= Options.Limit) {
    // Here, and in its place among the key's jobs.
    for (auto known = Keys.find(key); known != Keys.end(); known = Keys.find(key)) {
      if (known->second.Running)
        WaitForAJob();
      else
        RunHere(FirstWaiting(known));
    }
    TUnlocked unlocked(Lock);
    Run(job);
    return ticket;
  }
  const TKeys::iterator state = Keys.try_emplace(key).first;
  ++state->second.Unfinished;
  Entries.push_back({ticket, state, std::move(job)});
  ++Waiting;
  WakeIfDue();
  return ticket;
}

void TWorkQueue::Settle(const std::string& key) {
  TLocked locked(Lock);
  for (auto known = Keys.find(key); known != Keys.end(); known = Keys.find(key)) {
    if (known->second.Running)
      WaitForAJob();
    else
      RunHere(FirstWaiting(known));
  }
}

void TWorkQueue::Settle(TTicket ticket) {
  TLocked locked(Lock);
  for (;;) {
    auto entry = Entries.begin();
    // In ticket order: the job is unfinished only while it is still listed.
    while (entry != Entries.end() && entry->Ticket < ticket) ++entry;
    if (entry == Entries.end() || entry->Ticket != ticket) return;
    if (entry->Key->second.Running)
      WaitForAJob();
    else
      RunHere(FirstWaiting(entry->Key));  // this one, or one before it under its key
  }
}

void TWorkQueue::Withdraw(const std::string& key) {
  TLocked locked(Lock);
  const auto known = Keys.find(key);
  if (known == Keys.end()) return;
  for (auto entry = Entries.begin(); entry != Entries.end();) {
    const auto next = std::next(entry);
    if (entry->Key == known && !entry->Begun) {
      const bool last = known->second.Unfinished == 1;
      Drop(entry);
      if (last) return;  // the key went with it
    }
    entry = next;
  }
}

void TWorkQueue::WithdrawAll() {
  TLocked locked(Lock);
  for (auto entry = Entries.begin(); entry != Entries.end();) {
    const auto next = std::next(entry);
    if (!entry->Begun) Drop(entry);
    entry = next;
  }
}

void TWorkQueue::SettleAll() {
  while (!Entries.empty()) {
    auto entry = Entries.begin();
    while (entry != Entries.end() && !Runnable(*entry)) ++entry;
    if (entry != Entries.end())
      RunHere(entry);
    else
      WaitForAJob();
  }
}

}  // namespace vantro
