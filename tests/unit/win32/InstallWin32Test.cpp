#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "../TempFolder.h"
#include "install/FileDecision.h"
#include "install/win32/ExistingFiles.h"
#include "install/win32/UninstallRegistration.h"
#include "model/InstallLog.h"
#include "model/InstallLogReader.h"
#include "model/win32/LogFile.h"
#include "model/win32/SharedDlls.h"
#include "package/CrcUnit.h"
#include "shared/Exceptions.h"
#include "shared/win32/Handles.h"
#include "shared/win32/SystemAnsiRules.h"

namespace vantro {
namespace {

std::string ShortPathOf(const std::string& path) {
  char buffer[MAX_PATH];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : path;
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TLogHead Head() {
  TLogHead head;
  head.ProductTitle = "Bexlow Tools";
  head.ReleaseDate = 45000;
  head.Components = {{"Core", true, false}};
  return head;
}

TEST(LogFileTest, WritesTheLogOverAnEarlierOne) {
  testing::TTempFolder folder;
  const std::string path = folder.File("Vantro.log");
  testing::WriteFile(path, std::string(100000, 'x'));
  TStringLogSink expected;
  {
    TLogFile file(path);
    TInstallLogWriter log(file);
    TInstallLogWriter copy(expected);
    for (TInstallLogWriter* writer : {&log, &copy}) {
      writer->WriteHead(Head());
      writer->AppendPath("C:\\Windows\\UnVantro.exe");
      writer->Close();
    }
  }
  EXPECT_EQ(ReadWhole(path), expected.Text);
  EXPECT_EQ(ReadLogText(path), expected.Text);
  EXPECT_EQ(ReadInstallLog(ReadLogText(path)).RecordsReadTo, TLogPart::FileTypes);
}

TEST(LogFileTest, ALogThatWillNotOpenNamesItself) {
  testing::TTempFolder folder;
  const std::string path = folder.File("Vantro.log");
  testing::WriteFile(path, "1\r\n");
  TFileHandle locked(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(locked);
  for (const std::string& name : {path, folder.File("missing.log")}) {
    try {
      ReadLogText(name);
      ADD_FAILURE() << name << " was read";
    } catch (const EInOutError& error) {
      EXPECT_NE(error.Message().find(name), std::string::npos) << error.Message();
      EXPECT_NE(error.ErrorCode, 0);
    }
  }
}

TEST(LogFileTest, RaisesTheSystemsCodeWithThePath) {
  testing::TTempFolder folder;
  CreateDirectoryA(folder.File("taken").c_str(), nullptr);
  struct TCase {
    std::string path;
    int code;
  };
  for (const TCase& c : {TCase{folder.File("no folder\\Vantro.log"), ERROR_PATH_NOT_FOUND},
                         TCase{folder.File("taken"), ERROR_ACCESS_DENIED}}) {
    try {
      TLogFile file(c.path);
      ADD_FAILURE() << c.path << " was created";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode, c.code) << c.path;
      EXPECT_NE(error.Message().find(c.path), std::string::npos) << error.Message();
    }
  }
}

// Sets a file's last write time from a local date and time.
void SetLocalWriteTime(const std::string& path, WORD year, WORD month, WORD day, WORD hour,
                       WORD minute, WORD second) {
  SYSTEMTIME system{};
  system.wYear = year;
  system.wMonth = month;
  system.wDay = day;
  system.wHour = hour;
  system.wMinute = minute;
  system.wSecond = second;
  FILETIME local, utc;
  ASSERT_TRUE(SystemTimeToFileTime(&system, &local));
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
  TFileHandle file(CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  ASSERT_TRUE(SetFileTime(file.Get(), nullptr, nullptr, &utc));
}

TEST(Win32ExistingFilesTest, ReadsTheDateAndVersionOfTheRealFile) {
  testing::TTempFolder folder;
  const std::string text = folder.File("a.txt");
  testing::WriteFile(text, "package copy");
  SetLocalWriteTime(text, 2023, 3, 15, 10, 20, 30);
  TWin32ExistingFiles files;
  const int32_t dos = (2023 - 1980) << 25 | 3 << 21 | 15 << 16 | 10 << 11 | 20 << 5 | 15;
  EXPECT_EQ(files.FileAge(text), dos);
  EXPECT_EQ(files.FileAge(folder.File("missing")), -1);
  EXPECT_EQ(files.FileAge(folder.Path.string()), -1);
  EXPECT_EQ(files.FileAge(folder.File("a.*")), -1);
  EXPECT_FALSE(files.FileVersion(text).has_value());
  EXPECT_FALSE(files.FileVersion(folder.File("missing")).has_value());
  const std::optional<TFileVersion> version =
      files.FileVersion(VANTRO_FIXTURES "\\version\\versioned.dll");
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(*version, (TFileVersion{0x00030004, 0x00010002}));  // 1.2.3.4

  // The decisions over the real file: identical, then changed and newer.
  const std::string content = "package copy";
  const TStoredFileFacts stored{uint32_t(dos) + 1,
                                {TFileVersion::NoVersion, 0},
                                uint32_t(content.size()),
                                UpdateCrc32(content)};
  EXPECT_EQ(DecideCopy(files, text, 0, stored).Action, TCopyAction::KeepIdentical);
  EXPECT_TRUE(ExistingIsOlder(files, text, stored));
  testing::WriteFile(text, "package copz");
  SetLocalWriteTime(text, 2023, 3, 16, 0, 0, 0);
  EXPECT_EQ(DecideCopy(files, text, 1, stored).Action, TCopyAction::KeepNewer);
  const TCopyDecision replace = DecideCopy(files, text, 0, stored);
  EXPECT_EQ(replace.Action, TCopyAction::Install);
  EXPECT_TRUE(replace.ExistedBefore);
  EXPECT_FALSE(DecideCopy(files, folder.File("missing"), 0, stored).ExistedBefore);
}

TEST(Win32ExistingFilesTest, AFileInUseStillCountsAsThere) {
  testing::TTempFolder folder;
  const std::string path = folder.File("busy.dll");
  testing::WriteFile(path, "in use");
  TFileHandle busy(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(busy);
  TWin32ExistingFiles files;
  const TCopyDecision decision = DecideCopy(files, path, 0, {0, {}, 6, UpdateCrc32("in use")});
  EXPECT_EQ(decision.Action, TCopyAction::Install);
  EXPECT_TRUE(decision.ExistedBefore);
}

// A missing file, and the size of one that is there, are told from one listing of its folder,
// which learns the files the run writes; names the listing cannot match as the system does go
// to the system.
TEST(Win32ExistingFilesTest, TellsMissingFilesFromOneListingOfTheirFolder) {
  testing::TTempFolder folder;
  testing::WriteFile(folder.File("a.txt"), "abc");
  ASSERT_TRUE(CreateDirectoryA(folder.File("sub").c_str(), nullptr));
  TWin32ExistingFiles files;
  using K = TPathFacts::TKind;
  const TPathFacts a = files.PathFacts(folder.File("A.TXT"));
  EXPECT_EQ(a.Kind, K::File);
  EXPECT_EQ(a.Size, 3);
  EXPECT_EQ(files.PathFacts(folder.File("sub")).Kind, K::Folder);
  EXPECT_EQ(files.PathFacts(folder.File("b.txt")).Kind, K::Missing);
  EXPECT_EQ(files.PathFacts(folder.File("no folder\\c.txt")).Kind, K::Missing);

  testing::WriteFile(folder.File("b.txt"), "bb");
  files.Written(folder.File("b.txt"));
  EXPECT_EQ(files.PathFacts(folder.File("B.txt")).Kind, K::File);
  EXPECT_EQ(files.PathFacts(folder.File("B.txt")).Size, 2);
  // The listing's size of a file the run has since rewritten is not taken.
  testing::WriteFile(folder.File("a.txt"), "abcdef");
  files.Written(folder.File("a.txt"));
  EXPECT_EQ(files.PathFacts(folder.File("a.txt")).Size, 6);
  // A folder under another letter case of its name is the same folder: a file written through
  // one spelling is known through the other.
  EXPECT_EQ(files.PathFacts(folder.File("SUB\\f.txt")).Kind, K::Missing);
  EXPECT_EQ(files.PathFacts(folder.File("sub\\f.txt")).Kind, K::Missing);
  testing::WriteFile(folder.File("sub\\f.txt"), "f");
  files.Written(folder.File("sub\\f.txt"));
  EXPECT_EQ(files.PathFacts(folder.File("SUB\\f.txt")).Kind, K::File);
  // Written after the listing, without a word: names beyond plain ASCII, a short name, a name
  // with a trailing dot are still found, since the system answers for them.
  testing::WriteFile(folder.File("caf\xE9.txt"), "c");
  testing::WriteFile(folder.File("longer name.text"), "d");
  EXPECT_EQ(files.PathFacts(folder.File("caf\xE9.txt")).Kind, K::File);
  EXPECT_EQ(files.PathFacts(folder.File("a.txt.")).Kind, K::File);
  const std::string shortName = ShortPathOf(folder.File("longer name.text"));
  if (shortName != folder.File("longer name.text")) {
    EXPECT_EQ(files.PathFacts(shortName).Kind, K::File) << shortName;
  }
  // A folder holding such a name is asked of the system for every name.
  TWin32ExistingFiles later;
  EXPECT_EQ(later.PathFacts(folder.File("e.txt")).Kind, K::Missing);
  testing::WriteFile(folder.File("e.txt"), "e");
  EXPECT_EQ(later.PathFacts(folder.File("e.txt")).Kind, K::File);
}

// The system's comparison sorts "co-op" beside "coop" but must not take one for the other: a
// registry line dropped as a duplicate would never be undone.
TEST(RegistryLogTest, KeepsLinesThatTheSystemSortsTogether) {
  SetAnsiRules(&SystemAnsiRules());
  TRegistryLog log;
  for (const char* line :
       {"HKEY_CURRENT_USER\\co-op\tv", "HKEY_CURRENT_USER\\coop\tv", "HKEY_CURRENT_USER\\co'op\tv",
        "HKEY_CURRENT_USER\\COOP\tv", "HKEY_CURRENT_USER\\co-op\tV"})
    log.Add(line);
  SetAnsiRules(nullptr);
  EXPECT_EQ(log.Count(), 3u);
}

std::string StringValue(const std::string& keyPath, const char* name) {
  TRegistryKey key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) !=
      ERROR_SUCCESS)
    return "(no key)";
  char data[512] = {};
  DWORD type = 0, size = sizeof data;
  if (RegQueryValueExA(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS)
    return "(no value)";
  if (type != REG_SZ || size == 0 || data[size - 1] != '\0') return "(not a string with its zero)";
  return std::string(data, size - 1);
}

std::optional<DWORD> DwordValue(const std::string& keyPath, const char* name) {
  DWORD data = 0, type = 0, size = sizeof data;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, keyPath.c_str(), name, RRF_RT_ANY, &type, &data, &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    return std::nullopt;
  return data;
}

TEST(RegisterUninstallTest, WritesTheValuesAndDetailsAndLogsEachWithTheDigestLine) {
  TRegistryLog log;
  log.Add("HKEY_CURRENT_USER\\Software\\Tools\t*");
  TRegistrationDetails details;
  details.DisplayVersion = "2.0";
  details.Publisher = "Bexlow";
  details.DisplayIcon = "C:\\Program Files\\Tools\\tools.exe";
  details.InstallLocation = "C:\\Program Files\\Tools";
  details.InstallDate = "20270102";
  details.EstimatedSizeKB = 1234;
  details.URLInfoAbout = "https://bexlow.example/";
  details.HelpLink = "https://bexlow.example/tools/help";
  RegisterUninstall("Tools 100%", "Bexlow Tools 100% 2.0", "C:\\windows\\UnVantro.exe",
                    "C:\\Program Files\\Tools\\Vantro.log", details, log);
  const std::string uninstallKey =
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tools 100%";
  EXPECT_EQ(StringValue("Software\\Bexlow\\VantroIT", "Tools 100%"),
            "C:\\Program Files\\Tools\\Vantro.log");
  const struct {
    const char* name;
    const char* data;
  } strings[] = {
      {"DisplayName", "Bexlow Tools 100% 2.0"},
      {"UninstallString", "C:\\windows\\UnVantro.exe \"C:\\Program Files\\Tools\\Vantro.log\""},
      {"QuietUninstallString",
       "C:\\windows\\UnVantro.exe /S \"C:\\Program Files\\Tools\\Vantro.log\""},
      {"DisplayVersion", "2.0"},
      {"Publisher", "Bexlow"},
      {"DisplayIcon", "C:\\Program Files\\Tools\\tools.exe,0"},
      {"InstallLocation", "C:\\Program Files\\Tools"},
      {"InstallDate", "20270102"},
      {"URLInfoAbout", "https://bexlow.example/"},
      {"HelpLink", "https://bexlow.example/tools/help"},
  };
  for (const auto& value : strings)
    EXPECT_EQ(StringValue(uninstallKey, value.name), value.data) << value.name;
  EXPECT_EQ(DwordValue(uninstallKey, "EstimatedSize"), 1234u);
  EXPECT_EQ(DwordValue(uninstallKey, "NoModify"), 1u);
  EXPECT_EQ(DwordValue(uninstallKey, "NoRepair"), 1u);
  std::vector<std::string> expected = {
      "HKEY_CURRENT_USER\\Software\\Tools\t*",
      "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\tTools 100%",
      "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\tTools 100%"};
  for (const char* name : {"DisplayIcon", "DisplayName", "DisplayVersion", "EstimatedSize",
                           "HelpLink", "InstallDate", "InstallLocation", "NoModify", "NoRepair",
                           "Publisher", "QuietUninstallString", "UninstallString", "URLInfoAbout"})
    expected.push_back("HKEY_LOCAL_MACHINE\\" + uninstallKey + "\t" + name);
  EXPECT_EQ(log.Lines(), expected);

  // A release without the addresses, the publisher and the version: what the earlier one wrote
  // of them goes. The lines stay the same.
  TRegistryLog updated;
  RegisterUninstall("Tools 100%", "Bexlow Tools 100% 2.0", "C:\\windows\\UnVantro.exe",
                    "C:\\Program Files\\Tools\\Vantro.log", {}, updated);
  for (const char* name : {"DisplayVersion", "Publisher", "DisplayIcon", "InstallLocation",
                           "InstallDate", "URLInfoAbout", "HelpLink"})
    EXPECT_EQ(StringValue(uninstallKey, name), "(no value)") << name;
  EXPECT_EQ(DwordValue(uninstallKey, "EstimatedSize"), 0u);
  expected.erase(expected.begin());
  EXPECT_EQ(updated.Lines(), expected);
}

constexpr char kTestCounters[] = "Software\\Vantro Tests\\SharedDLLs";

TEST(SharedDllsTest, CountsNothingWithoutItsKey) {
  TSharedDlls counters("Software\\Vantro Tests\\No such key");
  EXPECT_FALSE(counters.IsOpen());
  EXPECT_FALSE(counters.Read("C:\\a.dll").has_value());
  EXPECT_FALSE(counters.Write("C:\\a.dll", 1));
  const TSharedCount count = counters.Count("C:\\a.dll", true, false);
  EXPECT_TRUE(count.Shared);  // decided, but not written anywhere
  HKEY probe = nullptr;
  EXPECT_NE(
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantro Tests\\No such key", 0, KEY_READ, &probe),
      ERROR_SUCCESS);
}

TEST(SharedDllsTest, ReadsAndRaisesTheCounts) {
  TRegistryKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestCounters, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, key.Receive(), nullptr),
            ERROR_SUCCESS);
  const DWORD five = 5;
  RegSetValueExA(key.Get(), "C:\\five.dll", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
  RegSetValueExA(key.Get(), "C:\\text.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>("12345678"),
                 9);

  TSharedDlls counters(kTestCounters);
  ASSERT_TRUE(counters.IsOpen());
  EXPECT_FALSE(counters.Read("C:\\text.dll").has_value());
  struct TCase {
    const char* path;
    bool folderShared, existedBefore;
    std::optional<uint32_t> after;
  };
  const TCase cases[] = {
      {"C:\\new.dll", true, false, 1},  {"C:\\new.dll", true, true, 2},
      {"C:\\old.dll", true, true, 2},   {"C:\\plain.dll", false, true, std::nullopt},
      {"C:\\five.dll", false, true, 6}, {"C:\\text.dll", true, true, 2},
  };
  for (const TCase& c : cases) {
    counters.Count(c.path, c.folderShared, c.existedBefore);
    EXPECT_EQ(counters.Read(c.path), c.after) << c.path;
  }
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExA(key.Get(), "C:\\text.dll", nullptr, &type, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_DWORD));
}

// An obsolete file's use ends: one another installation still counts stays with its count
// lowered; the last user's count goes with the file, as does a count of 0.
TEST(SharedDllsTest, ReleasesTheUseOfAFileNoLongerInstalled) {
  TRegistryKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kTestCounters, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, key.Receive(), nullptr),
            ERROR_SUCCESS);
  TSharedDlls counters(kTestCounters);
  const struct {
    const char* path;
    std::optional<uint32_t> before;
    bool removeFile;
    std::optional<uint32_t> after;
  } cases[] = {
      {"C:\\uncounted.dll", std::nullopt, true, std::nullopt},
      {"C:\\zero.dll", 0, true, std::nullopt},
      {"C:\\last.dll", 1, true, std::nullopt},
      {"C:\\joint.dll", 3, false, 2},
  };
  for (const auto& c : cases) {
    if (c.before) {
      ASSERT_TRUE(counters.Write(c.path, *c.before));
    }
    EXPECT_EQ(counters.Release(c.path), c.removeFile) << c.path;
    EXPECT_EQ(counters.Read(c.path), c.after) << c.path;
  }
}

// The counts are read once when the key opens: names still match whatever their case, also
// those the registry folds beyond ASCII, and a count written is read back.
TEST(SharedDllsTest, FindsCountsWhateverTheCaseOfTheirNames) {
  TRegistryKey key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vantro Tests\\SharedDLLs case", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr),
            ERROR_SUCCESS);
  const DWORD seven = 7, three = 3;
  RegSetValueExA(key.Get(), "C:\\UPPER.DLL", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&seven),
                 4);
  {
    TSharedDlls counters("Software\\Vantro Tests\\SharedDLLs case");
    EXPECT_EQ(counters.Read("c:\\upper.dll"), 7u);
    EXPECT_EQ(counters.Read("C:\\\xE9t\xE9.dll"), std::nullopt);
    counters.Count("c:\\Upper.dll", false, true);
    EXPECT_EQ(counters.Read("C:\\UPPER.DLL"), 8u);
  }
  RegSetValueExA(key.Get(), "C:\\\xC9T\xC9.DLL", 0, REG_DWORD,
                 reinterpret_cast<const BYTE*>(&three), 4);
  TSharedDlls counters("Software\\Vantro Tests\\SharedDLLs case");
  EXPECT_EQ(counters.Read("C:\\\xE9t\xE9.dll"), 3u);
  EXPECT_EQ(counters.Read("c:\\upper.DLL"), 8u);
}

}  // namespace
}  // namespace vantro
