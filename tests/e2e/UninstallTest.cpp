// UnVantro.exe on a real prefix: an installation is laid down the way a run leaves it (files,
// shared counts, registry values, a file type changed, the uninstall registration, the log written
// by the log writer, the uninstaller in the Windows folder), then removed through the window or
// with /S, and the prefix compared with its state before.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>

#include "E2E.h"
#include "SetupRun.h"
#include "model/InstallLog.h"
#include "model/InstallLogReader.h"
#include "shared/Sha256.h"
#include "shared/VantroTypes.h"
#include "support/PrefixSnapshot.h"
#include "support/UnixLink.h"
#include "uninstall/UninstallCommand.h"
#include "uninstall/UninstallIds.h"

using namespace vantro::e2e;
using vantro::TUninstallExit;

namespace {

const char kApp[] = "C:\\Program Files\\Quill Demo";
// The machine's program menu, as the shell names it.
const std::string kMenu = [] {
  char data[MAX_PATH] = {};
  DWORD size = sizeof data - 1;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                    KEY_READ, &key) == ERROR_SUCCESS) {
    RegQueryValueExA(key, "Common Programs", nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                     &size);
    RegCloseKey(key);
  }
  return std::string(data) + "\\Quill Demo";
}();
const char kShared[] = "C:\\Program Files\\Common Files\\Bexlow\\shared.dll";
const char kSharedDlls[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

// A missing key, a missing value and an empty value all give an empty string, so a comparison with
// "" cannot tell them apart. An empty name reads the key's default value.
std::string GetString(HKEY root, const std::string& key, const std::string& name) {
  char data[1024] = {};
  // One byte is held back from the size, so at most 1023 bytes are read and the zeroed last byte
  // still ends the string when the stored data has no terminator.
  DWORD size = sizeof data - 1;
  HKEY k = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
  RegQueryValueExA(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(k);
  return data;
}

// Raises the count the way a run counts a shared file: a new one starts at 1.
void CountUse(const std::string& path) { SetSharedCount(path, SharedCount(path).value_or(0) + 1); }

// A file type that some other program registered before any of ours: the removal must put its
// description and command back.
void EarlierAssociation();

// What a machine holds before any product of ours: the builder key that the setup's start-up
// writes before it installs anything, the system's shared-file counters, another program's
// file type.
void MachineBefore() {
  SetStringValue(HKEY_LOCAL_MACHINE, vantro::kBuilderKey, "Setup", "C:\\windows\\Setup.exe");
  HKEY k = nullptr;
  RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                  nullptr);
  RegCloseKey(k);
  EarlierAssociation();
}

// The extension's default value names a class, and the class holds the description and command.
// Install changes the values under the class and leaves the link from ".qdoc" alone. Running this
// twice before a takeover is harmless, since it writes the same values again.
void EarlierAssociation() {
  SetStringValue(HKEY_CLASSES_ROOT, ".qdoc", "", "OtherApp.Document");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Document", "", "Other document");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Document\\shell\\open\\command", "",
                 "\"C:\\Other\\other.exe\" \"%1\"");
}

// Log differs per product and is the argument the uninstaller needs. Uninstaller is one path
// shared by all products, which is why it carries a use count.
struct TInstalled {
  std::string Log;
  std::string Uninstaller;
};

// One product installed by hand, with its log. The product Quill also takes over the ".qdoc"
// type of EarlierAssociation: its description and open command, and a print verb of its own.
// logCommand: the log's head names a clean-up program of the product's (tests/fixtures/logcommand)
// with parameters, and the run's record holds that program's digest.
TInstalled Install(const std::string& product, const std::vector<std::string>& extraLogLines = {},
                   bool logCommand = false) {
  const std::string app = std::string(kApp) + "\\" + product;
  const std::string own = WindowsFile("UnVantro.exe");
  CopyFileA(BuildFile("UnVantro.exe").c_str(), own.c_str(), FALSE);
  CountUse(own);
  std::vector<std::string> files = {
      own,     app + "\\bin\\quill.exe",        app + "\\docs\\guide.txt",
      kShared, kMenu + "\\" + product + ".lnk", kMenu + "\\Site.url"};
  for (size_t i = 1; i < files.size(); ++i) WriteWithFolders(files[i], product);
  const std::string program = app + "\\bin\\clean up.exe";
  if (logCommand) {
    CopyFileA(BuildFile("tests\\fixtures\\logcommand\\LogCommand.exe").c_str(), program.c_str(),
              FALSE);
    files.push_back(program);
  }
  CountUse(kShared);
  const std::string settings = "Software\\Bexlow Demo\\" + product + "\\Settings";
  SetStringValue(HKEY_CURRENT_USER, settings, "Window", "10,10");
  SetStringValue(HKEY_CURRENT_USER, "Software\\Bexlow Demo\\" + product + "\\Recent\\List", "1",
                 "a");
  const std::string logPath = app + "\\Vantro.log";
  SetStringValue(HKEY_LOCAL_MACHINE, vantro::kBuilderKey, product, logPath);
  const std::string uninstallKey = std::string(vantro::kUninstallKey) + product;
  SetStringValue(HKEY_LOCAL_MACHINE, uninstallKey, "DisplayName", "Bexlow " + product + " 1.0");
  SetStringValue(HKEY_LOCAL_MACHINE, uninstallKey, "UninstallString", own + " \"" + logPath + "\"");

  vantro::TLogHead head;
  head.ProductTitle = "Bexlow " + product + " 1.0";
  head.ReleaseDate = 46000;
  head.PublisherName = "Bexlow";
  head.ProductName = product;
  head.ProductVersion = "1.0";
  if (logCommand) head.CommandLine = vantro::LogCommandLine(program, "/all \"x y\"");
  head.Folders = {{"%APPFOLDER%", "Program folder", app, false},
                  {"%APPMENU%", "Program menu", kMenu, false}};
  head.UninstallerTexts = {"Uninstall %s",
                           "Do you want to remove this product from your computer?",
                           "Removing the product...",
                           "Files in use are removed when you restart your computer.",
                           "The product was removed from your computer.",
                           "These items were left in place:"};
  vantro::TRegistryLog registry;
  registry.Add("HKEY_CURRENT_USER\\" + settings + "\tWindow");
  registry.Add("HKEY_CURRENT_USER\\Software\\Bexlow Demo\\" + product + "\\Recent\t*");
  for (const std::string& line : vantro::UninstallRegistration(product, own, logPath).RegistryLines)
    registry.Add(line);
  vantro::TStringLogSink sink;
  vantro::TInstallLogWriter log(sink);
  log.WriteHead(head);
  for (const std::string& f : files) log.AppendPath(f);
  for (const std::string& line : extraLogLines) log.AppendPath(line);
  log.WriteRegistrySection(registry);
  if (product == "Quill") {
    EarlierAssociation();
    const std::string txtClass = GetString(HKEY_CLASSES_ROOT, ".qdoc", "");
    const std::string oldDescription = GetString(HKEY_CLASSES_ROOT, txtClass, "");
    const std::string oldOpen =
        GetString(HKEY_CLASSES_ROOT, txtClass + "\\shell\\open\\command", "");
    const std::string open = "\"" + app + "\\bin\\quill.exe\" \"%1\"";
    const std::string print = "\"" + app + "\\bin\\quill.exe\" /p \"%1\"";
    SetStringValue(HKEY_CLASSES_ROOT, txtClass, "", "Quill text");
    SetStringValue(HKEY_CLASSES_ROOT, txtClass + "\\shell\\open\\command", "", open);
    SetStringValue(HKEY_CLASSES_ROOT, txtClass + "\\shell\\print\\command", "", print);
    for (const std::string& line : {std::string(".qdoc"), oldDescription, std::string("Quill text"),
                                    std::string(), std::string(), std::string("open"), oldOpen,
                                    open, std::string("print"), std::string(), print})
      log.WriteFileTypeLine(line);
    log.EndFileTypeRecord();
  }
  log.Close();
  WriteWithFolders(logPath, sink.Text);
  // The run records the log's digest where only administrators write.
  SetStringValue(HKEY_LOCAL_MACHINE, vantro::kLogDigestKey, product,
                 vantro::Sha256Hex(sink.Text) +
                     (logCommand ? " " + vantro::Sha256Hex(ReadWholeFile(program)) : ""));
  return {logPath, own};
}

// Whether the file's deletion waits for the restart, whatever form of its path was given.
bool GoesAtRestart(const std::string& path) {
  if (PendingAtRestart(path)) return true;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                    KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  // The buffer starts as zeros, so when the value does not exist the search below finds nothing
  // and the answer is false.
  std::string data(65536, '\0');
  DWORD size = DWORD(data.size());
  RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, nullptr,
                   reinterpret_cast<BYTE*>(data.data()), &size);
  RegCloseKey(key);
  return data.find("\\??\\" + path + std::string(1, '\0')) != std::string::npos;
}

TProcess StartUninstaller(const std::vector<std::string>& args) {
  // The system starts the copy in the Windows folder through the stored command line.
  return TProcess::Start(WindowsFile("UnVantro.exe"), args);
}

DWORD RunSilently(const std::string& log) {
  return StartUninstaller({"/S", log}).WaitForExit(std::chrono::seconds(60));
}

TEST(Uninstall, TheWindowAsksRemovesAndTellsAndThePrefixIsAsBefore) {
  MachineBefore();
  const auto before = vantro::testing::Snapshot();
  const TInstalled quill = Install("Quill");
  // Shows that the snapshot notices an installation; without this, the empty difference at the end
  // could also come from a snapshot that sees nothing.
  ASSERT_NE(vantro::testing::Difference(before, vantro::testing::Snapshot()), "");

  TProcess uninstaller = StartUninstaller({quill.Log});
  const HWND window = uninstaller.WaitForWindow("TFormUninstall", "Uninstall Bexlow Quill 1.0");
  TMessageBox question = uninstaller.WaitForMessageBox();
  EXPECT_EQ(question.Caption, "Uninstall Bexlow Quill 1.0");
  EXPECT_EQ(question.Text, "Do you want to remove this product from your computer?");
  EXPECT_EQ(ControlText(window, vantro::uninstall_ids::LabelAction), "Bexlow Quill 1.0");
  SaveShot("uninstall-confirm");
  Press(question, IDYES);
  // The next box once this one has gone.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question.Handle); }));
  const TMessageBox done = uninstaller.WaitForMessageBox();
  EXPECT_EQ(done.Text, "The product was removed from your computer.");
  SaveShot("uninstall-done");
  Press(done, IDOK);
  EXPECT_EQ(uninstaller.WaitForExit(), DWORD(TUninstallExit::Removed));

  // Only the running uninstaller's own file waits, for the restart.
  EXPECT_TRUE(GoesAtRestart(quill.Uninstaller));
  // The uninstaller's file is still on disk until here, so comparing before the restart would
  // report it as a difference.
  RestartSystem();
  EXPECT_EQ(vantro::testing::Difference(before, vantro::testing::Snapshot()), "");
}

TEST(Uninstall, AnsweringNoRemovesNothing) {
  const TInstalled quill = Install("Quill");
  // The baseline is the installed state, taken after Install, so MachineBefore is not needed here.
  const auto installed = vantro::testing::Snapshot();
  TProcess uninstaller = StartUninstaller({quill.Log});
  Press(uninstaller.WaitForMessageBox(), IDNO);
  EXPECT_EQ(uninstaller.WaitForExit(), DWORD(TUninstallExit::Declined));
  EXPECT_EQ(vantro::testing::Difference(installed, vantro::testing::Snapshot()), "");
}

TEST(Uninstall, TheWindowIsPlacedAtTheScreensDpi) {
  const TInstalled quill = Install("Quill");
  const TPerMonitorThread aware;
  SetPrefixDpi(144);
  TProcess uninstaller = StartUninstaller({quill.Log});
  const HWND window = uninstaller.WaitForWindow("TFormUninstall", "Uninstall Bexlow Quill 1.0");
  TMessageBox question = uninstaller.WaitForMessageBox();
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 129);
  const RECT label = Control(window, vantro::uninstall_ids::LabelAction).Bounds;
  EXPECT_EQ(label.left, 18);
  EXPECT_EQ(label.top, 18);
  EXPECT_EQ(label.right, 582);
  EXPECT_EQ(label.bottom, 63);
  const RECT gauge = Control(window, vantro::uninstall_ids::GaugeProgress).Bounds;
  EXPECT_EQ(gauge.top, 75);
  EXPECT_EQ(gauge.bottom, 108);
  SaveShot("scaled-144-uninstall");
  Press(question, IDNO);
  EXPECT_EQ(uninstaller.WaitForExit(), DWORD(TUninstallExit::Declined));
  SetPrefixDpi(96);
}

TEST(Uninstall, SilentlyTwoProductsSharingAFileLeaveItUntilTheSecondGoes) {
  MachineBefore();
  const auto before = vantro::testing::Snapshot();
  const TInstalled quill = Install("Quill");
  const TInstalled ink = Install("Ink");
  // Both counts go 1, then 2 as the products are installed. The first removal brings them to 1 and
  // both files stay; the second uses them up, so the shared file goes at once and the uninstaller
  // waits for the restart.
  EXPECT_EQ(SharedCount(kShared), 2u);
  EXPECT_EQ(SharedCount(quill.Uninstaller), 2u);

  EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::Removed));
  EXPECT_TRUE(FileExists(kShared));
  EXPECT_EQ(SharedCount(kShared), 1u);
  EXPECT_FALSE(FileExists(quill.Log));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, vantro::kBuilderKey, "Quill"), "");
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, vantro::kBuilderKey, "Ink"), ink.Log);
  EXPECT_FALSE(GoesAtRestart(quill.Uninstaller)) << "the second product still counts it";

  EXPECT_EQ(RunSilently(ink.Log), DWORD(TUninstallExit::Removed));
  EXPECT_FALSE(FileExists(kShared));
  EXPECT_TRUE(GoesAtRestart(ink.Uninstaller));
  RestartSystem();
  EXPECT_EQ(vantro::testing::Difference(before, vantro::testing::Snapshot()), "");
}

TEST(Uninstall, SilentlyAFileInUseGoesAtTheRestartAndARefusedLineStays) {
  const TInstalled quill =
      Install("Quill", {"C:\\windows\\*.*", "C:\\windows\\system32\\", "..\\..\\windows\\win.ini"});
  const std::string busy = std::string(kApp) + "\\Quill\\bin\\quill.exe";
  {
    const HANDLE open = CreateFileA(busy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::Left));
    CloseHandle(open);
  }
  EXPECT_TRUE(FileExists(WindowsFile("win.ini")));
  EXPECT_TRUE(FileExists(busy)) << "in use: not removed now";
  // The refused lines stay in the log, and the registration with them.
  EXPECT_EQ(vantro::ReadInstallLog(ReadWholeFile(quill.Log)).Files,
            (std::vector<std::string>{quill.Uninstaller, "C:\\windows\\*.*",
                                      "C:\\windows\\system32\\", "..\\..\\windows\\win.ini"}));
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, vantro::kBuilderKey, "Quill"), quill.Log);
  EXPECT_TRUE(GoesAtRestart(busy));
  RestartSystem();
  EXPECT_FALSE(FileExists(busy));

  const TInstalled ink = Install("Ink");
  const std::string inkBusy = std::string(kApp) + "\\Ink\\docs\\guide.txt";
  const HANDLE open = CreateFileA(inkBusy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(open, INVALID_HANDLE_VALUE);
  EXPECT_EQ(RunSilently(ink.Log), DWORD(TUninstallExit::AtRestart));
  CloseHandle(open);
}

// Something that cannot go yet keeps the installation's record: the log holds exactly what is
// left, the registration stays, and once the cause is gone a second run finishes the job.
TEST(Uninstall, APartialUninstallKeepsALogOfWhatIsLeftAndRunsAgainToCompletion) {
  MachineBefore();
  const auto before = vantro::testing::Snapshot();
  const TInstalled quill = Install("Quill");
  const std::string guide = std::string(kApp) + "\\Quill\\docs\\guide.txt";
  SetFileAttributesA(guide.c_str(), FILE_ATTRIBUTE_READONLY);

  EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::Left));
  EXPECT_TRUE(FileExists(guide));
  EXPECT_FALSE(FileExists(std::string(kApp) + "\\Quill\\bin\\quill.exe"));
  const vantro::TInstallLogData left = vantro::ReadInstallLog(ReadWholeFile(quill.Log));
  EXPECT_EQ(left.Files, (std::vector<std::string>{quill.Uninstaller, guide}));
  EXPECT_EQ(left.RegistryLines.size(), 4u) << "the registration's lines alone";
  EXPECT_TRUE(left.FileTypes.empty());
  EXPECT_EQ(GetString(HKEY_LOCAL_MACHINE, vantro::kBuilderKey, "Quill"), quill.Log);
  EXPECT_NE(GetString(HKEY_LOCAL_MACHINE, std::string(vantro::kUninstallKey) + "Quill",
                      "UninstallString"),
            "");
  EXPECT_FALSE(GoesAtRestart(quill.Uninstaller)) << "it is needed for the next run";

  SetFileAttributesA(guide.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::Removed));
  EXPECT_TRUE(GoesAtRestart(quill.Uninstaller));
  RestartSystem();
  EXPECT_EQ(vantro::testing::Difference(before, vantro::testing::Snapshot()), "");
}

// The log lies where users may write: one changed or added line and it is no longer the log the
// installation wrote, and nothing at all is removed.
TEST(Uninstall, AnEditedLogRemovesNothingAndSaysWhy) {
  const TInstalled quill = Install("Quill");
  const std::string authentic = ReadWholeFile(quill.Log);
  const std::string victim = WindowsFile("system32\\victim.dll");
  WriteWithFolders(victim, "x");
  std::string changed = authentic;
  const std::string guide = std::string(kApp) + "\\Quill\\docs\\guide.txt";
  changed.replace(changed.find(guide), guide.size(), victim);
  std::string added = authentic;
  added.insert(added.find("%%%\r\n"), victim + "\r\n");
  for (const std::string& text : {changed, added}) {
    WriteWithFolders(quill.Log, text);
    const auto installed = vantro::testing::Snapshot();
    EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::NotAuthentic));
    EXPECT_EQ(vantro::testing::Difference(installed, vantro::testing::Snapshot()), "");
    EXPECT_TRUE(FileExists(victim));
  }
  const auto installed = vantro::testing::Snapshot();
  TProcess uninstaller = StartUninstaller({quill.Log});
  const TMessageBox box = uninstaller.WaitForMessageBox();
  EXPECT_NE(box.Text.find("is not the one the installation wrote"), std::string::npos) << box.Text;
  EXPECT_NE(box.Text.find("Nothing was removed"), std::string::npos) << box.Text;
  EXPECT_TRUE(box.ErrorIcon);
  Press(box, IDOK);
  EXPECT_EQ(uninstaller.WaitForExit(), DWORD(TUninstallExit::NotAuthentic));
  EXPECT_EQ(vantro::testing::Difference(installed, vantro::testing::Snapshot()), "");

  // Without its recorded digest even the authentic text is not acted on.
  WriteWithFolders(quill.Log, authentic);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, vantro::kLogDigestKey, 0, KEY_SET_VALUE, &key),
            ERROR_SUCCESS);
  RegDeleteValueA(key, "Quill");
  RegCloseKey(key);
  EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::NotAuthentic));
  EXPECT_TRUE(FileExists(guide));
}

// A link put in place of one of the installation's folders leads nowhere: the files behind it
// stay, and the uninstall says what it left.
TEST(Uninstall, ALinkInPlaceOfALoggedFolderLeavesItsTargetsFilesInPlace) {
  const TInstalled quill = Install("Quill");
  const std::string docs = std::string(kApp) + "\\Quill\\docs";
  const std::string elsewhere = "C:\\Precious";
  WriteWithFolders(elsewhere + "\\guide.txt", "precious");
  DeleteFileA((docs + "\\guide.txt").c_str());
  ASSERT_TRUE(RemoveDirectoryA(docs.c_str()));
  ASSERT_TRUE(vantro::testsupport::MakeUnixLink(docs, elsewhere));
  ASSERT_TRUE(FileExists(docs + "\\guide.txt"));

  EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::Left));
  EXPECT_EQ(ReadWholeFile(elsewhere + "\\guide.txt"), "precious");
  EXPECT_FALSE(FileExists(std::string(kApp) + "\\Quill\\bin\\quill.exe"));
  EXPECT_EQ(vantro::ReadInstallLog(ReadWholeFile(quill.Log)).Files,
            (std::vector<std::string>{quill.Uninstaller, docs + "\\guide.txt"}));
}

// The product's own clean-up program runs first, with its parameters and from its folder; only
// with an authentic log, and only when it is still the program the run installed.
TEST(Uninstall, TheLogCommandRunsFirstAndOnlyAsTheRunInstalledIt) {
  const std::string marker = "Software\\Vantro Tests\\LogCommand";
  const std::string bin = std::string(kApp) + "\\Quill\\bin";
  {
    const TInstalled quill = Install("Quill", {}, true);
    std::string edited = ReadWholeFile(quill.Log);
    edited.insert(edited.find("%%%\r\n"), WindowsFile("win.ini") + "\r\n");
    const std::string authentic = ReadWholeFile(quill.Log);
    WriteWithFolders(quill.Log, edited);
    EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::NotAuthentic));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, marker, "CommandLine"), "") << "run for an edited log";
    // The program changed since the run: the removal goes on without it.
    WriteWithFolders(quill.Log, authentic);
    std::ofstream(bin + "\\clean up.exe", std::ios::binary | std::ios::app) << "changed";
    EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::Removed));
    EXPECT_EQ(GetString(HKEY_CURRENT_USER, marker, "CommandLine"), "") << "a changed program ran";
    EXPECT_FALSE(FileExists(bin + "\\clean up.exe"));
  }
  const TInstalled quill = Install("Quill", {}, true);
  EXPECT_EQ(RunSilently(quill.Log), DWORD(TUninstallExit::Removed));
  EXPECT_EQ(GetString(HKEY_CURRENT_USER, marker, "CommandLine"),
            "\"" + bin + "\\clean up.exe\" /all \"x y\"");
  EXPECT_EQ(lstrcmpiA(GetString(HKEY_CURRENT_USER, marker, "Folder").c_str(), bin.c_str()), 0);
  EXPECT_FALSE(FileExists(bin + "\\clean up.exe"));
}

TEST(Uninstall, AWrongStartRemovesNothing) {
  const TInstalled quill = Install("Quill");
  const std::string notOurs = "C:\\notes.log", otherFormat = "C:\\format2.log";
  // The text looks like a log and names a file that really exists, so an uninstaller that acted on
  // it would show up in the final comparison.
  WriteWithFolders(notOurs, "[Log]\r\n" + std::string(kShared) + "\r\n");
  std::string text = ReadWholeFile(quill.Log);
  // Changes the first line that holds only "1" to "7". The 5 characters replaced are that digit
  // and the line breaks on both sides, so the rest of the log stays as written.
  text.replace(text.find("\r\n1\r\n"), 5, "\r\n7\r\n");
  WriteWithFolders(otherFormat, text);
  // Taken after the two extra logs are written, so they belong to the baseline.
  const auto installed = vantro::testing::Snapshot();
  const struct {
    std::vector<std::string> args;
    TUninstallExit exit;
  } cases[] = {
      {{"/S"}, TUninstallExit::BadCommandLine},
      {{"/S", quill.Log, "extra"}, TUninstallExit::BadCommandLine},
      {{"/S", "C:\\missing.log"}, TUninstallExit::LogUnreadable},
      {{"/S", notOurs}, TUninstallExit::NotALog},
      {{"/S", otherFormat}, TUninstallExit::UnknownFormat},
  };
  // The last argument labels a failure, so each case in this table needs at least one; the start
  // without arguments is therefore in the table of boxes.
  for (const auto& c : cases)
    EXPECT_EQ(StartUninstaller(c.args).WaitForExit(), DWORD(c.exit)) << c.args.back();

  // Without /S each says so in a box.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } boxes[] = {
      {{}, "installation log"},
      {{"C:\\missing.log"}, "C:\\missing.log"},
      {{notOurs}, "is not an installation log"},
      {{otherFormat}, "format 7"},
  };
  for (const auto& c : boxes) {
    TProcess uninstaller = StartUninstaller(c.args);
    const TMessageBox box = uninstaller.WaitForMessageBox();
    EXPECT_NE(box.Text.find(c.says), std::string::npos) << box.Text;
    EXPECT_TRUE(box.ErrorIcon);
    Press(box, IDOK);
    // Waits for the process to end, so that the next start and the final comparison do not overlap
    // with it. The exit code is not checked here.
    uninstaller.WaitForExit();
  }
  // One comparison covers all nine starts, silent and with a box.
  EXPECT_EQ(vantro::testing::Difference(installed, vantro::testing::Snapshot()), "");
}

}  // namespace
