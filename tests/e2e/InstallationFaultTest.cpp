// The installation run of Setup.exe where it meets what is already there and what goes wrong:
// files kept or replaced by their overwrite mode, a file in use replaced at the restart, targets
// that cannot be written and stored files that cannot be read put to the user, a log that cannot
// be made, and what the done and restart pages start and open when they are left.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"
#include "shared/SetupExit.h"
#include "support/CatalogEntries.h"
#include "support/DosDate.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;
using vantro::TEntryKind;
using vantro::TFolderEntry;
using vantro::testsupport::DosDate;
using vantro::testsupport::FileDosDate;
using vantro::testsupport::FileEntry;
using vantro::testsupport::SetFileDosDate;

namespace {

constexpr char kApp[] = "C:\\Program Files\\Quill Faults";
constexpr char kMenu[] = "C:\\Quill Menu";
// The sample texts the run's messages are made of, for Bexlow Quill 2.0.
const std::string kHead = "An error occurred while installing Bexlow Quill 2.0.";
const std::string kQuestion = "Go on installing Bexlow Quill 2.0?";
const std::string kClosing = "Please tell the publisher.";
const std::string kDone = "Quill 2.0 has been installed.";
const std::string kDoneWithErrors = "Quill 2.0 has been installed, but errors occurred.";

// The error prompt's text around one failure.
std::string Prompt(const std::string& failure) {
  return kHead + "\r\r" + failure + "\r\r" + kQuestion;
}

constexpr uint32_t kPackageDate = DosDate(2024, 3, 15, 10, 0);
constexpr uint32_t kOlderDate = DosDate(2020, 1, 1, 12, 0);
constexpr uint32_t kNewerDate = DosDate(2026, 6, 1, 12, 0);

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

bool SamePath(const std::string& a, const std::string& b) {
  return _stricmp(a.c_str(), b.c_str()) == 0;
}

// One selected component whose files are named, with their entries, in folders of the program
// folder; the done page waits for Done.
TSampleCatalog Catalog(std::vector<std::string> names, std::vector<std::string> contents,
                       std::vector<vantroit::TFolderDef> folders) {
  TSampleCatalog catalog;
  vantroit::TCatalogDef& def = catalog.Def;
  def.Components.push_back({true, true, "Quill", "The writing program.", {}});
  def.FileNames = std::move(names);
  catalog.Contents = std::move(contents);
  for (size_t i = 0; i < def.FileNames.size(); ++i) def.StoredFiles.push_back({kPackageDate, {}});
  def.Folders = {vantroit::TFolderDef{"", std::move(folders), {}}};
  def.CompletionFlags = vantro::cfKeepPage;
  return catalog;
}

class InstallationFaultTest : public testing::Test {
 protected:
  void SetUp() override {
    Folder = "C:\\Vantro Packages\\";
    CreateDirectoryA(Folder.c_str(), nullptr);
  }

  // Bexlow's Quill 2.0 with its program folder at appFolder and, when given, a program menu
  // folder.
  vantroit::TPackageLayout WritePackage(
      TSampleCatalog catalog, const std::string& appFolder = kApp,
      const std::string& menuFolder = {},
      const std::function<void(vantroit::TPackageWriter&)>& adjust = {}) {
    vantroit::TPackageWriter writer = SampleWriter(std::move(catalog));
    if (adjust) adjust(writer);
    writer.Script.PublisherName = "Bexlow";
    writer.Script.ProductVersion = "2.0";
    writer.Script.AppFolder = appFolder;
    writer.Script.AppMenuFolder = menuFolder;
    return writer.Write(Package());
  }
  std::string Package() const { return Folder + "SETUP.PKG"; }

  HWND StartAndInstall() {
    Setup = StartSetup(Package());
    const HWND window = WaitForSetupWindow(Setup);
    WindowText(window);  // answered once the message loop runs
    Click(window, ids::BtnInstall);
    return window;
  }

  // The next message box, checked to be the run's: the window's caption, the error icon.
  TMessageBox NextBox(HWND window, const std::vector<int>& buttons) {
    TMessageBox box = Setup.WaitForMessageBox();
    EXPECT_EQ(box.Caption, WindowText(window));
    EXPECT_EQ(box.Buttons, buttons);
    EXPECT_TRUE(box.ErrorIcon);
    return box;
  }
  void Answer(const TMessageBox& box, int button) {
    Press(box, button);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box.Handle); }));
  }

  // Waits for the done page (or the restart page) once the run's click handler has returned.
  void WaitForCompletion(HWND window) {
    ASSERT_TRUE(WaitUntil([&] {
      return Control(window, ids::BtnDone).Visible || Control(window, ids::BtnRebootNow).Visible;
    })) << SaveShot("fault-no-completion");
    WindowText(window);
  }

  std::string Folder;
  TProcess Setup;
};

TEST_F(InstallationFaultTest, EachOverwriteModeKeepsOrReplacesWhatItFinds) {
  // What lies at the target before the run. With versions on both sides the versions decide,
  // and the dates say the opposite; otherwise the dates decide.
  enum TThere { Missing, Identical, Older, Newer };
  enum TVersions { NoVersions, BothVersions, PackageVersionOnly, ExistingVersionOnly };
  struct TCase {
    TThere there;
    TVersions versions;
    const char* byMode;  // modes 0 to 3: I installed, K kept
  };
  const TCase cases[] = {
      {Missing, NoVersions, "IIII"},        {Identical, NoVersions, "KKKK"},
      {Older, NoVersions, "IIKK"},          {Newer, NoVersions, "IKKK"},
      {Missing, BothVersions, "IIII"},      {Identical, BothVersions, "KKKK"},
      {Older, BothVersions, "IIKK"},        {Newer, BothVersions, "IKKK"},
      {Older, PackageVersionOnly, "IIKK"},  {Newer, PackageVersionOnly, "IKKK"},
      {Older, ExistingVersionOnly, "IIKK"}, {Newer, ExistingVersionOnly, "IKKK"},
  };
  // The existing file with a version resource is at 1.2.3.4.
  const std::string versioned =
      ReadWholeFile(std::string(VANTRO_FIXTURES) + "\\version\\versioned.dll");
  ASSERT_FALSE(versioned.empty());
  // The package's versions: above it by the least significant word, below it by the most
  // significant one although the least is larger, and one the dates overrule.
  const vantro::TFileVersion aboveByLeastWord{0x00030005, 0x00010002};  // 1.2.3.5
  const vantro::TFileVersion belowByMostWord{0x00090009, 0x00010001};   // 1.1.9.9
  const vantro::TFileVersion anyVersion{0, 0x00090000};                 // 9.0.0.0

  struct TFile {
    std::string name, package, existing;
    uint32_t existingDate = 0;
    bool installed = false;
  };
  std::vector<TFile> files;
  TSampleCatalog catalog = Catalog({}, {}, {});
  std::vector<TFolderEntry> entries;
  for (size_t c = 0; c < std::size(cases); ++c) {
    const TCase& row = cases[c];
    const bool existingVersioned =
        row.versions == BothVersions || row.versions == ExistingVersionOnly;
    for (uint8_t mode = 0; mode < 4; ++mode) {
      TFile file;
      file.name = "case" + std::to_string(c) + "-mode" + std::to_string(mode) + ".dat";
      file.package =
          (existingVersioned ? versioned : std::string()) + "package copy of " + file.name;
      file.existing = row.there == Identical ? file.package
                      : existingVersioned    ? versioned
                                             : std::string("earlier copy");
      const bool byVersion = row.versions == BothVersions;
      file.existingDate = row.there == Identical              ? kOlderDate
                          : (row.there == Older) != byVersion ? kOlderDate
                                                              : kNewerDate;
      file.installed = row.byMode[mode] == 'I';
      vantro::TFileVersion version;  // none
      if (row.versions == PackageVersionOnly) version = anyVersion;
      if (byVersion) version = row.there == Older ? aboveByLeastWord : belowByMostWord;
      if (byVersion && row.there == Identical) version = {0x00030004, 0x00010002};
      catalog.Def.FileNames.push_back(file.name);
      catalog.Contents.push_back(file.package);
      catalog.Def.StoredFiles.push_back({kPackageDate, version});
      entries.push_back(FileEntry(static_cast<uint16_t>(files.size()), mode));
      files.push_back(std::move(file));
    }
  }
  catalog.Def.Folders = {vantroit::TFolderDef{"", {{"%APPFOLDER%", {}, entries}}, {}}};
  WritePackage(std::move(catalog));

  const std::string app = std::string(kApp) + "\\";
  CreateDirectoryA(app.c_str(), nullptr);
  for (size_t i = 0; i < files.size(); ++i) {
    const TCase& row = cases[i / 4];
    if (row.there == Missing) continue;
    WriteAll(app + files[i].name, files[i].existing);
    SetFileDosDate(app + files[i].name, files[i].existingDate);
  }

  const HWND window = StartAndInstall();
  WaitForCompletion(window);
  EXPECT_EQ(ControlText(window, ids::LabelDone), kDone);
  for (const TFile& file : files) {
    SCOPED_TRACE(file.name);
    const std::string path = app + file.name;
    EXPECT_TRUE(ReadWholeFile(path) == (file.installed ? file.package : file.existing));
    // An installed file has the package's date; a kept one, also an identical one, its own.
    EXPECT_EQ(FileDosDate(path), file.installed ? kPackageDate : file.existingDate);
  }
  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), 0u);
}

// How the user leaves the restart page.
class FileInUseTest : public InstallationFaultTest, public testing::WithParamInterface<int> {};

TEST_P(FileInUseTest, IsReplacedAtTheRestartAndNotSelfRegistered) {
  const int leaveBy = GetParam();
  // The same self-registering library into a free target and into one that is in use (its
  // registration leaves the path of the module it ran from), and the readme, a support file the
  // run copies, into another that is in use.
  const std::string library = ReadWholeFile(BuildFile("tests/fixtures/comserver/MarkerServer.dll"));
  ASSERT_FALSE(library.empty());
  const std::string newer = library + "newer";
  constexpr uint16_t kReadme = 0, kFree = 1, kInUse = 2;  // support files are numbered first
  TSampleCatalog catalog =
      Catalog({"Free.dll", "InUse.dll"}, {newer, newer},
              {{"%APPFOLDER%",
                {},
                {FileEntry(kFree, 0, true), FileEntry(kInUse, 0, true), FileEntry(kReadme)}}});
  // The page would not wait for a run without a restart; this one waits all the same.
  catalog.Def.CompletionFlags = 0;
  WritePackage(std::move(catalog), kApp, {}, [](vantroit::TPackageWriter& writer) {
    writer.Script.ReadmeFile = "ReadMe.txt";
    writer.SetSupportFile(vantroit::TSupportFileRole::Readme, "the new notes");
  });
  const std::string app = std::string(kApp) + "\\";
  CreateDirectoryA(app.c_str(), nullptr);
  struct TTarget {
    std::string path, before, after;
    HANDLE held = INVALID_HANDLE_VALUE;
    std::string waiting;
  } targets[] = {{app + "InUse.dll", library + "older", newer, INVALID_HANDLE_VALUE, {}},
                 {app + "ReadMe.txt", "the old notes", "the new notes", INVALID_HANDLE_VALUE, {}}};
  for (TTarget& target : targets) {
    WriteAll(target.path, target.before);
    target.held = CreateFileA(target.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(target.held, INVALID_HANDLE_VALUE);
  }

  const HWND window = StartAndInstall();
  WaitForCompletion(window);
  SaveShot("fault-restart-page");
  EXPECT_EQ(ControlText(window, ids::LabelDone), kDone);
  const TControl reboot = Control(window, ids::LabelReboot);
  EXPECT_TRUE(reboot.Visible);
  EXPECT_EQ(reboot.Text, "The computer must be restarted to finish the installation.");
  EXPECT_EQ(ControlText(window, ids::BtnRebootNow), "Restart &now");
  EXPECT_TRUE(Control(window, ids::BtnRebootLater).Visible);
  EXPECT_EQ(ControlText(window, ids::BtnRebootLater), "Restart &later");
  EXPECT_FALSE(Control(window, ids::BtnDone).Visible);

  // Only the free copy registered itself; those in use wait under temporary names and are
  // logged under their own.
  EXPECT_TRUE(
      SamePath(StringValue(HKEY_CURRENT_USER, "Software\\Vantro Tests\\ComServer", "MarkerServer"),
               app + "Free.dll"));
  const std::string log = ReadWholeFile(app + "Vantro.log");
  EXPECT_NE(log.find("\r\n" + app + "ReadMe.txt\r\n" + app + "Free.dll\r\n" + app +
                     "InUse.dll\r\n%%%\r\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("vtr"), std::string::npos) << log;
  std::vector<std::string> temporaries;
  for (const std::string& name : FilesIn(app))
    if (name.rfind("vtr", 0) == 0) temporaries.push_back(app + name);
  for (TTarget& target : targets) {
    SCOPED_TRACE(target.path);
    CloseHandle(target.held);
    EXPECT_TRUE(ReadWholeFile(target.path) == target.before);
    for (const std::string& temporary : temporaries)
      if (SamePath(PendingReplacement(target.path), ShortPath(temporary)))
        target.waiting = temporary;
    ASSERT_FALSE(target.waiting.empty()) << "no temporary file waits to replace it";
    EXPECT_TRUE(ReadWholeFile(target.waiting) == target.after);
  }

  Click(window, leaveBy);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::RestartNeeded));
  if (leaveBy == ids::BtnRebootLater) {
    for (const TTarget& target : targets)
      EXPECT_TRUE(ReadWholeFile(target.path) == target.before) << "replaced before the restart";
    RestartSystem();
  } else {
    // The restart request: Wine's restart carries out the replacements that wait for it, and
    // forgets them once done. Watched in the registry alone, for a file the test held open
    // would make the replacement fail.
    EXPECT_TRUE(WaitUntil(
        [&] {
          return PendingReplacement(targets[0].path).empty() &&
                 PendingReplacement(targets[1].path).empty();
        },
        std::chrono::seconds(60)))
        << "the restart did not happen";
  }
  for (const TTarget& target : targets) {
    SCOPED_TRACE(target.path);
    EXPECT_TRUE(ReadWholeFile(target.path) == target.after);
    EXPECT_FALSE(FileExists(target.waiting));
  }
}

INSTANTIATE_TEST_SUITE_P(InstallationFaultTest, FileInUseTest,
                         testing::Values(ids::BtnRebootLater, ids::BtnRebootNow),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == ids::BtnRebootNow ? std::string("RestartNow")
                                                                  : std::string("RestartLater");
                         });

// Targets that cannot be written: a folder where a file should go (its name with "%" in it, which
// must reach the prompt as it is), then a file where a folder should be. Yes to every prompt, or
// No to the first.
class UnwritableTargetTest : public InstallationFaultTest,
                             public testing::WithParamInterface<bool> {};

TEST_P(UnwritableTargetTest, IsPutToTheUserAndNoEndsOnlyTheFiles) {
  const bool goOn = GetParam();
  TFolderEntry shortcut;
  shortcut.Kind = TEntryKind::Shortcut;
  shortcut.Target = 2;
  shortcut.LinkName = "After";
  TSampleCatalog catalog =
      Catalog({"Blocked %s %d%%.txt", "Notes.txt", "After.txt"}, {"blocked", "notes", "after"},
              {{"%APPFOLDER%", {{"Docs", {}, {FileEntry(1)}}}, {FileEntry(0), FileEntry(2)}},
               {"%APPMENU%", {}, {shortcut}}});
  const std::string valueKey = "Software\\Vantro Tests\\Faults";
  catalog.Def.RegistryData =
      "\x01HKEY_CURRENT_USER\x01" + valueKey + "\x02Path\x04%APPFOLDER%\\bin\xff\xff";
  catalog.Def.RegisterFileTypes = true;
  catalog.Def.FileTypes = {
      {"Quill fault note", ".qfault", vantro::kNoFile, 0, {{"open", 2, "\"%1\""}}}};
  WritePackage(std::move(catalog), kApp, kMenu);
  const std::string app = std::string(kApp) + "\\";
  const std::string blocked = app + "Blocked %s %d%%.txt";
  CreateDirectoryA(app.c_str(), nullptr);
  CreateDirectoryA(blocked.c_str(), nullptr);
  WriteAll(app + "Docs", "a file where the folder should be");

  const HWND window = StartAndInstall();
  TMessageBox box = NextBox(window, {IDYES, IDNO});
  EXPECT_EQ(box.Text, Prompt("The file " + blocked + " could not be written.\r\r" + kClosing));
  if (goOn) SaveShot("fault-error-prompt");
  Answer(box, goOn ? IDYES : IDNO);
  if (goOn) {
    box = NextBox(window, {IDYES, IDNO});
    const std::string folderHead = kHead + "\r\rThe folder " + app + "Docs";
    EXPECT_TRUE(box.Text.starts_with(folderHead)) << box.Text;
    EXPECT_TRUE(box.Text.ends_with(")\r\r" + kClosing + "\r\r" + kQuestion)) << box.Text;
    Answer(box, IDYES);
  }
  WaitForCompletion(window);
  if (goOn) SaveShot("fault-done-with-errors");
  EXPECT_EQ(ControlText(window, ids::LabelDone), kDoneWithErrors);
  EXPECT_EQ(ControlText(window, ids::BtnDone), "&Done");

  // Yes goes on with the files and the shortcut; No leaves them. Registry values and file types
  // come either way.
  EXPECT_EQ(FileExists(app + "After.txt"), goOn);
  EXPECT_EQ(FileExists(std::string(kMenu) + "\\After.lnk"), goOn);
  EXPECT_FALSE(FileExists(app + "Docs\\Notes.txt"));
  EXPECT_EQ(StringValue(HKEY_CURRENT_USER, valueKey, "Path"), app + "bin");
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".qfault"));
  // A path gone past is logged; the one answered No is not.
  const std::string log = ReadWholeFile(app + "Vantro.log");
  const std::string uninstaller = WindowsFolder() + "\\UnVantro.exe";
  const std::string files = goOn ? uninstaller + "\r\n" + blocked + "\r\n" + app +
                                       "Docs\\Notes.txt\r\n" + app + "After.txt\r\n" + kMenu +
                                       "\\After.lnk\r\n%%%\r\n"
                                 : uninstaller + "\r\n%%%\r\n";
  EXPECT_NE(log.find("\r\nS\r\n" + files + "HKEY_CURRENT_USER\\" + valueKey + "\tPath\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("\r\n.qfault\r\n"), std::string::npos) << log;
  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::ErrorsOccurred));
}

INSTANTIATE_TEST_SUITE_P(InstallationFaultTest, UnwritableTargetTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("YesToAll") : std::string("NoAtFirst");
                         });

TEST_F(InstallationFaultTest, ALogThatCannotBeMadeStopsTheRunWithItsErrorAndTheAbortedPage) {
  // A folder holds the log's name; the program folder's "%" must reach the box as it is. Done
  // would open the menu folder and start the program; the aborted page's button does neither.
  const std::string appFolder = "C:\\Program Files\\Quill %s%d%%";
  const std::string record = "C:\\fault-record.txt";
  SetStringValue(
      HKEY_CLASSES_ROOT, "Folder\\shell\\open\\command", "",
      "\"" + BuildFile("tests\\e2e\\shellrecorder.exe") + "\" \"" + record + "\" \"%1\"");
  TSampleCatalog catalog =
      Catalog({"Recorder.exe"}, {ReadWholeFile(BuildFile("tests\\e2e\\shellrecorder.exe"))},
              {{"%APPFOLDER%", {{"Bin", {}, {FileEntry(0)}}}, {}}});
  // Nor does the package's own restart bit bring up the restart page.
  catalog.Def.CompletionFlags =
      vantro::cfRestart | vantro::cfKeepPage | vantro::cfOpenMenuFolder | vantro::cfRunFile;
  catalog.Def.RunFile = 0;
  catalog.Def.RunParams = "\"" + record + "\" started";
  WritePackage(std::move(catalog), appFolder, kMenu);
  CreateDirectoryA(appFolder.c_str(), nullptr);
  CreateDirectoryA((appFolder + "\\Vantro.log").c_str(), nullptr);
  CreateDirectoryA(kMenu, nullptr);

  const HWND window = StartAndInstall();
  const TMessageBox box = NextBox(window, {IDOK});
  EXPECT_TRUE(box.Text.starts_with(kHead + "\r\r")) << box.Text;
  EXPECT_NE(box.Text.find(appFolder + "\\Vantro.log"), std::string::npos) << box.Text;
  Answer(box, IDOK);
  WaitForCompletion(window);
  EXPECT_EQ(ControlText(window, ids::LabelDone), "The installation was cancelled.");
  EXPECT_EQ(ControlText(window, ids::BtnDone), "OK");
  EXPECT_FALSE(Control(window, ids::BtnRebootNow).Visible);
  EXPECT_FALSE(Control(window, ids::LabelReboot).Visible);

  // Nothing but the folders that were there: no file, no uninstaller, no registration.
  EXPECT_TRUE(FilesIn(appFolder + "\\").empty());
  EXPECT_FALSE(FileExists(appFolder + "\\Bin\\Recorder.exe"));
  EXPECT_FALSE(FileExists(WindowsFolder() + "\\UnVantro.exe"));
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", "Quill"), "(no value)");
  EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE,
                         "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quill"));

  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Aborted));
  EXPECT_EQ(Setup.ProcessesStarted(), 1u) << "something was opened or started";
  EXPECT_FALSE(FileExists(record));
}

// A volume missing in the middle of the run: the prompt names the volume's file and asks again
// on OK; Cancel ends the run as No at the error prompt does, the log closed as far as it got.
TEST_F(InstallationFaultTest, CancelAtAMissingVolumeEndsTheRunWithTheAbortedPage) {
  std::string noise(200000, '\0');
  uint32_t x = 7;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
  TSampleCatalog catalog = Catalog({"First.txt", "Large.dat"}, {"the first file", noise},
                                   {{"%APPFOLDER%", {}, {FileEntry(0), FileEntry(1)}}});
  WritePackage(std::move(catalog), kApp, {},
               [](vantroit::TPackageWriter& writer) { writer.VolumeSize = 60000; });
  const std::string last = Folder + "SETUP.003";
  ASSERT_TRUE(FileExists(last));
  ASSERT_TRUE(MoveFileA(last.c_str(), (Folder + "away.003").c_str()));

  const HWND window = StartAndInstall();
  TMessageBox prompt = Setup.WaitForMessageBox();
  EXPECT_EQ(prompt.Text, "Please insert disk 3.\r\rSETUP.003");
  EXPECT_EQ(prompt.Buttons, (std::vector<int>{IDOK, IDCANCEL}));
  Answer(prompt, IDOK);
  prompt = Setup.WaitForMessageBox();
  EXPECT_EQ(prompt.Text, "Please insert disk 3.\r\rSETUP.003") << "asked again while missing";
  Answer(prompt, IDCANCEL);
  WaitForCompletion(window);
  EXPECT_EQ(ControlText(window, ids::LabelDone), "The installation was cancelled.");
  EXPECT_EQ(ReadWholeFile(std::string(kApp) + "\\First.txt"), "the first file");
  EXPECT_FALSE(FileExists(std::string(kApp) + "\\Large.dat"));
  // The log is closed with its sections ended, and lists what was written before.
  const std::string log = ReadWholeFile(std::string(kApp) + "\\Vantro.log");
  EXPECT_NE(log.find(std::string(kApp) + "\\First.txt\r\n"), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with("%%%\r\n")) << log;
  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Aborted));
}

TEST_F(InstallationFaultTest, DamagedStoredFilesArePutToTheUserAndLeaveNothingUnderTheirNames) {
  // Text that deflates into coded blocks, larger than one piece the extraction writes.
  std::mt19937 random(12);
  const char* words[] = {"quill ", "ink ", "paper ", "margin ", "line ", "draft ", "page\r\n"};
  std::string text;
  while (text.size() < 300000) text += words[random() % std::size(words)];
  // Where each file's zlib stream is damaged: its header, its coded data, its check value.
  enum TDamage { Header, Data, Check };
  const struct {
    const char* name;
    TDamage damage;
  } cases[] = {{"Header.txt", Header}, {"Data.txt", Data}, {"Check.txt", Check}};
  std::vector<std::string> names;
  std::vector<TFolderEntry> entries;
  for (const auto& c : cases) {
    entries.push_back(FileEntry(static_cast<uint16_t>(names.size())));
    names.push_back(c.name);
  }
  entries.push_back(FileEntry(static_cast<uint16_t>(names.size())));
  names.push_back("Sound.txt");
  const vantroit::TPackageLayout layout = WritePackage(
      Catalog(names, std::vector<std::string>(names.size(), text), {{"%APPFOLDER%", {}, entries}}));
  std::string bytes = ReadWholeFile(Package());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const vantroit::TStoredFileInfo& stored = layout.StoredFiles[i];
    const size_t stream = static_cast<size_t>(stored.Offset) + 4;
    const size_t size = static_cast<size_t>(stored.CompressedSize);
    switch (cases[i].damage) {
      case Header:
        bytes[stream] = char(~bytes[stream]);
        break;
      case Data:
        for (size_t at = stream + size * 3 / 4; at < stream + size * 3 / 4 + 64; ++at)
          bytes[at] = char(~bytes[at]);
        break;
      case Check:
        bytes[stream + size - 1] = char(~bytes[stream + size - 1]);
        break;
    }
  }
  WriteAll(Package(), bytes);
  // A file the user already has stays as it was when its new copy turns out damaged.
  const std::string app = std::string(kApp) + "\\";
  const std::string earlier = "the earlier data";
  CreateDirectoryA(kApp, nullptr);
  WriteAll(app + "Data.txt", earlier);

  const HWND window = StartAndInstall();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TMessageBox box = NextBox(window, {IDYES, IDNO});
    EXPECT_EQ(box.Text, Prompt(std::string("The file ") + c.name +
                               " could not be read from the setup package. Please ask Bexlow for "
                               "a new copy.\r\r" +
                               kClosing));
    Answer(box, IDYES);
  }
  WaitForCompletion(window);
  EXPECT_EQ(ControlText(window, ids::LabelDone), kDoneWithErrors);
  // Neither a part of a file under its name nor a temporary file beside it.
  EXPECT_EQ(FilesIn(app), (std::vector<std::string>{"Data.txt", "Sound.txt", "Vantro.log"}));
  EXPECT_EQ(ReadWholeFile(app + "Data.txt"), earlier);
  EXPECT_TRUE(ReadWholeFile(app + "Sound.txt") == text);
  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::ErrorsOccurred));
}

// Done after a run: the program menu folder opened and the run file started with its
// parameters in its own folder, or nothing when the run file was not installed and there is no
// menu folder.
class DoneTest : public InstallationFaultTest, public testing::WithParamInterface<bool> {};

TEST_P(DoneTest, OpensTheMenuFolderAndStartsTheRunFileOnlyWhereThereAreSuch) {
  const bool there = GetParam();
  const std::string recorder = BuildFile("tests\\e2e\\shellrecorder.exe");
  const std::string menuRecord = "C:\\menu-record.txt";
  const std::string runRecord = "C:\\run-record.txt";
  SetStringValue(HKEY_CLASSES_ROOT, "Folder\\shell\\open\\command", "",
                 "\"" + recorder + "\" \"" + menuRecord + "\" \"%1\"");
  TSampleCatalog catalog = Catalog({"Recorder.exe"}, {ReadWholeFile(recorder)},
                                   {{"%APPFOLDER%", {{"Bin", {}, {FileEntry(0)}}}, {}}});
  catalog.Def.Components[0].Selected = there;
  catalog.Def.CompletionFlags = vantro::cfKeepPage | vantro::cfOpenMenuFolder | vantro::cfRunFile;
  catalog.Def.RunFile = 0;
  catalog.Def.RunParams = "\"" + runRecord + "\" \"an argument\"";
  // The uninstaller's shortcut makes the menu folder.
  catalog.Def.UninstallShortcut = 1;
  WritePackage(std::move(catalog), kApp, there ? kMenu : "");

  const HWND window = StartAndInstall();
  WaitForCompletion(window);
  EXPECT_EQ(ControlText(window, ids::LabelDone), kDone);
  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), 0u);
  if (!there) {
    EXPECT_EQ(Setup.ProcessesStarted(), 1u) << "something was opened or started";
    EXPECT_FALSE(FileExists(menuRecord));
    EXPECT_FALSE(FileExists(runRecord));
    return;
  }
  ASSERT_TRUE(WaitUntil([&] { return FileExists(menuRecord) && FileExists(runRecord); }))
      << "menu folder opened: " << FileExists(menuRecord)
      << ", run file started: " << FileExists(runRecord);
  // Each record: what it was given, the show command, the working folder.
  const std::vector<std::string> menu = SplitLines(ReadWholeFile(menuRecord));
  ASSERT_EQ(menu.size(), 3u);
  EXPECT_TRUE(SamePath(menu[0], kMenu)) << menu[0];
  EXPECT_EQ(menu[1], std::to_string(SW_SHOWNORMAL));
  const std::vector<std::string> run = SplitLines(ReadWholeFile(runRecord));
  ASSERT_EQ(run.size(), 3u);
  EXPECT_EQ(run[0], "an argument");
  EXPECT_EQ(run[1], std::to_string(SW_SHOWNORMAL));
  EXPECT_TRUE(SamePath(run[2], std::string(kApp) + "\\Bin")) << run[2];
}

INSTANTIATE_TEST_SUITE_P(InstallationFaultTest, DoneTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? std::string("BothThere")
                                             : std::string("NeitherThere");
                         });

}  // namespace
