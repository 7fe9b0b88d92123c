#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "TempFolder.h"
#include "vantroit/writer/Project.h"
#include "vantroit/writer/SupportDllCheck.h"

namespace vantroit {
namespace {

using vantro::testing::ReadFile;
using vantro::testing::TTempFolder;
using vantro::testing::WriteFile;

struct TFakeDll {
  uint16_t Machine = 0x14C;
  bool Pe32Plus = false;
  uint16_t Characteristics = 0x2102;  // a DLL, 32-bit, executable
  std::vector<std::string> Exports;
  uint32_t NameCount = UINT32_MAX;  // UINT32_MAX: as many as Exports
};

void Put16(std::string& bytes, size_t at, uint16_t value) {
  bytes[at] = char(value & 0xFF);
  bytes[at + 1] = char(value >> 8);
}
void Put32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

// The smallest program file the check reads: the headers, one section at address 1000h (file
// offset 200h) holding the export directory, its name table and the names.
std::string FakeDll(const TFakeDll& dll) {
  std::string bytes(0x400, '\0');
  bytes[0] = 'M', bytes[1] = 'Z';
  Put32(bytes, 60, 64);
  std::memcpy(&bytes[64], "PE\0\0", 4);
  const size_t file = 68, optional = file + 20;
  const uint16_t optionalSize = dll.Pe32Plus ? 240 : 224;
  Put16(bytes, file, dll.Machine);
  Put16(bytes, file + 2, 1);
  Put16(bytes, file + 16, optionalSize);
  Put16(bytes, file + 18, dll.Characteristics);
  Put16(bytes, optional, dll.Pe32Plus ? 0x20B : 0x10B);
  Put32(bytes, optional + 60, 0x200);
  const size_t directories = optional + (dll.Pe32Plus ? 112 : 96);
  Put32(bytes, directories - 4, 16);
  Put32(bytes, directories, 0x1000);  // the export directory
  Put32(bytes, directories + 4, 40);
  const size_t section = optional + optionalSize;
  Put32(bytes, section + 8, 0x1000);
  Put32(bytes, section + 12, 0x1000);
  Put32(bytes, section + 16, 0x200);
  Put32(bytes, section + 20, 0x200);
  const uint32_t count = dll.NameCount == UINT32_MAX ? uint32_t(dll.Exports.size()) : dll.NameCount;
  Put32(bytes, 0x200 + 24, count);
  Put32(bytes, 0x200 + 32, 0x1000 + 40);
  size_t name = 0x200 + 40 + 4 * dll.Exports.size();
  for (size_t i = 0; i < dll.Exports.size(); ++i) {
    Put32(bytes, 0x200 + 40 + 4 * i, uint32_t(0x1000 + name - 0x200));
    std::memcpy(&bytes[name], dll.Exports[i].c_str(), dll.Exports[i].size() + 1);
    name += dll.Exports[i].size() + 1;
  }
  return bytes;
}

const std::vector<std::string> kIdentity = {"InitIdentity", "LoadIdentity", "ValidIdentity",
                                            "SaveIdentity"};

TEST(SupportDllCheck, RefusesWhatSetupCannotLoad) {
  TFakeDll program;
  program.Characteristics = 0x0102;
  TFakeDll x64;
  x64.Machine = 0x8664;
  x64.Pe32Plus = true;
  TFakeDll arm;
  arm.Machine = 0x1C4;
  TFakeDll cut;
  cut.NameCount = 1000;  // more names than the file holds
  const struct {
    std::string Bytes;
    std::string Message;
  } cases[] = {
      {"MZ", "is no Windows DLL: no MZ header"},
      {std::string("\x7F"
                   "ELF") +
           std::string(100, '\0'),
       "is no Windows DLL: no MZ header"},
      {FakeDll(x64).substr(0, 200), "is no Windows DLL: its section table is cut short"},
      {FakeDll(x64), "is a 64-bit DLL (machine 0x8664): Setup is a 32-bit program"},
      {FakeDll(arm), "is built for another processor (machine 0x1C4)"},
      {FakeDll(program), "is a program, not a DLL"},
      {FakeDll(cut), "has a damaged export directory: its export name table is cut short"},
  };
  for (const auto& c : cases) {
    try {
      CheckSupportDll(c.Bytes);
      ADD_FAILURE() << "accepted; expected " << c.Message;
    } catch (const ESupportDllError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.Message, 0), 0u) << error.what();
    }
  }
}

TEST(SupportDllCheck, WarnsAboutRoutinesSetupWouldNotFind) {
  const std::string decorated =
      "exports AllowInstallation only under the decorated name _AllowInstallation@4, which Setup "
      "does not look up: export the plain name (a .def file, or -Wl,--kill-at with mingw-w64; "
      "docs/support-dll.md)";
  const struct {
    std::vector<std::string> Exports;
    std::vector<std::string> Warnings;
  } cases[] = {
      {{}, {}},
      {{"AllowInstallation", "FinishVantroment", "Helper@8", "_Other@4"}, {}},
      {kIdentity, {}},
      {{"_AllowInstallation@4"}, {decorated}},
      // The plain name is what counts; a decorated one beside it is harmless.
      {{"AllowInstallation", "_AllowInstallation@4", "GetSystemFolders@8"},
       {"exports GetSystemFolders only under the decorated name GetSystemFolders@8, which Setup "
        "does not look up: export the plain name (a .def file, or -Wl,--kill-at with mingw-w64; "
        "docs/support-dll.md)"}},
      {{"InitIdentity"},
       {"exports InitIdentity but not LoadIdentity, ValidIdentity and SaveIdentity: the identity "
        "page uses the four routines only together, and without all of them Setup skips it"}},
      {{"InitIdentity", "LoadIdentity", "ValidIdentity", "_SaveIdentity@16"},
       {"exports SaveIdentity only under the decorated name _SaveIdentity@16, which Setup does "
        "not look up: export the plain name (a .def file, or -Wl,--kill-at with mingw-w64; "
        "docs/support-dll.md)",
        "exports InitIdentity, LoadIdentity and ValidIdentity but not SaveIdentity: the identity "
        "page uses the four routines only together, and without all of them Setup skips it"}},
  };
  for (const auto& c : cases) {
    TFakeDll dll;
    dll.Exports = c.Exports;
    EXPECT_EQ(CheckSupportDll(FakeDll(dll)), c.Warnings) << testing::PrintToString(c.Exports);
  }
}

// The project names the file and key of a refused DLL and of each warning, and a warning leaves
// the project good to build.
TEST(SupportDllCheck, TheProjectNamesFileAndKey) {
  TTempFolder folder;
  const std::filesystem::path demo =
      std::filesystem::path(VANTRO_FIXTURES) / ".." / ".." / "examples" / "demo";
  WriteFile(folder.File("ui.txt"), ReadFile((demo / "ui-en.txt").string()));
  const std::string project =
      "[package]\nui_texts = \"ui.txt\"\n[product]\nname = \"X\"\nrelease_date = 1\n"
      "[support_files]\nsupport_dll = \"support.dll\"\n";
  WriteFile(folder.File("p.toml"), project);

  TFakeDll x64;
  x64.Machine = 0x8664;
  x64.Pe32Plus = true;
  WriteFile(folder.File("support.dll"), FakeDll(x64));
  try {
    LoadProject(folder.File("p.toml"));
    ADD_FAILURE() << "a 64-bit DLL passed";
  } catch (const EProjectError& error) {
    EXPECT_EQ(std::string(error.what()),
              folder.File("p.toml") +
                  ":7: support_files.support_dll: " + folder.File("support.dll") +
                  " is a 64-bit DLL (machine 0x8664): Setup is a 32-bit program and loads only "
                  "a 32-bit x86 DLL");
  }

  TFakeDll half;
  half.Exports = {"LoadIdentity", "ValidIdentity"};
  WriteFile(folder.File("support.dll"), FakeDll(half));
  const TProject loaded = LoadProject(folder.File("p.toml"));
  ASSERT_EQ(loaded.Warnings.size(), 1u);
  EXPECT_EQ(loaded.Warnings[0].rfind(folder.File("p.toml") + ":7: support_files.support_dll: " +
                                         folder.File("support.dll") +
                                         " exports LoadIdentity and ValidIdentity but not "
                                         "InitIdentity and SaveIdentity",
                                     0),
            0u)
      << loaded.Warnings[0];
  EXPECT_EQ(loaded.Script.SupportDllFile, "support.dll");
}

}  // namespace
}  // namespace vantroit
