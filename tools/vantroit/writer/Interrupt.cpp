#include "vantroit/writer/Interrupt.h"

#include <atomic>

namespace vantroit {

namespace {
// Lock-free, so that a signal handler may set it.
std::atomic<bool> Requested{false};
static_assert(std::atomic<bool>::is_always_lock_free);
}  // namespace

void RequestInterrupt() noexcept { Requested.store(true, std::memory_order_relaxed); }
void ClearInterrupt() noexcept { Requested.store(false, std::memory_order_relaxed); }
bool InterruptRequested() noexcept { return Requested.load(std::memory_order_relaxed); }

void ThrowIfInterrupted() {
  if (InterruptRequested()) throw EInterrupted();
}

}  // namespace vantroit
