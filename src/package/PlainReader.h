// Plain reads: the header, support-file and catalog readers consume the package one field after
// another at the current position, each asking for exactly the bytes it needs. A short read is an
// error (EInOutError "Read beyond end of file"). The package reader (package/PackageFile.h) reads
// the open package file this way; TBufferReader reads bytes in memory, so every reader can be
// fed a buffer by a test or a fuzzer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantro {

class TPlainReader {
 public:
  virtual ~TPlainReader() = default;
  // Reads exactly count bytes or raises EInOutError.
  virtual void ReadBuffer(void* buffer, size_t count) = 0;
  // Bytes that can still be read; readers check a stored count against it before they allocate.
  virtual int64_t BytesLeft() = 0;

  uint8_t ReadByte();
  uint16_t ReadUInt16();  // little-endian
  int32_t ReadInt32();    // little-endian, signed
  // Reads exactly count bytes as a string (checked against BytesLeft before allocating).
  std::string ReadBytes(size_t count);
};

class TBufferReader final : public TPlainReader {
 public:
  explicit TBufferReader(std::string_view bytes) : Bytes(bytes) {}
  void ReadBuffer(void* buffer, size_t count) override;
  int64_t BytesLeft() override { return static_cast<int64_t>(Bytes.size() - Pos); }
  size_t Position() const { return Pos; }

 private:
  std::string_view Bytes;
  size_t Pos = 0;
};

}  // namespace vantro
