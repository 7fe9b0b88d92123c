#include "package/win32/FileCloser.h"

namespace vantro {

TFileCloser::TFileCloser() {
  InitializeCriticalSection(&Lock);
  InitializeConditionVariable(&Changed);
  Thread.Reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
}

TFileCloser::~TFileCloser() {
  if (Thread) {
    EnterCriticalSection(&Lock);
    Ending = true;
    LeaveCriticalSection(&Lock);
    WakeAllConditionVariable(&Changed);
    WaitForSingleObject(Thread.Get(), INFINITE);
  }
  DeleteCriticalSection(&Lock);
}

DWORD WINAPI TFileCloser::ThreadMain(void* closer) {
  static_cast<TFileCloser*>(closer)->Work();
  return 0;
}

void TFileCloser::Finish(const TWritten& file) {
  if (file.Dated) SetFileTime(file.File, nullptr, nullptr, &file.LastWrite);
  CloseHandle(file.File);
}

void TFileCloser::Work() {
  std::vector<TWritten> taken;
  EnterCriticalSection(&Lock);
  for (;;) {
    while (Waiting.empty() && !Ending) SleepConditionVariableCS(&Changed, &Lock, INFINITE);
    if (Waiting.empty()) break;
    taken.swap(Waiting);
    InHand = taken.size();
    LeaveCriticalSection(&Lock);
    for (const TWritten& file : taken) Finish(file);
    taken.clear();
    EnterCriticalSection(&Lock);
    InHand = 0;
    WakeAllConditionVariable(&Changed);
  }
  LeaveCriticalSection(&Lock);
}

void TFileCloser::Close(TFileHandle file, const FILETIME* lastWrite) {
  if (!file) return;
  const TWritten written{file.Release(), lastWrite != nullptr, lastWrite ? *lastWrite : FILETIME{}};
  if (!Thread) {
    Finish(written);
    return;
  }
  EnterCriticalSection(&Lock);
  const bool full = Waiting.size() >= kLimit;
  if (!full) Waiting.push_back(written);
  // Woken for a batch, not for every file: a wake is a trip to the system as well.
  const bool wake = Waiting.size() == kBatch;
  LeaveCriticalSection(&Lock);
  if (full)
    Finish(written);
  else if (wake)
    WakeAllConditionVariable(&Changed);
}

void TFileCloser::Drain() {
  if (!Thread) return;
  EnterCriticalSection(&Lock);
  WakeAllConditionVariable(&Changed);  // for what waits short of a batch
  while (!Waiting.empty() || InHand > 0) SleepConditionVariableCS(&Changed, &Lock, INFINITE);
  LeaveCriticalSection(&Lock);
}

}  // namespace vantro
