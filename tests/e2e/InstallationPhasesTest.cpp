// The run's phases after the files, read back the way the system reads them: shortcuts loaded
// again through the shell's link object, Internet shortcuts byte for byte, registry values with
// their types and bytes, file types under the classes root with the log's record of what they
// replaced (and a record only the earlier log knows carried over), COM servers registering
// themselves, the log's registry section sorted without duplicates, and a shortcut that cannot
// be written ending the files phase.
#include <windows.h>
#include <gtest/gtest.h>
#include <objidl.h>
#include <shlobj.h>

#include <algorithm>
#include <fstream>
#include <optional>

#include "E2E.h"
#include "SetupRun.h"
#include "model/InstallLog.h"
#include "pages/ControlIds.h"
#include "shared/SetupExit.h"
#include "shared/win32/ComObjects.h"
#include "support/CatalogEntries.h"
#include "support/RegistrationLines.h"
#include "support/ShellLinkReader.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;
using vantro::kNoFile;
using vantro::TEntryKind;
using vantro::TFolderEntry;
using vantro::testsupport::FileEntry;

namespace {

const std::string kApp = "C:\\Program Files\\Quill Phases";
const std::string kMenu = "C:\\Quill Menu";
const std::string kLog = kApp + "\\Vantro.log";

TFolderEntry Shortcut(uint16_t target, std::string linkName, std::string description,
                      std::string arguments, uint16_t iconFile, uint8_t iconIndex) {
  TFolderEntry entry;
  entry.Kind = TEntryKind::Shortcut;
  entry.Target = target;
  entry.LinkName = std::move(linkName);
  entry.Description = std::move(description);
  entry.Arguments = std::move(arguments);
  entry.IconFile = iconFile;
  entry.IconIndex = iconIndex;
  return entry;
}

TFolderEntry Url(std::string url, std::string name, uint16_t iconFile, uint8_t iconIndex) {
  TFolderEntry entry;
  entry.Kind = TEntryKind::Url;
  entry.URL = std::move(url);
  entry.Name = std::move(name);
  entry.IconFile = iconFile;
  entry.IconIndex = iconIndex;
  return entry;
}

// The log's lines, without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The log's three sections (files, registry, file types), each without its "%%%". The files
// section begins with the uninstaller, the first entry of every run's copy list.
struct TLogSections {
  std::vector<std::string> Files, Registry, FileTypes;
};

TLogSections ReadLogSections(const std::string& path) {
  const std::vector<std::string> lines = Lines(ReadWholeFile(path));
  TLogSections sections;
  const auto first = std::find(lines.begin(), lines.end(), WindowsFolder() + "\\UnVantro.exe");
  std::vector<std::string>* section[] = {&sections.Files, &sections.Registry, &sections.FileTypes};
  size_t index = 0;
  for (auto line = first; line != lines.end() && index < 3; ++line) {
    if (*line == "%%%")
      ++index;
    else
      section[index]->push_back(*line);
  }
  EXPECT_EQ(index, 3u) << "the log lacks a section end";
  return sections;
}

using vantro::testsupport::LoadLink;
using vantro::testsupport::TLoadedLink;

TStoredValue Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }

// The registry section: every line after the one before it in the order the system compares
// texts without regard to case, so it is sorted and no two lines differ only in letter case.
void ExpectSortedWithoutDuplicates(const std::vector<std::string>& lines) {
  for (size_t i = 1; i < lines.size(); ++i)
    EXPECT_EQ(CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, lines[i - 1].c_str(), -1,
                             lines[i].c_str(), -1),
              CSTR_LESS_THAN)
        << lines[i - 1] << " / " << lines[i];
}

// The same lines in any order.
void ExpectSameLines(std::vector<std::string> actual, std::vector<std::string> expected) {
  std::sort(actual.begin(), actual.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(actual, expected);
}

// A file type record of the log, line by line.
using TRecord = std::vector<std::string>;

std::vector<std::string> Joined(const std::vector<TRecord>& records) {
  std::vector<std::string> lines;
  for (const TRecord& record : records) lines.insert(lines.end(), record.begin(), record.end());
  return lines;
}

// The lines of the uninstall registration that every run records.
std::vector<std::string> UninstallLines() {
  const std::string key =
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\"
      "Uninstall\\Quill";
  std::vector<std::string> lines = {
      "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\tQuill",
      "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\tQuill"};
  for (const std::string& line : vantro::support::UninstallKeyLines(key)) lines.push_back(line);
  return lines;
}

class InstallationPhasesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Com.Succeeded());
    CreateDirectoryA(Folder.c_str(), nullptr);
  }

  // Bexlow Quill 2.0 with the program folder and the program menu folder above.
  static vantroit::TPackageWriter Writer(TSampleCatalog catalog) {
    vantroit::TPackageWriter writer = SampleWriter(std::move(catalog));
    writer.Script.PublisherName = "Bexlow";
    writer.Script.ProductVersion = "2.0";
    writer.Script.AppFolder = kApp;
    writer.Script.AppMenuFolder = kMenu;
    return writer;
  }

  // Installs the package with the Install button and waits for the page the run ends on: the
  // done page, or the restart page when a file waits for the restart. Nothing else may show.
  HWND Install(vantroit::TPackageWriter writer, bool restartPage = false) {
    writer.Write(Folder + "SETUP.PKG");
    Setup = StartSetup(Folder + "SETUP.PKG");
    const HWND window = WaitForSetupWindow(Setup);
    WindowText(window);  // answered once the message loop runs
    Click(window, ids::BtnInstall);
    const int last = restartPage ? ids::BtnRebootLater : ids::BtnDone;
    EXPECT_TRUE(WaitUntil([&] { return Control(window, last).Visible; }))
        << SaveShot("installation-phases-not-done");
    WindowText(window);  // answered once the run's click handler has returned
    EXPECT_EQ(Control(window, ids::LabelDone).Text, "Quill 2.0 has been installed.");
    EXPECT_EQ(Setup.TopLevelWindows(), std::vector<HWND>{window});
    return window;
  }

  void Leave(HWND window, int button = ids::BtnDone,
             vantro::TSetupExit exit = vantro::TSetupExit::Installed) {
    Click(window, button);
    EXPECT_EQ(Setup.WaitForExit(), DWORD(exit));
  }

  vantro::TComInitialization Com;
  std::string Folder = "C:\\Vantro Packages\\";
  TProcess Setup;
};

TEST_F(InstallationPhasesTest, ShortcutsReadBackThroughTheShellAndInternetShortcutsByteForByte) {
  // Quill (selected): the program and its icon, and the menu folder's shortcuts. Extras (not
  // selected): a program that this run does not install.
  enum : uint16_t { kProgram, kIcon, kExtras };
  TSampleCatalog catalog;
  vantroit::TCatalogDef& def = catalog.Def;
  def.Components = {{true, true, "Quill", "The writing program.", {}},
                    {false, true, "Extras", "More to write with.", {}}};
  def.FileNames = {"Quill.exe", "Quill.ico", "Extras.exe"};
  catalog.Contents = {"the program", SampleIcon(), "the extras"};
  const std::vector<TFolderEntry> menuEntries = {
      Shortcut(kProgram, "", "Writes with you", "/new \"%1\"", kIcon, 2),
      Shortcut(kProgram, "My Program", "", "", kNoFile, 3),
      Shortcut(kProgram, "Extras Icon", "Its icon is not here", "", kExtras, 5),
      Shortcut(kExtras, "", "Not installed", "", kNoFile, 0),
      Url("https://quill.example/", "Quill Home", kIcon, 1),
      Url("https://quill.example/help", "Quill Help", kNoFile, 4),
      Url("https://quill.example/extras", "Extras Home", kExtras, 1),
  };
  def.Folders = {vantroit::TFolderDef{
                     "",
                     {{"%APPFOLDER%", {}, {FileEntry(kProgram), FileEntry(kIcon)}},
                      // The folder of an Internet shortcut is not created for it.
                      {"%APPMENU%",
                       {{"Links", {}, {Url("https://quill.example/gone", "Gone", kNoFile, 0)}}},
                       menuEntries}},
                     {}},
                 vantroit::TFolderDef{"", {{"%APPFOLDER%", {}, {FileEntry(kExtras)}}}, {}}};
  def.UninstallShortcut = 1;
  def.CompletionFlags = vantro::cfKeepPage;
  const HWND window = Install(Writer(catalog));

  const std::string app = kApp + "\\", menu = kMenu + "\\", windows = WindowsFolder() + "\\";
  const struct {
    std::string Name;
    TLoadedLink Link;
  } links[] = {
      {"Quill.lnk",
       {app + "Quill.exe", "/new \"%1\"", "Writes with you", app, app + "Quill.ico", 2}},
      // Named after LinkName; no icon file: the target's icon with the index given.
      {"My Program.lnk", {app + "Quill.exe", "", "", app, "", 3}},
      // An icon file not installed in this run: the target's first icon.
      {"Extras Icon.lnk", {app + "Quill.exe", "", "Its icon is not here", app, "", 0}},
      {"Uninstall Bexlow Quill 2.0.lnk",
       {windows + "UnVantro.exe", "\"" + kLog + "\"", "Uninstall Bexlow Quill 2.0", windows, "",
        0}},
  };
  for (const auto& expected : links) {
    SCOPED_TRACE(expected.Name);
    const std::optional<TLoadedLink> loaded = LoadLink(menu + expected.Name);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(lstrcmpiA(loaded->Path.c_str(), expected.Link.Path.c_str()), 0) << loaded->Path;
    EXPECT_EQ(loaded->Arguments, expected.Link.Arguments);
    EXPECT_EQ(loaded->Description, expected.Link.Description);
    EXPECT_EQ(lstrcmpiA(loaded->WorkingDirectory.c_str(), expected.Link.WorkingDirectory.c_str()),
              0)
        << loaded->WorkingDirectory;
    EXPECT_EQ(lstrcmpiA(loaded->IconPath.c_str(), expected.Link.IconPath.c_str()), 0)
        << loaded->IconPath;
    EXPECT_EQ(loaded->IconIndex, expected.Link.IconIndex);
  }

  const struct {
    std::string Name, Bytes;
  } urls[] = {
      {"Quill Home.url", "[InternetShortcut]\r\nURL=https://quill.example/\r\nIconFile=" + app +
                             "Quill.ico\r\nIconIndex=1\r\n"},
      {"Quill Help.url", "[InternetShortcut]\r\nURL=https://quill.example/help\r\n"},
      {"Extras Home.url", "[InternetShortcut]\r\nURL=https://quill.example/extras\r\n"},
  };
  for (const auto& expected : urls)
    EXPECT_EQ(ReadWholeFile(menu + expected.Name), expected.Bytes) << expected.Name;

  // The shortcut to the program not installed left no file (under its default name, Extras.lnk).
  EXPECT_EQ(FilesIn(menu),
            (std::vector<std::string>{"Extras Home.url", "Extras Icon.lnk", "My Program.lnk",
                                      "Quill Help.url", "Quill Home.url", "Quill.lnk",
                                      "Uninstall Bexlow Quill 2.0.lnk"}));
  EXPECT_EQ(GetFileAttributesA((menu + "Links").c_str()), INVALID_FILE_ATTRIBUTES);
  // The files, then the shortcuts written in their order with the uninstaller's last, then the
  // Internet shortcuts.
  EXPECT_EQ(ReadLogSections(kLog).Files,
            (std::vector<std::string>{
                windows + "UnVantro.exe", app + "Quill.exe", app + "Quill.ico", menu + "Quill.lnk",
                menu + "My Program.lnk", menu + "Extras Icon.lnk",
                menu + "Uninstall Bexlow Quill 2.0.lnk", menu + "Quill Home.url",
                menu + "Quill Help.url", menu + "Extras Home.url"}));
  Leave(window);
}

// Registry data as the catalog carries it: one code byte per record, text runs ended by the next
// code.
struct TRegistryBlock {
  std::string Bytes;
  TRegistryBlock& Root(const std::string& name) { return Add('\x01' + name); }
  TRegistryBlock& Key(const std::string& name) { return Add('\x01' + name); }
  TRegistryBlock& Name(const std::string& name) { return Add('\x02' + name); }
  TRegistryBlock& Record() { return Add("\x03"); }
  TRegistryBlock& String(const std::string& data) { return Add('\x04' + data); }
  TRegistryBlock& Dword(uint32_t value) {
    return Add(
        std::string{'\x05', char(value), char(value >> 8), char(value >> 16), char(value >> 24)});
  }
  TRegistryBlock& RecordKey() { return Add("\x1F"); }
  TRegistryBlock& End() { return Add("\xFF"); }
  TRegistryBlock& Add(const std::string& bytes) {
    Bytes += bytes;
    return *this;
  }
};

TEST_F(InstallationPhasesTest, RegistryValuesAreWrittenWithTheirTypesAndBytesAndLogged) {
  const std::string settings = "Software\\Quill Phases\\Settings";
  // Longer than the 255 characters a key name may have.
  const std::string longName(300, 'k');
  TRegistryBlock block;
  block.Root("HKEY_CURRENT_USER")
      .Key("Software")
      .Key("Quill Phases")
      .Key("Settings")
      .Name("Writer")
      .String("Quill")
      // The bytes that end a key and a text run elsewhere are a number's bytes here.
      .Name("Flags")
      .Dword(0x00000CFF)
      .Name("(Default)")
      .String("the default")
      .Name("Recorded")
      .Record()
      .Name("%APPFOLDER%\\Data")
      .String("%APPFOLDER%\\Data")
      .RecordKey()
      .Name("Outer")
      .Key("Inner")
      .String("through the empty name")
      .Name("InnerName")
      .String("inner")
      .End()
      .Key("Cased")
      .Name("(default)")
      .String("the default in other letter case")
      .End()
      // The subkeys' names did not change this level's.
      .String("outer")
      // A letter-case duplicate of a line already recorded.
      .Name("WRITER")
      .Record()
      // A code that means nothing is passed over.
      .Add("\x07")
      // A key the registry cannot create: its content is read over and still recorded.
      .Key(longName)
      .Name("Lost")
      .String("lost")
      .End()
      .End()
      .End()
      .End()
      .End()
      // A root the run does not write under is read over.
      .Root("HKEY_USERS")
      .Key("Quill Phases")
      .Name("Never")
      .String("never")
      .End()
      .End()
      .Root("hkey_local_machine")
      .Key("Software")
      .Key("Quill Phases")
      .Name("Lower")
      .String("from a lower-case root")
      .End()
      .End()
      .End();
  TSampleCatalog catalog = OneComponentCatalog();
  catalog.Def.RegistryData = block.Bytes;
  const HWND window = Install(Writer(catalog));

  const struct {
    HKEY Root;
    std::string Key;
    const char* Name;
    std::optional<TStoredValue> Value;
  } values[] = {
      {HKEY_CURRENT_USER, settings, "Writer", Sz("Quill")},
      {HKEY_CURRENT_USER, settings, "Flags",
       TStoredValue{REG_DWORD, std::string("\xFF\x0C\0\0", 4)}},
      {HKEY_CURRENT_USER, settings, nullptr, Sz("the default")},
      {HKEY_CURRENT_USER, settings, "Recorded", std::nullopt},
      {HKEY_CURRENT_USER, settings, "%APPFOLDER%\\Data", Sz(kApp + "\\Data")},
      {HKEY_CURRENT_USER, settings, "Outer", Sz("outer")},
      {HKEY_CURRENT_USER, settings + "\\Inner", nullptr, Sz("through the empty name")},
      {HKEY_CURRENT_USER, settings + "\\Inner", "InnerName", Sz("inner")},
      {HKEY_CURRENT_USER, settings + "\\Cased", nullptr, Sz("the default in other letter case")},
      {HKEY_LOCAL_MACHINE, "Software\\Quill Phases", "Lower", Sz("from a lower-case root")},
      {HKEY_USERS, "Quill Phases", "Never", std::nullopt},
  };
  for (const auto& expected : values) {
    SCOPED_TRACE(expected.Key + " " + (expected.Name ? expected.Name : "(unnamed)"));
    EXPECT_EQ(StoredValue(expected.Root, expected.Key, expected.Name), expected.Value);
  }
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, settings + "\\" + longName.substr(0, 255)));

  const std::string key = "HKEY_CURRENT_USER\\" + settings;
  std::vector<std::string> expected = {
      key + "\tWriter",
      key + "\tFlags",
      key + "\t(Default)",
      key + "\tRecorded",
      key + "\t%APPFOLDER%\\Data",
      key + "\t*",
      key + "\tOuter",
      key + "\\Inner\t",
      key + "\\Inner\tInnerName",
      key + "\\Cased\t(default)",
      key + "\\" + longName + "\tLost",
      "hkey_local_machine\\Software\\Quill Phases\tLower",
  };
  for (const std::string& line : UninstallLines()) expected.push_back(line);
  const std::vector<std::string> registry = ReadLogSections(kLog).Registry;
  ExpectSameLines(registry, expected);
  ExpectSortedWithoutDuplicates(registry);
  Leave(window);
}

TEST_F(InstallationPhasesTest, FileTypesRecordWhatTheyReplacedAndCarryTheEarlierOnlyRecordOver) {
  const std::string app = kApp + "\\";
  const std::string program = "\"" + app + "Quill.exe\"";
  // On the machine: .qnote belongs to another program; .qupd and .qold as the earlier
  // installation of Quill left them.
  SetStringValue(HKEY_CLASSES_ROOT, ".qnote", "", "QuillNote.Old");
  SetStringValue(HKEY_CLASSES_ROOT, "QuillNote.Old", "", "Old note");
  SetStringValue(HKEY_CLASSES_ROOT, "QuillNote.Old\\DefaultIcon", "", "C:\\Old\\old.ico,4");
  SetStringValue(HKEY_CLASSES_ROOT, "QuillNote.Old\\shell\\open\\command", "",
                 "\"C:\\Old\\old.exe\" %1");
  SetStringValue(HKEY_CLASSES_ROOT, "QuillNote.Old\\shell\\print\\command", "", "old print");
  SetStringValue(HKEY_CLASSES_ROOT, ".qupd", "", "qupdfile");
  SetStringValue(HKEY_CLASSES_ROOT, "qupdfile", "", "Quill update 1.0");
  SetStringValue(HKEY_CLASSES_ROOT, ".qold", "", "qoldfile");
  SetStringValue(HKEY_CLASSES_ROOT, "qoldfile", "", "Quill old");

  // The earlier installation's file type records. Their lines: the extension, the description
  // before and set, the icon before and set, and per verb the verb, its command before and set.
  // clang-format off
  const TRecord earlierUpdate = {
      ".qupd",
      "Before Quill", "Quill update 1.0",
      "", app + "Quill.ico,0",
      "open", "", program + " %1",
      "edit", "notepad %1", program + " /edit %1",
      "%"};
  const TRecord earlierOld = {
      ".qold",
      "Before old", "Quill old",
      "", app + "Old.ico,0",
      "open", "", program + " /old %1",
      "%"};
  // clang-format on
  // Its log, where the new one goes, with its registry lines (one in other letter case than the
  // run's own) and those records.
  {
    vantro::TLogHead head;
    head.ProductTitle = "Bexlow Quill 1.0";
    head.ReleaseDate = 46000;
    head.PublisherName = "Bexlow";
    head.ProductName = "Quill";
    head.ProductVersion = "1.0";
    head.Folders = {{"%APPFOLDER%", "Program folder", kApp, false}};
    head.Components = {{"Quill", true, false}};
    vantro::TStringLogSink sink;
    vantro::TInstallLogWriter log(sink);
    log.WriteHead(head);
    vantro::TRegistryLog lines;
    lines.Add("HKEY_CURRENT_USER\\Software\\Quill Phases\tKept");
    lines.Add("HKEY_LOCAL_MACHINE\\SOFTWARE\\BEXLOW\\VANTROIT\tQUILL");
    log.WriteRegistrySection(lines);
    for (const std::string& line : Joined({earlierUpdate, earlierOld})) {
      if (line == "%")
        log.EndFileTypeRecord();
      else
        log.WriteFileTypeLine(line);
    }
    log.Close();
    CreateDirectoryA(kApp.c_str(), nullptr);
    std::ofstream(kLog, std::ios::binary) << sink.Text;
    SetStringValue(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", "Quill", kLog);
    RecordLogDigest("Quill", kLog);
  }

  enum : uint16_t { kProgram, kIcon, kExtras };
  TSampleCatalog catalog;
  vantroit::TCatalogDef& def = catalog.Def;
  def.Components = {{true, true, "Quill", "The writing program.", {}},
                    {false, true, "Extras", "More to write with.", {}}};
  def.FileNames = {"Quill.exe", "Quill.ico", "Extras.exe"};
  catalog.Contents = {"the program", SampleIcon(), "the extras"};
  def.Folders = {
      vantroit::TFolderDef{"", {{"%APPFOLDER%", {}, {FileEntry(kProgram), FileEntry(kIcon)}}}, {}},
      vantroit::TFolderDef{"", {{"%APPFOLDER%", {}, {FileEntry(kExtras)}}}, {}}};
  def.RegisterFileTypes = true;
  def.FileTypes = {
      // Over another program's class; its print verb names a program not installed.
      {"Quill note",
       ".qnote",
       kIcon,
       1,
       {{"open", kProgram, "\"%1\""}, {"print", kExtras, "/p \"%1\""}}},
      // New, without an icon.
      {"Quill xyz", ".qxyz", kNoFile, 0, {{"open", kProgram, "\"%1\""}}},
      // Every verb names a program not installed.
      {"Nothing", ".qnone", kIcon, 0, {{"open", kExtras, "%1"}}},
      // Registered before: the earlier log's values from before the first installation.
      {"Quill update", ".qupd", kIcon, 0, {{"open", kProgram, "/u %1"}}},
  };
  def.CompletionFlags = vantro::cfKeepPage;
  const HWND window = Install(Writer(catalog));

  const struct {
    std::string Key;
    std::optional<TStoredValue> Default;
  } keys[] = {
      {".qnote", Sz("QuillNote.Old")},
      {"QuillNote.Old", Sz("Quill note")},
      {"QuillNote.Old\\DefaultIcon", Sz(app + "Quill.ico,1")},
      {"QuillNote.Old\\shell\\open\\command", Sz(program + " \"%1\"")},
      {"QuillNote.Old\\shell\\print\\command", Sz("old print")},
      {".qxyz", Sz("qxyzfile")},
      {"qxyzfile", Sz("Quill xyz")},
      {"qxyzfile\\DefaultIcon", std::nullopt},
      {"qxyzfile\\shell\\open\\command", Sz(program + " \"%1\"")},
      {".qnone", std::nullopt},
      {"qnonefile", std::nullopt},
      {"qupdfile", Sz("Quill update")},
      {"qupdfile\\DefaultIcon", Sz(app + "Quill.ico,0")},
      {"qupdfile\\shell\\open\\command", Sz(program + " /u %1")},
      {"qupdfile\\shell\\edit", std::nullopt},
      {"qoldfile", Sz("Quill old")},
      {"qoldfile\\shell", std::nullopt},
  };
  for (const auto& expected : keys) {
    SCOPED_TRACE(expected.Key);
    EXPECT_EQ(StoredValue(HKEY_CLASSES_ROOT, expected.Key, nullptr), expected.Default);
  }
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "qxyzfile\\DefaultIcon"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".qnone"));

  const TLogSections log = ReadLogSections(kLog);
  // clang-format off
  const std::vector<TRecord> expected = {
      {".qnote",
       "Old note", "Quill note",
       "C:\\Old\\old.ico,4", app + "Quill.ico,1",
       "open", "\"C:\\Old\\old.exe\" %1", program + " \"%1\"",
       "%"},
      {".qxyz",
       "", "Quill xyz",
       "", "",
       "open", "", program + " \"%1\"",
       "%"},
      // The values from before the first installation; the verb only the earlier log knows
      // as it was.
      {".qupd",
       "Before Quill", "Quill update",
       "", app + "Quill.ico,0",
       "open", "", program + " /u %1",
       "edit", "notepad %1", program + " /edit %1",
       "%"},
      // The type only the earlier log knows, as it was.
      earlierOld};
  // clang-format on
  EXPECT_EQ(log.FileTypes, Joined(expected));

  // The earlier lines stay, the first spelling of a line kept.
  std::vector<std::string> registry = {"HKEY_CURRENT_USER\\Software\\Quill Phases\tKept",
                                       "HKEY_LOCAL_MACHINE\\SOFTWARE\\BEXLOW\\VANTROIT\tQUILL"};
  const std::vector<std::string> uninstall = UninstallLines();
  registry.insert(registry.end(), uninstall.begin() + 1, uninstall.end());
  ExpectSameLines(log.Registry, registry);
  ExpectSortedWithoutDuplicates(log.Registry);
  Leave(window);
}

TEST_F(InstallationPhasesTest, SelfRegisteringFilesAreCalledAndAFailedOneIsPutToTheUser) {
  const std::string app = kApp + "\\";
  const auto server = [](const std::string& name) {
    return ReadWholeFile(std::string(VANTRO_COM_SERVERS) + "\\" + name + ".dll");
  };
  const struct {
    std::string File, Content;
    bool SelfRegister;
  } files[] = {
      {"Faulting.dll", server("FaultingServer"), true},
      {"Raising.dll", server("RaisingServer"), true},
      {"NoEntry.dll", server("NoEntryServer"), true},
      {"NotADll.dll", "not a library", true},
      {"Marker.dll", server("MarkerServer"), true},
      // The same server twice more, each later than the one above, so that a call to either
      // would leave its own path in the marker: one not marked for registration, one that waits
      // for the restart because it is in use.
      {"Unmarked.dll", server("MarkerServer"), false},
      {"InUse.dll", server("MarkerServer"), true},
  };
  TSampleCatalog catalog;
  vantroit::TCatalogDef& def = catalog.Def;
  def.Components = {{true, true, "Quill", "The writing program.", {}}};
  std::vector<TFolderEntry> entries;
  for (const auto& file : files) {
    ASSERT_FALSE(file.Content.empty()) << file.File;
    entries.push_back(FileEntry(static_cast<uint16_t>(def.FileNames.size()), 0, file.SelfRegister));
    def.FileNames.push_back(file.File);
    catalog.Contents.push_back(file.Content);
  }
  def.Folders = {vantroit::TFolderDef{"", {{"%APPFOLDER%", {}, entries}}, {}}};
  def.CompletionFlags = vantro::cfKeepPage;

  CreateDirectoryA(kApp.c_str(), nullptr);
  std::ofstream(app + "InUse.dll", std::ios::binary) << "the old library";
  const HANDLE inUse = CreateFileA((app + "InUse.dll").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(inUse, INVALID_HANDLE_VALUE);
  Writer(catalog).Write(Folder + "SETUP.PKG");
  Setup = StartSetup(Folder + "SETUP.PKG");
  const HWND window = WaitForSetupWindow(Setup);
  WindowText(window);
  Click(window, ids::BtnInstall);
  // Every server that does not register itself is put to the user, naming the file and why;
  // Yes goes on with the next.
  const struct {
    const char* File;
    const char* Says;
  } failures[] = {
      {"Faulting.dll", "DllRegisterServer failed: "},
      {"Raising.dll", "DllRegisterServer failed: "},
      {"NoEntry.dll", "it has no DllRegisterServer"},
      {"NotADll.dll", "it does not load as a library"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.File);
    const TMessageBox prompt = Setup.WaitForMessageBox();
    EXPECT_NE(prompt.Text.find(app + failure.File + " could not be registered: " + failure.Says),
              std::string::npos)
        << prompt.Text;
    EXPECT_TRUE(prompt.Text.ends_with("\r\rGo on installing Bexlow Quill 2.0?")) << prompt.Text;
    Press(prompt, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(prompt.Handle); }));
  }
  ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnRebootLater).Visible; }))
      << SaveShot("installation-phases-registration-not-done");
  WindowText(window);
  EXPECT_EQ(Control(window, ids::LabelDone).Text,
            "Quill 2.0 has been installed, but errors occurred.");
  CloseHandle(inUse);

  const std::string marker = "Software\\Vantro Tests\\ComServer";
  const struct {
    const char* Name;
    std::optional<TStoredValue> Value;
  } markers[] = {
      {"FaultingServer", Sz(app + "Faulting.dll")},
      {"RaisingServer", Sz(app + "Raising.dll")},
      {"NoEntryServer", std::nullopt},
      {"MarkerServer", Sz(app + "Marker.dll")},
  };
  for (const auto& expected : markers) {
    SCOPED_TRACE(expected.Name);
    const std::optional<TStoredValue> value = StoredValue(HKEY_CURRENT_USER, marker, expected.Name);
    ASSERT_EQ(value.has_value(), expected.Value.has_value());
    if (value) {
      EXPECT_EQ(lstrcmpiA(value->Bytes.c_str(), expected.Value->Bytes.c_str()), 0) << value->Bytes;
    }
  }
  // Self-registration leaves no trace in the log; every file is there.
  std::vector<std::string> logged = {WindowsFolder() + "\\UnVantro.exe"};
  for (const auto& file : files) logged.push_back(app + file.File);
  EXPECT_EQ(ReadLogSections(kLog).Files, logged);
  // Errors occurred rules over the restart that is needed too.
  Leave(window, ids::BtnRebootLater, vantro::TSetupExit::ErrorsOccurred);
}

// A shortcut whose folder cannot be made ends the files phase there: the phase prompt names the
// folder; Yes goes on with the registry values, No stops the run. Either way the shortcuts and
// Internet shortcuts after it are not written and the log's files section is closed.
TEST_F(InstallationPhasesTest, AShortcutThatCannotBeWrittenEndsTheFilesPhase) {
  const std::string app = kApp + "\\";
  const struct {
    int Answer;
    std::string LabelDone;
    bool RegistryWritten;
    vantro::TSetupExit Exit;
  } cases[] = {
      {IDYES, "Quill 2.0 has been installed, but errors occurred.", true,
       vantro::TSetupExit::ErrorsOccurred},
      {IDNO, "The installation was cancelled.", false, vantro::TSetupExit::Aborted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer == IDYES ? "Yes" : "No");
    // The run before left its log and value; a file stands where the shortcut's folder would go.
    DeleteFileA(kLog.c_str());
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Quill Blocked");
    CreateDirectoryA(kApp.c_str(), nullptr);
    std::ofstream(app + "Blocked", std::ios::binary) << "a file";
    TSampleCatalog catalog;
    vantroit::TCatalogDef& def = catalog.Def;
    def.Components = {{true, true, "Quill", "The writing program.", {}}};
    def.FileNames = {"Quill.exe"};
    def.Folders = {
        vantroit::TFolderDef{"",
                             {{"%APPFOLDER%",
                               {{"Blocked", {}, {Shortcut(0, "", "", "", kNoFile, 0)}}},
                               {FileEntry(0), Shortcut(0, "After", "", "", kNoFile, 0),
                                Url("https://quill.example/", "Quill Home", kNoFile, 0)}}},
                             {}}};
    def.RegistryData = TRegistryBlock()
                           .Root("HKEY_CURRENT_USER")
                           .Key("Software")
                           .Key("Quill Blocked")
                           .Name("Written")
                           .String("yes")
                           .End()
                           .End()
                           .End()
                           .Bytes;
    def.CompletionFlags = vantro::cfKeepPage;
    Writer(catalog).Write(Folder + "SETUP.PKG");
    Setup = StartSetup(Folder + "SETUP.PKG");
    const HWND window = WaitForSetupWindow(Setup);
    WindowText(window);
    Click(window, ids::BtnInstall);
    const TMessageBox prompt = Setup.WaitForMessageBox();
    EXPECT_TRUE(
        prompt.Text.starts_with("An error occurred while installing Bexlow Quill 2.0.\r\r"
                                "The folder " +
                                app + "Blocked"))
        << prompt.Text;
    EXPECT_TRUE(prompt.Text.ends_with("\r\rGo on installing Bexlow Quill 2.0?")) << prompt.Text;
    EXPECT_EQ(prompt.Buttons, (std::vector<int>{IDYES, IDNO}));
    Press(prompt, c.Answer);
    ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnDone).Visible; }))
        << SaveShot("installation-phases-blocked-not-done");
    WindowText(window);
    EXPECT_EQ(Control(window, ids::LabelDone).Text, c.LabelDone);

    EXPECT_FALSE(FileExists(app + "After.lnk"));
    EXPECT_FALSE(FileExists(app + "Quill Home.url"));
    const TLogSections log = ReadLogSections(kLog);
    EXPECT_EQ(log.Files,
              (std::vector<std::string>{WindowsFolder() + "\\UnVantro.exe", app + "Quill.exe"}));
    EXPECT_EQ(StoredValue(HKEY_CURRENT_USER, "Software\\Quill Blocked", "Written").has_value(),
              c.RegistryWritten);
    EXPECT_EQ(log.Registry.empty(), !c.RegistryWritten);
    Click(window, ids::BtnDone);
    EXPECT_EQ(Setup.WaitForExit(), DWORD(c.Exit));
  }
}

}  // namespace
