/*
 * Deflates files on several threads by cutting them into blocks, yet gives each file one
 * continuous zlib stream. DeflateInBlocks reads on the calling thread, submits the blocks to
 * TDeflateWorkers and queues them in reading order; Retire writes them from the front of that
 * queue, again on the calling thread, so the functions of a TDeflateItem never run on a worker. A
 * file's stream is a two-byte header, the raw output of its blocks and an Adler-32 trailer.
 */
#include "vantroit/writer/BlockDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "package/CrcUnit.h"
#include "shared/Exceptions.h"

namespace vantroit {

namespace {

// Deflate cannot refer back further than this, so a longer dictionary would gain nothing.
constexpr size_t WindowSize = 32 * 1024;

// Shared by the blocks of one file and used only by the calling thread, hence no lock.
struct TFileState {
  TDeflateItem Item;
  TDeflateResult Result;
  uint32_t Adler = 1;
};

// From Submit until Done is set the block belongs to a worker, and the caller must neither change
// nor free it. Done is set and tested under the workers' mutex, which also makes the results
// visible to the caller.
struct TBlock {
  std::shared_ptr<TFileState> File;
  bool First = false;
  bool Last = false;
  std::vector<unsigned char> Dictionary;  // the end of the block before, up to 32 KB
  std::vector<unsigned char> Input;
  // Filled by a worker:
  std::vector<unsigned char> Output;
  uint32_t Crc = 0;
  uint32_t Adler = 1;
  std::string Error;
  bool Done = false;
};

// Worker threads taking blocks from a queue; a block is done when its output is complete.
class TDeflateWorkers {
 public:
  TDeflateWorkers(int level, unsigned count) : Level(level) {
    for (unsigned i = 0; i < count; ++i) Threads.emplace_back([this] { Work(); });
  }
  // Stopping does not drop queued blocks: Work leaves only once the queue is empty, so submitted
  // blocks must outlive this call.
  ~TDeflateWorkers() {
    {
      std::lock_guard lock(Mutex);
      Stopping = true;
    }
    Wake.notify_all();
    for (std::thread& thread : Threads) thread.join();
  }

  void Submit(TBlock* block) {
    {
      std::lock_guard lock(Mutex);
      Queue.push_back(block);
    }
    Wake.notify_one();
  }

  void WaitFor(TBlock& block) {
    std::unique_lock lock(Mutex);
    Finished.wait(lock, [&block] { return block.Done; });
  }

 private:
  void Work() {
    z_stream stream{};
    // The negative window size asks for raw deflate, since header and trailer belong to the file
    // and not to a block. A worker whose setup fails still takes blocks and marks them with an
    // error, so WaitFor does not hang.
    const bool ready = deflateInit2(&stream, Level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    for (;;) {
      TBlock* block = nullptr;
      {
        std::unique_lock lock(Mutex);
        Wake.wait(lock, [this] { return Stopping || !Queue.empty(); });
        if (Queue.empty()) break;
        block = Queue.front();
        Queue.pop_front();
      }
      try {
        if (ready)
          Compress(stream, *block);
        else
          block->Error = "zlib could not start deflating";
      } catch (const std::exception& error) {  // out of memory: the run ends with it
        block->Error = error.what();
      }
      {
        std::lock_guard lock(Mutex);
        block->Done = true;
      }
      Finished.notify_all();
    }
    if (ready) deflateEnd(&stream);
  }

  static void Compress(z_stream& stream, TBlock& block) {
    const std::vector<unsigned char>& in = block.Input;
    // Both checksums start afresh, as if the block stood alone; Retire joins them to those of the
    // file.
    block.Crc = vantro::UpdateCrc32(
        std::string_view(reinterpret_cast<const char*>(in.data()), in.size()), 0);
    block.Adler = static_cast<uint32_t>(adler32(1, in.data(), static_cast<uInt>(in.size())));
    if (deflateReset(&stream) != Z_OK ||
        (!block.Dictionary.empty() &&
         deflateSetDictionary(&stream, block.Dictionary.data(),
                              static_cast<uInt>(block.Dictionary.size())) != Z_OK)) {
      block.Error = "zlib could not start a block";
      return;
    }
    stream.next_in = const_cast<unsigned char*>(in.data());
    stream.avail_in = static_cast<uInt>(in.size());
    block.Output.resize(deflateBound(&stream, static_cast<uLong>(in.size())) + 16);
    size_t used = 0;
    // A sync flush ends on a byte boundary without closing the deflate stream, so block outputs
    // can simply be appended. Only the last block closes it.
    const int flush = block.Last ? Z_FINISH : Z_SYNC_FLUSH;
    for (;;) {
      stream.next_out = block.Output.data() + used;
      stream.avail_out = static_cast<uInt>(block.Output.size() - used);
      const int status = deflate(&stream, flush);
      used = block.Output.size() - stream.avail_out;
      if (status == Z_STREAM_ERROR) {
        block.Error = "zlib failed";
        return;
      }
      // A sync flush is complete only if output space is left over; a buffer filled to the brim
      // may hide more, so it is doubled and deflate called again.
      if (flush == Z_FINISH ? status == Z_STREAM_END : stream.avail_out != 0) break;
      block.Output.resize(block.Output.size() * 2);
    }
    block.Output.resize(used);
  }

  int Level;
  std::mutex Mutex;
  std::condition_variable Wake, Finished;
  std::deque<TBlock*> Queue;
  bool Stopping = false;
  std::vector<std::thread> Threads;
};

void WriteBytes(TFileState& file, const unsigned char* data, size_t count) {
  file.Item.Write(data, count);
  file.Result.Compressed += static_cast<int64_t>(count);
}

// Writes a finished block of its file; the last one ends the file.
void Retire(TBlock& block) {
  // Errors of a worker surface here, on the calling thread.
  if (!block.Error.empty()) throw vantro::Exception(block.Error);
  TFileState& file = *block.File;
  WriteBytes(file, block.Output.data(), block.Output.size());
  const auto length = static_cast<z_off_t>(block.Input.size());
  // Combining depends on order and on the length of the later part, so the blocks of a file must
  // retire in reading order.
  file.Result.Crc = block.First
                        ? block.Crc
                        : static_cast<uint32_t>(crc32_combine(file.Result.Crc, block.Crc, length));
  file.Adler = block.First
                   ? block.Adler
                   : static_cast<uint32_t>(adler32_combine(file.Adler, block.Adler, length));
  if (block.Last) {
    // The zlib format wants the high byte first: the single byte "a" has Adler-32 0x00620062 and
    // ends in 00 62 00 62.
    const unsigned char trailer[4] = {
        static_cast<unsigned char>(file.Adler >> 24), static_cast<unsigned char>(file.Adler >> 16),
        static_cast<unsigned char>(file.Adler >> 8), static_cast<unsigned char>(file.Adler)};
    WriteBytes(file, trailer, 4);
    file.Item.Finish(file.Result);
  }
}

}  // namespace

uint16_t ZlibHeader(int level) {
  if (level == Z_DEFAULT_COMPRESSION) level = 6;
  const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  unsigned header = (0x78u << 8) | (levelFlags << 6);
  // Makes the header a multiple of 31, as zlib readers check. Level 6 starts from 0x7880, which
  // leaves 3, so 28 is added and 0x789C results.
  header += 31 - header % 31;
  return static_cast<uint16_t>(header);
}

void DeflateInBlocks(int level, unsigned threads, size_t count,
                     const std::function<TDeflateItem(size_t)>& open) {
  if (count == 0) return;
  // The hardware count may be reported as 0, and without a worker WaitFor would block forever.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  // Enough blocks in flight to keep every thread busy while the oldest is written.
  const size_t maxInFlight = 2 * size_t(threads) + 2;
  // Owns the blocks while the workers hold plain pointers. Its limit also bounds memory: 4 threads
  // allow 10 blocks.
  std::deque<std::unique_ptr<TBlock>> inFlight;
  // The workers stop (and are joined) before the blocks they might still hold go away.
  TDeflateWorkers workers(level, threads);
  const auto retireOldest = [&] {
    TBlock& oldest = *inFlight.front();
    workers.WaitFor(oldest);
    Retire(oldest);
    inFlight.pop_front();
  };
  // Declared last and so destroyed first: if a callback or Retire throws, this waits for the
  // blocks still in flight.
  struct TDrain {
    std::deque<std::unique_ptr<TBlock>>& Blocks;
    TDeflateWorkers& Workers;
    ~TDrain() {
      for (auto& block : Blocks) Workers.WaitFor(*block);
    }
  } drain{inFlight, workers};

  const uint16_t header = ZlibHeader(level);
  const unsigned char headerBytes[2] = {static_cast<unsigned char>(header >> 8),
                                        static_cast<unsigned char>(header)};
  for (size_t i = 0; i < count; ++i) {
    auto file = std::make_shared<TFileState>();
    file->Item = open(i);
    // Blocks of earlier files may still be in flight here, so calls to different items can
    // interleave.
    WriteBytes(*file, headerBytes, 2);
    // Taken from the input, not the output, so a block need not wait for the one before it.
    std::vector<unsigned char> dictionary;
    // Reads one block ahead, so that the last block is known as the last.
    std::vector<unsigned char> next(DeflateBlockSize);
    size_t got = 0;
    const auto fill = [&](std::vector<unsigned char>& buffer) {
      buffer.resize(DeflateBlockSize);
      size_t filled = 0;
      // Read may give less than asked; only 0 means the end.
      while (filled < buffer.size()) {
        const size_t n = file->Item.Read(buffer.data() + filled, buffer.size() - filled);
        if (n == 0) break;
        filled += n;
      }
      buffer.resize(filled);
      return filled;
    };
    got = fill(next);
    bool first = true;
    for (;;) {
      auto block = std::make_unique<TBlock>();
      block->File = file;
      block->First = first;
      block->Input = std::move(next);
      block->Dictionary = dictionary;
      // Here got is still the length of this block; the look ahead below overwrites it.
      file->Result.Size += static_cast<int64_t>(got);
      next = std::vector<unsigned char>();
      // A full block may be followed by an empty end: look before deciding which is last.
      got = block->Input.size() == DeflateBlockSize ? fill(next) : 0;
      // An empty file still gets one block, empty and last, so its stream is closed and Finish is
      // called.
      block->Last = got == 0;
      const std::vector<unsigned char>& input = block->Input;
      const size_t keep = std::min(WindowSize, input.size());
      if (!block->Last)
        dictionary.assign(input.end() - static_cast<std::ptrdiff_t>(keep), input.end());
      while (inFlight.size() >= maxInFlight) retireOldest();
      workers.Submit(block.get());
      inFlight.push_back(std::move(block));
      if (inFlight.back()->Last) break;
      first = false;
    }
  }
  while (!inFlight.empty()) retireOldest();
}

}  // namespace vantroit
