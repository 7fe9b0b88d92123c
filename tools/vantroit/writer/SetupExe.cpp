#include "vantroit/writer/SetupExe.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "shared/ByteReader.h"
#include "shared/Exceptions.h"
#include "stub/SetupChecksum.h"
#include "stub/StubLayout.h"
#include "vantroit/writer/ProgramFile.h"

namespace vantroit {

namespace {

using vantro::Exception;
namespace layout = vantro::stub;

void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

uint32_t Get32(std::string_view bytes, size_t at) {
  return vantro::LoadUInt32(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

// What moving a program's header needs to know of it.
struct TProgramHeader {
  uint32_t Offset = 0;  // e_lfanew
  uint32_t Size = 0;    // signature, file header, optional header and section table
  uint32_t Machine = 0;
  uint32_t Optional = 0;  // file offset of the optional header
  uint32_t SizeOfHeaders = 0;
  uint32_t FirstRawData = 0;
};

// Checks that the bytes are a program file whose header can move; what names the file in errors.
TProgramHeader ParseProgram(std::string_view bytes, const std::string& what) {
  const std::string noProgram = "the " + what + " is no Windows program file: ";
  std::optional<TProgramFile> program;
  try {
    program.emplace(bytes);
  } catch (const EProgramFileError& error) {
    throw Exception(noProgram + error.what());
  }
  // The moved header goes after the DOS header, which the old place must not overlap.
  if (program->HeaderOffset < 64)
    throw Exception(noProgram + "its PE header overlaps its DOS header");
  TProgramHeader header;
  header.Offset = program->HeaderOffset;
  header.Size = program->HeaderSize;
  header.Machine = program->Machine;
  header.Optional = program->OptionalHeader;
  header.SizeOfHeaders = program->SizeOfHeaders;
  header.FirstRawData = header.SizeOfHeaders;
  for (const TProgramFile::TSection& section : program->Sections)
    if (section.RawSize > 0) header.FirstRawData = std::min(header.FirstRawData, section.RawOffset);
  // Data the loader finds through a directory inside the header would not move with it.
  for (uint32_t i = 0; i < program->Directories.size(); ++i) {
    const uint32_t address = program->Directories[i].Address;
    if (i != TProgramFile::CertificateDirectory && address != 0 && address < header.SizeOfHeaders)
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
  Put32(out,
        stub.Optional - stub.Offset + layout::ProgramHeaderOffset + TProgramFile::CheckSumOffset,
        0);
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
  writer.SealFile = SealSetupExeFile;
  writer.SealMemory = SealSetupExe;
}

uint32_t SetupExeChecksum(std::string_view bytes, uint32_t fileSize) {
  if (bytes.size() < fileSize || fileSize < layout::ChecksumHeadSize)
    throw Exception("SETUP.EXE holds " + std::to_string(bytes.size()) + " bytes, fewer than the " +
                    std::to_string(fileSize) + " its checksum covers");
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  layout::TSetupChecksum checksum(static_cast<uint16_t>(
      data[layout::OptionalHeaderOffset] | data[layout::OptionalHeaderOffset + 1] << 8));
  checksum.Add(0, data, fileSize);
  return checksum.Value;
}

void SealSetupExe(std::string& volume1) {
  if (volume1.size() < layout::ProgramHeaderOffset)
    throw Exception("SETUP.EXE is shorter than its record");
  Put32(volume1, layout::ChecksumOffset,
        SetupExeChecksum(volume1, Get32(volume1, layout::FileSizeOffset)));
}

void SealSetupExeFile(const std::string& path) {
  const auto fail = [&](const char* what) {
    throw Exception(path + ": cannot " + what + " (" + std::strerror(errno) + ")");
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r+b"),
                                                       std::fclose);
  if (!file) fail("open");
  std::vector<unsigned char> buffer(1 << 20);
  size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
  if (got < layout::ProgramHeaderOffset) fail("read its record");
  const std::string_view head(reinterpret_cast<const char*>(buffer.data()), got);
  const uint32_t fileSize = Get32(head, layout::FileSizeOffset);
  if (fileSize < layout::ChecksumHeadSize) throw Exception(path + ": its record has no length");
  layout::TSetupChecksum checksum(static_cast<uint16_t>(
      buffer[layout::OptionalHeaderOffset] | buffer[layout::OptionalHeaderOffset + 1] << 8));
  uint64_t offset = 0;
  while (offset < fileSize && got > 0) {
    const size_t take = static_cast<size_t>(std::min<uint64_t>(got, fileSize - offset));
    checksum.Add(offset, buffer.data(), take);
    offset += take;
    got = std::fread(buffer.data(), 1, buffer.size(), file.get());
  }
  if (std::ferror(file.get())) fail("read");
  if (offset != fileSize)
    throw Exception(path + ": holds " + std::to_string(offset) +
                    " bytes, fewer than its record's " + std::to_string(fileSize));
  unsigned char value[4];
  for (int i = 0; i < 4; ++i) value[i] = static_cast<unsigned char>(checksum.Value >> (8 * i));
  if (std::fseek(file.get(), layout::ChecksumOffset, SEEK_SET) != 0 ||
      std::fwrite(value, 1, 4, file.get()) != 4 || std::fflush(file.get()) != 0)
    fail("write its checksum");
  if (std::fclose(file.release()) != 0) fail("write its checksum");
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
  record.Checksum = Get32(head, layout::ChecksumOffset);
  return record;
}

}  // namespace vantroit
