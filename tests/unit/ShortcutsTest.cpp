/*
 * Checks how a shortcut is worked out before anything is created on the system. A run record holds
 * file numbers; these are looked up in the table of installed paths to give a request, and
 * PlanShortcut turns the request into the final properties or into nothing. Internet shortcuts use
 * the same table but end as the text of an ini-style file.
 */
#include <gtest/gtest.h>

#include "install/InternetShortcut.h"
#include "install/Shortcuts.h"

namespace vantro {
namespace {

// A complete request with an installed target; the tests change just the field they are about.
TShortcutRequest Request() {
  TShortcutRequest s;
  s.TargetPath = "C:\\Program Files\\Ap\\Setup.exe";
  s.LinkPath = "C:\\Menu\\Ap\\Setup.lnk";
  s.Description = "Sets up";
  s.Arguments = "/a";
  s.IconIndex = 5;
  return s;
}

TEST(Shortcuts, ATargetNotInstalledGivesNoShortcut) {
  TShortcutRequest s = Request();
  s.TargetPath.clear();
  EXPECT_FALSE(PlanShortcut(s).has_value());
}

TEST(Shortcuts, PropertiesAndFileName) {
  const auto plan = PlanShortcut(Request());
  ASSERT_TRUE(plan.has_value());
  EXPECT_EQ(plan->Path, "C:\\Program Files\\Ap\\Setup.exe");
  EXPECT_EQ(plan->WorkingDirectory, "C:\\Program Files\\Ap\\");
  EXPECT_EQ(plan->Description, "Sets up");
  EXPECT_EQ(plan->Arguments, "/a");
  EXPECT_EQ(plan->Folder, "C:\\Menu\\Ap\\");
  EXPECT_EQ(plan->LinkPath, "C:\\Menu\\Ap\\Setup.lnk");

  // A link name replaces the file name in the same folder.
  TShortcutRequest named = Request();
  // The name is given without an extension, and ".lnk" is added to it.
  named.LinkName = "My Program";
  const auto renamed = PlanShortcut(named);
  EXPECT_EQ(renamed->Folder, "C:\\Menu\\Ap\\");
  EXPECT_EQ(renamed->LinkPath, "C:\\Menu\\Ap\\My Program.lnk");
}

TEST(Shortcuts, IconRules) {
  struct TCase {
    const char* Name;
    bool HasIconFile;
    const char* IconFilePath;
    const char* IconPath;
    int IconIndex;
  } cases[] = {
      {"no icon file: the target's icon at the given index", false, "", "", 5},
      {"an installed icon file", true, "C:\\Ap\\icons.dll", "C:\\Ap\\icons.dll", 5},
      {"an icon file not installed: the target's first icon", true, "", "", 0},
  };
  for (const TCase& c : cases) {
    TShortcutRequest s = Request();
    // HasIconFile stays true when the icon file was not installed. That tells the last case from
    // the first: both have an empty path, but only the last drops index 5 for 0, since the index
    // was meant for another file.
    s.HasIconFile = c.HasIconFile;
    s.IconFilePath = c.IconFilePath;
    const auto plan = PlanShortcut(s);
    ASSERT_TRUE(plan.has_value());
    EXPECT_EQ(plan->IconPath, c.IconPath) << c.Name;
    EXPECT_EQ(plan->IconIndex, c.IconIndex) << c.Name;
  }
}

TEST(Shortcuts, RunRecordsResolveTheirFileNumbers) {
  // The position in the table is the file number, and an empty path marks a file that was not
  // installed.
  const std::vector<std::string> installed = {"", "C:\\Ap\\Setup.exe", "C:\\Ap\\icons.dll", ""};
  TShortcutData shortcut;
  shortcut.Target = 1;
  shortcut.IconFile = 2;
  shortcut.IconIndex = 3;
  shortcut.LinkPath = "C:\\Menu\\Setup.lnk";
  shortcut.LinkName = "Ap";
  shortcut.Description = "d";
  shortcut.Arguments = "a";
  TShortcutRequest request = ShortcutRequest(shortcut, installed);
  EXPECT_EQ(request.TargetPath, "C:\\Ap\\Setup.exe");
  EXPECT_TRUE(request.HasIconFile);
  EXPECT_EQ(request.IconFilePath, "C:\\Ap\\icons.dll");
  EXPECT_EQ(request.IconIndex, 3);
  EXPECT_EQ(request.LinkName, "Ap");
  EXPECT_EQ(request.Description, "d");
  EXPECT_EQ(request.Arguments, "a");

  // Numbers not installed, beyond the table, or none at all.
  shortcut.IconFile = 3;
  EXPECT_EQ(ShortcutRequest(shortcut, installed).IconFilePath, "");
  EXPECT_TRUE(ShortcutRequest(shortcut, installed).HasIconFile);
  shortcut.IconFile = kNoFile;
  EXPECT_FALSE(ShortcutRequest(shortcut, installed).HasIconFile);
  // Number 9 lies beyond the four entries and must give an empty target, hence no shortcut,
  // instead of a read past the table.
  shortcut.Target = 9;
  EXPECT_FALSE(PlanShortcut(ShortcutRequest(shortcut, installed)).has_value());

  TURLData url;
  url.URL = "http://x/";
  url.IconFile = 2;
  url.IconIndex = 1;
  EXPECT_EQ(InternetShortcutText(url, installed),
            "[InternetShortcut]\r\nURL=http://x/\r\nIconFile=C:\\Ap\\icons.dll\r\nIconIndex=1\r\n");
  // An empty entry, a number past the end and kNoFile all leave out both icon lines, as an index
  // without its file would mean nothing.
  for (uint16_t notInstalled : {uint16_t(3), uint16_t(200), kNoFile}) {
    url.IconFile = notInstalled;
    EXPECT_EQ(InternetShortcutText(url, installed), "[InternetShortcut]\r\nURL=http://x/\r\n");
  }
}

}  // namespace
}  // namespace vantro
