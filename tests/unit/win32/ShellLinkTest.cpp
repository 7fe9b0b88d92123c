// Shortcuts saved through the shell's link object and loaded back through it, as the shell
// reads them.
#include <windows.h>
#include <gtest/gtest.h>
#include <objidl.h>
#include <shlobj.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "install/win32/ShellLink.h"
#include "install/win32/ShortcutFile.h"
#include "shared/Exceptions.h"
#include "shared/win32/ComObjects.h"
#include "support/ShellLinkReader.h"
#include "unit/TempFolder.h"

namespace vantro {
namespace {

using testing::TTempFolder;
using testsupport::TLoadedLink;

// Reads a ".lnk" file back through the shell link object, without resolving it.
TLoadedLink LoadLink(const std::string& fileName) {
  const std::optional<TLoadedLink> loaded = testsupport::LoadLink(fileName);
  EXPECT_TRUE(loaded.has_value()) << fileName;
  return loaded.value_or(TLoadedLink{});
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string MessageOf(const TShellLink& link, const std::string& fileName) {
  try {
    link.SaveToFile(fileName);
  } catch (const Exception& error) {
    return error.Message();
  }
  return "(saved)";
}

class ShellLink : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Com.Succeeded());
    Target = Folder.File("Program.exe");
    testing::WriteFile(Target, "MZ");
    testing::WriteFile(Folder.File("Icons.dll"), "MZ");
  }
  TComInitialization Com;
  TTempFolder Folder;
  std::string Target;
};

TEST_F(ShellLink, SavedPropertiesReadBackThroughTheShell) {
  struct TCase {
    const char* Name;
    std::string Arguments, Description, IconPath;
    int IconIndex;
  };
  const std::vector<TCase> cases = {
      {"Full.lnk", "/log \"C:\\a b\\x.log\"", "Starts the program", Folder.File("Icons.dll"), 3},
      // The target's own icon, nothing else set.
      {"Bare.lnk", "", "", "", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TShellLink link;
    link.Arguments = c.Arguments;
    link.Description = c.Description;
    link.IconPath = c.IconPath;
    link.IconIndex = c.IconIndex;
    link.Path = Target;
    link.WorkingDirectory = Folder.Path.string() + "\\";
    const std::string name = Folder.File(c.Name);
    link.SaveToFile(name);
    ASSERT_TRUE(Exists(name));

    const TLoadedLink loaded = LoadLink(name);
    EXPECT_TRUE(lstrcmpiA(loaded.Path.c_str(), Target.c_str()) == 0) << loaded.Path;
    EXPECT_EQ(loaded.Arguments, c.Arguments);
    EXPECT_EQ(loaded.Description, c.Description);
    EXPECT_TRUE(lstrcmpiA(loaded.WorkingDirectory.c_str(), link.WorkingDirectory.c_str()) == 0)
        << loaded.WorkingDirectory;
    EXPECT_TRUE(lstrcmpiA(loaded.IconPath.c_str(), c.IconPath.c_str()) == 0) << loaded.IconPath;
    EXPECT_EQ(loaded.IconIndex, c.IconIndex);
    EXPECT_EQ(loaded.HotKey, 0);
  }
}

TEST_F(ShellLink, SavingOverAnExistingShortcutReplacesIt) {
  TShellLink link;
  link.Path = Target;
  link.Description = "first";
  const std::string name = Folder.File("Again.lnk");
  link.SaveToFile(name);
  link.Description = "second";
  link.SaveToFile(name);
  EXPECT_EQ(LoadLink(name).Description, "second");
}

TEST_F(ShellLink, ANameLongerThan260CharactersIsCutForTheSave) {
  TShellLink link;
  link.Path = Target;
  link.Description = "long";
  // The first 260 characters name a file in the folder; the rest is dropped.
  const std::string folder = Folder.Path.string() + "\\";
  ASSERT_LT(folder.size(), 200u);
  const std::string kept = folder + std::string(kShellLinkMaxName - folder.size(), 'n');
  ASSERT_EQ(kept.size(), 260u);
  const std::string name = kept + std::string(300, 'x') + ".lnk";
  link.SaveToFile(name);
  EXPECT_TRUE(Exists(kept));
  EXPECT_EQ(LoadLink(kept).Description, "long");
}

TEST_F(ShellLink, FailuresRaiseTheirMessages) {
  TShellLink link;
  link.Path = Target;
  const std::string missing = Folder.File("no such folder") + "\\Program.lnk";
  EXPECT_EQ(MessageOf(link, missing), "Cannot save " + missing);
  EXPECT_FALSE(Exists(Folder.File("no such folder")));

  // A thread that never initialised COM cannot create the link object.
  std::string message;
  std::thread([&] { message = MessageOf(link, Folder.File("Thread.lnk")); }).join();
  EXPECT_EQ(message, "Cannot create IShellLink");
  EXPECT_FALSE(Exists(Folder.File("Thread.lnk")));
}

// A text table whose line 74 is the folder message and line 70 its closing line.
TUITexts FolderTexts() {
  std::string table;
  for (int i = 0; i < 75; ++i)
    table += (i == 74   ? std::string("The folder %s could not be created.")
              : i == 70 ? std::string("Setup cannot go on.")
                        : "text") +
             "\n";
  return TUITexts(table);
}

TEST_F(ShellLink, APlannedShortcutIsWrittenIntoTheFolderItNeeds) {
  TShortcutRequest request;
  request.TargetPath = Target;
  request.LinkPath = Folder.File("Menu") + "\\Product\\Program.lnk";
  request.LinkName = "My Program";
  request.Description = "Runs it";
  request.Arguments = "/go";
  request.HasIconFile = true;  // an icon file not installed in this run
  request.IconIndex = 4;
  const std::optional<TShortcutPlan> plan = PlanShortcut(request);
  ASSERT_TRUE(plan.has_value());

  TShellLink link;  // as the window holds it: no hot key, show command 0
  const std::string saved = WriteShortcut(*plan, link, FolderTexts());
  EXPECT_EQ(saved, Folder.File("Menu") + "\\Product\\My Program.lnk");
  EXPECT_FALSE(Exists(request.LinkPath));
  const TLoadedLink loaded = LoadLink(saved);
  EXPECT_TRUE(lstrcmpiA(loaded.Path.c_str(), Target.c_str()) == 0) << loaded.Path;
  EXPECT_EQ(loaded.Arguments, "/go");
  EXPECT_EQ(loaded.Description, "Runs it");
  EXPECT_TRUE(lstrcmpiA(loaded.WorkingDirectory.c_str(), (Folder.Path.string() + "\\").c_str()) ==
              0)
      << loaded.WorkingDirectory;
  EXPECT_EQ(loaded.IconPath, "");
  EXPECT_EQ(loaded.IconIndex, 0);

  // A folder that cannot be made raises its message and saves nothing.
  testing::WriteFile(Folder.File("Taken"), "a file where a folder should be");
  TShortcutPlan blocked = *plan;
  blocked.Folder = Folder.File("Taken") + "\\Sub\\";
  blocked.LinkPath = blocked.Folder + "X.lnk";
  try {
    WriteShortcut(blocked, link, FolderTexts());
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message().rfind("The folder " + blocked.Folder, 0), 0u) << error.Message();
  }
}

}  // namespace
}  // namespace vantro
