// SETUP.EXE as the end user meets it: started with no argument from the folder it was downloaded
// to, it runs the engine it carries on itself and leaves nothing behind in the temporary folder;
// DLLs planted beside it, beside the engine started on its own, or into the engine's folder as it
// is made are never loaded, and the support DLL is unpacked into that folder; a file cut short or
// changed, or an engine the system refuses, gives one clear message; a SETUP.EXE with volumes
// beside it serves its stored files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>

#include "E2E.h"
#include "SetupRun.h"
// After <windows.h>, which the driver's header brings.
#include <tlhelp32.h>

#include "package/ByteSource.h"
#include "pages/ControlIds.h"
#include "shared/SetupExit.h"
#include "stub/SetupChecksum.h"
#include "stub/StubLayout.h"
#include "support/CatalogEntries.h"
#include "support/FilePrinter.h"
#include "vantroit/writer/PackageReport.h"
#include "vantroit/writer/SetupExe.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;

namespace {

const char* const Downloads = "C:\\Downloads\\";

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file and folder under a folder, as paths relative to it (folders end in "\"), sorted.
void CollectEntries(const std::string& folder, const std::string& relative,
                    std::vector<std::string>& entries) {
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + relative + "*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      entries.push_back(relative + name + "\\");
      CollectEntries(folder, relative + name + "\\", entries);
    } else {
      entries.push_back(relative + name);
    }
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

std::vector<std::string> TempEntries() {
  std::vector<std::string> entries;
  CollectEntries(PrefixTempFolder(), "", entries);
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Starts SETUP.EXE as a double click does, with no argument. The stub reads no input (it has no
// window of its own), so waiting for it to go idle, as the driver does for a program, would only
// run into the timeout.
// A temporary folder given names the environment's TEMP and TMP for it.
// Switches follow the path on the command line; an output file receives what SETUP.EXE writes to
// its standard output, as "SETUP.EXE /? > usage.txt" does.
TProcess StartSetupExe(const std::string& path, const std::string& temporaryFolder = {},
                       const std::string& switches = {}, HANDLE output = nullptr) {
  std::string commandLine = "\"" + path + "\"" + (switches.empty() ? "" : " " + switches);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
  }
  PROCESS_INFORMATION info{};
  std::string environment;
  if (!temporaryFolder.empty()) {
    char* own = GetEnvironmentStringsA();
    for (const char* entry = own; *entry; entry += std::strlen(entry) + 1)
      if (_strnicmp(entry, "TEMP=", 5) != 0 && _strnicmp(entry, "TMP=", 4) != 0)
        environment.append(entry, std::strlen(entry) + 1);
    FreeEnvironmentStringsA(own);
    environment += "TEMP=" + temporaryFolder + '\0' + "TMP=" + temporaryFolder + '\0';
  }
  if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, output != nullptr, 0,
                      environment.empty() ? nullptr : environment.data(), nullptr, &startup, &info))
    throw EDriverError("cannot start " + path + " (error " + std::to_string(GetLastError()) + ")");
  TProcess process = TProcess::Open(info.dwProcessId);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return process;
}

// The processes a process started, as the system lists them now.
std::vector<DWORD> ChildrenOf(DWORD parent) {
  std::vector<DWORD> children;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) throw EDriverError("no process snapshot");
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return children;
}

// The engine the stub started.
TProcess WaitForEngine(const TProcess& stub) {
  std::vector<DWORD> children;
  if (!WaitUntil([&] { return !(children = ChildrenOf(stub.Id())).empty() || !stub.Running(); }) ||
      children.size() != 1)
    throw EDriverError("SETUP.EXE started " + std::to_string(children.size()) +
                       " programs, not the one engine");
  return TProcess::Open(children.front());
}

std::string ImagePath(const TProcess& process) {
  char path[MAX_PATH];
  DWORD size = sizeof path;
  if (!QueryFullProcessImageNameA(process.Handle(), 0, path, &size))
    throw EDriverError("no image path of process " + std::to_string(process.Id()));
  return std::string(path, size);
}

// The modules a process has loaded, as full paths.
std::vector<std::string> ModulesOf(const TProcess& process) {
  std::vector<std::string> modules;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, process.Id());
  if (snapshot == INVALID_HANDLE_VALUE) throw EDriverError("no module snapshot");
  MODULEENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32First(snapshot, &entry); more; more = Module32Next(snapshot, &entry))
    modules.push_back(entry.szExePath);
  CloseHandle(snapshot);
  return modules;
}

// Where a process has a module of this name from; empty when it has none.
std::string ModulePath(const TProcess& process, const std::string& name) {
  for (const std::string& module : ModulesOf(process))
    if (lstrcmpiA(module.substr(module.find_last_of('\\') + 1).c_str(), name.c_str()) == 0)
      return module;
  return {};
}

std::string SystemFile(const std::string& name) {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, sizeof folder);
  return std::string(folder, length) + "\\" + name;
}

bool SamePath(const std::string& a, const std::string& b) {
  return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// A 32 x 32 picture in 24-bit colour, drawn on the main page with its bottom-left colour clear,
// which takes msimg32's TransparentBlt.
std::string SampleBitmap() {
  std::string bitmap;
  auto u16 = [&](unsigned v) {
    bitmap += char(v & 0xFF);
    bitmap += char(v >> 8 & 0xFF);
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const unsigned pixels = 32 * 32 * 3;
  bitmap += "BM";
  u32(14 + 40 + pixels);
  u32(0);
  u32(14 + 40);
  u32(40);
  u32(32);
  u32(32);
  u16(1);
  u16(24);
  u32(0);
  u32(pixels);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (unsigned y = 0; y < 32; ++y)
    for (unsigned x = 0; x < 32; ++x) bitmap += (x + y) % 8 < 4 ? "\x20\x60\xC0" : "\xFF\xFF\xFF";
  return bitmap;
}

// Has Wine prefer a DLL of these names that it finds on the search path to its own copy, as
// Windows does with a DLL that is not a known one: told so, it loads a DLL beside the program that
// asks for it.
void PreferDllsOnTheSearchPath(const std::vector<std::string>& dlls) {
  HKEY overrides = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &overrides, nullptr),
            ERROR_SUCCESS);
  for (const std::string& dll : dlls) {
    // Wine names a DLL here without ".dll", and any other module with its extension.
    const size_t dot = dll.rfind('.');
    const std::string key = dll.substr(dot) == ".dll" ? dll.substr(0, dot) : dll;
    RegSetValueExA(overrides, key.c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>("native,builtin"), 15);
  }
  RegCloseKey(overrides);
}

std::string PlantedDll(const std::string& name) {
  return BuildFile("tests\\fixtures\\planteddll\\" + name);
}

// Copies the fixture's planted DLLs of these names into a folder, to be preferred there.
void PlantDlls(const std::string& folder, const std::vector<std::string>& dlls) {
  PreferDllsOnTheSearchPath(dlls);
  for (const std::string& dll : dlls)
    ASSERT_TRUE(CopyFileA(PlantedDll(dll).c_str(), (folder + dll).c_str(), FALSE)) << dll;
}

// The planted DLLs a program loaded, by the marker each leaves beside itself when loaded.
std::vector<std::string> LoadedPlants(const std::string& folder,
                                      const std::vector<std::string>& dlls) {
  std::vector<std::string> loaded;
  for (const std::string& dll : dlls)
    if (FileExists(folder + dll + ".loaded")) loaded.push_back(dll);
  return loaded;
}

class SetupExeTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(Downloads, nullptr);
    Writer = SampleWriter();
    Writer.Script.IconFile = "quill.ico";
    Writer.SetSupportFile(vantroit::TSupportFileRole::Icon, SampleIcon());
  }

  // Writes SETUP.EXE into the download folder from the build's stub and engine.
  void Build() {
    vantroit::MakeSetupExe(Writer,
                           vantroit::LoadSetupPrograms(BuildFile("setup-programs\\SetupStub.exe"),
                                                       BuildFile("setup-programs\\Setup.exe")));
    Layout = Writer.Write(SetupExe);
  }

  // Starts SETUP.EXE as a double click does (no argument), waits for the engine's main page,
  // leaves by Exit and checks that the stub ends with the engine's exit code.
  void RunToTheMainPageAndExit() {
    TProcess stub = StartSetupExe(SetupExe);
    TProcess engine = WaitForEngine(stub);
    const HWND window = WaitForSetupWindow(engine);
    // The caption comes from the package: the engine found it through its command line.
    EXPECT_EQ(WindowText(window), "Quill Setup");
    EXPECT_EQ(ControlText(window, ids::BtnInstall), "&Install");
    EnginePath = ImagePath(engine);
    Click(window, ids::BtnExit);
    const DWORD engineCode = engine.WaitForExit();
    EXPECT_EQ(stub.WaitForExit(), engineCode);
  }

  std::string Read(int64_t offset, size_t count) {
    return ReadWholeFile(SetupExe).substr(static_cast<size_t>(offset), count);
  }

  std::string SetupExe = std::string(Downloads) + "SETUP.EXE";
  vantroit::TPackageWriter Writer;
  vantroit::TPackageLayout Layout;
  std::string EnginePath;
};

TEST_F(SetupExeTest, StartedWithNoArgumentItRunsItsEngineOnItselfAndLeavesNothingInTemp) {
  Build();
  const std::vector<std::string> before = TempEntries();
  RunToTheMainPageAndExit();

  // The engine ran from a folder of its own under the temporary folder: "vtr" and 16 hex digits.
  const std::string temp = PrefixTempFolder();
  ASSERT_EQ(EnginePath.rfind(temp + "vtr", 0), 0u) << EnginePath;
  const std::string name = EnginePath.substr(temp.size());
  EXPECT_EQ(name.size(), 3 + 16 + 1 + std::string("Setup.exe").size()) << name;
  EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 3), 19u) << name;
  EXPECT_EQ(name.substr(19), "\\Setup.exe");

  EXPECT_EQ(TempEntries(), before);
  EXPECT_NE(GetFileAttributesA(temp.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FileExists(SetupExe));
}

TEST_F(SetupExeTest, DllsPlantedBesideItAreNeverLoaded) {
  // The picture is drawn with msimg32; the readme is printed through winspool.
  Writer.Script.IconFile = "quill.bmp";
  Writer.SetSupportFile(vantroit::TSupportFileRole::Icon, SampleBitmap());
  Writer.Script.ReadmeFile = "readme.txt";
  Writer.SetSupportFile(vantroit::TSupportFileRole::Readme, "Quill 2 reads your handwriting.");
  Build();
  const std::vector<std::string> planted = {"version.dll", "msimg32.dll", "winspool.drv"};
  PlantDlls(Downloads, planted);

  // The control: a program that imports them, as the engine once did, started from the download
  // folder, loads every planted DLL.
  const std::string importer = std::string(Downloads) + "Importer.exe";
  ASSERT_TRUE(CopyFileA(PlantedDll("PlantedImporter.exe").c_str(), importer.c_str(), FALSE));
  TProcess control = TProcess::Start(importer, {}, Downloads);
  ASSERT_TRUE(WaitUntil([&] { return LoadedPlants(Downloads, planted) == planted; }))
      << "the planted DLLs are not found even by a program beside them that imports them";
  control.WaitForExit();
  for (const std::string& dll : planted) DeleteFileA((Downloads + dll + ".loaded").c_str());

  RunToTheMainPageAndExit();
  EXPECT_EQ(LoadedPlants(Downloads, planted), std::vector<std::string>{});

  // The engine itself started from the download folder, which is its current folder too. Wine's
  // own user32 imports version.dll, so Wine loads a version.dll beside any program that imports
  // user32 before the program's first instruction (Windows' user32 does not): it is not planted
  // here.
  ASSERT_TRUE(DeleteFileA((std::string(Downloads) + "version.dll").c_str()));
  const std::vector<std::string> besideEngine = {"msimg32.dll", "winspool.drv"};
  const std::string copy = std::string(Downloads) + "Engine.exe";
  ASSERT_TRUE(CopyFileA(BuildFile("setup-programs\\Setup.exe").c_str(), copy.c_str(), FALSE));
  const std::string job = "C:\\readme-job.ps";
  const vantro::testsupport::TFilePrinter printer(job,
                                                  VANTRO_FIXTURES "\\printer\\TestPrinter.ppd");
  TProcess engine = TProcess::Start(copy, {SetupExe}, Downloads);
  const HWND window = WaitForSetupWindow(engine);
  EXPECT_EQ(LoadedPlants(Downloads, besideEngine), std::vector<std::string>{});
  Click(window, ids::BtnReadme);
  ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnPrint).Visible; }));
  Click(window, ids::BtnPrint);
  ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(job).find("%%EOF") != std::string::npos; }))
      << "the readme was not printed";
  // It did need both, and took them from the system folder.
  for (const std::string& dll : besideEngine) {
    SCOPED_TRACE(dll);
    EXPECT_PRED2(SamePath, ModulePath(engine, dll), SystemFile(dll));
  }
  EXPECT_EQ(LoadedPlants(Downloads, besideEngine), std::vector<std::string>{});
  Click(window, ids::BtnBack);
  ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnExit).Visible; }));
  Click(window, ids::BtnExit);
  engine.WaitForExit();
}

TEST_F(SetupExeTest, ADllCopiedIntoItsFolderAsTheFolderAppearsIsNeverLoaded) {
  // The picture is drawn with msimg32, once the engine runs; the support DLL is unpacked too.
  Writer.Script.IconFile = "quill.bmp";
  Writer.SetSupportFile(vantroit::TSupportFileRole::Icon, SampleBitmap());
  Writer.Script.SupportDllFile = "support.dll";
  Writer.SetSupportFile(vantroit::TSupportFileRole::SupportDll,
                        ReadWholeFile(BuildFile("tests/fixtures/supportdll/FullSupport.dll")));
  Build();
  PreferDllsOnTheSearchPath({"msimg32.dll"});

  // A program of the same user that copies msimg32.dll into every new "vtr" folder at once.
  const std::string report = std::string(Downloads) + "watcher.txt";
  TProcess watcher = TProcess::Start(BuildFile("tests/e2e/tempwatcher.exe"),
                                     {PrefixTempFolder(), PlantedDll("msimg32.dll"), report});
  ASSERT_TRUE(WaitUntil([&] {
    return ReadWholeFile(report).find("watching") != std::string::npos;
  })) << "the watcher does not watch";

  TProcess stub = StartSetupExe(SetupExe);
  TProcess engine = WaitForEngine(stub);
  const HWND window = WaitForSetupWindow(engine);
  WindowText(window);  // answered by the message loop: the preparation has loaded the support DLL
  const std::string engineFile = ImagePath(engine);
  const std::string folder = engineFile.substr(0, engineFile.find_last_of('\\') + 1);
  // The copy gets in: Wine keeps no access lists on files, so the folder's own does not keep it
  // out as it does on Windows. An engine that imported msimg32 would have loaded it at its start.
  ASSERT_TRUE(WaitUntil([&] {
    return ReadWholeFile(report).find("planted " + folder.substr(0, folder.size() - 1)) !=
           std::string::npos;
  })) << ReadWholeFile(report);
  ASSERT_TRUE(FileExists(folder + "msimg32.dll"));

  EXPECT_PRED2(SamePath, ModulePath(engine, "msimg32.dll"), SystemFile("msimg32.dll"));
  EXPECT_FALSE(FileExists(folder + "msimg32.dll.loaded"));
  // The support DLL was unpacked into that folder, not into the temporary folder itself.
  EXPECT_PRED2(SamePath, ModulePath(engine, "support.dll"), folder + "support.dll");
  EXPECT_FALSE(FileExists(PrefixTempFolder() + "support.dll"));

  Click(window, ids::BtnExit);
  const DWORD engineCode = engine.WaitForExit();
  EXPECT_EQ(stub.WaitForExit(), engineCode);
}

// Cut at the end of each part, or one byte changed in each: the stub refuses the file with one
// message and a code of its own before it writes anything or starts the engine.
TEST_F(SetupExeTest, ADamagedFileGivesOneClearMessageAndWritesNothing) {
  Build();
  const std::string whole = ReadWholeFile(SetupExe);
  const std::optional<vantroit::TSetupExeRecord> record = vantroit::ReadSetupExeRecord(whole);
  ASSERT_TRUE(record);
  const size_t engine = static_cast<size_t>(record->EngineOffset);
  const size_t dataStart = static_cast<size_t>(record->DataStart);
  const size_t lastFile = static_cast<size_t>(Layout.StoredFiles.back().Offset);
  ASSERT_EQ(whole.size(), static_cast<size_t>(record->FileSize));
  const size_t optionalSize = uint8_t(whole[vantro::stub::ProgramHeaderOffset + 20]) |
                              uint8_t(whole[vantro::stub::ProgramHeaderOffset + 21]) << 8;
  const size_t sectionTable = vantro::stub::OptionalHeaderOffset + optionalSize;
  const struct {
    const char* what;
    size_t length;   // the file cut to this length, or
    size_t flipped;  // (when the length is whole) this byte's bits inverted
  } cases[] = {
      {"cut after the stub", engine, 0},
      {"cut after the engine", dataStart, 0},
      {"cut after the package's header", dataStart + 4, 0},
      {"cut inside the last stored file", lastFile + 6, 0},
      {"one byte short", whole.size() - 1, 0},
      {"the record's checksum", whole.size(), vantro::stub::ChecksumOffset},
      // The stub's own code and the header fields the loader uses run before any check can;
      // what the stub carries beyond them is checked like the rest.
      {"a byte of the stub's DOS program", whole.size(), 100},
      {"a section name in the stub's header", whole.size(), sectionTable + 1},
      {"a byte of the engine", whole.size(), engine + record->EngineSize / 2},
      {"a byte of the package's header", whole.size(), dataStart + 1},
      {"a byte of the last stored file", whole.size(), whole.size() - 3},
  };
  const std::vector<std::string> before = TempEntries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = whole.substr(0, c.length);
    if (c.length == whole.size()) bytes[c.flipped] = static_cast<char>(~bytes[c.flipped]);
    WriteAll(SetupExe, bytes);
    TProcess stub = StartSetupExe(SetupExe);
    const TMessageBox box = stub.WaitForMessageBox();
    EXPECT_EQ(box.Caption, "Setup");
    EXPECT_EQ(box.Text, "The setup program " + SetupExe +
                            " is damaged: it was probably cut short or changed while it was "
                            "downloaded or copied.\r\n\r\nPlease get a new copy of it.");
    EXPECT_TRUE(box.ErrorIcon);
    EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
    EXPECT_EQ(stub.TopLevelWindows(), std::vector<HWND>{box.Handle});
    EXPECT_TRUE(ChildrenOf(stub.Id()).empty());
    EXPECT_EQ(TempEntries(), before);
    Press(box, IDOK);
    EXPECT_EQ(stub.WaitForExit(), static_cast<DWORD>(vantro::TSetupExit::Damaged));
    EXPECT_EQ(TempEntries(), before);
  }
}

TEST_F(SetupExeTest, AnEngineTheSystemRefusesGivesOneClearMessageAndLeavesNothingInTemp) {
  Build();
  // Damaged inside but whole in length: the engine's program header no longer says "PE".
  std::string bytes = ReadWholeFile(SetupExe);
  const auto get32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  const size_t engine = get32(vantro::stub::EngineOffsetOffset);
  ASSERT_EQ(bytes.substr(engine, 2), "MZ");
  bytes.replace(engine, 2, "XX");
  // Sealed again, so that the file passes the stub's own check and reaches the system.
  vantroit::SealSetupExe(bytes);
  WriteAll(SetupExe, bytes);
  const std::vector<std::string> before = TempEntries();

  TProcess stub = StartSetupExe(SetupExe);
  const TMessageBox box = stub.WaitForMessageBox();
  EXPECT_EQ(box.Caption, "Setup");
  const std::string start = "Windows did not start the setup program " + PrefixTempFolder() + "vtr";
  EXPECT_EQ(box.Text.substr(0, start.size()), start) << box.Text;
  EXPECT_NE(box.Text.find("\\Setup.exe:\r\n\r\n"), std::string::npos) << box.Text;
  EXPECT_NE(box.Text.find("(error "), std::string::npos) << box.Text;
  EXPECT_TRUE(box.ErrorIcon);
  EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
  EXPECT_EQ(stub.TopLevelWindows(), std::vector<HWND>{box.Handle});
  Press(box, IDOK);
  EXPECT_EQ(stub.WaitForExit(), 1u);
  EXPECT_EQ(TempEntries(), before);
}

TEST_F(SetupExeTest, ATemporaryFolderThatCannotTakeTheEngineGivesOneClearMessage) {
  Build();
  const std::string missing = "C:\\No such folder\\";
  TProcess stub = StartSetupExe(SetupExe, missing);
  const TMessageBox box = stub.WaitForMessageBox();
  EXPECT_EQ(box.Caption, "Setup");
  const std::string start =
      "The setup program cannot create a folder in the temporary folder " + missing + ":\r\n\r\n";
  EXPECT_EQ(box.Text.substr(0, start.size()), start) << box.Text;
  EXPECT_EQ(box.Text.substr(box.Text.size() - 10), "(error 3).") << box.Text;
  EXPECT_TRUE(box.ErrorIcon);
  EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
  EXPECT_TRUE(ChildrenOf(stub.Id()).empty());
  Press(box, IDOK);
  EXPECT_EQ(stub.WaitForExit(), 1u);
  EXPECT_EQ(GetFileAttributesA(missing.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Subtracts shift from DataStart and from every file offset of an inspect report; a support
// file's offset, -1, says it is not read from the package and stays.
void Shift(vantroit::TJson& json, int64_t shift) {
  for (auto& [key, value] : json.items()) {
    if ((key == "DataStart" || key == "Offset") && value.is_number() && value != -1)
      value = value.get<int64_t>() - shift;
    else if (value.is_structured())
      Shift(value, shift);
  }
}

TEST_F(SetupExeTest, InspectOfItIsInspectOfTheBarePackageAfterTheStubAndEngine) {
  vantroit::TPackageWriter bare = SampleWriter();
  bare.Script.IconFile = "quill.ico";
  bare.SetSupportFile(vantroit::TSupportFileRole::Icon, SampleIcon());
  const std::string barePath = std::string(Downloads) + "quill.pkg";
  bare.Write(barePath);
  Build();

  vantro::TStdioFileSystem files;
  vantroit::TJson setupJson = vantroit::InspectPackage(SetupExe, files);
  const vantroit::TJson bareJson = vantroit::InspectPackage(barePath, files);
  EXPECT_EQ(setupJson["Program"]["EngineSize"],
            ReadWholeFile(BuildFile("setup-programs\\Setup.exe")).size());
  EXPECT_EQ(setupJson["Program"]["FileSize"], ReadWholeFile(SetupExe).size());
  setupJson["Program"] = nullptr;
  Shift(setupJson, int64_t(Writer.Program.size()) - 148);
  EXPECT_EQ(setupJson, bareJson);
}

TEST_F(SetupExeTest, WithVolumesBesideItTheEngineStartsAndReadsStoredFilesAcrossThem) {
  // Volume 1 holds the stub, the engine, the header and the catalog, and the stored file's start.
  // Sized from the programs, which grow as the engine does; the stored file fills three volumes.
  const size_t programs = ReadWholeFile(BuildFile("setup-programs\\SetupStub.exe")).size() +
                          ReadWholeFile(BuildFile("setup-programs\\Setup.exe")).size();
  const int32_t volumeSize = static_cast<int32_t>(programs + 200000);
  const std::string content = RandomBytes(2 * static_cast<size_t>(volumeSize), 11);
  TSampleCatalog catalog = OneComponentCatalog();
  catalog.Def.FileNames = {"stored.bin"};
  catalog.Contents = {content};
  Writer = SampleWriter(catalog);
  Writer.Script.IconFile = "quill.ico";
  Writer.SetSupportFile(vantroit::TSupportFileRole::Icon, SampleIcon());
  Writer.VolumeSize = volumeSize;
  Build();
  ASSERT_TRUE(FileExists(std::string(Downloads) + "SETUP.003"));
  ASSERT_EQ(ReadWholeFile(SetupExe).size(), static_cast<size_t>(volumeSize));
  const std::vector<std::string> before = TempEntries();
  RunToTheMainPageAndExit();
  EXPECT_EQ(TempEntries(), before);

  // The engine's own reader on SETUP.EXE: the stored file, whose offset counts the stub and the
  // engine, streamed across the volumes.
  const std::string target = std::string(Downloads) + "stored.bin";
  const std::string report = std::string(Downloads) + "report.txt";
  TProcess host =
      TProcess::Start(BuildFile("tests/e2e/extracthost.exe"),
                      {SetupExe, std::to_string(Layout.StoredFiles[0].Offset), target, report});
  EXPECT_EQ(host.WaitForExit(), 0u) << ReadWholeFile(report);
  EXPECT_TRUE(ReadWholeFile(target) == content);
}

// What an administrator sees of each way a setup ends: SETUP.EXE ends with the engine's code,
// the one docs/setup-exe.md gives for it. Each case is a product of its own, so that none finds
// another's installation.
TEST_F(SetupExeTest, EndsWithTheCodeOfEachWayTheSetupEnds) {
  using vantro::TSetupExit;
  const struct {
    const char* name;
    TSetupExit exit;
  } cases[] = {
      {"Installed", TSetupExit::Installed},   {"Left", TSetupExit::Left},
      {"Errors", TSetupExit::ErrorsOccurred}, {"Aborted", TSetupExit::Aborted},
      {"Restart", TSetupExit::RestartNeeded}, {"Refused", TSetupExit::NotStarted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string app = std::string("C:\\Program Files\\Quill ") + c.name + "\\";
    TSampleCatalog catalog = OneComponentCatalog();
    catalog.Def.FileNames = {"Quill.exe"};
    catalog.Def.Folders = {
        vantroit::TFolderDef{"", {{"%APPFOLDER%", {}, {vantro::testsupport::FileEntry(0)}}}, {}}};
    Writer = SampleWriter(catalog);
    Writer.Script.ProductName = std::string("Quill ") + c.name;
    Writer.Script.AppFolder = app.substr(0, app.size() - 1);
    if (c.exit == TSetupExit::NotStarted) {
      Writer.Script.SupportDllFile = "support.dll";
      Writer.SetSupportFile(
          vantroit::TSupportFileRole::SupportDll,
          ReadWholeFile(BuildFile("tests/fixtures/supportdll/RefusingSupport.dll")));
    }
    Build();
    // What stands in the run's way: a folder where the file goes, or where the log goes, or the
    // file there in use.
    CreateDirectoryA(app.c_str(), nullptr);
    if (c.exit == TSetupExit::ErrorsOccurred)
      CreateDirectoryA((app + "Quill.exe").c_str(), nullptr);
    if (c.exit == TSetupExit::Aborted) CreateDirectoryA((app + "Vantro.log").c_str(), nullptr);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (c.exit == TSetupExit::RestartNeeded) {
      WriteAll(app + "Quill.exe", "in use");
      held = CreateFileA((app + "Quill.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(held, INVALID_HANDLE_VALUE);
    }

    TProcess stub = StartSetupExe(SetupExe);
    if (c.exit == TSetupExit::NotStarted) {
      // The engine ends on its own, soon after it starts: only the stub is waited for.
      EXPECT_EQ(stub.WaitForExit(), DWORD(c.exit));
      continue;
    }
    TProcess engine = WaitForEngine(stub);
    {
      const HWND window = WaitForSetupWindow(engine);
      WindowText(window);
      if (c.exit == TSetupExit::Left) {
        Click(window, ids::BtnExit);
      } else {
        Click(window, ids::BtnInstall);
        if (c.exit == TSetupExit::ErrorsOccurred) Press(engine.WaitForMessageBox(), IDYES);
        if (c.exit == TSetupExit::Aborted) Press(engine.WaitForMessageBox(), IDOK);
        const int leave = c.exit == TSetupExit::RestartNeeded ? ids::BtnRebootLater : ids::BtnDone;
        ASSERT_TRUE(WaitUntil([&] { return Control(window, leave).Visible; }))
            << SaveShot(std::string("setup-exe-exit-") + c.name);
        WindowText(window);
        Click(window, leave);
      }
    }
    EXPECT_EQ(engine.WaitForExit(), DWORD(c.exit));
    EXPECT_EQ(stub.WaitForExit(), DWORD(c.exit));
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
  }
}

}  // namespace

TEST_F(SetupExeTest, ItsSwitchesReachTheEngineWhichNamesAWrongOneWithTheUsage) {
  Build();
  const struct {
    const char* switches;
    const char* first;
  } cases[] = {
      {"/?", "Usage: SETUP.EXE [switches]"},
      {"/s /BOGUS", "/BOGUS is not a switch of this setup."},
      {"/S /D=\"C:\\Program Files\\Quill\" /D=C:\\Quill", "/D is given twice."},
  };
  const std::vector<std::string> before = TempEntries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    const std::string outputPath = std::string(Downloads) + "usage.txt";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE output = CreateFileA(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                                CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(output, INVALID_HANDLE_VALUE);
    TProcess stub = StartSetupExe(SetupExe, {}, c.switches, output);
    CloseHandle(output);
    // The answer goes to the output, and nothing is installed or left behind.
    EXPECT_EQ(stub.WaitForExit(), 1639u);
    const std::string text = ReadWholeFile(outputPath);
    EXPECT_EQ(text.find(c.first), 2u) << text;
    EXPECT_NE(text.find("/D=FOLDER"), std::string::npos) << text;
    EXPECT_EQ(TempEntries(), before);
    DeleteFileA(outputPath.c_str());
  }
}
