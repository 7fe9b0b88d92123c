// The identity checks of files already at their targets, read on threads of their own ahead of
// the run. A second installation of a package compares every file; each open and close is a trip
// to the system of its own (under Wine a wineserver request) that a thread can wait for while the
// run decides about the files before it.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "install/FileDecision.h"
#include "shared/win32/WorkQueue.h"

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
  // The paths must differ: each is the key of its reading.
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
  struct TSlot {
    TContentCheck Check;
    std::exception_ptr Error;
  };
  // Gives the queue the files up to end (not included).
  void GiveUpTo(size_t end);
  void Read(size_t index);  // on whichever thread runs it

  const std::vector<TFile> Planned;
  const TRead Reader;
  const size_t Window;
  // Each written by its reading alone and read by Take once that is settled.
  std::vector<TSlot> Slots;
  size_t Given = 0;  // files handed to the queue, or read by Take
  size_t Next = 0;   // the first file neither taken nor passed over
  TWorkQueue Queue;  // last: its jobs use the slots
};

}  // namespace vantro
