// Inflating the package's zlib data: whole blocks in memory (DecompressBuffer and the compressed
// block readers) and stored files as a stream (TDecompressionStream); and the compressed blocks'
// writing side, which the section encoders use (vantroit, tests).
//
// A compressed block, as it lies in the package at the current position:
//   4                int32  CompressedSize: the number of bytes that follow
//   CompressedSize          one complete zlib stream (header, deflate data, Adler-32 trailer)
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "package/PackageFormat.h"
#include "package/PlainReader.h"
#include "shared/Exceptions.h"
#include "shared/Stream.h"

namespace vantro {

// Every zlib failure raises one of these with the message "error".
class EZlibError : public Exception {
 public:
  using Exception::Exception;
};
class ECompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};
class EDecompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};

// Inflates one whole zlib stream. The output starts at estimate bytes (at the growth step when
// estimate is 0) and grows by the growth step, the smallest multiple of 256 not below the input
// size. Returns exactly the bytes produced. Output beyond the block's ceiling
// (package/PackageFormat.h) is damaged data and raises EDecompressionError naming the block,
// before the memory is asked for.
std::string DecompressBuffer(std::string_view input, size_t estimate, const TBlockCeiling& block);

// Reads one compressed block and returns its inflated bytes (any byte values). A CompressedSize
// below 1 is the empty string: only its 4 bytes are consumed.
std::string ReadCompressedString(TPlainReader& reader, const TBlockCeiling& block);

// Reads one compressed block that must hold data (the background record, support files): a
// CompressedSize below 1 is damaged data and raises EDecompressionError.
std::string ReadCompressedBlock(TPlainReader& reader, const TBlockCeiling& block,
                                size_t estimate = 0);

// The compression level of every zlib stream vantroit makes (the same input gives the same
// bytes).
inline constexpr int kDefaultCompressionLevel = 6;

// One complete zlib stream of the data.
std::string ZlibCompress(std::string_view data, int level = kDefaultCompressionLevel);
// A compressed block: int32 CompressedSize, then the zlib stream (also for empty data), as
// ReadCompressedBlock reads it.
std::string CompressedBlock(std::string_view data, int level = kDefaultCompressionLevel);
// A compressed string, as ReadCompressedString reads it: an empty text is written as
// CompressedSize 0 with no data.
std::string CompressedString(std::string_view text, int level = kDefaultCompressionLevel);

// Common part of the zlib streams: the source, the inflate state and the input buffer.
class TCustomZlibStream : public TStream {
 public:
  static constexpr int32_t BufferSize = 65536;
  TCustomZlibStream(const TCustomZlibStream&) = delete;
  TCustomZlibStream& operator=(const TCustomZlibStream&) = delete;

 protected:
  explicit TCustomZlibStream(TStream& source);

  TStream& Source;
  int64_t SourcePos;  // the source's position after the last read from it
  z_stream ZStream{};
  unsigned char Buffer[BufferSize];
};

// Inflates a zlib stream pulled from a source stream (a stored file through the package stream),
// 64 KB of input at a time. The zlib stream must end exactly where the source runs dry: a stream
// that is not complete when the source has no more bytes, or that ends while the source still
// has bytes, is damaged data and raises EDecompressionError, so a truncated file never passes for
// a whole one.
class TDecompressionStream final : public TCustomZlibStream {
 public:
  explicit TDecompressionStream(TStream& source);
  ~TDecompressionStream() override;

  // Returns the bytes produced: count, or fewer (0 at last) once the zlib stream has ended.
  int32_t Read(void* buffer, int32_t count) override;
  // Raises EDecompressionError "Invalid stream operation".
  int32_t Write(const void* buffer, int32_t count) override;
  // Offset 0 from the beginning restarts (the source must allow moving to 0); a forward move
  // from the current position, or to a position ahead from the beginning, reads and discards;
  // anything else raises EDecompressionError "Invalid stream operation". Returns the number of
  // bytes produced so far.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Begins the next zlib stream at the source's current position, keeping the inflate state's
  // memory and the buffer: an installation inflates thousands of small files one after another.
  // Whatever of the previous stream was still unread is dropped.
  void Restart();

 private:
  // Reads the next input from the source into the buffer; false when the source is dry.
  bool FillBuffer();
  void CheckSourceIsDry();

  bool StreamEnded = false;
  int64_t Produced = 0;
};

}  // namespace vantro
