// A request to stop, made by a signal handler (Ctrl-C): long work polls it and stops by raising
// EInterrupted, so that the ordinary unwinding removes what the work had made so far.
#pragma once

#include "shared/Exceptions.h"

namespace vantroit {

class EInterrupted : public vantro::Exception {
 public:
  EInterrupted() : vantro::Exception("interrupted; nothing was written") {}
};

// Safe to call from a signal handler or another thread.
void RequestInterrupt() noexcept;
// Withdraws the request (tests, and a new run in the same process).
void ClearInterrupt() noexcept;
bool InterruptRequested() noexcept;
// Raises EInterrupted when a stop was requested.
void ThrowIfInterrupted();

}  // namespace vantroit
