#include "install/win32/ContentReadAhead.h"

#include <algorithm>
#include <utility>

namespace vantro {

TContentReadAhead::TContentReadAhead(std::vector<TFile> files, TRead read, int threads,
                                     size_t window)
    : Planned(std::move(files)),
      Reader(std::move(read)),
      Window(std::max<size_t>(window, 1)),
      Slots(Planned.size()),
      Queue({.Threads = threads}) {
  GiveUpTo(Window);
}

TContentReadAhead::~TContentReadAhead() { Queue.WithdrawAll(); }

void TContentReadAhead::Read(size_t index) {
  TSlot& slot = Slots[index];
  try {
    slot.Check = Reader(Planned[index].Path, Planned[index].Size);
  } catch (...) {
    slot.Error = std::current_exception();
  }
}

void TContentReadAhead::GiveUpTo(size_t end) {
  for (end = std::min(end, Planned.size()); Given < end; ++Given)
    Queue.Submit(Planned[Given].Path, [this, index = Given] { Read(index); });
}

TContentCheck TContentReadAhead::Take(size_t index) {
  TSlot& slot = Slots.at(index);
  for (size_t passed = Next; passed < std::min(index, Given); ++passed)
    Queue.Withdraw(Planned[passed].Path);
  Next = index + 1;
  if (index >= Given) {
    Given = index + 1;
    Read(index);
  }
  // The window moves on before the file's own reading is waited for.
  GiveUpTo(index + Window);
  Queue.Settle(Planned[index].Path);
  if (slot.Error) std::rethrow_exception(slot.Error);
  return slot.Check;
}

}  // namespace vantro
