#include "package/unZLIB.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "shared/ByteWriter.h"

namespace vantro {

namespace {

const char* const ZlibMessage = "error";
const char* const InvalidStreamOperation = "Invalid stream operation";

[[noreturn]] void RaiseDecompressionError() { throw EDecompressionError(ZlibMessage); }

// Owns an initialised inflate state for one call of DecompressBuffer.
struct TInflateGuard {
  z_stream& Stream;
  ~TInflateGuard() { inflateEnd(&Stream); }
};

}  // namespace

std::string DecompressBuffer(std::string_view input, size_t estimate, const TBlockCeiling& block) {
  const size_t growth = (input.size() + 255) & ~size_t(255);
  const auto beyondCeiling = [&block] {
    throw EDecompressionError("The package is damaged: " + std::string(block.Name) +
                              " inflates to more than " + std::to_string(block.Bytes) + " bytes");
  };
  // Room beyond the ceiling is never needed: a stream that fills it has more than the ceiling.
  const size_t ceilingRoom = block.Bytes + 1;
  std::string output(std::min(estimate != 0 ? estimate : growth, ceilingRoom), '\0');

  z_stream stream{};
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  if (inflateInit(&stream) != Z_OK) RaiseDecompressionError();
  TInflateGuard guard{stream};

  for (;;) {
    const int result = inflate(&stream, Z_FINISH);
    if (result == Z_STREAM_END) break;
    // With Z_FINISH, zlib reports a full output buffer as Z_BUF_ERROR; that only means "grow".
    // Anything else, or no room missing (the input ended first, or a dictionary is wanted), is
    // damaged data: growing would never finish.
    const bool outputFull = stream.avail_out == 0;
    if (!outputFull || (result < 0 && result != Z_BUF_ERROR) || result == Z_NEED_DICT)
      RaiseDecompressionError();
    if (growth == 0) RaiseDecompressionError();
    const size_t produced = output.size();
    if (produced >= ceilingRoom) beyondCeiling();
    const size_t step = std::min(growth, ceilingRoom - produced);
    output.resize(produced + step);
    stream.next_out = reinterpret_cast<Bytef*>(output.data() + produced);
    stream.avail_out = static_cast<uInt>(step);
  }
  output.resize(output.size() - stream.avail_out);
  if (output.size() > block.Bytes) beyondCeiling();
  return output;
}

std::string ReadCompressedString(TPlainReader& reader, const TBlockCeiling& block) {
  const int32_t size = reader.ReadInt32();
  if (size < 1) return {};
  return DecompressBuffer(reader.ReadBytes(static_cast<size_t>(size)), 0, block);
}

std::string ReadCompressedBlock(TPlainReader& reader, const TBlockCeiling& block, size_t estimate) {
  const int32_t size = reader.ReadInt32();
  if (size < 1) RaiseDecompressionError();
  return DecompressBuffer(reader.ReadBytes(static_cast<size_t>(size)), estimate, block);
}

std::string ZlibCompress(std::string_view data, int level) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                level) != Z_OK)
    throw Exception("zlib could not compress " + std::to_string(data.size()) + " bytes");
  out.resize(size);
  return out;
}

std::string CompressedBlock(std::string_view data, int level) {
  const std::string stream = ZlibCompress(data, level);
  std::string out;
  out.reserve(4 + stream.size());
  AppendInt32(out, static_cast<int32_t>(stream.size()));
  out += stream;
  return out;
}

std::string CompressedString(std::string_view text, int level) {
  if (text.empty()) {
    std::string out;
    AppendInt32(out, 0);
    return out;
  }
  return CompressedBlock(text, level);
}

TCustomZlibStream::TCustomZlibStream(TStream& source)
    : Source(source), SourcePos(source.GetPosition()) {}

TDecompressionStream::TDecompressionStream(TStream& source) : TCustomZlibStream(source) {
  ZStream.next_in = Buffer;
  ZStream.avail_in = 0;
  if (inflateInit(&ZStream) != Z_OK) RaiseDecompressionError();
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&ZStream); }

bool TDecompressionStream::FillBuffer() {
  const int32_t got = Source.Read(Buffer, BufferSize);
  if (got <= 0) return false;
  SourcePos = Source.GetPosition();
  ZStream.next_in = Buffer;
  ZStream.avail_in = static_cast<uInt>(got);
  return true;
}

void TDecompressionStream::CheckSourceIsDry() {
  unsigned char probe = 0;
  if (ZStream.avail_in != 0 || Source.Read(&probe, 1) != 0) RaiseDecompressionError();
}

int32_t TDecompressionStream::Read(void* buffer, int32_t count) {
  if (count <= 0 || StreamEnded) return 0;
  ZStream.next_out = static_cast<Bytef*>(buffer);
  ZStream.avail_out = static_cast<uInt>(count);
  if (Source.GetPosition() != SourcePos) Source.Seek(SourcePos, TSeekOrigin::Beginning);
  while (ZStream.avail_out > 0) {
    if (ZStream.avail_in == 0 && !FillBuffer()) RaiseDecompressionError();  // stream incomplete
    const int result = inflate(&ZStream, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      CheckSourceIsDry();
      StreamEnded = true;
      break;
    }
    // A wanted dictionary would stop inflate for good; the package never uses one.
    if (result < 0 || result == Z_NEED_DICT) RaiseDecompressionError();
  }
  const int32_t done = count - static_cast<int32_t>(ZStream.avail_out);
  Produced += done;
  return done;
}

void TDecompressionStream::Restart() {
  if (inflateReset(&ZStream) != Z_OK) RaiseDecompressionError();
  ZStream.next_in = Buffer;
  ZStream.avail_in = 0;
  SourcePos = Source.GetPosition();
  StreamEnded = false;
  Produced = 0;
}

int32_t TDecompressionStream::Write(const void*, int32_t) {
  throw EDecompressionError(InvalidStreamOperation);
}

int64_t TDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (offset == 0 && origin == TSeekOrigin::Beginning) {
    Source.Seek(0, TSeekOrigin::Beginning);
    Restart();
    return 0;
  }
  int64_t skip = -1;
  if (origin == TSeekOrigin::Current && offset >= 0) skip = offset;
  if (origin == TSeekOrigin::Beginning && offset >= Produced) skip = offset - Produced;
  if (skip < 0) throw EDecompressionError(InvalidStreamOperation);
  unsigned char discard[4096];
  while (skip > 0) {
    const int32_t piece = static_cast<int32_t>(std::min<int64_t>(skip, sizeof discard));
    if (Read(discard, piece) != piece) throw EStreamError("Stream read error");
    skip -= piece;
  }
  return Produced;
}

}  // namespace vantro
