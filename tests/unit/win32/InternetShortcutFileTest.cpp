#include <windows.h>
#include <gtest/gtest.h>

#include "install/InternetShortcut.h"
#include "install/win32/InternetShortcutFile.h"
#include "unit/TempFolder.h"

namespace vantro {
namespace {

using testing::ReadFile;
using testing::TTempFolder;

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(InternetShortcutFile, WritesTheTextAndReplacesAnOlderFile) {
  TTempFolder folder;
  const std::string path = folder.File("Home Page.url");
  testing::WriteFile(path, std::string(500, 'o'));  // longer than the new text: truncated
  const std::string text = InternetShortcutText("http://example.com/", "C:\\W\\web.ico", 2);
  ASSERT_TRUE(WriteInternetShortcut(path, text));
  EXPECT_EQ(ReadFile(path), text);
}

TEST(InternetShortcutFile, FailuresAreSilentAndCreateNoFolder) {
  TTempFolder folder;
  const std::string missing = folder.File("Links");
  EXPECT_FALSE(WriteInternetShortcut(missing + "\\Site.url", "x"));
  EXPECT_FALSE(Exists(missing));

  // A folder in the way of the file's name.
  CreateDirectoryA(folder.File("Taken.url").c_str(), nullptr);
  EXPECT_FALSE(WriteInternetShortcut(folder.File("Taken.url"), "x"));
}

}  // namespace
}  // namespace vantro
