// Updates the way a user makes them: one release of Quill installed by Setup.exe, then another
// release started over it. The main page's lines and default button, the folders and component
// selections carried forward, the files and shortcuts the new release no longer has removed
// (one in use at the restart, a shared one only when nothing else counts it) while the shared
// counts of the files that stay go up by one, a file type whose log record keeps the values
// from before the first release (and gets them back at the removal), a log cut short, and an
// update stopped in its files.
#include <windows.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"
#include "shared/Format.h"
#include "shared/SetupExit.h"
#include "support/RegistrationLines.h"
#include "uninstall/UninstallCommand.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;
using std::chrono::seconds;

namespace {

constexpr char kPackages[] = "C:\\Vantro Packages\\";
constexpr char kApp[] = "C:\\Program Files\\Quill";
constexpr char kCommon[] = "C:\\Program Files\\Common Files\\Bexlow";
constexpr char kLog[] = "C:\\Program Files\\Quill\\Vantro.log";

std::string AppFile(const std::string& name) { return std::string(kApp) + "\\" + name; }

// A component and the files it installs: names in the program folder, or in another folder
// when they begin with its placeholder and "\" ("%APPCOMMONFOLDER%\Shared.dll").
struct TPart {
  vantroit::TComponentDef Component;
  std::vector<std::string> Files;
};

// A release of Quill by Bexlow, its program in kApp and its shared files in kCommon. A file
// in the program folder holds its name and the release's version; any other, its name alone:
// the same in every release.
struct TRelease {
  std::string Version;
  int32_t ReleaseDate = 46376;
  std::vector<TPart> Parts;
  std::vector<vantroit::TFileTypeDef> FileTypes;
  // Stored files that the first component gives a shortcut in the program menu folder, and
  // whether the uninstaller gets one there.
  std::vector<std::string> MenuShortcuts = {};
  bool UninstallShortcut = false;

  // The number of a stored file named in Parts.
  uint16_t FileNumber(const std::string& name) const {
    uint16_t number = 0;
    for (const TPart& part : Parts)
      for (const std::string& file : part.Files) {
        if (file == name) return number;
        ++number;
      }
    throw EDriverError("no file " + name);
  }

  std::string Write() const {
    TSampleCatalog catalog;
    vantroit::TCatalogDef& def = catalog.Def;
    for (const TPart& part : Parts) {
      def.Components.push_back(part.Component);
      vantroit::TFolderDef root;
      for (const std::string& file : part.Files) {
        const size_t slash = file.starts_with("%") ? file.find('\\') : std::string::npos;
        const std::string folder =
            slash == std::string::npos ? "%APPFOLDER%" : file.substr(0, slash);
        const std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
        auto place = std::find_if(root.Folders.begin(), root.Folders.end(),
                                  [&](const vantroit::TFolderDef& f) { return f.Name == folder; });
        if (place == root.Folders.end()) place = root.Folders.insert(place, {folder, {}, {}});
        vantro::TFolderEntry entry;
        entry.FileNumber = static_cast<uint16_t>(def.FileNames.size());
        place->Entries.push_back(entry);
        def.FileNames.push_back(name);
        catalog.Contents.push_back(folder == "%APPFOLDER%" ? name + " of " + Version : name);
      }
      def.Folders.push_back(root);
    }
    if (!MenuShortcuts.empty()) {
      vantroit::TFolderDef menu{"%APPMENU%", {}, {}};
      for (const std::string& file : MenuShortcuts) {
        vantro::TFolderEntry entry;
        entry.Kind = vantro::TEntryKind::Shortcut;
        entry.Target = FileNumber(file);
        menu.Entries.push_back(entry);
      }
      def.Folders.at(0).Folders.push_back(menu);
    }
    def.UninstallShortcut = UninstallShortcut;
    def.RegisterFileTypes = !FileTypes.empty();
    def.FileTypes = FileTypes;
    def.CompletionFlags = vantro::cfKeepPage;
    vantroit::TPackageWriter writer = SampleWriter(catalog);
    writer.Script.PublisherName = "Bexlow";
    writer.Script.ProductVersion = Version;
    writer.Script.ReleaseDate = std::to_string(ReleaseDate);
    writer.Script.AppFolder = kApp;
    writer.Script.AppCommonFolder = kCommon;
    writer.Script.AppMenuFolder = "%PROGRAMSMENU%\\Quill";
    const std::string package = std::string(kPackages) + "Quill " + Version + ".PKG";
    writer.Write(package);
    return package;
  }
};

vantroit::TComponentDef Optional(const char* name, bool selected,
                                 std::vector<uint8_t> dependencies = {}) {
  return {selected, true, name, "", std::move(dependencies)};
}
vantroit::TComponentDef Fixed(const char* name, bool selected) {
  return {selected, false, name, "", {}};
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  std::ofstream(path, std::ios::binary) << text;
}

// Whether the lines hold the block as a run of consecutive lines.
testing::AssertionResult HoldsBlock(const std::vector<std::string>& lines,
                                    const std::vector<std::string>& block) {
  if (std::search(lines.begin(), lines.end(), block.begin(), block.end()) != lines.end())
    return testing::AssertionSuccess();
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return testing::AssertionFailure() << "the log holds no such run of lines:\n" << text;
}

std::string ClassValue(const std::string& key) {
  char data[1024] = {};
  LONG size = sizeof data - 1;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), data, &size) != ERROR_SUCCESS) return "(none)";
  return data;
}

std::string BuilderValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", 0, KEY_READ, &key) !=
      ERROR_SUCCESS)
    return "(no key)";
  char data[MAX_PATH] = {};
  DWORD size = sizeof data - 1;
  RegQueryValueExA(key, "Quill", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return data;
}

// A folder of the user's shell folders, as the system's registry names it.
std::string ShellFolder(const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER,
                    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  char data[MAX_PATH] = {};
  DWORD size = sizeof data - 1;
  RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return data;
}

bool FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDefault(HWND window, int id) {
  return (GetWindowLongA(Control(window, id).Handle, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

class UpdateTest : public testing::Test {
 protected:
  void SetUp() override { CreateDirectoryA(kPackages, nullptr); }

  // Setup.exe on the release, once its message loop runs.
  HWND Start(const TRelease& release) {
    Setup = TProcess::Start(PlaceSetupCopy(), {release.Write()}, WorkingFolder);
    const HWND window = WaitForSetupWindow(Setup);
    WindowText(window);
    return window;
  }

  // Install clicked on the main page, then Done on the done page. The main page is looked at
  // first when asked.
  void Install(const TRelease& release, const std::function<void(HWND)>& look = {}) {
    SCOPED_TRACE("installing " + release.Version);
    const HWND window = Start(release);
    if (look) look(window);
    Click(window, ids::BtnInstall);
    ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnDone).Visible; }, seconds(60)))
        << SaveShot("update-no-done-page-" + release.Version);
    WindowText(window);  // the run's click handler has returned
    EXPECT_EQ(Control(window, ids::LabelDone).Text,
              "Quill " + release.Version + " has been installed.");
    Click(window, ids::BtnDone);
    EXPECT_EQ(Setup.WaitForExit(), 0u);
  }

  TProcess Setup;
  std::string WorkingFolder;  // Setup's current folder when it starts; empty: the driver's
};

// Enter, pressed on the main page, takes the default button: the components page, the exit,
// or the installation (the last case, as it replaces release 1). The lines go with the main page.
TEST_F(UpdateTest, TheMainPageSaysHowTheInstalledReleaseComparesAndPicksTheDefaultButton) {
  const std::vector<std::string> texts = SampleUITextLines();
  ASSERT_NO_FATAL_FAILURE(Install({"1.0", 46376, {{Optional("Quill", true), {"Quill.exe"}}}, {}}));
  const std::string installHint = "Installs Bexlow Quill 2.0 with its usual components";
  const std::string componentsHint = texts[9];
  const struct {
    int32_t releaseDate;
    std::vector<int> lines;
    int defaultButton;
    std::string installHint, componentsHint;
    int enterShows;  // the control Enter leads to; 0: setup ends
  } cases[] = {
      {46376,
       {54, 55, 56},
       ids::BtnComponents,
       installHint,
       componentsHint + " " + texts[56],
       ids::TreeComponents},
      {46375, {57, 58}, ids::BtnExit, installHint, componentsHint, 0},
      {46377,
       {52, 53},
       ids::BtnInstall,
       installHint + " " + texts[53],
       componentsHint + " " + texts[56],
       ids::BtnDone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.releaseDate);
    const HWND window =
        Start({"2.0", c.releaseDate, {{Optional("Quill", true), {"Quill.exe"}}}, {}});
    std::vector<std::string> expected = {vantro::Format(texts[51], {"Bexlow Quill 1.0"})};
    for (const int line : c.lines) expected.push_back(texts[line]);
    // The earlier installation's lines are the last labels the main page made.
    const std::vector<TControl> labels = RunTimeLabels(window);
    ASSERT_GE(labels.size(), expected.size());
    const std::vector<TControl> earlier(labels.end() - static_cast<long>(expected.size()),
                                        labels.end());
    std::vector<std::string> shown;
    for (const TControl& label : earlier) shown.push_back(label.Text);
    EXPECT_EQ(shown, expected);
    // The lines belong to the main page: hidden on any other page, shown again with it.
    auto visibleLines = [&] {
      std::string visible;
      for (const TControl& label : earlier)
        visible += Control(window, label.Id).Visible ? "1" : "0";
      return visible;
    };
    EXPECT_EQ(visibleLines(), std::string(earlier.size(), '1'));
    for (const int id : {ids::BtnInstall, ids::BtnComponents, ids::BtnExit})
      EXPECT_EQ(IsDefault(window, id), id == c.defaultButton) << id;
    if (c.defaultButton != ids::BtnInstall) {
      EXPECT_TRUE(WaitUntil([&] { return FocusedControlId(window) == c.defaultButton; }));
    }
    EXPECT_TRUE(ShowsHint(window, Control(window, ids::BtnInstall).Handle, c.installHint));
    EXPECT_TRUE(ShowsHint(window, Control(window, ids::BtnComponents).Handle, c.componentsHint));

    PressKeys(window, {VK_RETURN});
    if (c.enterShows) {
      ASSERT_TRUE(WaitUntil([&] { return Control(window, c.enterShows).Visible; }, seconds(60)))
          << SaveShot("update-enter-" + std::to_string(c.releaseDate));
      WindowText(window);
      EXPECT_EQ(visibleLines(), std::string(earlier.size(), '0'));
      if (c.enterShows == ids::BtnDone) {
        Click(window, ids::BtnDone);
      } else {
        Click(window, ids::BtnBack);
        ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnExit).Visible; }));
        WindowText(window);
        EXPECT_EQ(visibleLines(), std::string(earlier.size(), '1'));
        Click(window, ids::BtnExit);
      }
    }
    EXPECT_EQ(Setup.WaitForExit(),
              DWORD(c.enterShows == ids::BtnDone ? vantro::TSetupExit::Installed
                                                 : vantro::TSetupExit::Left));
  }
  EXPECT_EQ(ReadWholeFile(AppFile("Quill.exe")), "Quill.exe of 2.0");
}

// Release 1's log stands for a user who chose another program folder (the folder page's change
// is written into the log's path line, with a trailing backslash) and for a folder only the
// earlier installation knew, which is not carried forward. The components' defaults change between
// the releases: the earlier choices of optional ones win, a fixed one keeps its package selection,
// and one that was only pulled in by another ("R" alone) is not selected.
TEST_F(UpdateTest, CarriesTheFoldersAndTheComponentSelectionsForward) {
  const TRelease first{"1.0",
                       46376,
                       {{Optional("Quill", true, {1}), {"Quill.exe"}},
                        {Optional("Spell", false), {"Spell.dic"}},
                        {Fixed("Core", false), {"Core.dll"}},
                        {Optional("Help", true), {"Help.txt"}},
                        {Optional("Extras", false), {"Extras.dat"}}},
                       {}};
  ASSERT_NO_FATAL_FAILURE(Install(first));
  std::vector<std::string> log = SplitLines(ReadWholeFile(kLog));
  EXPECT_TRUE(
      HoldsBlock(log, {"5", "Quill", "S", "Spell", "R", "Core", "", "Help", "S", "Extras", ""}));
  const auto app = std::find(log.begin(), log.end(), "%APPFOLDER%");
  ASSERT_NE(app, log.end());
  ASSERT_EQ(app[2], kApp);
  app[2] = "C:\\Quill Moved\\";
  const auto count = app - 1;
  const int folders = std::stoi(*count);
  *count = std::to_string(folders + 2);
  // Release 1's files lie in the folder the log's last line names, which is its own.
  log.insert(count + 1 + 3 * folders,
             {"%Data%", "Data folder", "*C:\\Quill Data", "%OLDAPP%", "Old folder", kApp});
  WriteLines(kLog, log);
  RecordLogDigest("Quill", kLog);

  const TRelease second{"2.0",
                        46377,
                        {{Optional("Quill", true), {"Quill.exe"}},
                         {Optional("Spell", true), {"Spell.dic"}},
                         {Fixed("Core", true), {"Core.dll"}},
                         {Optional("Help", false), {"Help.txt"}},
                         {Optional("Extras", true), {"Extras.dat"}},
                         {Optional("Fonts", true), {"Fonts.dat"}}},
                        {}};
  // The components page shows what the earlier installation had: Spell crossed, Extras empty.
  ASSERT_NO_FATAL_FAILURE(Install(second, [](HWND window) {
    Click(window, ids::BtnComponents);
    const HWND tree = Control(window, ids::TreeComponents).Handle;
    ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::TreeComponents).Visible; }));
    std::string pictures;
    for (const TTreeItem& item : TreeItems(tree))
      pictures += item.Text + std::to_string(item.StateImage) + " ";
    EXPECT_EQ(pictures, "Quill2 Spell5 Help2 Extras1 Fonts2 ");
    Click(window, ids::BtnBack);
    ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnInstall).Visible; }));
  }));
  const std::string moved = "C:\\Quill Moved\\";
  for (const char* name : {"Quill.exe", "Core.dll", "Help.txt", "Fonts.dat"})
    EXPECT_EQ(ReadWholeFile(moved + name), std::string(name) + " of 2.0") << name;
  for (const char* name : {"Spell.dic", "Extras.dat"}) EXPECT_FALSE(FileExists(moved + name));
  // Release 1's files are in no folder release 2 writes to: they go, their folder with them, and
  // its log moved with the folder.
  EXPECT_FALSE(FolderExists(kApp));
  EXPECT_EQ(BuilderValue(), moved + "Vantro.log");
  const std::vector<std::string> newLog = SplitLines(ReadWholeFile(moved + "Vantro.log"));
  EXPECT_TRUE(HoldsBlock(newLog, {"%APPFOLDER%", SampleUITextLines()[31], "C:\\Quill Moved"}));
  // A folder only the earlier log names is not this package's: it is not carried forward.
  EXPECT_FALSE(HoldsBlock(newLog, {"%DATA%", "Data folder", "*C:\\Quill Data"}));
  EXPECT_TRUE(HoldsBlock(newLog, {"6", "Quill", "S", "Spell", "", "Core", "S", "Help", "S",
                                  "Extras", "", "Fonts", "S"}));
}

// Release 2 drops files: one goes at once, one held open goes at the restart, a shared one
// goes only when no other program counts it, and so do the shortcuts it no longer makes. The
// files both releases have stay, replaced (the program, now named in capitals) or kept (the
// shared one, identical), and their shared counts stay (the product counted them once); a file of
// the user's that no log lists stays, and so does a registry line only release 1's log had.
TEST_F(UpdateTest, RemovesWhatTheNewReleaseNoLongerHasAndCountsWhatStays) {
  // The user's StartUp folder, there before Quill as on every Windows, and empty.
  const std::string startUp = ShellFolder("StartUp");
  ASSERT_FALSE(startUp.empty());
  SHCreateDirectoryExA(nullptr, startUp.c_str(), nullptr);
  ASSERT_TRUE(FolderExists(startUp));
  ASSERT_EQ(FilesIn(startUp + "\\"), std::vector<std::string>{});
  ASSERT_NO_FATAL_FAILURE(
      Install({"1.0",
               46376,
               {{Optional("Quill", true),
                 {"Quill.exe", "Old.dll", "Busy.dll", "%APPCOMMONFOLDER%\\Shared.dll",
                  "%APPCOMMONFOLDER%\\Spare.dll", "%APPCOMMONFOLDER%\\Joint.dll",
                  "%STARTUP%\\Quill Tray.exe", "Guide.txt"}}},
               {},
               {"Quill.exe", "Guide.txt"},
               true}));
  const std::string menu = ShellFolder("Programs") + "\\Quill\\";
  EXPECT_EQ(FilesIn(menu),
            (std::vector<std::string>{"Guide.lnk", "Quill.lnk", "Uninstall Bexlow Quill 1.0.lnk"}));
  std::ofstream(AppFile("My notes.txt"), std::ios::binary) << "mine";
  const std::string kept = "HKEY_CURRENT_USER\\Software\\Bexlow\\Quill\tWindow";
  std::vector<std::string> log = SplitLines(ReadWholeFile(kLog));
  const auto files = std::find(log.begin(), log.end(), "%%%");
  ASSERT_NE(files, log.end());
  log.insert(files + 1, kept);
  WriteLines(kLog, log);
  RecordLogDigest("Quill", kLog);
  const std::string shared = std::string(kCommon) + "\\Shared.dll";
  const std::string uninstaller = WindowsFile("UnVantro.exe");
  const std::optional<DWORD> sharedCount = SharedCount(shared);
  const std::optional<DWORD> uninstallerCount = SharedCount(uninstaller);
  ASSERT_TRUE(sharedCount && uninstallerCount);
  EXPECT_FALSE(SharedCount(AppFile("Quill.exe")));
  // Another program installs Joint.dll too and counts its use.
  const std::string spare = std::string(kCommon) + "\\Spare.dll";
  const std::string joint = std::string(kCommon) + "\\Joint.dll";
  const std::optional<DWORD> jointCount = SharedCount(joint);
  ASSERT_TRUE(jointCount && SharedCount(spare));
  SetSharedCount(joint, *jointCount + 1);

  // Held open without leave to delete it, as by a program still running.
  const HANDLE busy = CreateFileA(AppFile("Busy.dll").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(busy, INVALID_HANDLE_VALUE);
  ASSERT_NO_FATAL_FAILURE(Install(
      {"2.0",
       46377,
       {{Optional("Quill", true), {"QUILL.EXE", "New.txt", "%APPCOMMONFOLDER%\\Shared.dll"}}},
       {},
       {"QUILL.EXE"},
       true}));
  CloseHandle(busy);

  EXPECT_EQ(ReadWholeFile(AppFile("Quill.exe")), "QUILL.EXE of 2.0");
  EXPECT_EQ(ReadWholeFile(AppFile("New.txt")), "New.txt of 2.0");
  EXPECT_EQ(ReadWholeFile(shared), "Shared.dll");
  EXPECT_EQ(ReadWholeFile(AppFile("My notes.txt")), "mine");
  EXPECT_FALSE(FileExists(AppFile("Old.dll")));
  EXPECT_FALSE(FileExists(startUp + "\\Quill Tray.exe"));
  EXPECT_FALSE(FileExists(AppFile("Guide.txt")));
  // The shortcut both releases have stays; the uninstaller's is named after the new release.
  EXPECT_EQ(FilesIn(menu),
            (std::vector<std::string>{"Quill.lnk", "Uninstall Bexlow Quill 2.0.lnk"}));
  // A folder emptied by the removal goes, but not one of the system's.
  EXPECT_TRUE(FolderExists(startUp));
  EXPECT_TRUE(PendingAtRestart(AppFile("Busy.dll")));
  // Files release 1 had are counted for the product already: one product, one count.
  EXPECT_EQ(SharedCount(shared), *sharedCount);
  EXPECT_EQ(SharedCount(uninstaller), *uninstallerCount);
  EXPECT_FALSE(SharedCount(AppFile("Quill.exe")));
  // A shared file that release 2 no longer has loses this product's use: the one the other
  // program still counts stays, the other goes with its count.
  EXPECT_EQ(ReadWholeFile(joint), "Joint.dll");
  EXPECT_EQ(SharedCount(joint), *jointCount);
  EXPECT_FALSE(FileExists(spare));
  EXPECT_FALSE(SharedCount(spare));
  // The log is rewritten in place; it lists release 2's files and keeps release 1's registry
  // lines.
  const std::vector<std::string> newLog = SplitLines(ReadWholeFile(kLog));
  EXPECT_TRUE(
      HoldsBlock(newLog, {uninstaller, AppFile("QUILL.EXE"), AppFile("New.txt"), shared,
                          menu + "QUILL.lnk", menu + "Uninstall Bexlow Quill 2.0.lnk", "%%%"}));
  EXPECT_TRUE(HoldsBlock(newLog, {kept}));
  EXPECT_EQ(std::count(newLog.begin(), newLog.end(), "%%%"), 3);

  RestartSystem();
  EXPECT_FALSE(FileExists(AppFile("Busy.dll")));
  EXPECT_EQ(FilesIn(std::string(kApp) + "\\"),
            (std::vector<std::string>{"My notes.txt", "New.txt", "Quill.exe", "Vantro.log"}));
}

TEST_F(UpdateTest, AFolderSpeltOtherwiseOnTheFolderPageKeepsTheFilesItHolds) {
  const TRelease release1{"1.0", 46376, {{Optional("Quill", true), {"Quill.exe", "Old.dll"}}},
                          {},    {},    false};
  ASSERT_NO_FATAL_FAILURE(Install(release1));
  const std::string shortApp = ShortPath(kApp);
  ASSERT_NE(shortApp, kApp);
  // Release 2, its program folder chosen again on the folder page in the short spelling and
  // with the closing "\" the folder dialog gives.
  const TRelease release2{"2.0", 46377, {{Optional("Quill", true), {"Quill.exe", "New.txt"}}},
                          {},    {},    false};
  const HWND window = Start(release2);
  const auto pageIs = [&](vantro::TSetupPage page) {
    return WaitUntil([&] {
      return reinterpret_cast<uintptr_t>(GetPropA(window, ids::PageProperty)) ==
             static_cast<uintptr_t>(page) + 1;
    });
  };
  Click(window, ids::BtnAdvanced);
  ASSERT_TRUE(pageIs(vantro::TSetupPage::Advanced));
  TControl edit;
  for (const TControl& control : Controls(window))
    if (control.Class == "Edit" && control.Visible && control.Text == kApp) edit = control;
  ASSERT_NE(edit.Handle, nullptr);
  SendMessageA(edit.Handle, EM_SETSEL, 0, -1);
  Type(window, edit.Id, "\b" + shortApp + "\\");
  ASSERT_TRUE(WaitFor(window, [&] { return Control(window, edit.Id).Text == shortApp + "\\"; }));
  Click(window, ids::BtnProceed);
  ASSERT_TRUE(pageIs(vantro::TSetupPage::Components));
  WindowText(window);
  Click(window, ids::BtnProceed);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowVisible(GetDlgItem(window, ids::BtnDone)) != 0; },
                        seconds(60)))
      << SaveShot("update-spelt-otherwise");
  WindowText(window);
  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), 0u);
  // The file both releases have is release 2's, not taken for an obsolete one.
  EXPECT_EQ(ReadWholeFile(AppFile("Quill.exe")), "Quill.exe of 2.0");
  EXPECT_EQ(ReadWholeFile(AppFile("New.txt")), "New.txt of 2.0");
  EXPECT_FALSE(FileExists(AppFile("Old.dll")));
  const std::string log = ReadWholeFile(kLog);
  EXPECT_NE(log.find("\r\n" + shortApp + "\\Quill.exe\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\\\\"), std::string::npos) << log;
}

// Another program owns ".qdoc" before release 1 takes it over; release 2 takes it again, drops
// the print verb and the ".qold" type. Release 2's log still gives the other program's values
// as those from before, and carries what it no longer registers unchanged.
// Release 2 has no file types at all: the types release 1 registered are left as they are, their
// records go on in the new log, and removing release 2 gives the other program its type back.
TEST_F(UpdateTest, ATypeOnlyTheEarlierReleaseHadIsCarriedIntoALogWithoutFileTypes) {
  SetStringValue(HKEY_CLASSES_ROOT, ".vte", "", "OtherApp.Text");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Text", "", "Other text");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Text\\shell\\open\\command", "",
                 "\"C:\\Other\\other.exe\" \"%1\"");
  TRelease first{"1.0", 46376, {{Optional("Quill", true), {"Quill.exe"}}}, {}};
  const uint16_t program = first.FileNumber("Quill.exe");
  first.FileTypes = {{"Quill text", ".vte", vantro::kNoFile, 0, {{"open", program, "\"%1\""}}}};
  ASSERT_NO_FATAL_FAILURE(Install(first));
  EXPECT_EQ(ClassValue("OtherApp.Text"), "Quill text");

  TRelease second = first;
  second.Version = "2.0";
  second.ReleaseDate = 46377;
  second.FileTypes = {};
  ASSERT_NO_FATAL_FAILURE(Install(second));
  EXPECT_EQ(ClassValue("OtherApp.Text"), "Quill text");
  const std::string quill = "\"" + AppFile("Quill.exe") + "\" \"%1\"";
  EXPECT_TRUE(ReadWholeFile(kLog).ends_with(
      "%%%\r\n.vte\r\nOther text\r\nQuill text\r\n\r\n\r\nopen\r\n\"C:\\Other\\other.exe\" "
      "\"%1\"\r\n" +
      quill + "\r\n%\r\n%%%\r\n"))
      << ReadWholeFile(kLog);

  ASSERT_TRUE(
      CopyFileA(BuildFile("UnVantro.exe").c_str(), WindowsFile("UnVantro.exe").c_str(), FALSE));
  EXPECT_EQ(TProcess::Start(WindowsFile("UnVantro.exe"), {"/S", kLog}).WaitForExit(seconds(60)),
            DWORD(vantro::TUninstallExit::Removed));
  EXPECT_EQ(ClassValue(".vte"), "OtherApp.Text");
  EXPECT_EQ(ClassValue("OtherApp.Text"), "Other text");
  EXPECT_EQ(ClassValue("OtherApp.Text\\shell\\open\\command"), "\"C:\\Other\\other.exe\" \"%1\"");
}

// The same release installed twice counts its shared files once: its removal leaves no count
// and no shared file behind.
TEST_F(UpdateTest, InstallReinstallAndUninstallLeaveNoSharedCountBehind) {
  const TRelease release{
      "1.0",
      46376,
      {{Optional("Quill", true), {"Quill.exe", "%APPCOMMONFOLDER%\\Shared.dll"}}},
      {}};
  ASSERT_NO_FATAL_FAILURE(Install(release));
  ASSERT_NO_FATAL_FAILURE(Install(release));
  const std::string shared = std::string(kCommon) + "\\Shared.dll";
  const std::string uninstaller = WindowsFile("UnVantro.exe");
  EXPECT_EQ(SharedCount(shared), 1u);
  EXPECT_EQ(SharedCount(uninstaller), 1u);
  ASSERT_TRUE(CopyFileA(BuildFile("UnVantro.exe").c_str(), uninstaller.c_str(), FALSE));
  EXPECT_EQ(TProcess::Start(uninstaller, {"/S", kLog}).WaitForExit(seconds(60)),
            DWORD(vantro::TUninstallExit::Removed));
  EXPECT_FALSE(SharedCount(shared));
  EXPECT_FALSE(FileExists(shared));
  EXPECT_FALSE(SharedCount(uninstaller));
  EXPECT_TRUE(PendingAtRestart(uninstaller)) << "the running uninstaller goes at the restart";
}

TEST_F(UpdateTest, AFileTypeKeepsTheValuesFromBeforeTheFirstRelease) {
  SetStringValue(HKEY_CLASSES_ROOT, ".qdoc", "", "OtherApp.Document");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Document", "", "Other document");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Document\\DefaultIcon", "", "C:\\Other\\other.exe,1");
  SetStringValue(HKEY_CLASSES_ROOT, "OtherApp.Document\\shell\\open\\command", "",
                 "\"C:\\Other\\other.exe\" \"%1\"");

  TRelease first{"1.0", 46376, {{Optional("Quill", true), {"Quill.exe", "Quill.ico"}}}, {}};
  const uint16_t program = first.FileNumber("Quill.exe"), icon = first.FileNumber("Quill.ico");
  first.FileTypes = {
      {"Quill document",
       ".qdoc",
       icon,
       0,
       {{"open", program, "\"%1\""}, {"print", program, "/p \"%1\""}}},
      {"Old Quill file", ".qold", vantro::kNoFile, 0, {{"open", program, "\"%1\""}}}};
  ASSERT_NO_FATAL_FAILURE(Install(first));
  const std::string quill = "\"" + AppFile("Quill.exe") + "\" ";
  EXPECT_EQ(ClassValue("OtherApp.Document"), "Quill document");
  EXPECT_EQ(ClassValue("OtherApp.Document\\shell\\open\\command"), quill + "\"%1\"");

  TRelease second = first;
  second.Version = "2.0";
  second.ReleaseDate = 46377;
  second.FileTypes = {{"Quill 2 document", ".qdoc", icon, 1, {{"open", program, "/o \"%1\""}}}};
  ASSERT_NO_FATAL_FAILURE(Install(second));
  EXPECT_EQ(ClassValue(".qdoc"), "OtherApp.Document");
  EXPECT_EQ(ClassValue("OtherApp.Document"), "Quill 2 document");
  EXPECT_EQ(ClassValue("OtherApp.Document\\DefaultIcon"), AppFile("Quill.ico") + ",1");
  EXPECT_EQ(ClassValue("OtherApp.Document\\shell\\open\\command"), quill + "/o \"%1\"");
  // What release 2 does not register is left as release 1 set it.
  EXPECT_EQ(ClassValue("OtherApp.Document\\shell\\print\\command"), quill + "/p \"%1\"");
  EXPECT_EQ(ClassValue(".qold"), "qoldfile");
  EXPECT_EQ(ClassValue("qoldfile"), "Old Quill file");

  const std::string log = ReadWholeFile(kLog);
  std::string expected;
  for (const std::string& line : std::vector<std::string>{".qdoc",
                                                          "Other document",
                                                          "Quill 2 document",
                                                          "C:\\Other\\other.exe,1",
                                                          AppFile("Quill.ico") + ",1",
                                                          "open",
                                                          "\"C:\\Other\\other.exe\" \"%1\"",
                                                          quill + "/o \"%1\"",
                                                          "print",
                                                          "",
                                                          quill + "/p \"%1\"",
                                                          "%",
                                                          ".qold",
                                                          "",
                                                          "Old Quill file",
                                                          "",
                                                          "",
                                                          "open",
                                                          "",
                                                          quill + "\"%1\"",
                                                          "%",
                                                          "%%%"})
    expected += line + "\r\n";
  EXPECT_TRUE(log.ends_with("%%%\r\n" + expected)) << log;

  // Removing release 2 gives the other program back its type as it was before release 1. The
  // sample packages carry a stand-in for the uninstaller: the real one takes its place.
  ASSERT_TRUE(
      CopyFileA(BuildFile("UnVantro.exe").c_str(), WindowsFile("UnVantro.exe").c_str(), FALSE));
  EXPECT_EQ(TProcess::Start(WindowsFile("UnVantro.exe"), {"/S", kLog}).WaitForExit(seconds(60)),
            DWORD(vantro::TUninstallExit::Removed));
  EXPECT_EQ(ClassValue(".qdoc"), "OtherApp.Document");
  EXPECT_EQ(ClassValue("OtherApp.Document"), "Other document");
  EXPECT_EQ(ClassValue("OtherApp.Document\\DefaultIcon"), "C:\\Other\\other.exe,1");
  EXPECT_EQ(ClassValue("OtherApp.Document\\shell\\open\\command"),
            "\"C:\\Other\\other.exe\" \"%1\"");
  EXPECT_EQ(ClassValue("OtherApp.Document\\shell\\print\\command"), "(none)");
  EXPECT_EQ(ClassValue(".qold"), "(none)");
  EXPECT_EQ(ClassValue("qoldfile"), "(none)");
}

// Release 1's log was changed after its run wrote it: a line of a file it never installed is
// added. Release 2 shows what is installed on the main page, but takes nothing from the log:
// no obsolete file goes, the changed line's file least of all, no choice or folder is carried
// forward, and the old log is left as it is beside the new one.
TEST_F(UpdateTest, AnEarlierLogChangedSinceItsRunIsShownButNothingIsTakenFromIt) {
  ASSERT_NO_FATAL_FAILURE(Install({"1.0",
                                   46376,
                                   {{Optional("Quill", true), {"Quill.exe", "Old.dll"}},
                                    {Optional("Extras", true), {"Extras.dat"}}},
                                   {}}));
  const std::string victim = WindowsFile("system32\\victim.dll");
  WriteWithFolders(victim, "someone else's");
  std::string log = ReadWholeFile(kLog);
  log.insert(log.find("%%%\r\n"), victim + "\r\n");
  WriteWithFolders(kLog, log);

  ASSERT_NO_FATAL_FAILURE(Install(
      {"2.0",
       46377,
       {{Optional("Quill", true), {"Quill.exe"}}, {Optional("Extras", false), {"Extras.dat"}}},
       {}},
      [](HWND window) {
        // The main page still says what is installed.
        const std::vector<TControl> labels = RunTimeLabels(window);
        ASSERT_GE(labels.size(), 3u);
        EXPECT_EQ(labels[labels.size() - 3].Text,
                  vantro::Format(SampleUITextLines()[51], {"Bexlow Quill 1.0"}));
      }));
  EXPECT_EQ(ReadWholeFile(victim), "someone else's");
  EXPECT_EQ(ReadWholeFile(AppFile("Old.dll")), "Old.dll of 1.0");
  EXPECT_FALSE(FileExists(AppFile("Extras.dat")) &&
               ReadWholeFile(AppFile("Extras.dat")) == "Extras.dat of 2.0")
      << "the earlier choice of Extras is not carried forward";
  EXPECT_EQ(ReadWholeFile(kLog), log);
  EXPECT_EQ(BuilderValue(), AppFile("Vantro2.log"));
}

// Release 1's log ends in the middle of a files line. The update goes on with what was read:
// the component choices, the files listed whole before the cut line. Nothing else is removed,
// neither what the lines before the cut name that is no file of the installation.
TEST_F(UpdateTest, ALogCutInsideItsFilesSectionStillUpdatesWithWhatWasRead) {
  ASSERT_NO_FATAL_FAILURE(
      Install({"1.0",
               46376,
               {{Optional("Quill", true), {"Quill.exe", "A.dll", "B.dll", "C.dll"}},
                {Optional("Extras", true), {"Extras.dat"}}},
               {}}));
  std::ofstream(AppFile("My notes.txt"), std::ios::binary) << "mine";
  CreateDirectoryA(AppFile("Letters").c_str(), nullptr);
  std::ofstream(AppFile("Letters\\To Ann.txt"), std::ios::binary) << "mine too";
  std::string log = ReadWholeFile(kLog);
  // Lines that name no one file of the installation: a folder, a wildcard, a relative path
  // (release 2 is started from the program folder, where it names the user's file).
  const size_t after = log.find(AppFile("A.dll") + "\r\n");
  ASSERT_NE(after, std::string::npos);
  log.insert(after + AppFile("A.dll").size() + 2,
             AppFile("Letters") + "\r\n" + AppFile("*.txt") + "\r\nMy notes.txt\r\n");
  const size_t cut = log.find(AppFile("B.dll"));
  ASSERT_NE(cut, std::string::npos);
  std::ofstream(kLog, std::ios::binary) << log.substr(0, cut + AppFile("B").size());
  // As a run records the log it closed, however far it got.
  RecordLogDigest("Quill", kLog);

  WorkingFolder = kApp;
  ASSERT_NO_FATAL_FAILURE(Install(
      {"2.0",
       46377,
       {{Optional("Quill", true), {"Quill.exe"}}, {Optional("Extras", false), {"Extras.dat"}}},
       {}}));
  EXPECT_EQ(ReadWholeFile(AppFile("Quill.exe")), "Quill.exe of 2.0");
  EXPECT_EQ(ReadWholeFile(AppFile("Extras.dat")), "Extras.dat of 2.0");
  EXPECT_FALSE(FileExists(AppFile("A.dll")));
  for (const char* name : {"B.dll", "C.dll"})
    EXPECT_EQ(ReadWholeFile(AppFile(name)), std::string(name) + " of 1.0");
  EXPECT_EQ(ReadWholeFile(AppFile("My notes.txt")), "mine");
  EXPECT_EQ(ReadWholeFile(AppFile("Letters\\To Ann.txt")), "mine too");
  EXPECT_TRUE(FileExists(WindowsFile("UnVantro.exe")));
  // A whole new log, whose registry section holds this run's lines alone.
  const std::vector<std::string> newLog = SplitLines(ReadWholeFile(kLog));
  const std::string uninstallKey =
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quill";
  EXPECT_TRUE(HoldsBlock(
      newLog,
      {"Extras", "S", WindowsFile("UnVantro.exe"), AppFile("Quill.exe"), AppFile("Extras.dat"),
       "%%%", "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\tQuill",
       "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\tQuill",
       uninstallKey + "\tDisplayIcon"}));
  std::vector<std::string> tail = vantro::support::UninstallKeyLines(uninstallKey);
  tail.insert(tail.end(), {"%%%", "%%%"});
  EXPECT_TRUE(HoldsBlock(newLog, tail));
}

// Release 2's first file cannot be written (a folder has its name) and the user stops the
// files there. Release 2 has the files it did not reach: release 1's copies of them stay. A
// file release 2 does not have at all still goes.
TEST_F(UpdateTest, AnUpdateStoppedInItsFilesKeepsTheEarlierCopiesItDidNotReach) {
  ASSERT_NO_FATAL_FAILURE(
      Install({"1.0",
               46376,
               {{Optional("Quill", true), {"Quill.exe", "Help.txt", "Old.dll"}}},
               {},
               {"Quill.exe"},
               true}));
  ASSERT_TRUE(CreateDirectoryA(AppFile("Blocker.dat").c_str(), nullptr));

  const HWND window = Start({"2.0",
                             46377,
                             {{Optional("Quill", true), {"Blocker.dat", "Quill.exe", "Help.txt"}}},
                             {},
                             {"Quill.exe"},
                             true});
  Click(window, ids::BtnInstall);
  const TMessageBox prompt = Setup.WaitForMessageBox(seconds(60));
  EXPECT_NE(prompt.Text.find(AppFile("Blocker.dat")), std::string::npos) << prompt.Text;
  Press(prompt, IDNO);
  ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnDone).Visible; }, seconds(60)))
      << SaveShot("update-stopped-no-done-page");
  WindowText(window);
  EXPECT_EQ(Control(window, ids::LabelDone).Text,
            "Quill 2.0 has been installed, but errors occurred.");
  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::ErrorsOccurred));

  EXPECT_EQ(ReadWholeFile(AppFile("Quill.exe")), "Quill.exe of 1.0");
  EXPECT_EQ(ReadWholeFile(AppFile("Help.txt")), "Help.txt of 1.0");
  const std::string link = ShellFolder("Programs") + "\\Quill\\Quill.lnk";
  EXPECT_TRUE(FileExists(link));
  EXPECT_FALSE(FileExists(AppFile("Old.dll")));

  // The new log lists what release 1 left there and release 2 kept, so the uninstaller
  // removes it all.
  const std::vector<std::string> files = SplitLines(ReadWholeFile(kLog));
  for (const std::string& kept : {AppFile("Quill.exe"), AppFile("Help.txt"), link})
    EXPECT_EQ(std::count(files.begin(), files.end(), kept), 1) << kept;
  const std::string uninstaller = WindowsFile("UnVantro.exe");
  ASSERT_TRUE(CopyFileA(BuildFile("UnVantro.exe").c_str(), uninstaller.c_str(), FALSE));
  EXPECT_EQ(TProcess::Start(uninstaller, {"/S", kLog}).WaitForExit(seconds(60)),
            DWORD(vantro::TUninstallExit::Removed));
  for (const std::string& kept : {AppFile("Quill.exe"), AppFile("Help.txt"), link})
    EXPECT_FALSE(FileExists(kept)) << kept;
}

}  // namespace
