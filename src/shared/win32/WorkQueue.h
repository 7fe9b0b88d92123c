// Work handed to threads of the queue's own while its owner goes on: the closing of files just
// written, the reading of files ahead of their comparison, the inflating of a large file ahead of
// its writing. The protocol is explicit: the owner submits each job under a key (the path it
// concerns, say) and settles that key, or that one job, before it relies on what the job does:
// before it looks at the path, or takes what the job made. Jobs under one key run one at a time, in
// the order given; jobs under different keys may run at once, on different threads.
//
// Only the owner calls the queue, from one thread; a job calls nothing of it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "shared/win32/Handles.h"

namespace vantro {

class TWorkQueue {
 public:
  // Raises nothing (a job that does ends the program): what a job makes or meets, its failure
  // included, it keeps for the owner, who takes it after settling the job.
  using TJob = std::function<void()>;
  using TTicket = uint64_t;

  struct TOptions {
    // Started with the first job; with none, or none the system gives, each job runs as it is
    // submitted.
    int Threads = 1;
    // A thread that sleeps is woken once this many jobs wait, and takes up to this many at a
    // time: every wake-up is a trip to the system of its own.
    size_t Batch = 1;
    // At most this many jobs wait: a further one runs as it is submitted (after its key's
    // earlier jobs), which also bounds what the jobs hold (open files, say).
    size_t Limit = SIZE_MAX;
  };

  explicit TWorkQueue(TOptions options);
  // Runs every job still waiting (here or on the threads), then ends the threads.
  ~TWorkQueue();
  TWorkQueue(const TWorkQueue&) = delete;
  TWorkQueue& operator=(const TWorkQueue&) = delete;

  // Gives a job under key; its ticket names it to Settle.
  TTicket Submit(const std::string& key, TJob job);
  // Returns once every job submitted under key so far has run. One that no thread has begun
  // runs here, rather than waiting for a thread to come to it.
  void Settle(const std::string& key);
  // Returns once the job and those before it under its key have run, as Settle does.
  void Settle(TTicket ticket);
  // Drops the jobs under key that no thread has begun; one that has runs to its end (a Settle
  // waits for it).
  void Withdraw(const std::string& key);
  // Drops every job that no thread has begun.
  void WithdrawAll();

 private:
  struct TKeyState {
    size_t Unfinished = 0;  // waiting or running
    bool Running = false;   // one of its jobs has begun
  };
  using TKeys = std::map<std::string, TKeyState>;
  struct TEntry {
    TTicket Ticket;
    TKeys::iterator Key;
    TJob Job;
    bool Begun = false;
  };
  using TEntries = std::list<TEntry>;

  static DWORD WINAPI ThreadMain(void* queue);
  void Work();
  // With the lock held on entry and on return (the job itself runs without it).
  void StartThreads();
  TEntries::iterator FirstWaiting(TKeys::iterator key);
  bool Runnable(const TEntry& entry) const { return !entry.Begun && !entry.Key->second.Running; }
  void Begin(TEntries::iterator entry);
  void Finish(TEntries::iterator entry);
  void RunHere(TEntries::iterator entry);
  void Drop(TEntries::iterator entry);
  void WakeIfDue();
  void WaitForAJob();
  void SettleAll();

  const TOptions Options;
  CRITICAL_SECTION Lock;
  CONDITION_VARIABLE JobGiven;  // for the threads
  CONDITION_VARIABLE JobDone;   // for the owner
  TKeys Keys;                   // of the unfinished jobs
  TEntries Entries;             // unfinished jobs, in the order given
  size_t Waiting = 0;           // of them not begun
  TTicket LastTicket = 0;
  int Idle = 0;              // threads asleep
  bool WakePending = false;  // woken and not yet up: no second wake-up for the same jobs
  int Settling = 0;          // owner waiting for a job to finish
  bool Ending = false;
  bool Started = false;
  std::vector<TKernelHandle> Threads;
};

}  // namespace vantro
