#include <gtest/gtest.h>

#include <set>

#include "package/ExtractionRules.h"
#include "shared/Exceptions.h"

namespace vantro {
namespace {

TEST(SupportFilePath, NumbersATakenNameBeforeItsExtension) {
  const struct {
    const char* name;
    std::set<std::string> taken;
    const char* path;
  } cases[] = {
      {"readme.txt", {}, "C:\\Temp\\readme.txt"},
      {"readme.txt", {"C:\\Temp\\readme.txt"}, "C:\\Temp\\readme2.txt"},
      {"readme.txt",
       {"C:\\Temp\\readme.txt", "C:\\Temp\\readme2.txt", "C:\\Temp\\readme3.txt"},
       "C:\\Temp\\readme4.txt"},
      {"setup.tar.gz", {"C:\\Temp\\setup.tar.gz"}, "C:\\Temp\\setup.tar2.gz"},
      // No "." in the name: the number goes at its end, never into the folder part.
      {"README", {"C:\\Temp\\README"}, "C:\\Temp\\README2"},
      // Only the file name part of the package's name counts.
      {"..\\..\\Windows\\evil.dll", {}, "C:\\Temp\\evil.dll"},
      {"../../Windows/evil.dll", {}, "C:\\Temp\\evil.dll"},
      {"..\\../Windows\\sub/evil.dll", {}, "C:\\Temp\\evil.dll"},
      {"D:\\x\\icon.ico", {"C:\\Temp\\icon.ico"}, "C:\\Temp\\icon2.ico"},
  };
  for (const auto& c : cases) {
    auto taken = [&](const std::string& path) { return c.taken.count(path) != 0; };
    EXPECT_EQ(SupportFilePath("C:\\Temp\\", c.name, taken), c.path) << c.name;
  }
  // The folder's own "." is no extension.
  auto firstTaken = [](const std::string& path) { return path == "C:\\My.Temp\\README"; };
  EXPECT_EQ(SupportFilePath("C:\\My.Temp\\", "README", firstTaken), "C:\\My.Temp\\README2");
  auto none = [](const std::string&) { return false; };
  EXPECT_THROW(SupportFilePath("C:\\Temp\\", "docs\\", none), EPackageError);
  for (const char* noName : {"", "..", "docs\\..", ".", "docs/..", "docs/", "../.", "C:/"})
    EXPECT_THROW(SupportFilePath("C:\\Temp\\", noName, none), EPackageError) << noName;
}

TEST(ExtractionMessages, AreBuiltFromTheUITexts) {
  std::string table;
  for (int i = 0; i < 75; ++i) table += "text " + std::to_string(i) + "\r\n";
  TUITexts texts(table);
  std::vector<std::string> lines = texts.Strings();
  lines[70] = "Setup will now end.";
  lines[72] = "The file %s could not be read. Ask %s for a new copy.";
  lines[73] = "The file %s could not be written.";
  lines[74] = "The folder %s could not be created.";
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  texts.SetText(text);

  EXPECT_EQ(SupportFileError("C:\\Temp\\readme.txt", "error"),
            "An error occurred while trying to extract C:\\Temp\\readme.txt from the setup "
            "package:\rerror");
  EXPECT_EQ(StoredFileReadError(texts, "C:\\Program Files\\Quill\\quill.exe", "Bexlow (b.example)"),
            "The file quill.exe could not be read. Ask Bexlow (b.example) for a new copy.\r\r"
            "Setup will now end.");
  EXPECT_EQ(
      StoredFileWriteError(texts, "C:\\Program Files\\Quill\\quill.exe"),
      "The file C:\\Program Files\\Quill\\quill.exe could not be written.\r\rSetup will now end.");
  EXPECT_EQ(
      FolderError(texts, "Q:\\Quill", "File access denied"),
      "The folder Q:\\Quill could not be created.  (File access denied)\r\rSetup will now end.");
}

}  // namespace
}  // namespace vantro
