// Compression of the stored files on every core. Each file becomes one zlib stream, cut into
// blocks of DeflateBlockSize input bytes that are compressed independently: a block is a raw
// deflate run ended by a sync flush (the last one by the final block), primed with the last
// 32 KB of the block before it as its dictionary. The zlib header goes before the first run and
// the Adler-32 of the whole file, combined from the blocks' own, after the last. Since the cut
// does not depend on the number of threads, neither do the bytes; a file shorter than one block
// comes out as zlib's own single stream would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace vantroit {

inline constexpr size_t DeflateBlockSize = 128 * 1024;

struct TDeflateResult {
  int64_t Size = 0;        // bytes read
  int64_t Compressed = 0;  // bytes of the zlib stream
  uint32_t Crc = 0;        // CRC-32 of the bytes read
};

// One file to compress: Read fills up to the given count and returns how many bytes it gave (0
// at the end); Write takes the stream's bytes in order; Finish is called after the last Write.
// Any of them may throw, which ends the whole run with that exception.
struct TDeflateItem {
  std::function<size_t(unsigned char*, size_t)> Read;
  std::function<void(const unsigned char*, size_t)> Write;
  std::function<void(const TDeflateResult&)> Finish;
};

// Compresses count items in order with the given number of threads (0 = one per core). Open(i)
// is called when item i is first read, in order; reading and writing happen on the calling
// thread, compression on the others. At most a few blocks per thread are held at once.
void DeflateInBlocks(int level, unsigned threads, size_t count,
                     const std::function<TDeflateItem(size_t)>& open);

// The zlib header deflate writes for a level (no dictionary, the largest window).
uint16_t ZlibHeader(int level);

}  // namespace vantroit
