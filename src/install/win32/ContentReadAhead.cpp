#include "install/win32/ContentReadAhead.h"

#include <algorithm>
#include <utility>

namespace vantro {

TContentReadAhead::TContentReadAhead(std::vector<TFile> files, TRead read, int threads,
                                     size_t window)
    : Planned(std::move(files)),
      Reader(std::move(read)),
      Window(std::max<size_t>(window, 1)),
      Slots(Planned.size()) {
  InitializeCriticalSection(&Lock);
  InitializeConditionVariable(&Changed);
  for (int i = 0; i < threads && !Planned.empty(); ++i) {
    TKernelHandle thread(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
    if (!thread) break;  // fewer threads, or none: Take reads what no thread has begun
    Threads.push_back(std::move(thread));
  }
}

TContentReadAhead::~TContentReadAhead() {
  EnterCriticalSection(&Lock);
  Ending = true;
  LeaveCriticalSection(&Lock);
  WakeAllConditionVariable(&Changed);
  for (const TKernelHandle& thread : Threads) WaitForSingleObject(thread.Get(), INFINITE);
  DeleteCriticalSection(&Lock);
}

DWORD WINAPI TContentReadAhead::ThreadMain(void* readAhead) {
  static_cast<TContentReadAhead*>(readAhead)->Work();
  return 0;
}

void TContentReadAhead::Read(size_t index) {
  TSlot& slot = Slots[index];
  slot.State = TState::Reading;
  LeaveCriticalSection(&Lock);
  TContentCheck check;
  std::exception_ptr error;
  try {
    check = Reader(Planned[index].Path, Planned[index].Size);
  } catch (...) {
    error = std::current_exception();
  }
  EnterCriticalSection(&Lock);
  slot.Check = std::move(check);
  slot.Error = std::move(error);
  slot.State = TState::Done;
  WakeAllConditionVariable(&Changed);
}

void TContentReadAhead::Work() {
  EnterCriticalSection(&Lock);
  for (;;) {
    while (!Ending && !(Next < Slots.size() && Next < Taken + Window))
      SleepConditionVariableCS(&Changed, &Lock, INFINITE);
    if (Ending) break;
    const size_t index = Next++;
    if (Slots[index].State == TState::Waiting) Read(index);
  }
  LeaveCriticalSection(&Lock);
}

TContentCheck TContentReadAhead::Take(size_t index) {
  TSlot& slot = Slots.at(index);
  EnterCriticalSection(&Lock);
  Taken = std::max(Taken, index);
  Next = std::max(Next, index);
  WakeAllConditionVariable(&Changed);  // the window moved
  if (slot.State == TState::Waiting) {
    if (Next == index) ++Next;
    Read(index);
  }
  while (slot.State != TState::Done) SleepConditionVariableCS(&Changed, &Lock, INFINITE);
  const TContentCheck check = slot.Check;
  const std::exception_ptr error = slot.Error;
  LeaveCriticalSection(&Lock);
  if (error) std::rethrow_exception(error);
  return check;
}

}  // namespace vantro
