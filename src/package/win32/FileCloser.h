// Written files finished (their last write time set) and closed on a thread of their own. Closing a
// file that was just written is a trip to the system of its own (under Wine a wineserver request,
// on Windows often a scan of the new file), as long as creating it; with thousands of small files
// the next one is created and written in the meantime.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "shared/win32/Handles.h"
#include "shared/win32/Monitor.h"

namespace vantro {

class TFileCloser {
 public:
  TFileCloser();
  // Closes whatever still waits, then ends the thread.
  ~TFileCloser();
  TFileCloser(const TFileCloser&) = delete;
  TFileCloser& operator=(const TFileCloser&) = delete;

  // Takes the file over; it gets lastWrite as its last write time, when given, and is closed,
  // once a few more have come or at Drain (a failure to set the time is not reported). When the
  // thread cannot be started, or many files already wait, this is done here.
  void Close(TFileHandle file, const FILETIME* lastWrite = nullptr);
  // Returns once every file given so far is closed: before anything opens one of them again.
  void Drain();

 private:
  struct TWritten {
    HANDLE File;
    bool Dated;
    FILETIME LastWrite;
  };
  static void Finish(const TWritten& file);
  void Work();

  // Enough to keep the thread busy while the caller writes; a bound for the handles held open.
  static constexpr size_t kLimit = 256;
  static constexpr size_t kBatch = 16;
  TMonitor Monitor;  // files given, files closed, or the end
  std::vector<TWritten> Waiting;
  size_t InHand = 0;  // taken by the thread, not closed yet
  bool Ending = false;
  std::unique_ptr<TWorkerThread> Thread;
};

}  // namespace vantro
