#include <gtest/gtest.h>

#include <map>

#include "model/Folders.h"

namespace vantro {
namespace {

TSystemFolders SampleSystem() {
  TSystemFolders system;
  system.WindowsFolder = "C:\\WINDOWS";
  system.SystemFolder = "C:\\WINDOWS\\SYSTEM32";
  system.ProgramFilesFolder = "C:\\Program Files";
  system.CommonFilesFolder = "C:\\Program Files\\Common Files";
  system.StartMenuFolder = "C:\\Menu";
  system.ProgramsFolder = "C:\\Menu\\Programs";
  system.DesktopFolder = "C:\\Desk";
  system.SendToFolder = "C:\\SendTo";
  system.StartUpFolder = "C:\\Menu\\Programs\\StartUp";
  return system;
}

struct TExpandCase {
  const char* Text;
  const char* Expected;
  bool Shared;
};

TEST(ExpandPlaceholder, ReplacesALeadingPlaceholderOnceFromTheFirstSourceThatKnowsIt) {
  TInstallFolders folders;
  folders.System = SampleSystem();
  folders.ReadAppFolders({"D:\\App", "D:\\Common", ""}, {"Application", "Shared", "Menu"});
  folders.DllSystemFolders = "%FONTS%*C:\\F%X%D:\\Y";
  const TExpandCase cases[] = {
      {"%APPFOLDER%\\Docs", "D:\\App\\Docs", false},
      {"%appfolder%\\Docs", "D:\\App\\Docs", false},
      {"%AppCommonFolder%", "D:\\Common", true},
      {"%APPMENU%\\Tools", "%APPMENU%\\Tools", false},  // the script gave no menu folder
      {"%PROGRAMFILES%\\P", "C:\\Program Files\\P", false},
      {"%COMMONFILES%", "C:\\Program Files\\Common Files", true},
      {"%STARTMENU%", "C:\\Menu", false},
      {"%PROGRAMSMENU%\\G", "C:\\Menu\\Programs\\G", false},
      {"%DESKTOP%", "C:\\Desk", false},
      {"%SENDTO%", "C:\\SendTo", false},
      {"%StartUp%", "C:\\Menu\\Programs\\StartUp", false},
      {"%WINDOWS%\\Fonts", "C:\\WINDOWS\\Fonts", true},
      {"%SYSTEM%", "C:\\WINDOWS\\SYSTEM32", true},
      {"%WINDOWS%%SYSTEM%", "C:\\WINDOWS%SYSTEM%", true},
      {"%fonts%\\a", "C:\\F\\a", true},
      {"%X%", "D:\\Y", false},
      {"%ABC", "%ABC", false},
      {"%", "%", false},
      {"%%", "%%", false},
      {"", "", false},
      {"C:\\%WINDOWS%", "C:\\%WINDOWS%", false},
      {"%UNKNOWN%\\x", "%UNKNOWN%\\x", false},
  };
  for (const TExpandCase& c : cases) {
    bool shared = !c.Shared;
    EXPECT_EQ(folders.ExpandPlaceholder(c.Text, shared), c.Expected) << c.Text;
    EXPECT_EQ(shared, c.Shared) << c.Text;
  }
}

TEST(ExpandPlaceholder, SpecialFoldersOverrideBuiltInNamesButTheDllTextDoesNot) {
  TInstallFolders folders;
  folders.System = SampleSystem();
  folders.DllSystemFolders = "%SYSTEM%D:\\NotThis%PROGRAMFILES%*D:\\NorThis";
  EXPECT_EQ(folders.ExpandPlaceholder("%SYSTEM%\\a"), "C:\\WINDOWS\\SYSTEM32\\a");
  bool shared = true;
  EXPECT_EQ(folders.ExpandPlaceholder("%PROGRAMFILES%", shared), "C:\\Program Files");
  EXPECT_FALSE(shared);

  folders.AddInstallFolders("%windows%|My Windows|D:\\W\\|");
  EXPECT_EQ(folders.ExpandPlaceholder("%WINDOWS%\\a", shared), "D:\\W\\a");
  EXPECT_FALSE(shared);
}

TEST(ExpandPlaceholder, DllTextPathsRunToTheNextPercentSignOrTheEnd) {
  TInstallFolders folders;
  folders.DllSystemFolders = "%A%*%B%C:\\B\\";
  bool shared = false;
  EXPECT_EQ(folders.ExpandPlaceholder("%A%x", shared), "x");  // empty path, shared
  EXPECT_TRUE(shared);
  EXPECT_EQ(folders.ExpandPlaceholder("%b%\\y", shared), "C:\\B\\\\y");  // used verbatim
  EXPECT_FALSE(shared);
}

TEST(InstallFolders, ReadsTheApplicationFoldersWithTheirCaptionsAndSharedMarks) {
  TInstallFolders folders;
  folders.SpecialFolders.Add("%OLD%", {});
  folders.ReadAppFolders({"%PROGRAMFILES%\\App", "", "%PROGRAMSMENU%\\App"},
                         {"Program folder", "Shared folder", "Menu folder"});
  ASSERT_EQ(folders.SpecialFolders.Count(), 2u);
  EXPECT_EQ(folders.SpecialFolders.Name(0), "%APPFOLDER%");
  EXPECT_EQ(folders.SpecialFolders.Folder(0).Caption, "Program folder");
  EXPECT_EQ(folders.SpecialFolders.Folder(0).Path, "%PROGRAMFILES%\\App");
  EXPECT_FALSE(folders.SpecialFolders.Folder(0).Shared);
  EXPECT_EQ(folders.SpecialFolders.Name(1), "%APPMENU%");
  EXPECT_EQ(folders.SpecialFolders.Folder(1).Caption, "Menu folder");

  folders.ReadAppFolders({"", "X", ""}, {"a", "b", "c"});
  ASSERT_EQ(folders.SpecialFolders.Count(), 1u);
  EXPECT_EQ(folders.SpecialFolders.Name(0), "%APPCOMMONFOLDER%");
  EXPECT_TRUE(folders.SpecialFolders.Folder(0).Shared);
}

TEST(InstallFolders, ParsesInstallFolderEntriesAndIgnoresAnIncompleteLastOne) {
  struct TCase {
    const char* Text;
    std::vector<std::tuple<std::string, std::string, std::string, bool>> Expected;
  };
  const TCase cases[] = {
      {"", {}},
      {"%data%|Data files|*C:\\Data\\|%Docs%|Docs|%APPFOLDER%\\Docs|",
       {{"%DATA%", "Data files", "C:\\Data", true},
        {"%DOCS%", "Docs", "%APPFOLDER%\\Docs", false}}},
      {"%A%|A|C:\\A|%B%|B", {{"%A%", "A", "C:\\A", false}}},
      {"%A%|A|C:\\A|%B%|B|", {{"%A%", "A", "C:\\A", false}}},
      {"%A%", {}},
      {"|||*|||", {{"", "", "", false}, {"*", "", "", false}}},
      {"%A%|A|*|", {{"%A%", "A", "", true}}},
      {"%A%|A|C:\\\\|", {{"%A%", "A", "C:\\", false}}},  // one backslash stripped
  };
  for (const TCase& c : cases) {
    TInstallFolders folders;
    folders.AddInstallFolders(c.Text);
    ASSERT_EQ(folders.SpecialFolders.Count(), c.Expected.size()) << c.Text;
    for (size_t i = 0; i < c.Expected.size(); ++i) {
      const auto& [name, caption, path, shared] = c.Expected[i];
      EXPECT_EQ(folders.SpecialFolders.Name(i), name) << c.Text;
      EXPECT_EQ(folders.SpecialFolders.Folder(i).Caption, caption) << c.Text;
      EXPECT_EQ(folders.SpecialFolders.Folder(i).Path, path) << c.Text;
      EXPECT_EQ(folders.SpecialFolders.Folder(i).Shared, shared) << c.Text;
    }
  }
}

TEST(InstallFolders, ExpandsSpecialFoldersOnceInListOrder) {
  TInstallFolders folders;
  folders.System = SampleSystem();
  folders.ReadAppFolders({"%PROGRAMFILES%\\App", "", ""}, {"App", "", ""});
  // %LATE% refers to a folder after it and keeps its unexpanded text; %DOCS% sees the
  // application folder already expanded; a lookup of a duplicate name finds the first.
  folders.AddInstallFolders(
      "%LATE%|Late|%DATA%\\L|%DOCS%|Docs|%APPFOLDER%\\Docs|%DATA%|Data|%WINDOWS%\\D|"
      "%DATA%|Data again|E:\\|");
  folders.ExpandSpecialFolders();
  const TSpecialFolderList& list = folders.SpecialFolders;
  ASSERT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.Folder(0).Path, "C:\\Program Files\\App");
  EXPECT_EQ(list.Folder(1).Path, "%WINDOWS%\\D\\L");
  EXPECT_EQ(list.Folder(2).Path, "C:\\Program Files\\App\\Docs");
  EXPECT_EQ(list.Folder(3).Path, "C:\\WINDOWS\\D");
  EXPECT_EQ(list.Find("%data%"), &list.Folder(3));
  EXPECT_EQ(folders.ExpandPlaceholder("%LATE%"), "%WINDOWS%\\D\\L");  // once, not again
}

// The system calls failing or telling nothing: a failure the real system does not produce on
// demand.
class TSilentSystem : public TSystemFolderSource {
 public:
  std::string WindowsDirectory() const override { return Windows; }
  std::string SystemDirectory() const override { return {}; }
  std::unique_ptr<TKey> OpenKey(TRoot root, const std::string&) const override {
    if (root != TRoot::LocalMachine || !MachineKeyOpens) return nullptr;
    struct TEmptyKey : TKey {
      std::optional<std::string> QueryString(const std::string& name) const override {
        if (name == "ProgramFilesDir") return std::string();  // an empty value does not count
        return std::nullopt;
      }
    };
    return std::make_unique<TEmptyKey>();
  }
  std::string Windows;
  bool MachineKeyOpens = false;
};

TEST(DetermineSystemFolders, FallsBackToTheDefaultsWhenTheSystemTellsNothing) {
  TSilentSystem system;
  for (bool machineKeyOpens : {false, true}) {
    system.MachineKeyOpens = machineKeyOpens;
    const TSystemFolders folders = DetermineSystemFolders(system);
    EXPECT_EQ(folders.WindowsFolder, "C:\\Windows");
    EXPECT_EQ(folders.WinInitPath, "C:\\Windows\\WININIT.INI");
    EXPECT_EQ(folders.SystemFolder, "C:\\Windows\\System");
    EXPECT_EQ(folders.ProgramFilesFolder, "C:\\Program Files");
    EXPECT_EQ(folders.CommonFilesFolder, "C:\\Program Files\\Common Files");
    EXPECT_EQ(folders.StartMenuFolder, "C:\\Windows\\Start Menu");
    EXPECT_EQ(folders.ProgramsFolder, "C:\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(folders.StartUpFolder, "C:\\Windows\\Start Menu\\Programs\\StartUp");
    EXPECT_EQ(folders.DesktopFolder, "C:\\Windows\\Desktop");
    EXPECT_EQ(folders.SendToFolder, "C:\\Windows\\SendTo");
  }
  system.Windows = "E:\\WIN\\";
  EXPECT_EQ(DetermineSystemFolders(system).SystemFolder, "E:\\WIN\\System");
}

}  // namespace
}  // namespace vantro
