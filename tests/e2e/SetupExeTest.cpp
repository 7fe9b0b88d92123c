// SETUP.EXE as the end user meets it: started with no argument from the folder it was downloaded
// to, it runs the engine it carries on itself and leaves nothing behind in the temporary folder;
// DLLs planted beside it are never loaded; a file cut short, or an engine the system refuses,
// gives one clear message; a SETUP.EXE with volumes beside it serves its stored files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>

#include "E2E.h"
#include "SetupRun.h"
// After <windows.h>, which the driver's header brings.
#include <tlhelp32.h>

#include "app/ControlIds.h"
#include "package/ByteSource.h"
#include "stub/StubLayout.h"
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
TProcess StartSetupExe(const std::string& path, const std::string& temporaryFolder = {}) {
  std::string commandLine = "\"" + path + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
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
  if (!CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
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
  Build();
  // Wine uses its own copy of a system DLL unless told to prefer one it finds on the search
  // path, as Windows does: told so, it loads a DLL beside the program that asks for it.
  HKEY overrides = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &overrides, nullptr),
            ERROR_SUCCESS);
  const std::vector<std::string> planted = {"version.dll", "msimg32.dll"};
  for (const std::string& dll : planted) {
    const std::string stem = dll.substr(0, dll.find('.'));
    RegSetValueExA(overrides, stem.c_str(), 0, REG_SZ,
                   reinterpret_cast<const BYTE*>("native,builtin"), 15);
    ASSERT_TRUE(CopyFileA(BuildFile("tests\\fixtures\\planteddll\\" + dll).c_str(),
                          (Downloads + dll).c_str(), FALSE));
  }
  RegCloseKey(overrides);

  // The control: the engine started from the download folder itself does load a planted DLL.
  const std::string copy = std::string(Downloads) + "Engine.exe";
  ASSERT_TRUE(CopyFileA(BuildFile("setup-programs\\Setup.exe").c_str(), copy.c_str(), FALSE));
  TProcess direct = TProcess::Start(copy, {SetupExe});
  ASSERT_TRUE(WaitUntil([&] {
    return std::any_of(planted.begin(), planted.end(), [](const std::string& dll) {
      return FileExists(Downloads + dll + ".loaded");
    });
  })) << "the planted DLLs are not found even beside the program";
  direct.Terminate();
  for (const std::string& dll : planted) DeleteFileA((Downloads + dll + ".loaded").c_str());

  RunToTheMainPageAndExit();
  for (const std::string& dll : planted)
    EXPECT_FALSE(FileExists(Downloads + dll + ".loaded")) << dll << " was loaded";
}

TEST_F(SetupExeTest, AFileCutShortGivesOneClearMessageAndLeavesNothingInTemp) {
  Build();
  const std::string whole = ReadWholeFile(SetupExe);
  const struct {
    const char* what;
    size_t length;
  } cases[] = {
      {"in the engine", static_cast<size_t>(Writer.Program.size()) - 1000},
      {"one byte short", whole.size() - 1},
  };
  const std::vector<std::string> before = TempEntries();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(SetupExe, whole.substr(0, c.length));
    TProcess stub = StartSetupExe(SetupExe);
    const TMessageBox box = stub.WaitForMessageBox();
    EXPECT_EQ(box.Caption, "Setup");
    EXPECT_EQ(box.Text, "The setup program " + SetupExe + " is incomplete: it holds " +
                            std::to_string(c.length) + " of its " + std::to_string(whole.size()) +
                            " bytes. It was probably cut short while it was downloaded or "
                            "copied.\r\n\r\nPlease get the whole file again.");
    EXPECT_TRUE(box.ErrorIcon);
    EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
    EXPECT_EQ(stub.TopLevelWindows(), std::vector<HWND>{box.Handle});
    EXPECT_TRUE(ChildrenOf(stub.Id()).empty());
    Press(box, IDOK);
    EXPECT_EQ(stub.WaitForExit(), 1u);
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

}  // namespace
