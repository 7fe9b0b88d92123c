// SETUP.EXE started by an administrator's script with switches: /S installs where /D says with
// exactly the named components and never shows a window; /PASSIVE shows the progress and asks
// nothing; a switch the package cannot take installs nothing and ends with its exit code; /LOG
// tells what happened; signed after the build, it still installs and its signature verifies.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <utility>

#include "E2E.h"
#include "SetupRun.h"
// After <windows.h>, which the driver's header brings.
#include <tlhelp32.h>

#include "shared/SetupExit.h"
#include "vantroit/writer/SetupExe.h"

using namespace vantro::e2e;

namespace {

const char* const kDownloads = "C:\\Downloads\\";
const char* const kTarget = "C:\\Quill Test\\App";

// The processes a process started, as the system lists them now.
std::vector<DWORD> ChildrenOf(DWORD parent) {
  std::vector<DWORD> children;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return children;
}

// What a run of SETUP.EXE showed: every visible top-level window of it or of the engine it
// started, looked at every 20 ms until it ended, and whether one of them was a message box.
struct TWatchedRun {
  DWORD ExitCode = 0;
  int WindowsSeen = 0;
  int MessageBoxesSeen = 0;
};

struct TLook {
  std::vector<DWORD>* Processes;
  std::set<HWND>* Seen;
  TWatchedRun* Run;
};

BOOL CALLBACK LookAtWindow(HWND window, LPARAM data) {
  auto& look = *reinterpret_cast<TLook*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (!IsWindowVisible(window) ||
      std::find(look.Processes->begin(), look.Processes->end(), process) == look.Processes->end() ||
      !look.Seen->insert(window).second)
    return TRUE;
  ++look.Run->WindowsSeen;
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == "#32770") ++look.Run->MessageBoxesSeen;
  return TRUE;
}

TWatchedRun RunWatched(const std::string& setupExe, const std::string& switches) {
  std::string commandLine = "\"" + setupExe + "\" " + switches;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(setupExe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info))
    throw EDriverError("cannot start " + setupExe);
  CloseHandle(info.hThread);
  TWatchedRun run;
  std::set<HWND> seen;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (WaitForSingleObject(info.hProcess, 20) == WAIT_TIMEOUT) {
    if (std::chrono::steady_clock::now() > end) {
      TerminateProcess(info.hProcess, 1);
      throw EDriverError("SETUP.EXE " + switches + " did not end");
    }
    std::vector<DWORD> processes = ChildrenOf(info.dwProcessId);
    processes.push_back(info.dwProcessId);
    TLook look{&processes, &seen, &run};
    EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&look));
  }
  GetExitCodeProcess(info.hProcess, &run.ExitCode);
  CloseHandle(info.hProcess);
  return run;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The host's path of a file in the prefix (the signing tools run on the host).
std::string HostPath(const std::string& path) {
  using TUnixName = char*(__cdecl*)(const WCHAR*);
  const auto unixName = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) throw EDriverError("no wine_get_unix_file_name");
  const std::wstring wide(path.begin(), path.end());
  char* host = unixName(wide.c_str());
  if (!host) throw EDriverError("no host path for " + path);
  const std::string result = host;
  HeapFree(GetProcessHeap(), 0, host);
  return result;
}

// Runs a command of the host through its shell, its output into a file of the prefix, and gives
// its exit code. Wine starts a host program without a process to wait on, so the shell writes the
// code into a file of its own once the command has ended, and the test waits for that file.
int RunHost(const std::string& command, const std::string& output) {
  const std::string done = output + ".done";
  DeleteFileA(done.c_str());
  const std::string hostOutput = HostPath(output);
  const std::string hostDone = HostPath(done);
  std::string commandLine = "/bin/sh -c \"" + command + " >" + hostOutput + " 2>&1; echo $? >" +
                            hostDone + ".part && mv " + hostDone + ".part " + hostDone + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessA("Z:\\bin\\sh", commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info))
    throw EDriverError("cannot start the host's shell (error " + std::to_string(GetLastError()) +
                       ")");
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!FileExists(done)) {
    if (std::chrono::steady_clock::now() > end) throw EDriverError(command + " did not end");
    Sleep(50);
  }
  return std::stoi(ReadWholeFile(done));
}

std::string Target(const std::string& name) { return std::string(kTarget) + "\\" + name; }

class UnattendedTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(kDownloads, nullptr);
    // Quill, Help (both chosen by default), Examples (which needs Samples) and Samples: each
    // installs one file into the application folder.
    TSampleCatalog catalog;
    vantroit::TCatalogDef& def = catalog.Def;
    const struct {
      const char* name;
      bool selected;
      std::vector<uint8_t> needs;
      const char* file;
    } parts[] = {{"Quill", true, {}, "quill.txt"},
                 {"Help", true, {}, "help.txt"},
                 {"Examples", false, {3}, "example.txt"},
                 {"Samples", false, {}, "sample.txt"}};
    for (const auto& part : parts) {
      def.Components.push_back({part.selected, true, part.name, "", part.needs});
      vantro::TFolderEntry entry;
      entry.FileNumber = static_cast<uint16_t>(def.FileNames.size());
      def.Folders.push_back({"", {{"%APPFOLDER%", {}, {entry}}}, {}});
      def.FileNames.push_back(part.file);
    }
    Writer = SampleWriter(catalog);
    Writer.Script.AppFolder = "C:\\Program Files\\Quill";
    vantroit::MakeSetupExe(Writer,
                           vantroit::LoadSetupPrograms(BuildFile("setup-programs\\SetupStub.exe"),
                                                       BuildFile("setup-programs\\Setup.exe")));
    Layout = Writer.Write(SetupExe);
  }

  std::vector<std::string> Installed() const {
    std::vector<std::string> files;
    for (const char* name : {"quill.txt", "help.txt", "example.txt", "sample.txt"})
      if (FileExists(Target(name))) files.push_back(name);
    return files;
  }

  std::string SetupExe = std::string(kDownloads) + "SETUP.EXE";
  vantroit::TPackageWriter Writer;
  vantroit::TPackageLayout Layout;
};

TEST_F(UnattendedTest, SilentInstallsWhereAndWhatTheSwitchesSayAndNeverShowsAWindow) {
  const std::string log = std::string(kDownloads) + "quill setup.txt";
  const TWatchedRun run =
      RunWatched(SetupExe, "/s /COMPONENTS=quill,Examples /LOG=\"" + log + "\" /D=" + kTarget);
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_EQ(run.WindowsSeen, 0);
  // Help, chosen by default, is left out; Samples comes with the Examples that need it.
  EXPECT_EQ(Installed(), (std::vector<std::string>{"quill.txt", "example.txt", "sample.txt"}));
  const std::string account = ReadWholeFile(log);
  EXPECT_NE(account.find("Installing Quill"), std::string::npos) << account;
  EXPECT_NE(account.find(" Written: " + Target("quill.txt") + "\r\n"), std::string::npos)
      << account;
  EXPECT_EQ(account.find("help.txt"), std::string::npos) << account;
  EXPECT_NE(account.find(" Installed.\r\n"), std::string::npos) << account;
}

TEST_F(UnattendedTest, ADamagedFileIsAnsweredNoAndTheLogLetsTheUninstallerRemoveWhatWasWritten) {
  // The first stored file's zlib header is damaged: the files phase ends there, as No at its
  // question ends it, and the run goes on to its end.
  std::string bytes = ReadWholeFile(SetupExe);
  const size_t stream = static_cast<size_t>(Layout.StoredFiles.at(0).Offset) + 4;
  bytes[stream] = char(~bytes[stream]);
  // Sealed again: the damage the engine meets, past the stub's own check.
  vantroit::SealSetupExe(bytes);
  std::ofstream(SetupExe, std::ios::binary | std::ios::trunc) << bytes;
  const std::string log = std::string(kDownloads) + "damaged.txt";
  const TWatchedRun run = RunWatched(SetupExe, "/S /LOG=" + log + " /D=" + kTarget);
  EXPECT_EQ(run.ExitCode, DWORD(vantro::TSetupExit::ErrorsOccurred));
  EXPECT_EQ(run.WindowsSeen, 0);
  const std::string account = ReadWholeFile(log);
  EXPECT_NE(account.find("Error, answered No: "), std::string::npos) << account;
  EXPECT_NE(account.find("quill.txt could not be read"), std::string::npos) << account;
  EXPECT_NE(account.find(" Installed, but errors occurred.\r\n"), std::string::npos) << account;

  // The installation's own log is whole: the uninstaller takes it and leaves nothing.
  const std::string installLog = Target("Vantro.log");
  ASSERT_TRUE(FileExists(installLog));
  // The sample package stores a stand-in for the uninstaller: the real one takes its place.
  const std::string uninstaller = WindowsFile("UnVantro.exe");
  ASSERT_TRUE(CopyFileA(BuildFile("UnVantro.exe").c_str(), uninstaller.c_str(), FALSE));
  EXPECT_EQ(TProcess::Start(uninstaller, {"/S", installLog}).WaitForExit(std::chrono::seconds(60)),
            0u);
  EXPECT_FALSE(FolderExists(kTarget));
}

TEST_F(UnattendedTest, PassiveShowsTheProgressAndAsksNothing) {
  const TWatchedRun run = RunWatched(SetupExe, std::string("/PASSIVE /D=\"") + kTarget + "\"");
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_GE(run.WindowsSeen, 1);
  EXPECT_EQ(run.MessageBoxesSeen, 0);
  // The package's defaults hold without /COMPONENTS.
  EXPECT_EQ(Installed(), (std::vector<std::string>{"quill.txt", "help.txt"}));
}

TEST_F(UnattendedTest, ASwitchThePackageCannotTakeInstallsNothing) {
  const std::string log = std::string(kDownloads) + "refused.txt";
  const struct {
    std::string switches;
    const char* account;  // the line the account holds, or null when there is none
  } cases[] = {
      {"/S /COMPONENTS=Quill,Extras /LOG=" + log, "This package has no component \"Extras\"."},
      {"/S /FOLDER:%CACHE%=C:\\Cache /LOG=" + log, "This package has no folder %CACHE%."},
      {"/S /FIELD1=Ann /LOG=" + log, "/FIELD1: this setup asks for no such field."},
      {"/S /D=Quill", nullptr},
      {"/S /S", nullptr},
      {"/S /LOG=C:\\No Such Folder\\a.txt", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    DeleteFileA(log.c_str());
    const TWatchedRun run = RunWatched(SetupExe, c.switches);
    EXPECT_EQ(run.ExitCode, 1639u);
    EXPECT_EQ(run.WindowsSeen, 0);
    EXPECT_FALSE(FolderExists(kTarget));
    EXPECT_FALSE(FolderExists("C:\\Program Files\\Quill"));
    // No log was made: the builder's key (which the rights check makes at every start) names none.
    EXPECT_NE(
        StringValue(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", "Quill").rfind("(no ", 0),
        std::string::npos);
    if (c.account) {
      EXPECT_NE(ReadWholeFile(log).find(c.account), std::string::npos);
    }
  }
}

TEST_F(UnattendedTest, AFileInUseEndsWithTheRestartCodeAndRestartsOnlyWithTheSwitch) {
  // quill.txt is there already and held open: its new copy waits for the next restart.
  const struct {
    const char* switches;
    bool restarts;
  } cases[] = {{"", false}, {"/NORESTART", false}, {"/RESTART", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    WriteWithFolders(Target("quill.txt"), "the copy in use");
    HANDLE held = CreateFileA(Target("quill.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const TWatchedRun run =
        RunWatched(SetupExe, std::string("/S ") + c.switches + " /D=" + kTarget);
    CloseHandle(held);
    EXPECT_EQ(run.ExitCode, DWORD(vantro::TSetupExit::RestartNeeded));
    EXPECT_EQ(run.WindowsSeen, 0);
    if (c.restarts) {
      // Wine's restart carries out the replacement that waits for it.
      EXPECT_TRUE(WaitUntil([&] { return PendingReplacement(Target("quill.txt")).empty(); },
                            std::chrono::seconds(60)))
          << "the restart did not happen";
    } else {
      EXPECT_FALSE(PendingReplacement(Target("quill.txt")).empty());
      EXPECT_EQ(ReadWholeFile(Target("quill.txt")), "the copy in use");
      RestartSystem();
    }
    EXPECT_EQ(ReadWholeFile(Target("quill.txt")), "content of quill.txt");
  }
}

TEST_F(UnattendedTest, VolumesBesideSetupExeAreReadAndAMissingOneEndsTheRunAsAborted) {
  // One stored file across three volumes; volume 1 also holds the stub and the engine.
  const size_t programs = ReadWholeFile(BuildFile("setup-programs\\SetupStub.exe")).size() +
                          ReadWholeFile(BuildFile("setup-programs\\Setup.exe")).size();
  const int32_t volumeSize = static_cast<int32_t>(programs + 200000);
  std::string content(2 * static_cast<size_t>(volumeSize), '\0');
  uint32_t seed = 7;
  for (char& c : content) c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  TSampleCatalog catalog;
  vantro::TFolderEntry entry;
  catalog.Def.Components.push_back({true, true, "Quill", "", {}});
  catalog.Def.Folders.push_back({"", {{"%APPFOLDER%", {}, {entry}}}, {}});
  catalog.Def.FileNames = {"stored.bin"};
  catalog.Contents = {content};
  Writer = SampleWriter(catalog);
  Writer.Script.AppFolder = "C:\\Program Files\\Quill";
  Writer.VolumeSize = volumeSize;
  vantroit::MakeSetupExe(Writer,
                         vantroit::LoadSetupPrograms(BuildFile("setup-programs\\SetupStub.exe"),
                                                     BuildFile("setup-programs\\Setup.exe")));
  Writer.Write(SetupExe);
  const std::string third = std::string(kDownloads) + "SETUP.003";
  ASSERT_TRUE(FileExists(third));

  // Nobody can bring the third volume: the run ends as Cancel at its prompt would.
  const std::string moved = std::string(kDownloads) + "elsewhere.003";
  ASSERT_TRUE(MoveFileA(third.c_str(), moved.c_str()));
  const std::string log = std::string(kDownloads) + "volumes.txt";
  TWatchedRun run = RunWatched(SetupExe, "/S /LOG=" + log + " /D=" + kTarget);
  EXPECT_EQ(run.ExitCode, DWORD(vantro::TSetupExit::Aborted));
  EXPECT_EQ(run.WindowsSeen, 0);
  const std::string account = ReadWholeFile(log);
  EXPECT_NE(account.find("Error: a volume is missing: "), std::string::npos) << account;
  EXPECT_NE(account.find("SETUP.003"), std::string::npos) << account;
  EXPECT_FALSE(FileExists(Target("stored.bin")));
  EXPECT_TRUE(FileExists(Target("Vantro.log")));

  // With every volume beside it, the file comes whole.
  ASSERT_TRUE(MoveFileA(moved.c_str(), third.c_str()));
  run = RunWatched(SetupExe, std::string("/S /D=") + kTarget);
  EXPECT_EQ(run.ExitCode, 0u);
  EXPECT_TRUE(ReadWholeFile(Target("stored.bin")) == content);
}

}  // namespace

// Signed after the build (a certificate made for the test; then nested with a second one, as a
// re-signing adds one): the stub's check passes, since signing changes only what it leaves out,
// the engine finds its package and installs, and the signatures verify. Cut short after signing,
// the file is refused by the stub.
TEST_F(UnattendedTest, SignedWithTestCertificatesItInstallsAndVerifies) {
  const std::string downloads = HostPath(kDownloads);
  const std::string output = std::string(kDownloads) + "tool.txt";
  for (const char* name : {"first", "second"})
    ASSERT_EQ(RunHost("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Vantro-Test-" +
                          std::string(name) + " -keyout " + downloads + name + ".key -out " +
                          downloads + name + ".crt",
                      output),
              0)
        << ReadWholeFile(output);
  const std::string unsignedExe = std::string(kDownloads) + "UNSIGNED.EXE";
  ASSERT_TRUE(MoveFileA(SetupExe.c_str(), unsignedExe.c_str()));
  const std::string host = downloads + "UNSIGNED.EXE";
  ASSERT_EQ(RunHost("osslsigncode sign -certs " + downloads + "first.crt -key " + downloads +
                        "first.key -n Quill -in " + host + " -out " + downloads + "ONCE.EXE",
                    output),
            0)
      << ReadWholeFile(output);
  ASSERT_EQ(RunHost("osslsigncode sign -nest -certs " + downloads + "second.crt -key " + downloads +
                        "second.key -in " + downloads + "ONCE.EXE -out " + downloads + "TWICE.EXE",
                    output),
            0)
      << ReadWholeFile(output);
  const std::string whole = ReadWholeFile(unsignedExe);

  for (const auto& [name, signatures] : {std::pair{"ONCE.EXE", 1}, std::pair{"TWICE.EXE", 2}}) {
    SCOPED_TRACE(name);
    const std::string exe = std::string(kDownloads) + name;
    const std::string signedBytes = ReadWholeFile(exe);
    ASSERT_GT(signedBytes.size(), whole.size());
    ASSERT_EQ(RunHost("cat " + downloads + "first.crt " + downloads + "second.crt >" + downloads +
                          "both.crt && osslsigncode verify -CAfile " + downloads + "both.crt -in " +
                          downloads + name,
                      output),
              0)
        << ReadWholeFile(output);
    EXPECT_NE(
        ReadWholeFile(output).find("Number of verified signatures: " + std::to_string(signatures)),
        std::string::npos)
        << ReadWholeFile(output);
    const TWatchedRun run = RunWatched(exe, "/S /D=" + std::string(kTarget));
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_EQ(run.WindowsSeen, 0);
    EXPECT_EQ(Installed(), (std::vector<std::string>{"quill.txt", "help.txt"}));
    for (const std::string& file : Installed()) DeleteFileA(Target(file).c_str());
  }

  // The signed file cut into what it held before signing: the stub's one message.
  const std::string cut = std::string(kDownloads) + "CUT.EXE";
  std::ofstream(cut, std::ios::binary | std::ios::trunc)
      << ReadWholeFile(std::string(kDownloads) + "ONCE.EXE").substr(0, whole.size() - 1);
  TProcess refused = TProcess::Start(cut, {"/S", "/D=" + std::string(kTarget)});
  const TMessageBox box = refused.WaitForMessageBox();
  EXPECT_NE(box.Text.find(" is damaged: "), std::string::npos) << box.Text;
  Press(box, IDOK);
  EXPECT_EQ(refused.WaitForExit(), DWORD(vantro::TSetupExit::Damaged));
  EXPECT_TRUE(Installed().empty());
}
