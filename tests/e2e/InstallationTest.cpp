// The installation run of Setup.exe as a user meets it: Install clicked on the main page, the
// files at their expanded paths, the uninstaller in the Windows folder, the log and the
// uninstall registration, the shared-file counts, a second install of the same package, the
// progress rows and the done page, which waits for Done or leaves at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"
#include "support/CatalogEntries.h"
#include "support/DosDate.h"
#include "support/RegistrationLines.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;
using vantro::testsupport::DosDate;
using vantro::testsupport::FileDosDate;
using vantro::testsupport::FileEntry;
using vantro::testsupport::SetFileDosDate;

namespace {

constexpr char kAppFolder[] = "C:\\Program Files\\Quill Run";
constexpr char kSharedFolder[] = "C:\\Quill Shared";

std::string Uninstaller() { return WindowsFolder() + "\\UnVantro.exe"; }

// A component's tree: its top-level folders (placeholder paths) with their subfolders and files.
vantroit::TFolderDef Root(std::vector<vantroit::TFolderDef> folders) {
  return {"", std::move(folders), {}};
}

// A string value as the registry stores it: REG_SZ with its terminating zero.
std::optional<TStoredValue> StoredString(const std::string& text) {
  return TStoredValue{REG_SZ, text + '\0'};
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The control with this id as the system keeps it, whether or not its thread answers.
std::optional<TControl> KeptControl(HWND window, int id) {
  for (const TControl& control : ControlsAsKept(window))
    if (control.Id == id) return control;
  return std::nullopt;
}

bool DonePageShown(HWND window) {
  const std::optional<TControl> done = KeptControl(window, ids::BtnDone);
  return done && done->Visible;
}

// The controls made at run time and shown that were not there before (the main page's header
// labels are made at run time too), in the order they were made: the progress rows' labels and
// gauges while the run works.
std::vector<TControl> NewControls(HWND window, const std::vector<TControl>& before) {
  std::vector<TControl> made;
  for (const TControl& control : ControlsAsKept(window)) {
    const bool old = std::any_of(before.begin(), before.end(), [&](const TControl& earlier) {
      return earlier.Handle == control.Handle;
    });
    if (control.Id >= ids::FirstRunTimeId && control.Id <= ids::LastRunTimeId && control.Visible &&
        !old)
      made.push_back(control);
  }
  std::sort(made.begin(), made.end(),
            [](const TControl& a, const TControl& b) { return a.Id < b.Id; });
  return made;
}

class InstallationTest : public testing::Test {
 protected:
  void SetUp() override { CreateDirectoryA(Folder.c_str(), nullptr); }

  // The sample writer for a product of Bexlow's, version 2.0.
  static vantroit::TPackageWriter Writer(TSampleCatalog catalog, const std::string& product,
                                         const std::string& appFolder) {
    vantroit::TPackageWriter writer = SampleWriter(std::move(catalog));
    writer.Script.PublisherName = "Bexlow";
    writer.Script.ProductName = product;
    writer.Script.ProductVersion = "2.0";
    writer.Script.AppFolder = appFolder;
    return writer;
  }

  // Starts Setup.exe on the package and clicks Install; gives the setup window.
  HWND StartAndInstall(vantroit::TPackageWriter& writer) {
    writer.Write(Folder + "SETUP.PKG");
    Setup = StartSetup(Folder + "SETUP.PKG");
    const HWND window = WaitForSetupWindow(Setup);
    WindowText(window);  // answered once the message loop runs
    MainPage = ControlsAsKept(window);
    Click(window, ids::BtnInstall);
    return window;
  }

  // Installs through to the done page, whose Done button ends setup.
  void Install(vantroit::TPackageWriter& writer, const std::string& shot = {}) {
    const HWND window = StartAndInstall(writer);
    ASSERT_TRUE(WaitUntil([&] { return DonePageShown(window); }, std::chrono::seconds(60)));
    WindowText(window);  // answered once the run's click handler has returned
    if (!shot.empty()) SaveShot(shot);
    Click(window, ids::BtnDone);
    EXPECT_EQ(Setup.WaitForExit(), 0u);
  }

  // One selected component with a program and a help file in the program folder, a note in a
  // subfolder.
  static TSampleCatalog QuillCatalog(uint8_t completionFlags) {
    TSampleCatalog catalog;
    vantroit::TCatalogDef& def = catalog.Def;
    def.Components.push_back({true, true, "Quill", "The writing program.", {}});
    def.FileNames = {"Quill.exe", "Quill.HLP", "Notes.txt"};
    catalog.Contents = {"the program", "the help", "the notes"};
    def.Folders = {
        Root({{"%APPFOLDER%", {{"Docs", {}, {FileEntry(2)}}}, {FileEntry(0), FileEntry(1)}}})};
    def.CompletionFlags = completionFlags;
    return catalog;
  }

  std::string Folder = "C:\\Vantro Packages\\";
  TProcess Setup;
  std::vector<TControl> MainPage;  // the window's controls before Install was clicked
};

TEST_F(InstallationTest, InstallsTheFilesAndWaitsOnTheDonePage) {
  vantroit::TPackageWriter writer = Writer(QuillCatalog(vantro::cfKeepPage), "Quill", kAppFolder);
  const HWND window = StartAndInstall(writer);
  ASSERT_TRUE(WaitUntil([&] { return DonePageShown(window); }))
      << SaveShot("installation-no-done-page");
  WindowText(window);  // answered once the run's click handler has returned
  SaveShot("installation-done-page");
  EXPECT_EQ(Control(window, ids::LabelDone).Text, "Quill 2.0 has been installed.");
  EXPECT_TRUE(Control(window, ids::LabelDone).Visible);
  EXPECT_EQ(Control(window, ids::BtnDone).Text, "&Done");
  EXPECT_FALSE(Control(window, ids::BtnRebootNow).Visible);
  // The progress rows are gone; the main page's header stays.
  EXPECT_TRUE(NewControls(window, MainPage).empty());

  const std::string app = std::string(kAppFolder) + "\\";
  EXPECT_EQ(ReadWholeFile(app + "Quill.exe"), "the program");
  EXPECT_EQ(ReadWholeFile(app + "Quill.HLP"), "the help");
  EXPECT_EQ(ReadWholeFile(app + "Docs\\Notes.txt"), "the notes");
  EXPECT_EQ(ReadWholeFile(Uninstaller()), "the uninstaller");

  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), 0u);
}

TEST_F(InstallationTest, WithoutTheWaitFlagSetupLeavesAsSoonAsTheFilesAreIn) {
  vantroit::TPackageWriter writer = Writer(QuillCatalog(0), "Quill", kAppFolder);
  StartAndInstall(writer);
  EXPECT_EQ(Setup.WaitForExit(), 0u);
  EXPECT_EQ(ReadWholeFile(std::string(kAppFolder) + "\\Quill.exe"), "the program");
}

// What one package is and what the log of its installation must hold.
struct TLogCase {
  std::string Label{};
  std::string Product{};
  // Settings script fields.
  std::string AppFolder{};
  std::string AppCommonFolder{};
  std::string AppMenuFolder{};
  std::vector<vantroit::TComponentDef> Components{};
  std::vector<std::string> FileNames{};
  std::vector<vantroit::TFolderDef> Folders{};  // one tree per component
  uint16_t LogCommandFile = 0;
  std::string LogCommandParams{};
  bool UninstallShortcut = false;
  std::string RegistryData{};
  std::vector<std::string> Present{};  // files there before the run
  // Expected:
  std::string LogPath{};
  std::string CommandLine{};
  std::vector<std::string> FolderLines{};     // three per folder
  std::vector<std::string> ComponentLines{};  // two per component
  std::vector<std::string> FileLines{};
  std::vector<std::string> RegistryLines{};  // none: the uninstall registration's three alone
};

// The log from its documented layout: the head, the files, registry and file types sections.
// The two free comment lines of the head are taken from the log itself once they are seen to be
// comments.
std::vector<std::string> Joined(std::vector<std::string> lines,
                                const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

std::string ExpectedLog(const TLogCase& c, const std::vector<std::string>& actual) {
  const std::vector<std::string> texts = SampleUITextLines();
  const std::string title = "Bexlow " + c.Product + " 2.0";
  std::vector<std::string> lines = {
      "; Quarvell Installation Log",
      "; Please do not delete or alter this file.",
      "; It is needed whenever you want to update or uninstall " + title,
  };
  for (size_t i = 3; i < 5; ++i) {
    const std::string comment = i < actual.size() ? actual[i] : std::string();
    EXPECT_TRUE(comment.starts_with("; ")) << comment;
    lines.push_back(comment);
  }
  lines.insert(lines.end(), {"1", title, "2026", "12", "20", "Bexlow", c.Product, "2.0"});
  for (int text = 59; text <= 64; ++text) lines.push_back(texts[text]);
  lines.push_back(c.CommandLine);
  lines.push_back(std::to_string(c.FolderLines.size() / 3));
  lines.insert(lines.end(), c.FolderLines.begin(), c.FolderLines.end());
  lines.push_back(std::to_string(c.ComponentLines.size() / 2));
  lines.insert(lines.end(), c.ComponentLines.begin(), c.ComponentLines.end());
  lines.insert(lines.end(), c.FileLines.begin(), c.FileLines.end());
  lines.push_back("%%%");
  if (c.RegistryLines.empty()) {
    const std::string key =
        "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + c.Product;
    lines.push_back("HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\t" + c.Product);
    lines.push_back("HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\t" + c.Product);
    for (const std::string& line : vantro::support::UninstallKeyLines(key)) lines.push_back(line);
  } else {
    lines.insert(lines.end(), c.RegistryLines.begin(), c.RegistryLines.end());
  }
  lines.push_back("%%%");
  lines.push_back("%%%");
  return JoinLines(lines);
}

// A registry data block: root records of key records (code 1 subkey ... 255, code 2 value name,
// code 3 record the name, code 4 string, code 5 DWORD).
std::string RegistryBlock() {
  std::string data;
  data += '\0';
  data += "HKEY_CURRENT_USER\x01Software\x01Ink Works";
  data += "\x02Path\x04%APPFOLDER%\\Ink.exe";
  data +=
      "\x02"
      "Count\x05";
  data += std::string("\x07\0\0\0", 4);
  data += "\xFF\xFF\xFF";
  // The registration's own line, recorded first in other letters.
  data += '\0';
  data +=
      "HKEY_LOCAL_MACHINE\x01SOFTWARE\x01"
      "BEXLOW\x01VANTROIT\x02INK\x03\xFF\xFF\xFF\xFF";
  return data;
}

TEST_F(InstallationTest, TheLogAndTheUninstallRegistrationFollowTheirLayout) {
  const std::string unvantro = Uninstaller();
  const std::string quill = std::string(kAppFolder) + "\\";
  const std::vector<TLogCase> cases = {
      {.Label = "a .HLP file, a subfolder and a log command on a path with a blank",
       .Product = "Quill",
       .AppFolder = kAppFolder,
       .Components = {{true, true, "Quill", "The writing program.", {}}},
       .FileNames = {"Readme.txt", "Quill.exe", "Quill.HLP", "Notes.txt"},
       .Folders = {Root({{"%APPFOLDER%",
                          {{"Docs", {}, {FileEntry(3)}}},
                          {FileEntry(0), FileEntry(1), FileEntry(2)}}})},
       .LogCommandFile = 1,
       .LogCommandParams = "/log",
       .LogPath = quill + "Vantro.log",
       .CommandLine = "\"" + quill + "Quill.exe\" /log",
       .FolderLines = {"%APPFOLDER%", "Program folder", kAppFolder},
       .ComponentLines = {"Quill", "S"},
       .FileLines = {unvantro, quill + "Readme.txt", quill + "Quill.exe", quill + "Quill.HLP",
                     quill + "Quill.gid", quill + "Docs\\Notes.txt"}},
      {.Label = "a shared folder and a log command on a path without a blank",
       .Product = "Inkwell",
       .AppFolder = "C:\\Inkwell",
       .AppCommonFolder = "C:\\Inkwell Shared",
       .Components = {{true, false, "Inkwell", "", {}}},
       .FileNames = {"Ink.dll", "Ink.exe"},
       .Folders = {Root(
           {{"%APPFOLDER%", {}, {FileEntry(1)}}, {"%APPCOMMONFOLDER%", {}, {FileEntry(0)}}})},
       .LogCommandFile = 1,
       .LogCommandParams = "-clean all",
       .LogPath = "C:\\Inkwell\\Vantro.log",
       .CommandLine = "C:\\Inkwell\\Ink.exe -clean all",
       .FolderLines = {"%APPFOLDER%", "Program folder", "C:\\Inkwell", "%APPCOMMONFOLDER%",
                       "Shared files folder", "*C:\\Inkwell Shared"},
       .ComponentLines = {"Inkwell", "S"},
       .FileLines = {unvantro, "C:\\Inkwell Shared\\Ink.dll", "C:\\Inkwell\\Ink.exe"}},
      {.Label = "a log command on a path with a blank, without parameters; the uninstaller's "
                "shortcut in the program menu folder",
       .Product = "Nib",
       .AppFolder = "C:\\Nib Pens",
       .AppMenuFolder = "C:\\Nib Menu",
       .Components = {{true, true, "Nib", "", {}}},
       .FileNames = {"Readme.txt", "Nib.exe"},
       .Folders = {Root({{"%APPFOLDER%", {}, {FileEntry(0), FileEntry(1)}}})},
       .LogCommandFile = 1,
       .UninstallShortcut = true,
       .LogPath = "C:\\Nib Pens\\Vantro.log",
       .CommandLine = "\"C:\\Nib Pens\\Nib.exe\"",
       .FolderLines = {"%APPFOLDER%", "Program folder", "C:\\Nib Pens", "%APPMENU%",
                       "Program menu folder", "C:\\Nib Menu"},
       .ComponentLines = {"Nib", "S"},
       .FileLines = {unvantro, "C:\\Nib Pens\\Readme.txt", "C:\\Nib Pens\\Nib.exe",
                     "C:\\Nib Menu\\Uninstall Bexlow Nib 2.0.lnk"}},
      {.Label = "no components; the uninstaller's shortcut asked for with no program menu folder",
       .Product = "Quire",
       .AppFolder = "C:\\Quire",
       .UninstallShortcut = true,
       .LogPath = "C:\\Quire\\Vantro.log",
       .FolderLines = {"%APPFOLDER%", "Program folder", "C:\\Quire"},
       .FileLines = {unvantro}},
      {.Label = "no application folder: the log in the Windows folder",
       .Product = "Vellum",
       .Components = {{true, true, "Vellum", "", {}}},
       .LogPath = WindowsFolder() + "\\Vantro.log",
       .ComponentLines = {"Vellum", "S"},
       .FileLines = {unvantro}},
      {.Label = "Vantro.log and Vantro2.log already in the folder",
       .Product = "Scribe",
       .AppFolder = "C:\\Scribe",
       .Components = {{true, true, "Scribe", "", {}}},
       .FileNames = {"Scribe.exe"},
       .Folders = {Root({{"%APPFOLDER%", {}, {FileEntry(0)}}})},
       .Present = {"C:\\Scribe\\Vantro.log", "C:\\Scribe\\Vantro2.log"},
       .LogPath = "C:\\Scribe\\Vantro3.log",
       .FolderLines = {"%APPFOLDER%", "Program folder", "C:\\Scribe"},
       .ComponentLines = {"Scribe", "S"},
       .FileLines = {unvantro, "C:\\Scribe\\Scribe.exe"}},
      // Folio needs Fonts; Spell is selected and needed; Themes is neither. The files are walked
      // Folio, Spell, Fonts and installed by file number; the log command's file is not installed.
      {.Label = "components selected, required, both and neither",
       .Product = "Folio",
       .AppFolder = "C:\\Folio",
       .Components = {{true, true, "Folio", "", {1, 3}},
                      {true, true, "Spell", "", {}},
                      {false, true, "Themes", "", {}},
                      {false, true, "Fonts", "", {}}},
       .FileNames = {"Fonts.dat", "Folio.exe", "Spell.dll", "Themes.dat"},
       .Folders = {Root({{"%APPFOLDER%", {}, {FileEntry(1)}}}),
                   Root({{"%APPFOLDER%", {}, {FileEntry(2)}}}),
                   Root({{"%APPFOLDER%", {}, {FileEntry(3)}}}),
                   Root({{"%APPFOLDER%", {}, {FileEntry(0)}}})},
       .LogCommandFile = 3,
       .LogCommandParams = "-x",
       .LogPath = "C:\\Folio\\Vantro.log",
       .FolderLines = {"%APPFOLDER%", "Program folder", "C:\\Folio"},
       .ComponentLines = {"Folio", "S", "Spell", "SR", "Themes", "", "Fonts", "R"},
       .FileLines = {unvantro, "C:\\Folio\\Fonts.dat", "C:\\Folio\\Folio.exe",
                     "C:\\Folio\\Spell.dll"}},
      {.Label = "registry data sorted in with the registration's lines, one of them differing "
                "only in letter case",
       .Product = "Ink",
       .AppFolder = "C:\\Ink",
       .Components = {{true, true, "Ink", "", {}}},
       .RegistryData = RegistryBlock(),
       .LogPath = "C:\\Ink\\Vantro.log",
       .FolderLines = {"%APPFOLDER%", "Program folder", "C:\\Ink"},
       .ComponentLines = {"Ink", "S"},
       .FileLines = {unvantro},
       .RegistryLines =
           Joined({"HKEY_CURRENT_USER\\Software\\Ink Works\tCount",
                   "HKEY_CURRENT_USER\\Software\\Ink Works\tPath",
                   "HKEY_LOCAL_MACHINE\\SOFTWARE\\BEXLOW\\VANTROIT\tINK",
                   "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\tInk"},
                  vantro::support::UninstallKeyLines(
                      "HKEY_LOCAL_"
                      "MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ink"))},
  };
  for (const TLogCase& c : cases) {
    SCOPED_TRACE(c.Label);
    for (const std::string& path : c.Present) WriteWithFolders(path, "someone else's " + path);
    TSampleCatalog catalog;
    catalog.Def.Components = c.Components;
    catalog.Def.FileNames = c.FileNames;
    catalog.Def.Folders = c.Folders;
    catalog.Def.LogCommandFile = c.LogCommandFile;
    catalog.Def.LogCommandParams = c.LogCommandParams;
    catalog.Def.UninstallShortcut = c.UninstallShortcut;
    catalog.Def.RegistryData = c.RegistryData;
    catalog.Def.CompletionFlags = vantro::cfKeepPage;
    vantroit::TPackageWriter writer = Writer(catalog, c.Product, c.AppFolder);
    writer.Script.AppCommonFolder = c.AppCommonFolder;
    writer.Script.AppMenuFolder = c.AppMenuFolder;
    Install(writer);
    if (HasFatalFailure()) return;

    const std::string log = ReadWholeFile(c.LogPath);
    EXPECT_EQ(log, ExpectedLog(c, SplitLines(log)));
    for (const std::string& path : c.Present)
      EXPECT_EQ(ReadWholeFile(path), "someone else's " + path);
    for (const std::string& path : c.FileLines)
      if (!path.ends_with(".gid")) {
        EXPECT_TRUE(FileExists(path)) << path;
      }
    if (c.Product == "Folio") {
      EXPECT_FALSE(FileExists("C:\\Folio\\Themes.dat"));
    }

    const std::string uninstallKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + c.Product;
    EXPECT_EQ(MachineValue("Software\\Bexlow\\VantroIT", c.Product), StoredString(c.LogPath));
    EXPECT_EQ(MachineValue(uninstallKey, "DisplayName"),
              StoredString("Bexlow " + c.Product + " 2.0"));
    EXPECT_EQ(MachineValue(uninstallKey, "UninstallString"),
              StoredString(unvantro + " \"" + c.LogPath + "\""));
    // What the system's list of installed programs shows.
    EXPECT_EQ(MachineValue(uninstallKey, "QuietUninstallString"),
              StoredString(unvantro + " /S \"" + c.LogPath + "\""));
    EXPECT_EQ(MachineValue(uninstallKey, "DisplayVersion"), StoredString("2.0"));
    EXPECT_EQ(MachineValue(uninstallKey, "Publisher"), StoredString("Bexlow"));
    // A package without an application folder has no location to show.
    if (c.AppFolder.empty()) {
      EXPECT_FALSE(MachineValue(uninstallKey, "InstallLocation"));
    } else {
      EXPECT_EQ(MachineValue(uninstallKey, "InstallLocation"), StoredString(c.AppFolder));
    }
    EXPECT_EQ(MachineValue(uninstallKey, "DisplayIcon"), StoredString(unvantro + ",0"));
    const std::optional<TStoredValue> date = MachineValue(uninstallKey, "InstallDate");
    ASSERT_TRUE(date);
    EXPECT_EQ(date->Bytes.size(), 9u);
    EXPECT_EQ(date->Bytes.substr(0, 2), "20");
    const auto dword = [](uint32_t value) {
      return TStoredValue{REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4)};
    };
    EXPECT_EQ(MachineValue(uninstallKey, "NoModify"), dword(1));
    EXPECT_EQ(MachineValue(uninstallKey, "NoRepair"), dword(1));
    const std::optional<TStoredValue> size = MachineValue(uninstallKey, "EstimatedSize");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->Type, DWORD(REG_DWORD));
  }
}

// An earlier release installed in another folder: its log goes and the new one is chosen in the
// program folder, its registry lines are carried into the new log, and the files it listed that
// still exist and this release does not write are removed.
TEST_F(InstallationTest,
       AnEarlierInstallationElsewhereLosesItsLogAndOldFilesAndHandsOnItsRegistryLines) {
  const std::string oldFolder = "C:\\Old Quill\\";
  const std::string app = std::string(kAppFolder) + "\\";
  const std::string uninstallKey =
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quill";
  const std::vector<std::string> texts = SampleUITextLines();
  std::vector<std::string> earlier = {
      "; Quarvell Installation Log",
      "; Please do not delete or alter this file.",
      "; It is needed whenever you want to update or uninstall Bexlow Quill 1.0",
      "; one",
      "; two",
      "1",
      "Bexlow Quill 1.0",
      "2025",
      "12",
      "20",
      "Bexlow",
      "Quill",
      "1.0"};
  earlier.insert(earlier.end(), texts.begin() + 59, texts.begin() + 65);
  // The application folder's path line is empty, so that this package's folder holds; the
  // earlier files lie in a folder of the earlier package's own, which goes with them.
  earlier.insert(earlier.end(), {"",
                                 "2",
                                 "%APPFOLDER%",
                                 "Program folder",
                                 "",
                                 "%OLDFOLDER%",
                                 "Old folder",
                                 "C:\\Old Quill",
                                 "1",
                                 "Quill",
                                 "S",
                                 oldFolder + "Quill.exe",
                                 oldFolder + "Gone.txt",
                                 app + "Quill.exe",
                                 "%%%",
                                 "HKEY_CURRENT_USER\\Software\\Quill Old\tSetting",
                                 "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\tQuill",
                                 uninstallKey + "\tDisplayName",
                                 uninstallKey + "\tUninstallString",
                                 "%%%",
                                 "%%%"});
  WriteWithFolders(oldFolder + "Vantro.log", JoinLines(earlier));
  WriteWithFolders(oldFolder + "Quill.exe", "the old program");
  WriteWithFolders(app + "Quill.exe", "the old program");
  const std::string oldLog = oldFolder + "Vantro.log";
  SetStringValue(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", "Quill", oldLog);
  RecordLogDigest("Quill", oldLog);

  vantroit::TPackageWriter writer = Writer(QuillCatalog(vantro::cfKeepPage), "Quill", kAppFolder);
  Install(writer);
  if (HasFatalFailure()) return;

  TLogCase expected;
  expected.Product = "Quill";
  expected.FolderLines = {"%APPFOLDER%", "Program folder", kAppFolder};
  expected.ComponentLines = {"Quill", "S"};
  expected.FileLines = {Uninstaller(), app + "Quill.exe", app + "Quill.HLP", app + "Quill.gid",
                        app + "Docs\\Notes.txt"};
  expected.RegistryLines = {
      "HKEY_CURRENT_USER\\Software\\Quill Old\tSetting",
      "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\tQuill",
      "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\tQuill",
  };
  for (const std::string& line : vantro::support::UninstallKeyLines(uninstallKey))
    expected.RegistryLines.push_back(line);
  const std::string log = ReadWholeFile(app + "Vantro.log");
  EXPECT_EQ(log, ExpectedLog(expected, SplitLines(log)));
  EXPECT_EQ(MachineValue("Software\\Bexlow\\VantroIT", "Quill"), StoredString(app + "Vantro.log"));
  EXPECT_FALSE(FileExists(oldLog));
  EXPECT_FALSE(FileExists(oldFolder + "Quill.exe"));
  EXPECT_EQ(ReadWholeFile(app + "Quill.exe"), "the program");
}

// Shared counts: a file in the shared folder or the program folder, what was at its path and the
// count it had before the run, and the count it has after.
struct TCountCase {
  std::string Name;
  bool SharedFolder;
  std::optional<std::string> Before;  // the file there before the run
  std::optional<uint32_t> CountBefore;
  std::optional<uint32_t> CountAfter;
};

const std::vector<TCountCase>& CountCases() {
  static const std::vector<TCountCase> cases = {
      {"New.dll", true, std::nullopt, std::nullopt, 1},
      {"Before.dll", true, "an older copy", std::nullopt, 2},
      {"Kept.dll", true, "content of Kept.dll", std::nullopt, 2},  // identical: skipped
      {"Own.exe", false, std::nullopt, std::nullopt, std::nullopt},
      {"OwnBefore.exe", false, "an older copy", std::nullopt, std::nullopt},
      {"Five.dll", false, std::nullopt, 5, 6},
      {"Zero.dll", false, std::nullopt, 0, 2},
  };
  return cases;
}

std::string CountCasePath(const TCountCase& c) {
  return std::string(c.SharedFolder ? kSharedFolder : kAppFolder) + "\\" + c.Name;
}

// One component with the files of CountCases, each in its folder; files dated 1 January 2020.
vantroit::TPackageWriter CountsWriter() {
  TSampleCatalog catalog;
  vantroit::TCatalogDef& def = catalog.Def;
  def.Components.push_back({true, true, "Quill", "", {}});
  vantroit::TFolderDef app{"%APPFOLDER%", {}, {}}, shared{"%APPCOMMONFOLDER%", {}, {}};
  for (const TCountCase& c : CountCases()) {
    (c.SharedFolder ? shared : app).Entries.push_back(FileEntry(uint16_t(def.FileNames.size())));
    def.FileNames.push_back(c.Name);
    def.StoredFiles.push_back({DosDate(2020, 1, 1, 12), {}});
  }
  def.Folders = {Root({app, shared})};
  def.CompletionFlags = vantro::cfKeepPage;
  vantroit::TPackageWriter writer = SampleWriter(std::move(catalog));
  writer.Script.PublisherName = "Bexlow";
  writer.Script.ProductVersion = "2.0";
  writer.Script.AppFolder = kAppFolder;
  writer.Script.AppCommonFolder = kSharedFolder;
  return writer;
}

TEST_F(InstallationTest, SharedFilesAreCountedOnceForThisInstallation) {
  for (const TCountCase& c : CountCases()) {
    if (c.Before) WriteWithFolders(CountCasePath(c), *c.Before);
    if (c.CountBefore) SetSharedCount(CountCasePath(c), *c.CountBefore);
  }
  vantroit::TPackageWriter writer = CountsWriter();
  Install(writer);
  for (const TCountCase& c : CountCases()) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadWholeFile(CountCasePath(c)), "content of " + c.Name);
    EXPECT_EQ(SharedCount(CountCasePath(c)), c.CountAfter);
  }
  EXPECT_EQ(SharedCount(Uninstaller()), 1u);
}

TEST_F(InstallationTest, ASecondInstallKeepsEveryFileAndCountsNoUseTwice) {
  vantroit::TPackageWriter writer = CountsWriter();
  Install(writer);
  if (HasFatalFailure()) return;
  std::vector<std::string> files = {Uninstaller()};
  for (const TCountCase& c : CountCases()) {
    files.push_back(CountCasePath(c));
    EXPECT_EQ(FileDosDate(files.back()), DosDate(2020, 1, 1, 12)) << files.back();
  }
  // Dated apart from the package's copies, so that a file written again would show.
  const uint32_t apart = DosDate(2024, 5, 6, 7);
  for (const std::string& path : files) SetFileDosDate(path, apart);
  const std::map<std::string, uint32_t> first = SharedCounts();
  const std::string log = std::string(kAppFolder) + "\\Vantro.log";
  const std::string firstLog = ReadWholeFile(log);

  Install(writer);
  for (const std::string& path : files) EXPECT_EQ(FileDosDate(path), apart) << path;
  // The product counted its use of each file the first time: one product, one count.
  EXPECT_EQ(SharedCounts(), first);
  EXPECT_FALSE(first.empty());
  // The same log is written again in place, with the same lines.
  EXPECT_EQ(
      FilesIn(std::string(kAppFolder) + "\\"),
      (std::vector<std::string>{"Five.dll", "Own.exe", "OwnBefore.exe", "Vantro.log", "Zero.dll"}));
  EXPECT_EQ(ReadWholeFile(log), firstLog);
}

// A file of zeros this large is quick to pack and takes the run a while to write out.
constexpr int64_t kLargeSize = int64_t(128) << 20;

void MakeZeroFile(const std::string& path, int64_t size) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  LARGE_INTEGER end;
  end.QuadPart = size;
  EXPECT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file));
  CloseHandle(file);
}

// What the screen shows along the middle of a gauge, inside its border: whether some of it is
// in the bar's colour, and whether some of it is in the background's.
struct TGaugeFill {
  bool Bar = false;
  bool Rest = false;
};

TGaugeFill GaugeFill(HWND gauge) {
  RECT bounds{};
  GetWindowRect(gauge, &bounds);
  const int middle = (bounds.top + bounds.bottom) / 2;
  const TScreenImage image = CaptureScreen({bounds.left + 3, middle, bounds.right - 3, middle + 1});
  auto pixel = [](COLORREF color) {
    return uint32_t(GetRValue(color)) << 16 | uint32_t(GetGValue(color)) << 8 | GetBValue(color);
  };
  const uint32_t bar = pixel(GetSysColor(COLOR_ACTIVECAPTION)),
                 rest = pixel(GetSysColor(COLOR_WINDOW));
  TGaugeFill fill;
  for (const uint32_t at : image.Pixels) {
    fill.Bar |= at == bar;
    fill.Rest |= at == rest;
  }
  return fill;
}

TEST_F(InstallationTest, TheProgressRowsShowTheRunWhileALargeFileIsWritten) {
  const std::string source = PrefixTempFile("Large.src");
  MakeZeroFile(source, kLargeSize);
  TSampleCatalog catalog;
  vantroit::TCatalogDef& def = catalog.Def;
  def.Components.push_back({true, true, "Quill", "", {}});
  def.FileNames = {"Quill.exe", "Large.dat"};
  catalog.Contents = {"the program"};
  catalog.SourcePaths = {"", source};
  def.Folders = {Root({{"%APPFOLDER%", {}, {FileEntry(0), FileEntry(1)}}})};
  def.CompletionFlags = vantro::cfKeepPage;
  vantroit::TPackageWriter writer = Writer(catalog, "Quill", kAppFolder);
  const HWND window = StartAndInstall(writer);
  DeleteFileA(source.c_str());

  const std::string large = std::string(kAppFolder) + "\\Large.dat";
  const std::string filesCaption = "Installing " + large;
  // The components row done, the files row at the large file with part of its bar drawn.
  auto midway = [&](const std::vector<TControl>& rows) {
    if (rows.size() != 4 || rows[2].Text != filesCaption) return false;
    const TGaugeFill components = GaugeFill(rows[1].Handle), files = GaugeFill(rows[3].Handle);
    return components.Bar && !components.Rest && files.Bar && files.Rest;
  };
  // Seen midway, then held still and looked at again: the picture shows the moment checked.
  std::optional<TProcessHold> hold;
  std::vector<TControl> rows;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if (!midway(NewControls(window, MainPage))) return false;
        hold.emplace(Setup);
        rows = NewControls(window, MainPage);
        if (midway(rows)) return true;
        hold.reset();  // the file was done meanwhile
        return false;
      },
      std::chrono::seconds(60)))
      << SaveShot("installation-no-progress-rows");
  SaveShot("installation-progress-rows");
  EXPECT_EQ(rows[0].Text, SampleUITextLines()[39]);
  EXPECT_EQ(rows[0].Class, "Static");
  EXPECT_EQ(rows[1].Class, "msctls_progress32");
  RECT client{};
  GetClientRect(window, &client);
  const int top = KeptControl(window, ids::LabelIdentity)->Bounds.top;
  for (size_t row = 0; row < 2; ++row) {
    SCOPED_TRACE(row);
    const RECT label = rows[2 * row].Bounds, gauge = rows[2 * row + 1].Bounds;
    const int height = label.bottom - label.top;
    EXPECT_GT(height, 0);
    EXPECT_EQ(label.left, 7);
    EXPECT_EQ(label.top, row == 0 ? top : rows[1].Bounds.bottom + 7);
    EXPECT_EQ(gauge.left, 7);
    EXPECT_EQ(gauge.top, label.bottom);
    EXPECT_EQ(gauge.right - gauge.left, client.right - 14);
    EXPECT_EQ(gauge.bottom - gauge.top, height + 7);
  }
  hold.reset();

  ASSERT_TRUE(WaitUntil([&] { return DonePageShown(window); }, std::chrono::seconds(60)));
  EXPECT_TRUE(NewControls(window, MainPage).empty());
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExA(large.c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(int64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow, kLargeSize);
  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), 0u);
}

}  // namespace
