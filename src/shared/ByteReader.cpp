#include "shared/ByteReader.h"

#include "shared/Exceptions.h"

namespace vantro {

namespace {

const unsigned char* Data(std::string_view bytes, uint64_t offset) {
  return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
}

}  // namespace

void TByteReader::Need(uint64_t offset, uint64_t count, std::string_view field) const {
  if (offset <= View.size() && count <= View.size() - offset) return;
  const uint64_t left = offset <= View.size() ? View.size() - offset : 0;
  throw EPackageError("The package is damaged: " + Record + " ends " +
                      std::to_string(count - left) + " bytes short in its " + std::string(field) +
                      " (it needs " + std::to_string(count) + " bytes at offset " +
                      std::to_string(offset) + ", " + std::to_string(left) + " are left).");
}

uint8_t TByteReader::Byte(std::string_view field) {
  Need(Pos, 1, field);
  return *Data(View, Pos++);
}

uint16_t TByteReader::UInt16(std::string_view field) {
  const uint16_t value = UInt16At(Pos, field);
  Pos += 2;
  return value;
}

uint32_t TByteReader::UInt32(std::string_view field) {
  const uint32_t value = UInt32At(Pos, field);
  Pos += 4;
  return value;
}

std::string_view TByteReader::Bytes(size_t count, std::string_view field) {
  Need(Pos, count, field);
  const std::string_view bytes = View.substr(Pos, count);
  Pos += count;
  return bytes;
}

std::string_view TByteReader::ShortString(std::string_view field) {
  const size_t length = Byte(field);
  return Bytes(length, field);
}

std::string_view TByteReader::Until(char mark, std::string_view field) {
  const size_t end = View.find(mark, Pos);
  if (end == std::string_view::npos)
    throw EPackageError("The package is damaged: " + Record + "'s " + std::string(field) +
                        " has no end mark (it starts at offset " + std::to_string(Pos) + " of " +
                        std::to_string(View.size()) + ").");
  const std::string_view text = View.substr(Pos, end - Pos);
  Pos = end + 1;
  return text;
}

std::string_view TByteReader::Rest() {
  const std::string_view rest = View.substr(Pos);
  Pos = View.size();
  return rest;
}

uint16_t TByteReader::UInt16At(uint64_t offset, std::string_view field) const {
  Need(offset, 2, field);
  return LoadUInt16(Data(View, offset));
}

uint32_t TByteReader::UInt32At(uint64_t offset, std::string_view field) const {
  Need(offset, 4, field);
  return LoadUInt32(Data(View, offset));
}

}  // namespace vantro
