// What the uninstaller refuses to touch whatever its log says, and what it may remove on the way
// up.
#include <gtest/gtest.h>

#include "uninstall/RemovalRules.h"

namespace vantro {
namespace {

TEST(RemovalRules, FilesSectionLinesNameOneFileByFullPath) {
  const struct {
    const char* path;
    TRefusal refusal;
  } cases[] = {
      {"C:\\Program Files\\Demo\\demo.exe", TRefusal::None},
      {"c:\\x", TRefusal::None},
      {"\\\\server\\share\\demo\\a.dll", TRefusal::None},
      {"C:\\Program Files\\Demo\\readme..txt", TRefusal::None},
      {"", TRefusal::NotAbsolute},
      {"demo.exe", TRefusal::NotAbsolute},
      {"Demo\\demo.exe", TRefusal::NotAbsolute},
      {"\\Windows\\win.ini", TRefusal::NotAbsolute},
      {"C:demo.exe", TRefusal::NotAbsolute},
      {"1:\\demo.exe", TRefusal::NotAbsolute},
      {"C:\\Demo\\\\demo.exe", TRefusal::NotAbsolute},
      {"C:\\Demo/../Windows\\win.ini", TRefusal::NotAbsolute},
      {"C:\\Demo\\demo.exe:stream", TRefusal::NotAbsolute},
      {"\\\\server", TRefusal::NotAbsolute},
      {"\\\\\\share\\a", TRefusal::NotAbsolute},
      {"C:\\", TRefusal::Folder},
      {"C:\\Program Files\\Demo\\", TRefusal::Folder},
      {"\\\\server\\share", TRefusal::Folder},
      {"\\\\server\\share\\", TRefusal::Folder},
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
      // The builder's key lives under HKEY_LOCAL_MACHINE only: the user's key is a package's.
      {"HKEY_CURRENT_USER", "Software\\Bexlow", true},
      {"HKEY_CURRENT_USER", "Software\\Bexlow\\VantroIT", true},
      {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo", true},
      {"HKEY_LOCAL_MACHINE", "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstaller", true},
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

TEST(RemovalRules, EmptiedFoldersStopBelowTheFoldersThatWereThere) {
  EXPECT_EQ(ParentFolders("C:\\Program Files\\Demo\\Docs\\a.txt"),
            (std::vector<std::string>{"C:\\Program Files\\Demo\\Docs", "C:\\Program Files\\Demo",
                                      "C:\\Program Files"}));
  EXPECT_EQ(ParentFolders("\\\\srv\\share\\Demo\\a.txt"),
            (std::vector<std::string>{"\\\\srv\\share\\Demo"}));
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
}

}  // namespace
}  // namespace vantro
