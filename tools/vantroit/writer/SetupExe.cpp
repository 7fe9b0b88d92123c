#include "vantroit/writer/SetupExe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "shared/ByteReader.h"
#include "shared/Exceptions.h"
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
