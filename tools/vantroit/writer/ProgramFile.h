// The headers of a Windows program file (PE), read without the Windows API: vantroit moves the
// stub's header when it composes SETUP.EXE and reads the version resource of the files it
// stores, on Linux too. Every offset and count is checked against the bytes present.
//   0      "MZ"; e_lfanew, the offset of the PE header, at 60
//   pe     "PE\0\0", then the file header, 20 bytes: Machine at 0, NumberOfSections at 2,
//          SizeOfOptionalHeader at 16, Characteristics at 18
//   pe+24  the optional header: Magic at 0 (10B, or 20B for a 64-bit program), SizeOfHeaders at
//          60, CheckSum at 64, NumberOfRvaAndSizes at 92 (108), then the data directories, 8
//          bytes each (address, size), at 96 (112)
//   then   the section table, 40 bytes a section: VirtualSize at 8, VirtualAddress at 12,
//          SizeOfRawData at 16, PointerToRawData at 20
// Data directory 0 leads to the export directory: NumberOfNames at 24, AddressOfNames at 32 (an
// array of that many addresses of NUL-terminated names).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/Exceptions.h"

namespace vantroit {

// Bytes that are no program file, or whose headers are cut short; the message names the field.
class EProgramFileError : public vantro::Exception {
 public:
  using vantro::Exception::Exception;
};

class TProgramFile {
 public:
  static constexpr uint32_t FileHeaderSize = 20;
  static constexpr uint32_t SectionSize = 40;
  static constexpr uint32_t CheckSumOffset = 64;  // in the optional header
  enum TDirectoryIndex : uint32_t {
    ExportDirectory = 0,
    ResourceDirectory = 2,
    CertificateDirectory = 4
  };
  static constexpr uint16_t MachineI386 = 0x14C;
  static constexpr uint16_t DllCharacteristic = 0x2000;  // IMAGE_FILE_DLL

  struct TDirectory {
    uint32_t Address = 0;  // a virtual address; the certificates' is a file offset
    uint32_t Size = 0;
  };
  struct TSection {
    uint32_t VirtualSize = 0;
    uint32_t VirtualAddress = 0;
    uint32_t RawSize = 0;    // SizeOfRawData
    uint32_t RawOffset = 0;  // PointerToRawData
  };

  // Reads the headers of the bytes, which must outlive the object; raises EProgramFileError.
  explicit TProgramFile(std::string_view bytes);

  uint32_t HeaderOffset = 0;  // e_lfanew
  // The signature, the file header, the optional header and the section table.
  uint32_t HeaderSize = 0;
  uint16_t Machine = 0;
  uint16_t Characteristics = 0;
  uint32_t OptionalHeader = 0;  // its file offset
  uint16_t OptionalSize = 0;
  bool Pe32Plus = false;
  uint32_t SizeOfHeaders = 0;
  // As many as NumberOfRvaAndSizes gives and the optional header holds.
  std::vector<TDirectory> Directories;
  std::vector<TSection> Sections;

  // The file offset of a virtual address through the section table; nothing when no section's
  // raw data holds it.
  std::optional<uint64_t> FileOffset(uint32_t address) const;

  // The names the program exports (none without an export directory); raises
  // EProgramFileError when the directory or a name lies outside the bytes.
  std::vector<std::string> ExportedNames() const;

  // Checked reads of the bytes at file offsets (what the directories lead to).
  uint16_t UInt16At(uint64_t offset, std::string_view field) const;
  uint32_t UInt32At(uint64_t offset, std::string_view field) const;
  // Raises EProgramFileError unless count bytes lie at offset.
  void Need(uint64_t offset, uint64_t count, std::string_view field) const;

 private:
  std::string_view Bytes;
};

}  // namespace vantroit
