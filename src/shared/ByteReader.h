// Reading little-endian fields from bytes held in memory. Every package record, the font
// description and the version resource of a program file are read with it, so that each count
// and each field is checked against the bytes present in one place, and a short record raises
// EPackageError naming the record, the field and what was missing:
//   "The package is damaged: a folder entry ends 1 bytes short in its file number (it needs 2
//    bytes at offset 1, 1 are left)."
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vantro {

// The little-endian value of the bytes at p (which must hold them).
inline uint16_t LoadUInt16(const unsigned char* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t LoadUInt32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class TByteReader {
 public:
  // record names what the bytes hold ("a folder entry"); errors start with it. The bytes must
  // outlive the reader.
  TByteReader(std::string_view bytes, std::string record)
      : View(bytes), Record(std::move(record)) {}
  TByteReader(std::span<const unsigned char> bytes, std::string record)
      : TByteReader(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                    std::move(record)) {}

  size_t Position() const { return Pos; }
  size_t Size() const { return View.size(); }
  size_t Left() const { return View.size() - Pos; }
  bool AtEnd() const { return Pos >= View.size(); }
  bool Has(size_t count) const { return count <= Left(); }

  // Sequential reads at the position; each raises EPackageError when the bytes end first.
  uint8_t Byte(std::string_view field);
  uint16_t UInt16(std::string_view field);
  uint32_t UInt32(std::string_view field);
  int32_t Int32(std::string_view field) { return static_cast<int32_t>(UInt32(field)); }
  std::string_view Bytes(size_t count, std::string_view field);
  void Skip(size_t count, std::string_view field) { Bytes(count, field); }
  // A length byte, then that many bytes.
  std::string_view ShortString(std::string_view field);
  // The bytes up to the next mark; the mark is consumed. No mark raises EPackageError.
  std::string_view Until(char mark, std::string_view field);
  // Everything from the position on; Rest consumes it, Remaining leaves the position alone.
  std::string_view Rest();
  std::string_view Remaining() const { return View.substr(Pos); }

  // Reads at an absolute offset, leaving the position alone (a table of offsets, a directory).
  uint16_t UInt16At(uint64_t offset, std::string_view field) const;
  uint32_t UInt32At(uint64_t offset, std::string_view field) const;
  // Raises unless count bytes lie at offset.
  void Need(uint64_t offset, uint64_t count, std::string_view field) const;

 private:
  std::string_view View;  // the bytes stay with the caller
  std::string Record;
  size_t Pos = 0;
};

}  // namespace vantro
