// The identity checks of files already at their targets, read on threads of their own ahead of
// the run. A second installation of a package compares every file; each open and close is a trip
// to the system of its own (under Wine a wineserver request) that a thread can wait for while the
// run decides about the files before it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "install/FileDecision.h"
#include "shared/win32/Monitor.h"

namespace vantro {

class TContentReadAhead {
 public:
  struct TFile {
    std::string Path;
    uint32_t Size = 0;
  };
  // Runs on the threads, several at once.
  using TRead = std::function<TContentCheck(const std::string& path, uint32_t size)>;

  // Starts reading the files in this order, at most window of them ahead of the last one taken.
  TContentReadAhead(std::vector<TFile> files, TRead read, int threads = 8, size_t window = 64);
  // Reads no further file and waits for those being read.
  ~TContentReadAhead();
  TContentReadAhead(const TContentReadAhead&) = delete;
  TContentReadAhead& operator=(const TContentReadAhead&) = delete;

  const std::vector<TFile>& Files() const { return Planned; }
  // The check of Files()[index], read here when no thread has begun it; whatever the reading
  // raised is raised here. Files before index that were not taken are passed over. index must be
  // above any taken before.
  TContentCheck Take(size_t index);

 private:
  enum class TState { Waiting, Reading, Done };
  struct TSlot {
    TState State = TState::Waiting;
    TContentCheck Check;
    std::exception_ptr Error;
  };
  void Work();
  void Read(size_t index);  // with the lock held on entry and on return

  const std::vector<TFile> Planned;
  const TRead Reader;
  const size_t Window;
  TMonitor Monitor;  // a slot read, the window moved, or the end
  std::vector<TSlot> Slots;
  size_t Next = 0;   // the next slot a thread begins
  size_t Taken = 0;  // the run's position: the window ends Window slots after it
  bool Ending = false;
  std::vector<std::unique_ptr<TWorkerThread>> Threads;
};

}  // namespace vantro
