#include "vantroit/writer/SetupExe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "shared/Exceptions.h"
#include "stub/StubLayout.h"

namespace vantroit {

namespace {

using vantro::Exception;
namespace layout = vantro::stub;

// The parts of a program file's header that moving it needs:
//   0    "MZ"; e_lfanew at 60
//   pe   "PE\0\0", then the file header (20 bytes: sections at 2, optional header size at 16)
//   +24  the optional header (magic 0x10B or 0x20B; SizeOfHeaders at 60, CheckSum at 64, the
//        count of data directories at 92 or 108, the directories after it, 8 bytes each)
//   then the section table, 40 bytes a section (SizeOfRawData at 16, PointerToRawData at 20)
constexpr uint32_t FileHeaderSize = 20;
constexpr uint32_t SectionSize = 40;
constexpr uint32_t CertificateDirectory = 4;  // its address is a file offset, not in the image

uint32_t Get16(std::string_view bytes, size_t at) {
  return uint8_t(bytes[at]) | uint32_t(uint8_t(bytes[at + 1])) << 8;
}

uint32_t Get32(std::string_view bytes, size_t at) {
  return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

struct TProgramHeader {
  uint32_t Offset = 0;  // e_lfanew
  uint32_t Size = 0;    // signature, file header, optional header and section table
  uint32_t Machine = 0;
  uint32_t Optional = 0;  // file offset of the optional header
  uint32_t SizeOfHeaders = 0;
  uint32_t FirstRawData = 0;
};

// Checks that the bytes are a program file and finds its header; what names the file in errors.
TProgramHeader ParseProgram(std::string_view bytes, const std::string& what) {
  auto fail = [&](const std::string& why) -> TProgramHeader {
    throw Exception("the " + what + " is no Windows program file: " + why);
  };
  if (bytes.size() < 64 || bytes[0] != 'M' || bytes[1] != 'Z') return fail("no MZ header");
  TProgramHeader header;
  header.Offset = Get32(bytes, layout::DosLfanewOffset);
  if (header.Offset < 64 || header.Offset > bytes.size() - 4 - FileHeaderSize ||
      bytes.substr(header.Offset, 4) != std::string_view("PE\0\0", 4))
    return fail("no PE header");
  const uint32_t file = header.Offset + 4;
  header.Machine = Get16(bytes, file);
  const uint32_t sections = Get16(bytes, file + 2);
  const uint32_t optionalSize = Get16(bytes, file + 16);
  header.Optional = file + FileHeaderSize;
  header.Size = 4 + FileHeaderSize + optionalSize + sections * SectionSize;
  if (optionalSize < 96 || uint64_t(header.Offset) + header.Size > bytes.size())
    return fail("its header is cut short");
  const uint32_t magic = Get16(bytes, header.Optional);
  if (magic != 0x10B && magic != 0x20B) return fail("unknown optional header");
  header.SizeOfHeaders = Get32(bytes, header.Optional + 60);
  header.FirstRawData = header.SizeOfHeaders;
  const uint32_t table = header.Optional + optionalSize;
  for (uint32_t i = 0; i < sections; ++i) {
    const uint32_t section = table + i * SectionSize;
    if (Get32(bytes, section + 16) > 0)
      header.FirstRawData = std::min(header.FirstRawData, Get32(bytes, section + 20));
  }
  // Data the loader finds through a directory inside the header would not move with it.
  const uint32_t directories = magic == 0x10B ? 96 : 112;
  if (optionalSize < directories) return fail("its optional header is cut short");
  const uint32_t count = std::min<uint32_t>(Get32(bytes, header.Optional + directories - 4),
                                            (optionalSize - directories) / 8);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t address = Get32(bytes, header.Optional + directories + 8 * i);
    if (i != CertificateDirectory && address != 0 && address < header.SizeOfHeaders)
      throw Exception("the " + what + " keeps data in its program header (directory " +
                      std::to_string(i) + "), which cannot be moved");
  }
  return header;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Exception(path + ": cannot open (" + std::strerror(errno) + ")");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Exception(path + ": cannot read (" + std::strerror(errno) + ")");
  return bytes;
}

}  // namespace

TSetupPrograms LoadSetupPrograms(const std::string& stubPath, const std::string& enginePath) {
  return {ReadWholeFile(stubPath), ReadWholeFile(enginePath)};
}

std::string ComposeSetupProgram(const TSetupPrograms& programs) {
  const TProgramHeader stub = ParseProgram(programs.Stub, "stub");
  const TProgramHeader engine = ParseProgram(programs.Engine, "engine");
  if (stub.Machine != engine.Machine)
    throw Exception("the stub and the engine are built for different processors");
  const uint32_t end = layout::ProgramHeaderOffset + stub.Size;
  if (end > stub.SizeOfHeaders || end > stub.FirstRawData)
    throw Exception("the stub's program header has no room to move past offset " +
                    std::to_string(layout::ProgramHeaderOffset));
  if (programs.Stub.size() + programs.Engine.size() > size_t(INT32_MAX) / 2)
    throw Exception("the stub and the engine are too large");

  // The header area rebuilt: the DOS header and the linker's DOS program up to offset 144, the
  // record, the program header at its new place, zeros up to the first section.
  std::string out(stub.SizeOfHeaders, '\0');
  std::copy_n(programs.Stub.begin(), std::min<uint32_t>(stub.Offset, layout::DataStartOffset),
              out.begin());
  std::copy_n(programs.Stub.begin() + stub.Offset, stub.Size,
              out.begin() + layout::ProgramHeaderOffset);
  Put32(out, layout::DosLfanewOffset, layout::ProgramHeaderOffset);
  // The checksum no longer holds once the engine and the package follow; no loader of a program
  // checks it, and 0 says there is none.
  Put32(out, stub.Optional - stub.Offset + layout::ProgramHeaderOffset + 64, 0);
  out.append(programs.Stub, stub.SizeOfHeaders, std::string::npos);

  Put32(out, layout::MagicOffset, layout::StubMagic);
  Put32(out, layout::EngineOffsetOffset, static_cast<uint32_t>(out.size()));
  Put32(out, layout::EngineSizeOffset, static_cast<uint32_t>(programs.Engine.size()));
  out += programs.Engine;
  return out;
}

void MakeSetupExe(TPackageWriter& writer, const TSetupPrograms& programs) {
  writer.Program = ComposeSetupProgram(programs);
  writer.FinishProgram = [](std::string& program, int64_t firstVolumeSize) {
    if (firstVolumeSize > INT32_MAX) throw Exception("SETUP.EXE would be larger than 2 GB");
    Put32(program, layout::FileSizeOffset, static_cast<uint32_t>(firstVolumeSize));
  };
}

std::optional<TSetupExeRecord> ReadSetupExeRecord(std::string_view head) {
  if (head.size() < layout::ProgramHeaderOffset || head[0] != 'M' || head[1] != 'Z' ||
      Get32(head, layout::MagicOffset) != layout::StubMagic)
    return std::nullopt;
  TSetupExeRecord record;
  record.DataStart = static_cast<int32_t>(Get32(head, layout::DataStartOffset));
  record.EngineOffset = static_cast<int32_t>(Get32(head, layout::EngineOffsetOffset));
  record.EngineSize = static_cast<int32_t>(Get32(head, layout::EngineSizeOffset));
  record.FileSize = static_cast<int32_t>(Get32(head, layout::FileSizeOffset));
  return record;
}

}  // namespace vantroit
