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
  for (int i = 0; i < threads && !Planned.empty(); ++i) {
    auto thread = std::make_unique<TWorkerThread>([this] { Work(); });
    if (!thread->Started()) break;  // fewer threads, or none: Take reads what no thread has begun
    Threads.push_back(std::move(thread));
  }
}

TContentReadAhead::~TContentReadAhead() {
  for (const auto& thread : Threads) thread->Stop(Monitor, Ending);
}

void TContentReadAhead::Read(size_t index) {
  TSlot& slot = Slots[index];
  slot.State = TState::Reading;
  Monitor.Leave();
  TContentCheck check;
  std::exception_ptr error;
  try {
    check = Reader(Planned[index].Path, Planned[index].Size);
  } catch (...) {
    error = std::current_exception();
  }
  Monitor.Enter();
  slot.Check = std::move(check);
  slot.Error = std::move(error);
  slot.State = TState::Done;
  Monitor.WakeAll();
}

void TContentReadAhead::Work() {
  TMonitorLock lock(Monitor);
  for (;;) {
    while (!Ending && !(Next < Slots.size() && Next < Taken + Window)) Monitor.Wait();
    if (Ending) break;
    const size_t index = Next++;
    if (Slots[index].State == TState::Waiting) Read(index);
  }
}

TContentCheck TContentReadAhead::Take(size_t index) {
  TSlot& slot = Slots.at(index);
  TContentCheck check;
  std::exception_ptr error;
  {
    TMonitorLock lock(Monitor);
    Taken = std::max(Taken, index);
    Next = std::max(Next, index);
    Monitor.WakeAll();  // the window moved
    if (slot.State == TState::Waiting) {
      if (Next == index) ++Next;
      Read(index);
    }
    while (slot.State != TState::Done) Monitor.Wait();
    check = slot.Check;
    error = slot.Error;
  }
  if (error) std::rethrow_exception(error);
  return check;
}

}  // namespace vantro
