/*
 * Dates and closes written files on a worker thread so that the caller need not wait for it. Close
 * queues a file under the monitor, Work takes the whole queue at once, and Drain waits until
 * nothing is queued or in hand. Without a thread, or with a full queue, the caller finishes the
 * file itself.
 */
#include "package/win32/FileCloser.h"

namespace vantro {

TFileCloser::TFileCloser() {
  Thread = std::make_unique<TWorkerThread>([this] { Work(); });
  if (!Thread->Started()) Thread.reset();
}

TFileCloser::~TFileCloser() {
  if (Thread) Thread->Stop(Monitor, Ending);
}

void TFileCloser::Finish(const TWritten& file) {
  if (file.Dated) SetFileTime(file.File, nullptr, nullptr, &file.LastWrite);
  CloseHandle(file.File);
}

void TFileCloser::Work() {
  std::vector<TWritten> taken;
  TMonitorLock lock(Monitor);
  for (;;) {
    while (Waiting.empty() && !Ending) Monitor.Wait();
    // Ending alone does not stop the loop: files still queued are finished first.
    if (Waiting.empty()) break;
    taken.swap(Waiting);
    // Keeps Drain waiting while the queue is already empty but these files are still open.
    InHand = taken.size();
    Monitor.Leave();
    for (const TWritten& file : taken) Finish(file);
    taken.clear();
    Monitor.Enter();
    InHand = 0;
    Monitor.WakeAll();
  }
}

void TFileCloser::Close(TFileHandle file, const FILETIME* lastWrite) {
  if (!file) return;
  const TWritten written{file.Release(), lastWrite != nullptr, lastWrite ? *lastWrite : FILETIME{}};
  if (!Thread) {
    Finish(written);
    return;
  }
  bool full = false, wake = false;
  {
    TMonitorLock lock(Monitor);
    full = Waiting.size() >= kLimit;
    if (!full) Waiting.push_back(written);
    // Woken for a batch, not for every file: a wake is a trip to the system as well.
    wake = Waiting.size() == kBatch;
  }
  if (full)
    Finish(written);
  else if (wake)
    Monitor.WakeAll();
}

void TFileCloser::Drain() {
  if (!Thread) return;
  TMonitorLock lock(Monitor);
  if (!Waiting.empty()) Monitor.WakeAll();  // for what waits short of a batch
  while (!Waiting.empty() || InHand > 0) Monitor.Wait();
}

}  // namespace vantro
