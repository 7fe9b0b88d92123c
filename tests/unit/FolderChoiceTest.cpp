// The folders the user settles on the folder page: stored as typed without trailing "\", a
// placeholder kept and expanded where the folder is used, and refused when a folder the
// installation uses would not be a full path.
#include <gtest/gtest.h>

#include "model/FolderChoice.h"
#include "package/CatalogFolders.h"

namespace vantro {
namespace {

TEST(FolderPaths, TrimmedOfTrailingBackslashesAndFullOnlyWithADriveOrAShare) {
  struct TCase {
    const char* Text;
    const char* Trimmed;
    bool Full;  // of the text as typed
  };
  const TCase cases[] = {
      {"C:\\X", "C:\\X", true},
      {"C:\\X\\", "C:\\X", true},  // as the folder dialog gives it
      {"C:\\X\\\\", "C:\\X", true},
      {"C:\\", "C:", true},
      {"d:", "d:", true},
      {"\\\\server\\share\\X", "\\\\server\\share\\X", true},
      {"", "", false},
      {"X", "X", false},
      {"X\\Y\\", "X\\Y", false},
      {"\\X", "\\X", false},  // the current drive's root
      {"C:X", "C:X", false},  // the current folder of drive C:
      {"1:\\X", "1:\\X", false},
      {"\\\\.\\C:\\X", "\\\\.\\C:\\X", false},
      {"\\\\?\\C:\\X", "\\\\?\\C:\\X", false},
      {"\\\\", "", false},
      {"%PROGRAMFILES%\\X", "%PROGRAMFILES%\\X", false},  // full only once expanded
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TrimFolderPath(c.Text), c.Trimmed) << c.Text;
    EXPECT_EQ(IsFullFolderPath(c.Text), c.Full) << c.Text;
  }
}

class FolderChoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    Folders.System.ProgramFilesFolder = "C:\\Program Files";
    Folders.ReadAppFolders({"C:\\Program Files\\Quill", "C:\\Shared", "C:\\Menu\\Quill"},
                           {"&Program folder", "&Shared files", "&Menu"});
    // The one component installs into the application folder and its subfolder Docs; the
    // menu folder and the shared folder hold nothing.
    auto component = std::make_unique<TComponentData>();
    auto folder = std::make_unique<TComponentFolder>();
    folder->RawName = "%APPFOLDER%\\Docs";
    component->RootFolder.Lines.push_back({"", std::move(folder)});
    Catalog.Components.push_back(std::move(component));
    Catalog.ReexpandComponentFolders(Folders);
  }
  const std::string& Path(size_t i) { return Folders.SpecialFolders.Folder(i).Path; }
  const std::string& ComponentFolder() { return Catalog.Components[0]->RootFolder.Line(0); }

  TInstallFolders Folders;
  TCatalog Catalog;
};

TEST_F(FolderChoiceTest, StoresTheTextsAsTypedAndTheComponentFoldersFollow) {
  EXPECT_EQ(StoreFolderPaths(Folders, Catalog, {"D:\\Quill\\", "", "%PROGRAMFILES%\\M"}),
            std::nullopt);
  EXPECT_EQ(Path(0), "D:\\Quill");
  EXPECT_EQ(Path(1), "");  // nothing goes there
  EXPECT_EQ(Path(2), "%PROGRAMFILES%\\M");
  EXPECT_EQ(ComponentFolder(), "D:\\Quill\\Docs");
  // A typed placeholder is expanded where the folder is used, also by a folder named after it.
  EXPECT_EQ(StoreFolderPaths(Folders, Catalog, {"%PROGRAMFILES%\\Q", "%APPFOLDER%\\S", ""}),
            std::nullopt);
  EXPECT_EQ(Path(0), "%PROGRAMFILES%\\Q");
  EXPECT_EQ(ComponentFolder(), "C:\\Program Files\\Q\\Docs");
  EXPECT_EQ(Folders.ExpandPlaceholder("%APPCOMMONFOLDER%\\f"), "C:\\Program Files\\Q\\S\\f");
}

TEST_F(FolderChoiceTest, RefusesAUsedFolderThatIsNotAFullPathAndChangesNothing) {
  Catalog.UninstallShortcut = 1;  // the uninstaller's shortcut goes to the menu folder
  Catalog.RegistryData = "...%appcommonfolder%\\x...";
  struct TCase {
    std::vector<std::string> Texts;
    size_t Refused;
  };
  const TCase cases[] = {
      {{"", "C:\\S", "C:\\M"}, 0},
      {{"Quill", "C:\\S", "C:\\M"}, 0},
      {{"%UNKNOWN%\\Quill", "C:\\S", "C:\\M"}, 0},
      {{"%APPFOLDER%\\Quill", "C:\\S", "C:\\M"}, 0},  // names itself
      {{"C:\\Q", "relative", "C:\\M"}, 1},
      {{"C:\\Q", "%APPMENU%", "C:\\M"}, 1},  // only folders before it are expanded in it
      {{"C:\\Q", "C:\\S", ""}, 2},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(StoreFolderPaths(Folders, Catalog, c.Texts), c.Refused) << c.Texts[c.Refused];
    EXPECT_EQ(Path(0), "C:\\Program Files\\Quill");
    EXPECT_EQ(Path(1), "C:\\Shared");
    EXPECT_FALSE(Folders.SpecialFolders.Folder(0).Typed);
    EXPECT_EQ(ComponentFolder(), "C:\\Program Files\\Quill\\Docs");
  }
  EXPECT_EQ(FolderRefusalText("&Program folder"),
            "The folder \"Program folder\" needs a full path, such as C:\\Program Files\\Product.");
}

}  // namespace
}  // namespace vantro
