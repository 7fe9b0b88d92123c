// The demo package as its author builds it and a user installs and removes it: built from
// examples/demo/project.toml by this build's vantroit.exe, installed with Setup.exe through the
// wizard and found file by file against the folders it was taken from, then removed by
// UnVantro.exe, started with the command line the uninstall registration stores, and the prefix
// compared with its state before the installation. Its support DLL (examples/support-dll/) is
// followed through its trace, which it writes with OutputDebugStringA, and through what it does.
#include <windows.h>
#include <gtest/gtest.h>
#include <shellapi.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "E2E.h"
#include "SetupRun.h"
#include "model/InstallLog.h"
#include "model/InstallLogReader.h"
#include "package/ByteSource.h"
#include "pages/ControlIds.h"
#include "shared/SetupExit.h"
#include "support/PrefixSnapshot.h"
#include "uninstall/UninstallCommand.h"
#include "uninstall/UninstallIds.h"
#include "vantroit/writer/PackageReport.h"

using namespace vantro::e2e;
using std::chrono::seconds;
using vantro::TUninstallExit;
namespace ids = vantro::ids;

namespace {

const std::string kDemo = VANTRO_DEMO_DIR;
const std::string kApp = "C:\\Program Files\\Vantro Demo";
const std::string kCommon = "C:\\Program Files\\Common Files\\Bexlow";
const std::string kTitle = "Bexlow Sample Software Vantro Demo 1.0";
const std::string kProgram = kApp + "\\VantroDemo.exe";
const std::string kData = "C:\\ProgramData\\Vantro Demo";
const std::string kRegistration = "Software\\Bexlow\\Vantro Demo\\Registration";
// The demo program's line that says what it was started with (examples/demo/program/).
constexpr int kDemoStartedWith = 101;
// How the demo's support DLL begins its trace lines.
const std::string kTrace = "VantroDemoSupport: ";
// A serial number the demo's support DLL takes (its last digit checks the others).
const std::string kSerial = "2026-1228";

// Every file below a folder, by its path below it, with its content.
void CollectTree(const std::string& folder, const std::string& below,
                 std::map<std::string, std::string>& out) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name == "." || name == "..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CollectTree(folder + "\\" + name, below + name + "\\", out);
    else
      out[below + name] = ReadWholeFile(folder + "\\" + name);
  } while (FindNextFileA(search, &found));
  FindClose(search);
}

std::map<std::string, std::string> Tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  CollectTree(folder, "", files);
  return files;
}

// The package, built where the installation will not look (the prefix's own drive, so that tests
// running side by side do not share it).
std::string BuildDemoPackage() {
  CreateDirectoryA("C:\\Vantro Packages", nullptr);
  const std::string package = "C:\\Vantro Packages\\demo.pkg";
  TProcess vantroit = TProcess::Start(BuildFile("vantroit.exe"), {"build", kDemo + "\\project.toml",
                                                                  "--package-only", "-o", package});
  EXPECT_EQ(vantroit.WaitForExit(seconds(120)), 0u) << "vantroit build failed";
  return package;
}

// The demo's .dmo type, which some other program registered before: the installation takes over
// its class, and the removal must put its description, icon and command back.
void EarlierAssociation() {
  SetStringValue(HKEY_CLASSES_ROOT, ".dmo", "", "OtherApp.Document");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Document", "", "Other document");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Document\\DefaultIcon", "", "C:\\Other\\other.exe,1");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Document\\shell\\open\\command", "",
                 "\"C:\\Other\\other.exe\" \"%1\"");
}

// The value "Setup" that Setup.exe writes under the builder's key at every start, before it
// installs anything and outside any log, written here as Setup will write it.
void SetupsOwnValue() {
  SetStringValue(HKEY_LOCAL_MACHINE, vantro::kBuilderKey, "Setup", PrefixTempFile("Setup.exe"));
}

bool Shown(HWND window, int id) {
  const TControl control = Control(window, id);
  return control.Visible && control.Enabled;
}

bool OnIdentityPage(HWND window) {
  return reinterpret_cast<uintptr_t>(GetPropA(window, ids::PageProperty)) ==
         static_cast<uintptr_t>(vantro::TSetupPage::Identity) + 1;
}

// The edits of the identity page, top to bottom.
std::vector<TControl> IdentityEdits(HWND window) {
  std::vector<TControl> edits;
  for (const TControl& control : Controls(window))
    if (control.Id >= ids::FirstRunTimeId && control.Id <= ids::LastRunTimeId &&
        control.Class == "Edit" && control.Visible)
      edits.push_back(control);
  std::sort(edits.begin(), edits.end(),
            [](const TControl& a, const TControl& b) { return a.Bounds.top < b.Bounds.top; });
  return edits;
}

std::vector<std::string> IdentityTexts(HWND window) {
  std::vector<std::string> texts;
  for (const TControl& edit : IdentityEdits(window)) texts.push_back(edit.Text);
  return texts;
}

void EnterIdentity(HWND window, const std::vector<std::string>& texts) {
  const std::vector<TControl> edits = IdentityEdits(window);
  ASSERT_EQ(edits.size(), texts.size());
  for (size_t i = 0; i < edits.size(); ++i) SetText(window, edits[i].Id, texts[i]);
}

// The uninstaller's path and the log's, from the command line the registration stores.
struct TRegisteredCommand {
  std::string Program;
  std::string Log;
};
TRegisteredCommand RegisteredUninstall() {
  const std::string line = StringValue(
      HKEY_LOCAL_MACHINE, std::string(vantro::kUninstallKey) + "Vantro Demo", "UninstallString");
  const size_t quote = line.find(" \"");
  if (quote == std::string::npos || line.back() != '"') return {line, ""};
  return {line.substr(0, quote), line.substr(quote + 2, line.size() - quote - 3)};
}

class DemoTest : public testing::Test {
 protected:
  void SetUp() override {
    Package = BuildDemoPackage();
    EarlierAssociation();
    SetupsOwnValue();
    Before = vantro::testing::Snapshot();
  }

  HWND StartAndAcceptTheLicense() {
    Setup = StartSetup(Package);
    const HWND window = WaitForSetupWindow(Setup);
    WindowText(window);  // answered once the message loop runs
    Click(window, ids::BtnInstall);
    EXPECT_TRUE(WaitFor(window, [&] { return Shown(window, ids::BtnLicenseYes); }))
        << SaveShot("demo-no-license-page");
    Click(window, ids::BtnLicenseYes);
    EXPECT_TRUE(WaitFor(window, [&] { return OnIdentityPage(window); }))
        << SaveShot("demo-no-identity-page");
    return window;
  }

  // Installs as a user who takes the defaults: Install, the licence accepted, a name and a valid
  // serial number, the done page.
  HWND StartAndInstall() {
    const HWND window = StartAndAcceptTheLicense();
    EnterIdentity(window, {"Ada Lovelace", "", kSerial});
    Click(window, ids::BtnProceed);
    return window;
  }

  HWND Install() {
    const HWND window = StartAndInstall();
    EXPECT_TRUE(WaitFor(
        window, [&] { return Control(window, ids::BtnDone).Visible; }, seconds(120)))
        << SaveShot("demo-no-done-page");
    return window;
  }

  // The demo program, once it shows, is closed again so that nothing holds its file; gives the
  // line that says what it was started with.
  static std::string CloseDemoProgram() {
    HWND program = nullptr;
    if (!WaitUntil([&] { return (program = FindWindowA("TFormVantroDemo", nullptr)); })) {
      SaveShot("demo-program-not-started");
      return "(not started)";
    }
    DWORD programId = 0;
    GetWindowThreadProcessId(program, &programId);
    const TProcess started = TProcess::Open(programId);
    WaitFor(program, [&] { return IsWindowVisible(program) != FALSE; });
    const std::string startedWith = Control(program, kDemoStartedWith).Text;
    PostMessageA(program, WM_CLOSE, 0, 0);
    started.WaitForExit();
    return startedWith;
  }

  // Done opens the program menu folder and starts the program with its parameters.
  void LeaveThroughDone(HWND window, vantro::TSetupExit exit = vantro::TSetupExit::Installed) {
    Click(window, ids::BtnDone);
    EXPECT_EQ(Setup.WaitForExit(), DWORD(exit));
    EXPECT_EQ(CloseDemoProgram(), "Started with: /welcome");
  }

  // The window the shell opened on the program menu folder (a folder window of the same name
  // as the program's), once it shows.
  static HWND MenuFolderWindow() {
    HWND folder = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
      for (HWND window = FindWindowA(nullptr, "Vantro Demo"); window;
           window = FindWindowExA(nullptr, window, nullptr, "Vantro Demo"))
        if (ClassName(window) != "TFormVantroDemo" && IsWindowVisible(window))
          return (folder = window) != nullptr;
      return false;
    })) << SaveShot("demo-no-folder-window");
    return folder;
  }

  // Closes it as a user does, and waits for its program to end.
  static void CloseMenuFolderWindow() {
    const HWND folder = MenuFolderWindow();
    ASSERT_NE(folder, nullptr);
    DWORD shellId = 0;
    GetWindowThreadProcessId(folder, &shellId);
    const TProcess shell = TProcess::Open(shellId);
    PostMessageA(folder, WM_CLOSE, 0, 0);
    shell.WaitForExit();
  }

  // The prefix once the restart has carried out what waited for it, but for what the shell
  // itself keeps of its windows.
  std::string DifferenceAfterRestart() {
    RestartSystem();
    std::string kept;
    std::istringstream lines(vantro::testing::Difference(Before, vantro::testing::Snapshot()));
    for (std::string line; std::getline(lines, line);)
      if (line.find("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer") ==
          std::string::npos)
        kept += line + "\n";
    return kept;
  }

  std::string Package;
  std::map<std::string, std::string> Before;
  TProcess Setup;
};

TEST_F(DemoTest, InstallsWhatItsProjectNamesAndTheUninstallersWindowRemovesIt) {
  const HWND window = Install();
  SaveShot("demo-done-page");
  EXPECT_EQ(Control(window, ids::LabelDone).Text,
            "Vantro Demo 1.0 has been installed successfully.");

  // The folders taken from disk, file for file, and the files the project lists by name.
  EXPECT_EQ(Tree(kApp + "\\Docs"), Tree(kDemo + "\\files\\docs"));
  EXPECT_EQ(Tree(kApp + "\\Examples"), Tree(kDemo + "\\files\\examples"));
  EXPECT_EQ(ReadWholeFile(kProgram), ReadWholeFile(BuildFile("demo\\VantroDemo.exe")));
  for (const char* name : {"readme.txt", "license.txt"})
    EXPECT_EQ(ReadWholeFile(kApp + "\\" + name), ReadWholeFile(kDemo + "\\files\\" + name)) << name;
  EXPECT_EQ(FilesIn(kApp + "\\"), (std::vector<std::string>{"Vantro.log", "VantroDemo.exe",
                                                            "license.txt", "readme.txt"}));
  const std::string shared = kCommon + "\\bexlow-samples.txt";
  EXPECT_EQ(ReadWholeFile(shared), ReadWholeFile(kDemo + "\\files\\common\\bexlow-samples.txt"));
  EXPECT_EQ(SharedCount(shared), 1u);
  // In the folder the support DLL added below the common application data.
  EXPECT_EQ(ReadWholeFile(kData + "\\defaults.ini"),
            ReadWholeFile(kDemo + "\\files\\data\\defaults.ini"));

  // The log: the command line, and the program menu folder, where the shortcuts are.
  const vantro::TInstallLogData log = vantro::ReadInstallLog(ReadWholeFile(kApp + "\\Vantro.log"));
  ASSERT_EQ(log.RecordsReadTo, vantro::TLogPart::FileTypes);
  EXPECT_EQ(log.Head.CommandLine, "\"" + kProgram + "\" /uninstall");
  std::string menu;
  for (const vantro::TLogFolder& folder : log.Head.Folders)
    if (folder.Name == "%APPMENU%") menu = folder.Path;
  ASSERT_NE(menu, "");
  EXPECT_EQ(FilesIn(menu + "\\"),
            (std::vector<std::string>{"Uninstall " + kTitle + ".lnk", "Vantro Demo Guide.lnk",
                                      "Vantro Demo on the Web.url", "Vantro Demo.lnk"}));
  EXPECT_NE(ReadWholeFile(menu + "\\Vantro Demo on the Web.url")
                .find("URL=https://www.example.com/vantro-demo/"),
            std::string::npos);

  // The registry values, the earlier class taken over for the file type, the registration.
  const std::string settings = "Software\\Bexlow\\Vantro Demo";
  const struct {
    HKEY root;
    std::string key, name, value;
  } values[] = {
      {HKEY_CURRENT_USER, settings, "Greeting", "Hello from the Vantro Demo"},
      {HKEY_LOCAL_MACHINE, settings + "\\1.0", "", kProgram},
      {HKEY_LOCAL_MACHINE, settings + "\\1.0", "InstallFolder", kApp},
      {HKEY_CLASSES_ROOT, ".dmo", "", "OtherApp.Document"},
      {HKEY_CLASSES_ROOT, "OtherApp.Document", "", "Vantro Demo document"},
      {HKEY_CLASSES_ROOT, "OtherApp.Document\\DefaultIcon", "", kProgram + ",0"},
      {HKEY_CLASSES_ROOT, "OtherApp.Document\\shell\\open\\command", "",
       "\"" + kProgram + "\" \"%1\""},
      {HKEY_CLASSES_ROOT, "OtherApp.Document\\shell\\print\\command", "",
       "\"" + kProgram + "\" /p \"%1\""},
      {HKEY_LOCAL_MACHINE, std::string(vantro::kUninstallKey) + "Vantro Demo", "DisplayName",
       kTitle},
  };
  for (const auto& v : values) EXPECT_EQ(StringValue(v.root, v.key, v.name), v.value) << v.key;

  LeaveThroughDone(window);
  // The shell opens an example document with the program, through the file type.
  const std::string example = kApp + "\\Examples\\hello.dmo";
  EXPECT_GT(INT_PTR(ShellExecuteA(nullptr, "open", example.c_str(), nullptr, nullptr, SW_SHOW)),
            32);
  EXPECT_EQ(CloseDemoProgram(), "Started with: " + example);

  // The removal through the window, as the system starts it, while the folder window that Done
  // opened still shows the program menu folder.
  ASSERT_NE(MenuFolderWindow(), nullptr);
  const TRegisteredCommand command = RegisteredUninstall();
  TProcess uninstaller = TProcess::Start(command.Program, {command.Log});
  const HWND form = uninstaller.WaitForWindow("TFormUninstall", "Uninstall " + kTitle);
  const TMessageBox question = uninstaller.WaitForMessageBox();
  EXPECT_EQ(question.Caption, "Uninstall " + kTitle);
  EXPECT_EQ(question.Text,
            "Do you want to remove this product and all of its components from your computer?");
  EXPECT_EQ(ControlText(form, vantro::uninstall_ids::LabelAction), kTitle);
  SaveShot("demo-uninstall-confirm");
  Press(question, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(question.Handle); }));
  // The emptied program menu folder, which the folder window holds, goes at the restart.
  const TMessageBox done = uninstaller.WaitForMessageBox(seconds(60));
  EXPECT_EQ(done.Text,
            "The product was removed from your computer.\r\rSome files were in use. They will be "
            "removed when you restart your computer.");
  SaveShot("demo-uninstall-done");
  Press(done, IDOK);
  EXPECT_EQ(uninstaller.WaitForExit(), DWORD(TUninstallExit::AtRestart));
  EXPECT_TRUE(PendingAtRestart(menu));
  CloseMenuFolderWindow();
  EXPECT_EQ(DifferenceAfterRestart(), "");
}

TEST_F(DemoTest, SilentRemovalPutsThePrefixBack) {
  LeaveThroughDone(Install());
  CloseMenuFolderWindow();
  const TRegisteredCommand command = RegisteredUninstall();
  EXPECT_EQ(TProcess::Start(command.Program, {"/S", command.Log}).WaitForExit(seconds(60)),
            DWORD(TUninstallExit::Removed));
  EXPECT_EQ(DifferenceAfterRestart(), "");
}

// Without Internet Explorer's key the support DLL refuses the installation: it says why, in a box
// that the setup window owns, and Setup ends before anything is read or installed.
TEST_F(DemoTest, TheSupportDllRefusesAMachineWithoutThePrerequisite) {
  ASSERT_EQ(RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Internet Explorer"),
            ERROR_SUCCESS);
  const TDebugOutput trace;
  Setup = StartSetup(Package);
  const HWND window = WaitForSetupWindow(Setup);
  const TMessageBox box = Setup.WaitForMessageBox();
  EXPECT_EQ(box.Caption, "Vantro Demo Setup");
  EXPECT_EQ(box.Text,
            "Vantro Demo needs Internet Explorer 4.0 or later, which this computer does not "
            "have.\r\rPlease install it first, then run this setup again.");
  EXPECT_EQ(GetWindow(box.Handle, GW_OWNER), window);
  SaveShot("demo-support-dll-refuses");
  Press(box, IDOK);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::NotStarted));
  ASSERT_TRUE(trace.WaitForLine(Setup.Id(), kTrace, "AllowInstallation("));
  EXPECT_EQ(trace.Lines(Setup.Id(), kTrace), std::vector<std::string>{"AllowInstallation(window)"});
  EXPECT_FALSE(FileExists(kApp));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRegistration));
}

// Each routine of the demo's support DLL at its point, with what it was given, and what it did:
// the data folder, the identity page filled from whom Windows is registered to, the serial
// number refused until it is valid (the page showing the DLL's corrections), the registration
// saved with the log's path as the marker of a finished installation; then an update, which
// fills the page from that registration and keeps the example documents; then the removal,
// which takes the registration away.
TEST_F(DemoTest, TheSupportDllTakesPartFromTheFirstInstallationToTheRemoval) {
  SetStringValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion",
                 "RegisteredOwner", "Ada Lovelace");
  const TDebugOutput trace;
  HWND window = StartAndAcceptTheLicense();
  EXPECT_EQ(IdentityTexts(window), (std::vector<std::string>{"Ada Lovelace", "", ""}));
  SaveShot("demo-identity-page");

  const struct {
    std::vector<std::string> Entered;
    std::string Message;
    std::vector<std::string> Shown;  // after the refusal: what the DLL left in the fields
  } refused[] = {
      {{" ", "Analytical Engines", kSerial},
       "Please enter your name.",
       {"", "Analytical Engines", kSerial}},
      {{" Ada Lovelace ", "Analytical Engines", "2026-128"},
       "A serial number has eight digits, in two groups of four: 1234-5678.",
       {"Ada Lovelace", "Analytical Engines", "2026-128"}},
      {{"Ada Lovelace", "Analytical Engines", "2026-12A8"},
       "A serial number has digits only, in two groups of four: 1234-5678.",
       {"Ada Lovelace", "Analytical Engines", "2026-12A8"}},
      {{"Ada Lovelace", "Analytical Engines", "2026 1229"},
       "This serial number is not valid: a digit may be mistyped. Please compare it with the one "
       "on your licence certificate.",
       {"Ada Lovelace", "Analytical Engines", "2026-1229"}},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.Entered[2]);
    EnterIdentity(window, c.Entered);
    Click(window, ids::BtnProceed);
    const TMessageBox box = Setup.WaitForMessageBox();
    EXPECT_EQ(box.Caption, "Vantro Demo Setup");
    EXPECT_EQ(box.Text, c.Message);
    EXPECT_EQ(GetWindow(box.Handle, GW_OWNER), window);
    if (&c == &refused[3]) SaveShot("demo-identity-refused");
    Press(box, IDOK);
    ASSERT_TRUE(WaitFor(window, [&] { return !IsWindow(box.Handle); }));
    EXPECT_TRUE(OnIdentityPage(window));
    EXPECT_EQ(IdentityTexts(window), c.Shown);
  }
  EnterIdentity(window, {"Ada Lovelace", "Analytical Engines", "20261228"});
  Click(window, ids::BtnProceed);
  ASSERT_TRUE(WaitFor(
      window, [&] { return Control(window, ids::BtnDone).Visible; }, seconds(120)))
      << SaveShot("demo-no-done-page");
  const std::string log = kApp + "\\Vantro.log";
  ASSERT_TRUE(trace.WaitForLine(Setup.Id(), kTrace, "FinishVantroment("));
  EXPECT_EQ(trace.Lines(Setup.Id(), kTrace),
            (std::vector<std::string>{
                "AllowInstallation(window)",
                "GetSystemFolders(32768)",
                "GetInstallFolders(32768)",
                "GetComponentSelection(Vantro Demo, optional 0, selected -1, installed before 0)",
                "GetComponentSelection(Example documents, optional -1, selected -1, installed "
                "before 0)",
                "InitIdentity(Bexlow Sample Software, Vantro Demo, 1.0)",
                "LoadIdentity(, , , (null))",
                "ValidIdentity( , Analytical Engines, 2026-1228, (null))",
                "ValidIdentity( Ada Lovelace , Analytical Engines, 2026-128, (null))",
                "ValidIdentity(Ada Lovelace, Analytical Engines, 2026-12A8, (null))",
                "ValidIdentity(Ada Lovelace, Analytical Engines, 2026 1229, (null))",
                "ValidIdentity(Ada Lovelace, Analytical Engines, 20261228, (null))",
                "SaveIdentity(Ada Lovelace, Analytical Engines, 2026-1228, (null))",
                "FinishVantroment(" + log + ")",
            }));
  for (const auto& [name, value] :
       {std::pair{"Name", "Ada Lovelace"}, std::pair{"Company", "Analytical Engines"},
        std::pair{"Serial number", kSerial.c_str()}, std::pair{"Version", "1.0"},
        std::pair{"Installed", log.c_str()}})
    EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, kRegistration, name), value) << name;
  // The %DATA% folder, as the DLL's two folder texts make it.
  const vantro::TInstallLogData logData = vantro::ReadInstallLog(ReadWholeFile(log));
  ASSERT_EQ(logData.Head.Folders.size(), 4u);
  EXPECT_EQ(logData.Head.Folders[3].Name, "%DATA%");
  EXPECT_EQ(logData.Head.Folders[3].Path, kData);
  EXPECT_TRUE(FileExists(kData + "\\defaults.ini"));
  LeaveThroughDone(window);
  CloseMenuFolderWindow();

  // An update: the page shows the registration, and the example documents, installed before,
  // stay installed (no component is left to choose).
  window = StartAndAcceptTheLicense();
  EXPECT_EQ(IdentityTexts(window),
            (std::vector<std::string>{"Ada Lovelace", "Analytical Engines", kSerial}));
  const DWORD update = Setup.Id();
  Click(window, ids::BtnAbort);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Left));
  ASSERT_TRUE(trace.WaitForLine(update, kTrace, "LoadIdentity("));
  const std::vector<std::string> updateLines = trace.Lines(update, kTrace);
  ASSERT_GE(updateLines.size(), 5u);
  EXPECT_EQ(updateLines[4],
            "GetComponentSelection(Example documents, optional -1, selected -1, installed before "
            "-1)");

  const TRegisteredCommand command = RegisteredUninstall();
  EXPECT_EQ(TProcess::Start(command.Program, {"/S", command.Log}).WaitForExit(seconds(60)),
            DWORD(TUninstallExit::Removed));
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kRegistration));
  EXPECT_FALSE(FileExists(kData));
}

// A stored file in the middle of the run's order is damaged: the run asks whether to go on, and No
// ends its files, shortcuts and Internet shortcuts there; the log it closed early still takes
// away what was installed.
TEST_F(DemoTest, ARunStoppedAtADamagedFileIsRemovedByItsLog) {
  vantro::TStdioFileSystem files;
  const vantroit::TJson json = vantroit::InspectPackage(Package, files);
  const vantroit::TJson& stored = json["Files"];
  size_t damaged = 0;
  while (damaged < stored.size() && stored[damaged]["Name"] != "whats-new.txt") ++damaged;
  ASSERT_LT(damaged + 1, stored.size());
  const int64_t from = stored[damaged]["Offset"].get<int64_t>() + 2;
  const int64_t to = stored[damaged + 1]["Offset"].get<int64_t>() - 1;
  {
    std::fstream package(Package, std::ios::in | std::ios::out | std::ios::binary);
    package.seekp(from);
    package << std::string(size_t(to - from), '\x5A');
  }

  const HWND window = StartAndInstall();
  const TMessageBox question = Setup.WaitForMessageBox(seconds(120));
  EXPECT_NE(question.Text.find("whats-new.txt"), std::string::npos) << question.Text;
  SaveShot("demo-damaged-file");
  Press(question, IDNO);
  ASSERT_TRUE(WaitFor(
      window, [&] { return Control(window, ids::BtnDone).Visible; }, seconds(60)));
  EXPECT_EQ(Control(window, ids::LabelDone).Text,
            "Vantro Demo 1.0 has been installed, but errors occurred.");

  // What came before the damaged file is there, nothing after it; the registry phase ran.
  EXPECT_TRUE(FileExists(kApp + "\\Docs\\guide.txt"));
  EXPECT_FALSE(FileExists(kApp + "\\Docs\\whats-new.txt"));
  EXPECT_FALSE(FileExists(kApp + "\\Examples\\hello.dmo"));
  const vantro::TInstallLogData log = vantro::ReadInstallLog(ReadWholeFile(kApp + "\\Vantro.log"));
  EXPECT_EQ(log.Files.back(), kApp + "\\Docs\\guide.txt");
  LeaveThroughDone(window, vantro::TSetupExit::ErrorsOccurred);

  const TRegisteredCommand command = RegisteredUninstall();
  EXPECT_EQ(TProcess::Start(command.Program, {"/S", command.Log}).WaitForExit(seconds(60)),
            DWORD(TUninstallExit::Removed));
  EXPECT_EQ(DifferenceAfterRestart(), "");
}

}  // namespace
