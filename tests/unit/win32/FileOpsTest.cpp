// The file-system operations against the real file system and registry of the Wine prefix; the
// only stand-in is a failing delayed-move service, to reach the WININIT.INI path of systems
// without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

#include "package/win32/FileOps.h"
#include "shared/Exceptions.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"
#include "support/PendingRenames.h"
#include "support/ScratchFiles.h"

namespace vantro {
namespace {

using vantro::test::DeleteTree;

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

std::string ShortOf(const std::string& path) {
  char buffer[261];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  return length ? std::string(buffer, length) : path;
}

// The delayed file operations the system has queued for the next restart, as source and target
// pairs in the system's form ("\??\C:\..."; a target starting "!" replaces an existing file).
std::vector<std::pair<std::string, std::string>> PendingRenames() {
  std::vector<std::pair<std::string, std::string>> pairs;
  const std::vector<std::string> strings = testsupport::PendingRenameTexts();
  for (size_t i = 0; i + 1 < strings.size(); i += 2) pairs.emplace_back(strings[i], strings[i + 1]);
  return pairs;
}

bool IsPending(const std::string& source, const std::string& target) {
  const auto pairs = PendingRenames();
  return std::find(pairs.begin(), pairs.end(), std::make_pair(source, target)) != pairs.end();
}

// The lines of the "Rename" section of an INI file, read with a buffer big enough for any test.
std::vector<std::string> RenameLines(const std::string& iniPath) {
  std::vector<char> buffer(1 << 20);
  const DWORD length = GetPrivateProfileSectionA(
      "Rename", buffer.data(), static_cast<DWORD>(buffer.size()), iniPath.c_str());
  std::vector<std::string> lines;
  for (DWORD at = 0; at < length;) {
    const std::string line = buffer.data() + at;
    if (line.empty()) break;
    lines.push_back(line);
    at += static_cast<DWORD>(line.size()) + 1;
  }
  return lines;
}

BOOL WINAPI NoDelayedMoves(LPCSTR, LPCSTR, DWORD) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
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

class FileOpsTest : public testing::Test {
 protected:
  void SetUp() override {
    Root = DetermineTempFolder() + "vantro-fileops-" +
           testing::UnitTest::GetInstance()->current_test_info()->name();
    DeleteTree(Root);
    ASSERT_TRUE(CreateDirectoryA(Root.c_str(), nullptr));
  }
  void TearDown() override {
    OverrideMoveFileEx(nullptr);
    SetCurrentDirectoryA(DetermineTempFolder().c_str());
    DeleteTree(Root);
  }
  std::string Root;
};

TEST_F(FileOpsTest, DeleteAtRestartDeletesAFreeFileAndTheFoldersItEmptied) {
  CreateDirectoryA((Root + "\\a").c_str(), nullptr);
  CreateDirectoryA((Root + "\\a\\b").c_str(), nullptr);
  WriteFile(Root + "\\keep.txt", "stays");
  WriteFile(Root + "\\a\\b\\setup.exe", "x");
  DeleteAtRestart(Root + "\\a\\b\\setup.exe", {});
  EXPECT_FALSE(Exists(Root + "\\a"));
  EXPECT_TRUE(Exists(Root + "\\keep.txt"));
  // Nothing at the path: nothing happens.
  DeleteAtRestart(Root + "\\missing.exe", Root + "\\WININIT.INI");
  EXPECT_FALSE(Exists(Root + "\\WININIT.INI"));
}

TEST_F(FileOpsTest, DeleteAtRestartSchedulesAFileInUse) {
  const std::string path = Root + "\\In Use Program.exe";
  WriteFile(path, "x");
  TFileHandle open(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(open);
  DeleteAtRestart(path, Root + "\\WININIT.INI");
  EXPECT_TRUE(Exists(path));
  EXPECT_TRUE(IsPending("\\??\\" + ShortOf(path), ""));
  EXPECT_FALSE(Exists(Root + "\\WININIT.INI"));
}

TEST_F(FileOpsTest, DeleteAtRestartAppendsToTheRenameSectionWithoutTheSystemService) {
  OverrideMoveFileEx(NoDelayedMoves);
  const std::string ini = Root + "\\WININIT.INI";
  const std::string path = Root + "\\Setup Engine.exe";
  WriteFile(path, "x");
  TFileHandle open(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(open);
  const std::string line = "NUL=" + ShortOf(path);

  // No section yet: the single line.
  DeleteAtRestart(path, ini);
  EXPECT_EQ(RenameLines(ini), std::vector<std::string>{line});

  // Earlier lines, "NUL=" ones included, all stay; the new line comes after them.
  WriteFile(ini,
            "[boot]\r\nshell=x\r\n[Rename]\r\nNUL=C:\\OLD1.TMP\r\nC:\\A.DLL=C:\\VTR1.TMP\r\n"
            "NUL=C:\\OLD2.TMP\r\n");
  DeleteAtRestart(path, ini);
  EXPECT_EQ(RenameLines(ini),
            (std::vector<std::string>{"NUL=C:\\OLD1.TMP", "C:\\A.DLL=C:\\VTR1.TMP",
                                      "NUL=C:\\OLD2.TMP", line}));
  char shell[16];
  GetPrivateProfileStringA("boot", "shell", "", shell, sizeof shell, ini.c_str());
  EXPECT_STREQ(shell, "x");
}

// Before the system folders are known (installing not allowed), WININIT.INI of the Windows
// folder is used.
TEST_F(FileOpsTest, WithoutAWinInitPathTheWindowsFoldersFileIsUsed) {
  OverrideMoveFileEx(NoDelayedMoves);
  char windows[MAX_PATH];
  GetWindowsDirectoryA(windows, sizeof windows);
  const std::string ini = std::string(windows) + "\\WININIT.INI";
  DeleteFileA(ini.c_str());
  const std::string path = Root + "\\busy.exe";
  WriteFile(path, "x");
  TFileHandle open(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  DeleteAtRestart(path, {});
  EXPECT_EQ(RenameLines(ini), std::vector<std::string>{"NUL=" + ShortOf(path)});
  DeleteFileA(ini.c_str());
}

TEST_F(FileOpsTest, ARenameSectionLargerThanTheFirstBufferKeepsEveryLine) {
  OverrideMoveFileEx(NoDelayedMoves);
  const std::string ini = Root + "\\WININIT.INI";
  // About 32,000 bytes of lines: more than the 28,672 bytes read at first.
  std::string content = "[Rename]\r\n";
  std::vector<std::string> expected;
  for (int i = 0; i < 1200; ++i) {
    expected.push_back("NUL=C:\\TEMP\\FILE" + std::to_string(100000 + i) + ".TMP");
    content += expected.back() + "\r\n";
  }
  WriteFile(ini, content);
  const std::string path = Root + "\\busy.exe";
  WriteFile(path, "x");
  TFileHandle open(
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  DeleteAtRestart(path, ini);
  expected.push_back("NUL=" + ShortOf(path));
  EXPECT_EQ(RenameLines(ini), expected);
}

// Every file in the folder whose name begins "vtr".
std::vector<std::string> VtrFiles(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE find = FindFirstFileA((folder + "\\vtr*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

TEST_F(FileOpsTest, ReplaceAtRestartSchedulesTheVtrFileOnlyOnceItIsWritten) {
  const std::string target = Root + "\\Shared Library.dll";
  WriteFile(target, "old");
  // Nothing is scheduled while the new content is written.
  const std::string temporary = ReplaceAtRestart(target, {}, [&](const std::string& path) {
    EXPECT_FALSE(IsPending("\\??\\" + ShortOf(path), "!\\??\\" + ShortOf(target)));
    WriteFile(path, "new");
  });
  EXPECT_EQ(ExtractFilePath(temporary), Root + "\\");
  EXPECT_EQ(ExtractFileName(temporary).substr(0, 3), "vtr");
  EXPECT_NE(temporary, target);
  std::ifstream written(temporary, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "new");
  written.close();
  EXPECT_TRUE(IsPending("\\??\\" + ShortOf(temporary), "!\\??\\" + ShortOf(target)));

  // Without the system's service: a line target=temporary in the "Rename" section.
  OverrideMoveFileEx(NoDelayedMoves);
  const std::string ini = Root + "\\WININIT.INI";
  const std::string second = ReplaceAtRestart(target, ini, [](const std::string&) {});
  EXPECT_NE(second, temporary);
  EXPECT_EQ(RenameLines(ini), std::vector<std::string>{ShortOf(target) + "=" + ShortOf(second)});

  // A write that fails leaves no file and schedules nothing: the target stays as it is.
  std::string failed;
  EXPECT_THROW(ReplaceAtRestart(target, ini,
                                [&](const std::string& path) {
                                  failed = path;
                                  WriteFile(path, "part of it");
                                  throw EInOutError(ERROR_DISK_FULL);
                                }),
               EInOutError);
  EXPECT_FALSE(Exists(failed));
  EXPECT_EQ(RenameLines(ini), std::vector<std::string>{ShortOf(target) + "=" + ShortOf(second)});
  EXPECT_EQ(VtrFiles(Root).size(), 2u);

  EXPECT_THROW(ReplaceAtRestart(Root + "\\no such folder\\x.dll", {}, [](const std::string&) {}),
               EInOutError);
}

TEST_F(FileOpsTest, ForceFoldersCreatesTheMissingLevels) {
  CreateDirectoryA((Root + "\\A").c_str(), nullptr);
  ForceFolders(Root + "\\A\\B\\C", FolderTexts());
  EXPECT_TRUE(Exists(Root + "\\A\\B\\C"));
  // All present, with a trailing "\": nothing to create; the deepest is the current folder.
  ForceFolders(Root + "\\A\\B\\", FolderTexts());
  char current[MAX_PATH];
  GetCurrentDirectoryA(sizeof current, current);
  EXPECT_EQ(ShortOf(current), ShortOf(Root + "\\A\\B"));
}

TEST_F(FileOpsTest, ForceFoldersReportsTheFolderWithTheSystemsReason) {
  WriteFile(Root + "\\file", "in the way");
  const struct { std::string path; } cases[] = {{Root + "\\file\\sub"}, {"Q:\\Programs\\Tool"}};
  for (const auto& c : cases) {
    try {
      ForceFolders(c.path, FolderTexts());
      ADD_FAILURE() << c.path;
    } catch (const Exception& error) {
      const std::string head = "The folder " + c.path + " could not be created.  (";
      const std::string message = error.Message();
      EXPECT_EQ(message.substr(0, head.size()), head) << message;
      EXPECT_GT(message.size(), head.size() + std::string(")\r\rSetup cannot go on.").size());
      EXPECT_EQ(message.substr(message.size() - 22), ")\r\rSetup cannot go on.") << message;
    }
  }
}

TEST_F(FileOpsTest, RemoveEmptyFoldersStopsAtTheFirstFolderThatStays) {
  CreateDirectoryA((Root + "\\x").c_str(), nullptr);
  CreateDirectoryA((Root + "\\x\\y").c_str(), nullptr);
  WriteFile(Root + "\\other.txt", "");
  RemoveEmptyFolders(Root + "\\x");  // no trailing "\": not a folder path, left alone
  EXPECT_TRUE(Exists(Root + "\\x\\y"));
  RemoveEmptyFolders(Root + "\\x\\y\\");
  EXPECT_FALSE(Exists(Root + "\\x"));
  EXPECT_TRUE(Exists(Root + "\\other.txt"));
}

// A kept folder (one of the system's) stays, and so does every parent of one, also when the kept
// folder itself is missing.
TEST_F(FileOpsTest, RemoveEmptyFoldersStopsAtAKeptFolder) {
  const struct {
    std::vector<std::string> kept;
    const char* firstLeft;  // below Root; "" for Root itself
  } cases[] = {
      {{}, ""},
      {{Root + "\\A"}, "\\a"},
      {{Root + "\\a\\B\\"}, "\\a\\b"},
      {{Root + "\\a\\b\\c\\gone"}, "\\a\\b\\c"},
      {{"", Root + "\\other", Root + "\\a\\b"}, "\\a\\b"},
  };
  WriteFile(Root + "\\other.txt", "");  // Root itself stays
  for (const auto& c : cases) {
    SCOPED_TRACE(c.firstLeft);
    for (const char* below : {"\\a", "\\a\\b", "\\a\\b\\c"})
      ASSERT_TRUE(CreateDirectoryA((Root + below).c_str(), nullptr));
    RemoveEmptyFolders(Root + "\\a\\b\\c\\", c.kept);
    EXPECT_TRUE(Exists(Root + c.firstLeft));
    for (const std::string below : {"\\a", "\\a\\b", "\\a\\b\\c"}) {
      if (below.size() > std::string(c.firstLeft).size()) {
        EXPECT_FALSE(Exists(Root + below)) << below;
      }
    }
    DeleteTree(Root + "\\a");
  }
}

TEST(TempFolder, EndsInOneBackslash) {
  EXPECT_EQ(CompleteTempFolder("C:\\Temp", "C:\\Setup\\"), "C:\\Temp\\");
  EXPECT_EQ(CompleteTempFolder("C:\\Temp\\", "C:\\Setup\\"), "C:\\Temp\\");
  EXPECT_EQ(CompleteTempFolder("", "C:\\Setup\\"), "C:\\Setup\\");
  const std::string folder = DetermineTempFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '\\');
  EXPECT_TRUE(Exists(folder));
}

// An environment variable's value; none when it is not set.
std::optional<std::string> Variable(const char* name) {
  SetLastError(ERROR_SUCCESS);
  char value[1024];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return std::string(value, length);
}

void SetVariable(const char* name, const std::optional<std::string>& value) {
  SetEnvironmentVariableA(name, value ? value->c_str() : nullptr);
}

TEST(TempFolder, TheUsersTmpAndTempComeBackFromWhatTheStubKept) {
  using TValue = std::optional<std::string>;
  const TValue none;
  const struct {
    const char* what;
    TValue keptTmp, keptTemp;  // what the stub kept
    TValue tmp, temp;          // what the programs the engine starts see
  } cases[] = {
      {"both were set", "+C:\\Users\\u\\Temp", "+C:\\Temp", "C:\\Users\\u\\Temp", "C:\\Temp"},
      {"TEMP was not set", "+C:\\Users\\u\\Temp", "-", "C:\\Users\\u\\Temp", none},
      {"TMP was set empty", "+", "-", "", none},
      {"not started by the stub", none, none, "C:\\private\\vtr1", "C:\\private\\vtr1"},
  };
  const TValue ownTmp = Variable("TMP"), ownTemp = Variable("TEMP");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetVariable("TMP", "C:\\private\\vtr1");
    SetVariable("TEMP", "C:\\private\\vtr1");
    SetVariable("VANTRO_USER_TMP", c.keptTmp);
    SetVariable("VANTRO_USER_TEMP", c.keptTemp);
    RestoreUserTempVariables();
    EXPECT_EQ(Variable("TMP"), c.tmp);
    EXPECT_EQ(Variable("TEMP"), c.temp);
    EXPECT_EQ(Variable("VANTRO_USER_TMP"), none);
    EXPECT_EQ(Variable("VANTRO_USER_TEMP"), none);
  }
  SetVariable("TMP", ownTmp);
  SetVariable("TEMP", ownTemp);
}

}  // namespace
}  // namespace vantro
