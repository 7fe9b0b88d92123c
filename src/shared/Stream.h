// The stream base of the engine: what the package stream and the decompression stream share, so
// one can read from the other without knowing what it is.
#pragma once

#include <cstdint>

namespace vantro {

enum class TSeekOrigin { Beginning, Current, End };

class TStream {
 public:
  virtual ~TStream() = default;
  // Returns the number of bytes delivered; fewer than asked (0 at the end) is not an error.
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  // Returns the new position. Streams that cannot move raise EStreamError.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t GetPosition() { return Seek(0, TSeekOrigin::Current); }
};

}  // namespace vantro
