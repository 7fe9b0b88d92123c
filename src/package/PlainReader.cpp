#include "package/PlainReader.h"

#include <algorithm>
#include <cstring>

#include "shared/ByteReader.h"
#include "shared/Exceptions.h"

namespace vantro {

uint8_t TPlainReader::ReadByte() {
  unsigned char byte = 0;
  ReadBuffer(&byte, 1);
  return byte;
}

uint16_t TPlainReader::ReadUInt16() {
  unsigned char bytes[2] = {};
  ReadBuffer(bytes, 2);
  return LoadUInt16(bytes);
}

int32_t TPlainReader::ReadInt32() {
  unsigned char bytes[4] = {};
  ReadBuffer(bytes, 4);
  return static_cast<int32_t>(LoadUInt32(bytes));
}

std::string TPlainReader::ReadBytes(size_t count) {
  if (static_cast<uint64_t>(count) > static_cast<uint64_t>(std::max<int64_t>(BytesLeft(), 0)))
    throw EInOutError(TInOutCode::ReadBeyondEndOfFile);
  std::string bytes(count, '\0');
  ReadBuffer(bytes.data(), count);
  return bytes;
}

void TBufferReader::ReadBuffer(void* buffer, size_t count) {
  if (count > Bytes.size() - Pos) throw EInOutError(TInOutCode::ReadBeyondEndOfFile);
  if (count != 0) std::memcpy(buffer, Bytes.data() + Pos, count);
  Pos += count;
}

}  // namespace vantro
