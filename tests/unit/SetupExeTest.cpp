// SETUP.EXE as vantroit composes it: the stub's program header moved past the record, the engine
// and the package after it, and the engine's reader and inspect seeing the same package as in
// the bare file.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "TempFolder.h"
#include "package/ByteSource.h"
#include "package/CrcUnit.h"
#include "shared/Crc32.h"
#include "shared/Exceptions.h"
#include "stub/SetupChecksum.h"
#include "stub/StubLayout.h"
#include "vantroit/writer/PackageReport.h"
#include "vantroit/writer/Project.h"
#include "vantroit/writer/SetupExe.h"

namespace vantroit {
namespace {

using vantro::testing::ReadFile;
using vantro::testing::TTempFolder;
using vantro::testing::WriteFile;
namespace layout = vantro::stub;

std::string Fixture(const std::string& relative) {
  return (std::filesystem::path(VANTRO_FIXTURES) / relative).string();
}

// Reads a little-endian number. The casts to uint8_t keep a byte such as 0x80 from being
// sign-extended and spilling ones into the higher bytes. The caller must see to it that four bytes
// follow the offset.
uint32_t Get32(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
         uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// Two real program files as the linker writes them (program header at 0x80), standing in for
// the stub and the engine.
TSetupPrograms Programs() {
  const std::string program = ReadFile(Fixture("version/versioned.dll"));
  // The added bytes make the engine longer than the stub, so a mix-up of the two sizes would show
  // in the checks.
  return {program, program + "the engine's own bytes"};
}

TEST(SetupExe, TheStubsHeaderMovesPastTheRecordAndTheEngineFollowsIt) {
  const TSetupPrograms programs = Programs();
  const std::string& stub = programs.Stub;
  const uint32_t oldHeader = Get32(stub, layout::DosLfanewOffset);
  // The old header begins below the place of the record's magic number, so the record can be
  // written only if the header moves away first.
  ASSERT_LT(oldHeader, layout::MagicOffset);
  const std::string out = ComposeSetupProgram(programs);

  // The field e_lfanew takes bytes 60 to 63, which is why the comparison stops at 60 and goes on
  // at 64.
  EXPECT_EQ(out.substr(0, 60), stub.substr(0, 60));  // the DOS header but e_lfanew
  EXPECT_EQ(Get32(out, layout::DosLfanewOffset), layout::ProgramHeaderOffset);
  EXPECT_EQ(out.substr(64, oldHeader - 64), stub.substr(64, oldHeader - 64));  // DOS program
  EXPECT_EQ(Get32(out, layout::DataStartOffset), 0u);
  EXPECT_EQ(Get32(out, layout::MagicOffset), layout::StubMagic);
  EXPECT_EQ(out.substr(layout::MagicOffset, 4), "VtrS");
  // The program header, byte for byte but its checksum, at its new place.
  const size_t headerSize = 4 + 20 + 224 + 40 * (uint8_t(stub[oldHeader + 6]));
  // The header's size is the 4-byte signature, the 20-byte file header, the 224-byte optional
  // header of a 32-bit program and 40 bytes for each section, whose count is read from byte 6. The
  // checksum lies 64 bytes into the optional header, at 4 + 20 + 64 = 88, and is expected to be
  // zero after the move.
  std::string moved = stub.substr(oldHeader, headerSize);
  moved.replace(4 + 20 + 64, 4, 4, '\0');
  EXPECT_EQ(out.substr(layout::ProgramHeaderOffset, headerSize), moved);
  // The sections as linked, then the engine.
  const uint32_t sizeOfHeaders = Get32(stub, oldHeader + 24 + 60);
  // Section data must keep its file offsets, since the section headers that point to it were
  // copied unchanged.
  EXPECT_EQ(out.substr(sizeOfHeaders, stub.size() - sizeOfHeaders), stub.substr(sizeOfHeaders));
  EXPECT_EQ(Get32(out, layout::EngineOffsetOffset), stub.size());
  EXPECT_EQ(Get32(out, layout::EngineSizeOffset), programs.Engine.size());
  EXPECT_EQ(out.substr(stub.size()), programs.Engine);
}

TEST(SetupExe, WhatIsNoProgramOrCannotMoveIsRefusedByName) {
  const TSetupPrograms good = Programs();
  std::string noRoom = good.Stub;  // SizeOfHeaders cut to where the old header ends
  const uint32_t header = Get32(noRoom, layout::DosLfanewOffset);
  const uint32_t end = header + 4 + 20 + 224 + 40 * uint8_t(noRoom[header + 6]);
  // Stores the number low byte first into SizeOfHeaders, so that no spare bytes are left between
  // the section headers and the first section.
  for (int i = 0; i < 4; ++i) noRoom[header + 24 + 60 + i] = char(end >> (8 * i));
  std::string headerData = good.Stub;  // the bound import directory (11) inside the header
  // The data directories start 96 bytes into the optional header and take 8 bytes each, so entry
  // 11 is at 96 + 88 = 184.
  const uint32_t directory = header + 24 + 96 + 8 * 11;
  // The two low bytes of the directory's address become 0x0300, that is 768.
  headerData[directory] = 0x00;
  headerData[directory + 1] = 0x03;
  const struct {
    const char* what;
    TSetupPrograms programs;
    const char* message;
  } cases[] = {
      {"stub no program", {"just text", good.Engine}, "the stub is no Windows program file"},
      {"engine without PE",
       {good.Stub, "MZ" + std::string(100, '\0')},
       "the engine is no Windows program file"},
      {"other processors",
       {good.Stub, ReadFile(Fixture("version/versioned64.dll"))},
       "built for different processors"},
      {"no room to move", {noRoom, good.Engine}, "has no room to move past offset 168"},
      {"data in the header", {headerData, good.Engine}, "keeps data in its program header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test at
      // the first one.
      ComposeSetupProgram(c.programs);
      ADD_FAILURE() << "composed";
    } catch (const vantro::Exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

const char* const kProject = R"([package]
ui_texts = '{texts}'
[product]
name = 'Demo'
release_date = 2026-12-20
[catalog]
uninstaller = 'UnVantro.exe'
[[files]]
source = 'big.bin'
[[components]]
name = 'Program'
description = 'The program files'
  [[components.folders]]
  path = '%APPFOLDER%'
  files = ['big.bin']
)";

// Subtracts shift from DataStart and from every file offset of an inspect report.
void Shift(TJson& json, int64_t shift) {
  // Walks the report recursively and changes it in place. Only numbers under exactly these two
  // keys are moved, so a key such as EngineOffset keeps its value.
  for (auto& [key, value] : json.items()) {
    if ((key == "DataStart" || key == "Offset") && value.is_number())
      value = value.get<int64_t>() - shift;
    else if (value.is_structured())
      Shift(value, shift);
  }
}

TEST(SetupExe, InspectOfSetupExeIsInspectOfTheBarePackageAfterTheProgram) {
  TTempFolder folder;
  const std::string texts =
      (std::filesystem::path(VANTRO_FIXTURES) / ".." / ".." / "examples" / "demo" / "ui-en.txt")
          .string();
  std::string project = kProject;
  project.replace(project.find("{texts}"), 7, texts);
  WriteFile(folder.File("p.toml"), project);
  std::string big;
  for (int i = 0; i < 200000; ++i) big += std::to_string(i * 7919 % 100003);
  WriteFile(folder.File("big.bin"), big);
  WriteFile(folder.File("UnVantro.exe"), "MZ not a real program");
  vantro::TStdioFileSystem files;

  for (const int32_t volumeSize : {0, 60000}) {
    SCOPED_TRACE(volumeSize);
    TPackageWriter bare, setup;
    ApplyProject(LoadProject(folder.File("p.toml")), bare);
    ApplyProject(LoadProject(folder.File("p.toml")), setup);
    const TSetupPrograms programs = Programs();
    MakeSetupExe(setup, programs);
    // Volume 1 holds the program too: the same volume count needs it added.
    bare.VolumeSize = volumeSize;
    setup.VolumeSize = volumeSize > 0 ? volumeSize + int32_t(setup.Program.size()) - 148 : 0;
    bare.Write(folder.File("out.pkg"));
    setup.Write(folder.File("SETUP.EXE"));
    const std::string exe = ReadFile(folder.File("SETUP.EXE"));
    if (volumeSize > 0) {
      ASSERT_TRUE(std::filesystem::exists(folder.File("SETUP.002")));
    }

    TJson bareJson = InspectPackage(folder.File("out.pkg"), files);
    TJson setupJson = InspectPackage(folder.File("SETUP.EXE"), files);
    EXPECT_TRUE(bareJson["Program"].is_null());
    EXPECT_EQ(setupJson["Program"], (TJson{{"EngineOffset", programs.Stub.size()},
                                           {"EngineSize", programs.Engine.size()},
                                           {"FileSize", exe.size()},
                                           {"Checksum", Get32(exe, layout::ChecksumOffset)}}));
    EXPECT_EQ(setupJson["DataStart"], programs.Stub.size() + programs.Engine.size());
    EXPECT_EQ(Get32(exe, layout::FileSizeOffset), exe.size());
    setupJson["Program"] = nullptr;
    Shift(setupJson, int64_t(setup.Program.size()) - 148);
    Shift(bareJson, 0);
    if (volumeSize > 0) {
      setupJson["VolumeSize"] = volumeSize;
      ASSERT_GT(bareJson["Files"].size(), 0u);
    }
    EXPECT_EQ(setupJson, bareJson);
  }
}

TEST(SetupExe, InspectOfASetupExeCutShortSaysSo) {
  TPackageWriter writer;
  writer.UITexts = "a\r\n";
  writer.Script.ProductName = "Quill";
  writer.Script.ReleaseDate = "46376";
  MakeSetupExe(writer, Programs());
  const std::string whole = writer.WriteToMemory().front();
  vantro::TMemoryFileSystem files;
  files.Files["SETUP.EXE"] = whole;
  // The whole file must pass first; otherwise the failure below could have another cause than the
  // missing byte.
  EXPECT_NO_THROW(InspectPackage("SETUP.EXE", files));
  files.Files["SETUP.EXE"] = whole.substr(0, whole.size() - 1);
  try {
    InspectPackage("SETUP.EXE", files);
    ADD_FAILURE() << "a SETUP.EXE cut short passed";
  } catch (const vantro::Exception& error) {
    EXPECT_EQ(std::string(error.what()),
              "the program before the package: the file is cut short: it holds " +
                  std::to_string(whole.size() - 1) + " of its " + std::to_string(whole.size()) +
                  " bytes");
  }
}

// The stub's own CRC, eight bytes at a time, gives zlib's value for every length and alignment
// around its blocks, chained or in one piece.
TEST(SetupExe, TheStubsCrcIsZlibsAtEveryLengthAndAlignment) {
  std::mt19937 random(7);
  std::string data(4096, '\0');
  for (char& c : data) c = static_cast<char>(random());
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  for (size_t start : {0u, 1u, 3u, 7u})
    for (size_t length : {0u, 1u, 7u, 8u, 9u, 15u, 16u, 17u, 1000u, 4000u}) {
      SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(length));
      const uint32_t expected = vantro::UpdateCrc32(std::string_view(data).substr(start, length));
      EXPECT_EQ(vantro::Crc32(0, bytes + start, length), expected);
      const size_t half = length / 2;
      EXPECT_EQ(
          vantro::Crc32(vantro::Crc32(0, bytes + start, half), bytes + start + half, length - half),
          expected);
    }
}

// The checksum in the record covers the first FileSize bytes but the fields that change after
// the build: zlib's CRC of the file with those read as zeros. What signing changes (the program
// checksum, the certificate entry, bytes appended) leaves it as it was; any other byte does not.
TEST(SetupExe, ItsChecksumCoversTheFileButWhatSigningChanges) {
  TPackageWriter writer;
  writer.UITexts = "a\r\n";
  writer.Script.ProductName = "Quill";
  writer.Script.ReleaseDate = "46376";
  writer.AddStoredFile(std::string(300000, 'q'));
  MakeSetupExe(writer, Programs());
  const std::string exe = writer.WriteToMemory().front();
  const uint32_t stored = Get32(exe, layout::ChecksumOffset);

  std::string zeroed = exe;
  const uint32_t certificate =
      layout::CertificateEntryOffset(uint16_t(uint8_t(exe[layout::OptionalHeaderOffset]) |
                                              uint8_t(exe[layout::OptionalHeaderOffset + 1]) << 8));
  zeroed.replace(layout::ChecksumOffset, 4, 4, '\0');
  zeroed.replace(layout::PeCheckSumOffset, 4, 4, '\0');
  zeroed.replace(certificate, layout::CertificateEntrySize, layout::CertificateEntrySize, '\0');
  EXPECT_EQ(stored, vantro::UpdateCrc32(zeroed));

  std::string signedLike = exe;
  signedLike.replace(layout::PeCheckSumOffset, 4, "\x12\x34\x56\x78");
  signedLike.replace(certificate, 8, std::string("\x00\x10\x00\x00\x40\x05\x00\x00", 8));
  signedLike += std::string(4, '\0') + "a certificate";
  EXPECT_EQ(SetupExeChecksum(signedLike, static_cast<uint32_t>(exe.size())), stored);
  for (size_t at : {size_t(0), size_t(layout::FileSizeOffset), size_t(certificate + 8),
                    exe.size() / 2, exe.size() - 1}) {
    std::string changed = exe;
    changed[at] = static_cast<char>(changed[at] ^ 1);
    EXPECT_NE(SetupExeChecksum(changed, static_cast<uint32_t>(exe.size())), stored) << at;
  }

  // Written to a file, the same bytes.
  TTempFolder folder;
  writer.Write(folder.File("SETUP.EXE"));
  EXPECT_EQ(ReadFile(folder.File("SETUP.EXE")), exe);
}

}  // namespace
}  // namespace vantroit
