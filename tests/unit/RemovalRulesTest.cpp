// What the uninstaller refuses to touch whatever its log says, and what it may remove on the way
// up.
#include <gtest/gtest.h>

#include "model/RemovalRules.h"

namespace vantro {
namespace {

TEST(RemovalRules, FilesSectionLinesNameOneFileByFullPath) {
  const struct {
    const char* path;
    TRefusal refusal;
  } cases[] = {
      {"C:\\Program Files\\Demo\\demo.exe", TRefusal::None},
      {"c:\\x", TRefusal::None},
      {"C:\\Program Files\\Demo\\readme..txt", TRefusal::None},
      {"", TRefusal::NotAbsolute},
      {"demo.exe", TRefusal::NotAbsolute},
      {"Demo\\demo.exe", TRefusal::NotAbsolute},
      {"\\Windows\\win.ini", TRefusal::NotAbsolute},
      {"C:demo.exe", TRefusal::NotAbsolute},
      {"1:\\demo.exe", TRefusal::NotAbsolute},
      {"C:\\Demo\\\\demo.exe", TRefusal::NotAbsolute},
      {"C:\\Demo/../Windows\\win.ini", TRefusal::NotAbsolute},
      // Every spelling but the one the system gives back: devices, network paths, streams,
      // trailing dots and blanks (which the system drops), control characters. Short names are
      // the file system's to expand.
      {"C:\\PROGRA~1\\Demo\\demo.exe", TRefusal::None},
      {"C:\\Demo\\CONSOLE.txt", TRefusal::None},
      {"C:\\Demo\\demo.exe:stream", TRefusal::Stream},
      {"C:\\Demo\\demo.exe::$DATA", TRefusal::Stream},
      {"\\\\server", TRefusal::DevicePath},
      {"\\\\\\share\\a", TRefusal::DevicePath},
      {"\\\\server\\share\\demo\\a.dll", TRefusal::DevicePath},
      {"\\\\.\\C:\\Windows\\Start Menu\\Programs\\StartUp\\a.lnk", TRefusal::DevicePath},
      {"\\\\?\\C:\\Windows\\system32\\a.dll", TRefusal::DevicePath},
      {"//?/C:/Windows/system32/a.dll", TRefusal::DevicePath},
      {"C:\\Demo\\CON", TRefusal::DevicePath},
      {"C:\\Demo\\nul.txt", TRefusal::DevicePath},
      {"C:\\Demo\\Com1 .log", TRefusal::DevicePath},
      {"C:\\Demo\\LPT9", TRefusal::DevicePath},
      {"C:\\Demo\\COM\xB9.txt", TRefusal::DevicePath},
      {"C:\\Demo\\lpt\xB3", TRefusal::DevicePath},
      {"C:\\Demo\\COM\xB4.txt", TRefusal::None},
      {"C:\\Windows\\system32.\\a.dll", TRefusal::NotCanonical},
      {"C:\\Windows\\system32\\a.dll.", TRefusal::NotCanonical},
      {"C:\\Windows\\system32 \\a.dll", TRefusal::NotCanonical},
      {"C:\\Demo\\a.dll ", TRefusal::NotCanonical},
      {"C:\\Demo\\a\tb.dll", TRefusal::NotCanonical},
      {"C:\\", TRefusal::Folder},
      {"C:\\Program Files\\Demo\\", TRefusal::Folder},
      {"\\\\server\\share", TRefusal::DevicePath},
      {"\\\\server\\share\\", TRefusal::DevicePath},
      {"C:\\Demo\\*.*", TRefusal::Wildcard},
      {"C:\\Demo\\file?.dll", TRefusal::Wildcard},
      {"C:\\Demo\\..\\Windows\\win.ini", TRefusal::DotComponent},
      {"C:\\Demo\\.\\demo.exe", TRefusal::DotComponent},
      {"C:\\Demo\\..", TRefusal::DotComponent},
      {"C:\\Demo\\...", TRefusal::DotComponent},
  };
  for (const auto& c : cases) EXPECT_EQ(RefuseFilePath(c.path), c.refusal) << c.path;
}

TEST(RemovalRules, RegistryLinesNeverReachAHiveLevelKey) {
  const struct {
    const char* line;
    TRefusal refusal;
  } cases[] = {
      {"HKEY_CURRENT_USER\\Software\\Maker\tValue", TRefusal::None},
      {"HKEY_CURRENT_USER\\Software\\Maker\t*", TRefusal::None},
      {"hkey_local_machine\\Software\\Maker\\Demo\t(Default)", TRefusal::None},
      {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo\t*",
       TRefusal::None},
      // A value directly on a first-level key is one value, not a key.
      {"HKEY_LOCAL_MACHINE\\Software\tDemo", TRefusal::None},
      {"HKEY_LOCAL_MACHINE\\Software\\Maker", TRefusal::NotRegistryLine},
      {"HKEY_CLASSES_ROOT\\.txt\t*", TRefusal::UnknownRoot},
      {"HKEY_USERS\\.DEFAULT\\Software\\Maker\t*", TRefusal::UnknownRoot},
      {"HKEY_LOCAL_MACHINE\t*", TRefusal::RootKey},
      {"HKEY_LOCAL_MACHINE\tValue", TRefusal::RootKey},
      {"HKEY_LOCAL_MACHINE\\\t*", TRefusal::RootKey},
      {"HKEY_LOCAL_MACHINE\\Software\\\t*", TRefusal::EmptyComponent},
      {"HKEY_LOCAL_MACHINE\\\\Software\\Maker\t*", TRefusal::EmptyComponent},
      {"HKEY_LOCAL_MACHINE\\Software\\\\Maker\t*", TRefusal::EmptyComponent},
      {"HKEY_LOCAL_MACHINE\\Software\t*", TRefusal::TopLevelKey},
      {"HKEY_CURRENT_USER\\software\t*", TRefusal::TopLevelKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\t*",
       TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\BEXLOW\\VANTROIT\t*", TRefusal::SystemKey},
      {"HKEY_CURRENT_USER\\Software\\Bexlow\\VantroIT\t*", TRefusal::None},
      // Every product's digest lives there: one value goes, never the key.
      {"HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\tTools", TRefusal::None},
      // The containers other programs' entries live in, and their parents; a product's own key
      // below one still goes.
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\{1B2C3D4E-0000-4000-8000-000000000001}\t*",
       TRefusal::None},
      {"HKEY_CURRENT_USER\\Software\\Classes\\clsid\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\\Interface\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\\TypeLib\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\\AppID\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\\.dmo\t*", TRefusal::None},
      {"HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Classes\\CLSID\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Maker\t*", TRefusal::None},
      // The 32-bit classes by their other name.
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node\\CLSID\t*", TRefusal::SystemKey},
      {"HKEY_CURRENT_USER\\Software\\Classes\\Wow6432Node\\TypeLib\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node\\CLSID\\{1B2C3D4E-0000-4000-8000-"
       "000000000001}\t*",
       TRefusal::None},
      {"HKEY_LOCAL_MACHINE\\Software\\Policies\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Policies\\Maker\t*", TRefusal::None},
      {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\t*",
       TRefusal::SystemKey},
      {"HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\Main\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\t*",
       TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\demo.exe\t*",
       TRefusal::None},
      {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other\\Sub\t*",
       TRefusal::None},
      {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\t*",
       TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\t*", TRefusal::SystemKey},
      {"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\DemoService\t*", TRefusal::None},
      // A value line names one value, wherever it is.
      {"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\tDemo",
       TRefusal::None},
  };
  for (const auto& c : cases) EXPECT_EQ(RefuseRegistryLine(c.line).Refusal, c.refusal) << c.line;

  const TRegistryTarget target = RefuseRegistryLine("hkey_current_user\\Software\\A\\B\tV");
  EXPECT_EQ(target.Parts.Root, "HKEY_CURRENT_USER");
  EXPECT_EQ(target.Parts.SubKey, "Software\\A\\B");
  EXPECT_EQ(target.Parts.ValuePart, "V");
}

TEST(RemovalRules, EmptiedKeysAreRemovedUpToTheFirstLevelAndNeverASystemKey) {
  EXPECT_EQ(ParentKeys("Software\\Maker\\Demo"),
            (std::vector<std::string>{"Software\\Maker", "Software"}));
  EXPECT_TRUE(ParentKeys("Software").empty());
  const struct {
    const char* root;
    const char* key;
    bool mayGo;
  } keys[] = {
      {"HKEY_LOCAL_MACHINE", "Software\\Maker", true},
      {"HKEY_LOCAL_MACHINE", "Software\\Bexlow", false},
      {"HKEY_LOCAL_MACHINE", "Software\\Bexlow\\VantroIT", false},
      {"HKEY_LOCAL_MACHINE", "Software\\Bexlow\\VantroIT\\Log Digests", false},
      // The builder's key lives under HKEY_LOCAL_MACHINE only: the user's key is a package's.
      {"HKEY_CURRENT_USER", "Software\\Bexlow", true},
      {"HKEY_CURRENT_USER", "Software\\Bexlow\\VantroIT", true},
      {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo", true},
      {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstaller", false},
      {"HKEY_LOCAL_MACHINE", "Software\\Classes\\CLSID\\{1B2C3D4E-0000-4000-8000-000000000001}",
       true},
      {"HKEY_LOCAL_MACHINE", "Software\\Classes\\CLSID", false},
      {"HKEY_LOCAL_MACHINE", "SYSTEM\\CurrentControlSet", false},
      {"HKEY_LOCAL_MACHINE", "Software", false},
      {"HKEY_CURRENT_USER", "", false},
      {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", false},
      {"HKEY_CURRENT_USER", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", false},
      {"HKEY_LOCAL_MACHINE", "software\\microsoft\\windows", false},
      {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", false},
      {"HKEY_CURRENT_USER", "Software\\Classes", false},
  };
  for (const auto& k : keys)
    EXPECT_EQ(MayRemoveEmptyKey(k.root, k.key), k.mayGo) << k.root << "\\" << k.key;
}

TEST(RemovalRules, AFileLiesInsideAFolderOnlyBelowIt) {
  EXPECT_TRUE(IsInsideFolder("C:\\Games\\X\\a.dll", "C:\\Games\\X"));
  EXPECT_TRUE(IsInsideFolder("c:\\games\\x\\Sub\\a.dll", "C:\\Games\\X\\"));
  EXPECT_FALSE(IsInsideFolder("C:\\Games\\X", "C:\\Games\\X"));
  EXPECT_FALSE(IsInsideFolder("C:\\Games\\Xtra\\a.dll", "C:\\Games\\X"));
  EXPECT_FALSE(IsInsideFolder("C:\\a.dll", ""));
}

TEST(RemovalRules, EmptiedFoldersStopBelowTheFoldersThatWereThere) {
  EXPECT_EQ(ParentFolders("C:\\Program Files\\Demo\\Docs\\a.txt"),
            (std::vector<std::string>{"C:\\Program Files\\Demo\\Docs", "C:\\Program Files\\Demo",
                                      "C:\\Program Files"}));
  EXPECT_TRUE(ParentFolders("\\\\srv\\share\\Demo\\a.txt").empty());
  EXPECT_TRUE(ParentFolders("C:\\a.txt").empty());

  const std::vector<std::string> kept = {"C:\\Program Files\\",
                                         "C:\\windows\\Start Menu\\Programs"};
  EXPECT_TRUE(MayRemoveFolder("C:\\Program Files\\Demo", kept));
  EXPECT_TRUE(MayRemoveFolder("C:\\Program Filesx", kept));
  EXPECT_TRUE(MayRemoveFolder("C:\\Windows\\Start Menu\\Programs\\Demo", kept));
  EXPECT_FALSE(MayRemoveFolder("C:\\program files", kept));
  EXPECT_FALSE(MayRemoveFolder("C:\\Windows\\Start Menu", kept));
  EXPECT_FALSE(MayRemoveFolder("C:\\Windows", kept));
  EXPECT_FALSE(MayRemoveFolder("C:", kept));
  EXPECT_FALSE(MayRemoveFolder("C:\\", kept));
  EXPECT_FALSE(MayRemoveFolder("\\\\srv\\share", kept));
  EXPECT_FALSE(MayRemoveFolder("Demo", kept));
  // A root or a kept folder in another spelling, which the system reads as that folder.
  for (const char* other : {"C:\\\\", "C:\\.", "C:\\Program Files\\", "C:\\Program Files.",
                            "C:\\Program Files ", "C:\\Windows\\Start Menu\\Programs\\.",
                            "C:\\Windows\\Start Menu\\x\\..", "C:\\Windows\\\\Start Menu"})
    EXPECT_FALSE(MayRemoveFolder(other, kept)) << other;
}

TEST(RemovalRules, ASharedFileGoesWithItsLastUser) {
  const struct {
    std::optional<uint32_t> count;
    bool remove, deleteCount;
    std::optional<uint32_t> newCount;
  } cases[] = {
      {std::nullopt, true, false, std::nullopt},
      {0u, true, true, std::nullopt},
      {1u, true, true, std::nullopt},
      {2u, false, false, 1u},
      {6u, false, false, 5u},
  };
  for (const auto& c : cases) {
    const TSharedRelease release = ReleaseSharedFile(c.count);
    EXPECT_EQ(release.RemoveFile, c.remove);
    EXPECT_EQ(release.DeleteCount, c.deleteCount);
    EXPECT_EQ(release.NewCount, c.newCount);
  }
}

TEST(RemovalRules, AFileTypeValueIsRestoredOnlyWhileItHoldsWhatTheInstallationSet) {
  EXPECT_EQ(RestoreValue("Demo file", "Demo file", "Text Document"), TRestore::SetBefore);
  EXPECT_EQ(RestoreValue("Demo file", "Demo file", ""), TRestore::Delete);
  EXPECT_EQ(RestoreValue("Changed since", "Demo file", "Text Document"), TRestore::Leave);
  EXPECT_EQ(RestoreValue(std::nullopt, "Demo file", "Text Document"), TRestore::Leave);
  EXPECT_EQ(RestoreValue("Same", "Same", "Same"), TRestore::Leave);
  // A record that shows the value unchanged never writes its "before" text, whatever it says.
  EXPECT_EQ(RestoreValue("\"other.exe\" \"%1\"", "\"other.exe\" \"%1\"", "\"other.exe\" \"%1\""),
            TRestore::Leave);
}

}  // namespace
}  // namespace vantro
