// Whole installation runs without a window, on packages made with the package writer: the files
// in the Wine prefix, the log byte for byte, the registration values and the shared counts.
#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>

#include "install/win32/InstallationRun.h"
#include "install/win32/RunSteps.h"
#include "model/win32/LogDigest.h"
#include "package/HeaderBlocks.h"
#include "package/win32/FileOps.h"
#include "package/win32/Win32FileSystem.h"
#include "shared/Sha256.h"
#include "shared/win32/ComObjects.h"
#include "shared/win32/Handles.h"
#include "support/DosDate.h"
#include "support/RegistrationLines.h"
#include "support/ScratchFiles.h"
#include "support/UnixLink.h"
#include "vantroit/writer/CatalogWriter.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantro {
namespace {

// The uninstall key's lines, each ended by CR LF, as the log holds them.
std::string KeyLines(const std::string& key) {
  std::string text;
  for (const std::string& line : support::UninstallKeyLines(key)) text += line + "\r\n";
  return text;
}

using vantro::test::DeleteTree;
using vantro::test::ReadAll;
using vantro::test::WriteAll;

using vantroit::TFolderDef;

// A folder of that name does not count, which matters in the tests that put a folder where a file
// should go.
bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The standard fixes the generator's sequence, so a seed gives the same bytes on every run. The
// bytes are the letters a to g, which compress, but not to almost nothing as a repeated letter
// would.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() % 7 + 'a');
  return bytes;
}

// Packed DOS dates: years since 1980 from bit 25, month from 21, day from 16, hour from 11, minute
// from 5. This one is 15 March 2024, 10:30, the default date of a stored file. The next two are 2
// January 2020, 8:00, and 1 June 2026, 9:00, for files older and newer than the package's. Packed
// this way, the numbers sort as the dates do.
constexpr uint32_t kDate2024 = (44u << 25 | 3u << 21 | 15u << 16) | (10u << 11 | 30u << 5);
constexpr uint32_t kDate2020 = (40u << 25 | 1u << 21 | 2u << 16) | (8u << 11);
constexpr uint32_t kDate2026 = (46u << 25 | 6u << 21 | 1u << 16) | (9u << 11);

// The lines that the tests look for get real wordings, and the rest carry their index, so a text
// taken from the wrong place shows up in a comparison; the log's \"text 60\" to \"text 64\" are
// checked that way.
std::string TextTable() {
  std::string table;
  for (int i = 0; i < 75; ++i) {
    std::string line = "text " + std::to_string(i);
    if (i == 39) line = "Components";
    if (i == 40) line = "Installing %s";
    if (i == 42) line = "Registry";
    if (i == 59) line = "Remove %s";
    if (i == 65) line = "Uninstall %s";
    if (i == 66) line = "Installing %s failed:";
    if (i == 67) line = "Go on with %s?";
    if (i == 70) line = "Setup cannot go on.";
    if (i == 72) line = "%s could not be read from the package; ask %s.";
    if (i == 73) line = "%s could not be written.";
    if (i == 74) line = "The folder %s could not be created.";
    table += line + "\r\n";
  }
  return table;
}

// A progress interface that records what a window would show and answers prompts from a list.
class TRecordedProgress : public TRunProgress {
 public:
  // A row's index is its place in the three lists, so they grow together. The maximum is kept in
  // the text, as in \"Components /3\".
  void AddRow(const std::string& caption, int64_t maximum) override {
    Rows.push_back(caption + " /" + std::to_string(maximum));
    Positions.push_back(0);
    Captions.push_back(caption);
    ++Live;
  }
  void SetRowCaption(int row, const std::string& caption) override { Captions.at(row) = caption; }
  // at() throws for a row that was never added, so such a call does not pass unnoticed.
  void SetRowPosition(int row, int64_t position) override { Positions.at(row) = position; }
  // Clears just the number of live rows. The records stay, so a test can look at captions and
  // positions after the run.
  void DestroyRows() override { Live = 0; }
  // Answers are used up from the front, and an empty list means Yes. A test that wants a No must
  // therefore give an answer for each prompt up to that one.
  bool AskYesNo(const std::string& text) override {
    Prompts.push_back(text);
    const bool yes = Answers.empty() ? true : Answers.front();
    if (!Answers.empty()) Answers.erase(Answers.begin());
    return yes;
  }
  void ShowError(const std::string& text) override { Errors.push_back(text); }

  std::vector<std::string> Rows;
  std::vector<std::string> Captions;
  std::vector<int64_t> Positions;
  int Live = 0;
  std::vector<std::string> Prompts;
  std::vector<bool> Answers;
  std::vector<std::string> Errors;
};

class InstallationRunTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name goes into both the folder and the product name, so no test meets another's
    // files or registration.
    Name = testing::UnitTest::GetInstance()->current_test_info()->name();
    Root = DetermineTempFolder() + "vantro-run-" + Name;
    // Removes what a run broken off earlier may have left, since TearDown did not get to it.
    Clear();
    CreateDirectoryA(Root.c_str(), nullptr);
    CreateDirectoryA((Root + "\\Win").c_str(), nullptr);
    // The counters' key is there on every Windows, not in a fresh prefix.
    TRegistryKey key;
    // Opens the key if it is there and creates it otherwise; existing counts stay.
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                    0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr);

    Writer.UITexts = TextTable();
    Writer.Script.PublisherName = "Bexlow";
    Writer.Script.ProductName = "Quill " + Name;
    Writer.Script.ProductVersion = "2.0";
    Writer.Script.ReleaseDate = "45366";  // 15 March 2024
  }
  void TearDown() override {
    // Closed first, as an open package file can keep its folder from being deleted.
    Package.ClosePackage();
    Clear();
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, (std::string(kUninstallKey) + ProductName()).c_str());
    TRegistryKey builder;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", 0, KEY_ALL_ACCESS,
                      builder.Receive()) == ERROR_SUCCESS)
      RegDeleteValueA(builder.Get(), ProductName().c_str());
    TRegistryKey counters;
    // The counts removed are those whose paths Count or SetCount noted in CountedPaths.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0, KEY_ALL_ACCESS,
                      counters.Receive()) == ERROR_SUCCESS)
      for (const std::string& path : CountedPaths) RegDeleteValueA(counters.Get(), path.c_str());
  }

  std::string ProductName() const { return "Quill " + Name; }
  // The shared folder as the package's folder text gives it; empty: Root + "\\Common".
  std::string CommonFolder;

  void Clear() { DeleteTree(Root); }

  // A stored file of the package with its date; gives its file number.
  uint16_t AddFile(const std::string& name, std::string content, uint32_t date = kDate2024) {
    // The names, the dates and the contents are three lists matched by position, so each file must
    // be added to all of them. The position is the file number: 0 for the first file of a test.
    Def.FileNames.push_back(name);
    Def.StoredFiles.push_back({date, {}});
    Writer.AddStoredFile(std::move(content));
    return static_cast<uint16_t>(Def.FileNames.size() - 1);
  }
  // An overwrite mode of 0 replaces any file that is not identical.
  static vantro::TFolderEntry FileEntry(uint16_t number, uint8_t overwrite = 0) {
    vantro::TFolderEntry entry;
    entry.Kind = TEntryKind::File;
    entry.FileNumber = number;
    entry.Overwrite = overwrite;
    return entry;
  }

  // Writes the package (the uninstaller last), opens it and reads its catalog, as the setup does.
  void Open() {
    AddFile("UNVANTRO.EXE", "uninstaller bytes");
    vantroit::AddCatalog(Writer, Def);
    Writer.Write(Root + "\\SETUP.PKG");
    Package.OpenPackage(Root + "\\SETUP.PKG");
    Header = ReadHeaderBlocks(Package);
    Extractor = std::make_unique<TExtractor>(Package, Header.UITexts);
    Extractor->PublisherLine = "Bexlow";
    Folders.System.WindowsFolder = Root + "\\Win";
    Folders.SpecialFolders.Add("%APPFOLDER%", {"Program folder", Root + "\\App", false});
    Folders.SpecialFolders.Add(
        "%APPCOMMONFOLDER%",
        {"Shared files", CommonFolder.empty() ? Root + "\\Common" : CommonFolder, true});
    Catalog.Read(Package, 0, Folders);
    RunState.Reset(Catalog);
    Identity.PublisherName = "Bexlow";
    Identity.ProductName = ProductName();
    Identity.ProductVersion = "2.0";
    Identity.ReleaseDate = 45366;
  }

  TRunOutcome Run(TRunSteps* steps = nullptr) {
    std::string& path = LogPath;
    TRunModel model{Catalog,    RunState, Folders, Header.UITexts, Package,
                    *Extractor, Identity, path,    nullptr,        Earlier ? &*Earlier : nullptr,
                    {},         {}};
    TInstallationRun run(std::move(model), Progress, steps);
    const TRunOutcome outcome = run.Execute();
    Registered = run.RegisterList();
    return outcome;
  }

  // No value means that the key or the count is missing, which the tests tell apart from a count
  // of 0. Asking for a path also notes it for removal in TearDown.
  std::optional<uint32_t> Count(const std::string& path) {
    CountedPaths.push_back(path);
    TRegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                      "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0, KEY_READ,
                      key.Receive()) != ERROR_SUCCESS)
      return std::nullopt;
    DWORD value = 0, size = 4;
    if (RegQueryValueExA(key.Get(), path.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                         &size) != ERROR_SUCCESS)
      return std::nullopt;
    return value;
  }
  // Puts a count in place before a run, as if other installations had left it, and notes the path
  // for removal.
  void SetCount(const std::string& path, DWORD value) {
    CountedPaths.push_back(path);
    TRegistryKey key;
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", 0,
                  KEY_ALL_ACCESS, key.Receive());
    RegSetValueExA(key.Get(), path.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  }

  // Failures come back as texts in parentheses and so show up in a failed comparison.
  static std::string StringValue(const std::string& keyPath, const std::string& name) {
    TRegistryKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, key.Receive()) !=
        ERROR_SUCCESS)
      return "(no key)";
    char data[1024] = {};
    DWORD size = sizeof data;
    if (RegQueryValueExA(key.Get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data),
                         &size) != ERROR_SUCCESS)
      return "(no value)";
    // The stored size includes the terminating zero, which is taken off. A value of no bytes gives
    // an empty string without going below 0.
    return std::string(data, size ? size - 1 : 0);
  }

  std::string Name, Root;
  vantroit::TPackageWriter Writer;
  vantroit::TCatalogDef Def;
  TWin32FileSystem FileSystem;
  TPackageReader Package{FileSystem};
  THeaderBlocks Header;
  std::unique_ptr<TExtractor> Extractor;
  TInstallFolders Folders;
  TCatalog Catalog;
  TRunState RunState;
  TProductIdentity Identity;
  std::string LogPath;
  TRecordedProgress Progress;
  std::vector<std::string> Registered;
  std::vector<std::string> CountedPaths;
  // The files an earlier installation left that still exist; none without one.
  std::optional<TSortedTexts> Earlier;
};

// The lines of a log from line 4 on: the two comment lines are the writer's own wording.
std::vector<std::string> LinesOf(const std::string& text) {
  // A last line without its CR LF gets a mark and so fails a comparison. A text that ends in CR LF
  // gives no empty line at the end.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at) + "(no CR LF)");
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST_F(InstallationRunTest, InstallsTheSelectionLogsItRegistersItAndSkipsItTheSecondTime) {
  const std::string readme = RandomBytes(200000, 1);
  const uint16_t help = AddFile("Quill.HLP", "help", kDate2020);
  const uint16_t readmeNumber = AddFile("Readme.txt", readme);
  const uint16_t tool = AddFile("Tool.dll", "tool");
  const uint16_t extra = AddFile("Extra.txt", "extra");
  // Component 0, selected: a subfolder of the program folder first, then its own files; the
  // shared folder's tool. Component 1, neither selected nor required. Component 2, required.
  TFolderDef app{"%APPFOLDER%", {{"Docs", {}, {FileEntry(help)}}}, {FileEntry(readmeNumber)}};
  TFolderDef common{"%APPCOMMONFOLDER%", {}, {FileEntry(tool)}};
  Def.Components = {{true, false, "Main", "main part", {}},
                    {false, true, "Extras", "extra part", {}},
                    {false, false, "Base", "base part", {}}};
  Def.Folders = {TFolderDef{"", {app, common}, {}},
                 TFolderDef{"", {{"%APPFOLDER%", {}, {FileEntry(extra)}}}, {}},
                 TFolderDef{"", {{"%APPFOLDER%", {}, {FileEntry(tool)}}}, {}}};
  Def.LogCommandFile = readmeNumber;
  Def.LogCommandParams = "/view";
  Open();
  Catalog.Components[2]->Required = true;

  const std::string appFolder = Root + "\\App";
  const std::string uninstaller = Root + "\\Win\\UnVantro.exe";
  const std::string commonTool = Root + "\\Common\\Tool.dll";
  const TRunOutcome outcome = Run();
  EXPECT_FALSE(outcome.Aborted);
  EXPECT_FALSE(outcome.ErrorsOccurred);
  EXPECT_TRUE(Progress.Prompts.empty());
  EXPECT_TRUE(Progress.Errors.empty());

  EXPECT_EQ(LogPath, appFolder + "\\Vantro.log");
  EXPECT_EQ(ReadAll(appFolder + "\\Readme.txt"), readme);
  EXPECT_EQ(ReadAll(appFolder + "\\Docs\\Quill.HLP"), "help");
  EXPECT_EQ(ReadAll(commonTool), "tool");
  EXPECT_EQ(ReadAll(appFolder + "\\Tool.dll"), "tool");
  EXPECT_FALSE(IsFile(appFolder + "\\Extra.txt"));
  EXPECT_EQ(ReadAll(uninstaller), "uninstaller bytes");
  EXPECT_EQ(testsupport::FileDosDate(appFolder + "\\Readme.txt"), kDate2024);
  EXPECT_EQ(testsupport::FileDosDate(appFolder + "\\Docs\\Quill.HLP"), kDate2020);

  // Rows: components, then files; all gone at the end, the files gauge full.
  EXPECT_EQ(Progress.Rows, (std::vector<std::string>{
                               "Components /3", " /" + std::to_string(readme.size() + 4 + 4 + 4)}));
  EXPECT_EQ(Progress.Positions[0], 3);
  // The gauge counts the bytes written, the uninstaller's too.
  EXPECT_EQ(Progress.Positions[1], int64_t(readme.size() + 4 + 4 + 4 + 17));
  EXPECT_EQ(Progress.Captions[1], "Installing " + appFolder + "\\Tool.dll");
  EXPECT_EQ(Progress.Live, 0);

  const std::string title = "Bexlow " + ProductName() + " 2.0";
  const std::string uninstallKey = std::string(kUninstallKey) + ProductName();
  std::vector<std::string> lines = LinesOf(ReadAll(LogPath));
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[3].substr(0, 2), "; ");
  EXPECT_EQ(lines[4].substr(0, 2), "; ");
  lines.erase(lines.begin() + 3, lines.begin() + 5);
  std::vector<std::string> expected = {
      "; Quarvell Installation Log",
      "; Please do not delete or alter this file.",
      "; It is needed whenever you want to update or uninstall " + title,
      "1",
      title,
      "2024",
      "3",
      "15",
      "Bexlow",
      ProductName(),
      "2.0",
      "Remove %s",
      "text 60",
      "text 61",
      "text 62",
      "text 63",
      "text 64",
      appFolder + "\\Readme.txt /view",
      "2",
      "%APPFOLDER%",
      "Program folder",
      appFolder,
      "%APPCOMMONFOLDER%",
      "Shared files",
      "*" + Root + "\\Common",
      "3",
      "Main",
      "S",
      "Extras",
      "",
      "Base",
      "R",
      // Files: the uninstaller, then ascending by file number; the help file's ".gid".
      uninstaller,
      appFolder + "\\Docs\\Quill.HLP",
      appFolder + "\\Docs\\Quill.gid",
      appFolder + "\\Readme.txt",
      commonTool,
      appFolder + "\\Tool.dll",
      "%%%",
      "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\t" + ProductName(),
      "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\t" + ProductName(),
      "%%%",
      "%%%",
  };
  const std::vector<std::string> keyLines =
      support::UninstallKeyLines("HKEY_LOCAL_MACHINE\\" + uninstallKey);
  expected.insert(expected.end() - 2, keyLines.begin(), keyLines.end());
  EXPECT_EQ(lines, expected);
  // The log's digest, where only administrators write, is that of the log as it was closed.
  EXPECT_EQ(ReadLogDigest(ProductName()), Sha256Hex(ReadAll(LogPath)));
  // And that of the program the log command starts, as installed.
  EXPECT_EQ(ReadCommandDigest(ProductName()), Sha256Hex(ReadAll(appFolder + "\\Readme.txt")));

  EXPECT_EQ(StringValue("Software\\Bexlow\\VantroIT", ProductName()), LogPath);
  EXPECT_EQ(StringValue(uninstallKey, "DisplayName"), title);
  EXPECT_EQ(StringValue(uninstallKey, "UninstallString"), uninstaller + " \"" + LogPath + "\"");
  // New shared files count 1; a file outside a shared folder none.
  EXPECT_EQ(Count(uninstaller), 1u);
  EXPECT_EQ(Count(commonTool), 1u);
  EXPECT_EQ(Count(appFolder + "\\Tool.dll"), std::nullopt);
  const std::string firstLog = ReadAll(LogPath);

  // The second run of the same package finds every file identical: no file is written (a date
  // set since stays), the same log is written in place, every count rises by one.
  testsupport::SetFileDosDate(appFolder + "\\Readme.txt", kDate2026);
  Progress = TRecordedProgress();
  RunState.Reset(Catalog);
  EXPECT_FALSE(Run().Aborted);
  EXPECT_EQ(LogPath, appFolder + "\\Vantro.log");
  EXPECT_EQ(testsupport::FileDosDate(appFolder + "\\Readme.txt"), kDate2026);
  EXPECT_EQ(ReadAll(LogPath), firstLog);
  EXPECT_EQ(Count(uninstaller), 2u);
  EXPECT_EQ(Count(commonTool), 2u);
  EXPECT_EQ(Count(appFolder + "\\Tool.dll"), std::nullopt);
  EXPECT_EQ(Progress.Positions[1], int64_t(readme.size() + 4 + 4 + 4 + 17));
}

TEST_F(InstallationRunTest, OverwriteModesAgainstWhatIsThere) {
  // Per mode, one file against: no file, an identical one, an older one, a newer one.
  enum TThere { Missing, Identical, Older, Newer };
  // The installed flag is what the run should do with the file. A missing file is installed and an
  // identical one left alone in every mode. Mode 0 replaces older and newer files, mode 1 older
  // ones only, and modes 2 and 3 keep both.
  struct TCase {
    uint8_t mode;
    TThere there;
    bool installed;
  };
  const TCase cases[] = {
      {0, Missing, true}, {0, Identical, false}, {0, Older, true},  {0, Newer, true},
      {1, Missing, true}, {1, Identical, false}, {1, Older, true},  {1, Newer, false},
      {2, Missing, true}, {2, Identical, false}, {2, Older, false}, {2, Newer, false},
      {3, Missing, true}, {3, Identical, false}, {3, Older, false}, {3, Newer, false},
  };
  std::vector<vantro::TFolderEntry> entries;
  std::vector<std::string> names;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The index is in both the name and the content, so a file that got another's content would be
    // noticed.
    names.push_back("f" + std::to_string(i) + ".txt");
    entries.push_back(
        FileEntry(AddFile(names.back(), "package copy " + std::to_string(i)), cases[i].mode));
  }
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {TFolderDef{"", {{"%APPFOLDER%", {}, entries}}, {}}};
  Open();
  const std::string app = Root + "\\App\\";
  // The folder must be there before the run, because the files that the run is to find are put
  // into it first.
  CreateDirectoryA(app.c_str(), nullptr);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = app + names[i];
    switch (cases[i].there) {
      case Missing:
        break;
      // The content is the package's but the date is not. The file must be recognized by its
      // content, and its 2020 date shows afterwards that it was not written again.
      case Identical:
        WriteAll(path, "package copy " + std::to_string(i));
        testsupport::SetFileDosDate(path, kDate2020);
        break;
      case Older:
        WriteAll(path, "earlier");
        testsupport::SetFileDosDate(path, kDate2020);
        break;
      case Newer:
        WriteAll(path, "later");
        testsupport::SetFileDosDate(path, kDate2026);
        break;
    }
  }
  ASSERT_FALSE(Run().Aborted);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string path = app + names[i];
    const std::string content = ReadAll(path);
    if (cases[i].installed) {
      EXPECT_EQ(content, "package copy " + std::to_string(i)) << i;
      // An installed file gets the date stored in the package, not the time of the run.
      EXPECT_EQ(testsupport::FileDosDate(path), kDate2024) << i;
    } else {
      // No file laid out beforehand has the 2024 date, so finding it here would mean that the file
      // was written after all.
      EXPECT_NE(testsupport::FileDosDate(path), kDate2024)
          << i;  // untouched, also the identical copy's date
    }
  }
}

TEST_F(InstallationRunTest, AFailedFileIsPutToTheUserAndNoEndsTheFilesOnly) {
  const uint16_t first = AddFile("Blocked%s.txt", "first");
  const uint16_t second = AddFile("Second.txt", "second");
  const uint16_t third = AddFile("Third.txt", "third");
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {TFolderDef{
      "", {{"%APPFOLDER%", {}, {FileEntry(first), FileEntry(second), FileEntry(third)}}}, {}}};
  Open();
  const std::string app = Root + "\\App\\";
  CreateDirectoryA(app.c_str(), nullptr);
  // A folder where the file should go cannot be written.
  CreateDirectoryA((app + "Blocked%s.txt").c_str(), nullptr);
  CreateDirectoryA((app + "Third.txt").c_str(), nullptr);

  // Yes past the first failure, No at the second.
  Progress.Answers = {true, false};
  const TRunOutcome outcome = Run();
  EXPECT_FALSE(outcome.Aborted);
  EXPECT_TRUE(outcome.ErrorsOccurred);
  ASSERT_EQ(Progress.Prompts.size(), 2u);
  const std::string title = "Bexlow " + ProductName() + " 2.0";
  // The path's "%s" stands unchanged between the two texts.
  EXPECT_EQ(Progress.Prompts[0].substr(0, Progress.Prompts[0].find("\r\r")),
            "Installing " + title + " failed:");
  EXPECT_NE(Progress.Prompts[0].find("\r\r" + app + "Blocked%s.txt could not be written."),
            std::string::npos)
      << Progress.Prompts[0];
  EXPECT_TRUE(Progress.Prompts[0].ends_with("\r\rGo on with " + title + "?"));
  EXPECT_EQ(ReadAll(app + "Second.txt"), "second");

  // The file gone past is logged, the one answered No is not; the registry section still comes.
  const std::string log = ReadAll(LogPath);
  const std::string uninstallKey = std::string(kUninstallKey) + ProductName();
  EXPECT_NE(log.find(app + "Blocked%s.txt\r\n" + app +
                     "Second.txt\r\n%%%\r\n"
                     "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\t"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Third.txt"), std::string::npos);
  EXPECT_TRUE(log.ends_with(KeyLines("HKEY_LOCAL_MACHINE\\" + uninstallKey) + "%%%\r\n%%%\r\n"));
  EXPECT_EQ(StringValue(uninstallKey, "DisplayName"), title);
}

// Does not call Open, because the package must be damaged after it is written and before it is
// opened.
TEST_F(InstallationRunTest, ADamagedStoredFileLeavesNothingUnderItsName) {
  const uint16_t damaged = AddFile("Damaged.bin", RandomBytes(300000, 2));
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {TFolderDef{"", {{"%APPFOLDER%", {}, {FileEntry(damaged)}}}, {}}};
  AddFile("UNVANTRO.EXE", "uninstaller bytes");
  vantroit::AddCatalog(Writer, Def);
  // The layout tells where each stored file lies. Damaged.bin was added first and so has index 0.
  const vantroit::TPackageLayout layout = Writer.Write(Root + "\\SETUP.PKG");
  // Flip bytes in the middle of the file's zlib stream.
  std::string bytes = ReadAll(Root + "\\SETUP.PKG");
  const size_t middle = layout.StoredFiles[0].Offset + 4 + layout.StoredFiles[0].CompressedSize / 2;
  // Inverting changes every one of the 64 bytes whatever they were. Seven equally likely letters
  // need about 2.8 bits each, so 300,000 of them take some 105,000 bytes compressed, and the
  // middle lies far from both ends of the stream.
  for (size_t i = 0; i < 64; ++i) bytes[middle + i] = char(~bytes[middle + i]);
  WriteAll(Root + "\\SETUP.PKG", bytes);
  // Open as the fixture does, without adding the uninstaller again.
  Package.OpenPackage(Root + "\\SETUP.PKG");
  // From here on the steps and their order are those of Open: header, extractor, folders, catalog,
  // run state.
  Header = ReadHeaderBlocks(Package);
  Extractor = std::make_unique<TExtractor>(Package, Header.UITexts);
  Extractor->PublisherLine = "Bexlow";
  Folders.System.WindowsFolder = Root + "\\Win";
  Folders.SpecialFolders.Add("%APPFOLDER%", {"Program folder", Root + "\\App", false});
  Catalog.Read(Package, 0, Folders);
  RunState.Reset(Catalog);
  Identity.PublisherName = "Bexlow";
  Identity.ProductName = ProductName();
  Identity.ProductVersion = "2.0";
  Identity.ReleaseDate = 45366;

  Progress.Answers = {true};
  EXPECT_TRUE(Run().ErrorsOccurred);
  ASSERT_EQ(Progress.Prompts.size(), 1u);
  // The text names both the file and the publisher from the extractor's PublisherLine, so that
  // line has to be set before the run.
  EXPECT_NE(Progress.Prompts[0].find("Damaged.bin could not be read from the package; ask Bexlow."),
            std::string::npos)
      << Progress.Prompts[0];
  // The damage lies in the middle, so part of the file could be unpacked before the error. That
  // part must not stay behind under the real name.
  EXPECT_FALSE(IsFile(Root + "\\App\\Damaged.bin"));
}

// The log is created before anything else, so no file is ever installed without a log to uninstall
// it by.
TEST_F(InstallationRunTest, ALogThatCannotBeCreatedStopsTheRunBeforeAnyFile) {
  const uint16_t file = AddFile("File.txt", "file");
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {TFolderDef{"", {{"%APPFOLDER%", {}, {FileEntry(file)}}}, {}}};
  Open();
  // A folder takes the log's name; it is no file, so the name is chosen and cannot be created.
  CreateDirectoryA((Root + "\\App").c_str(), nullptr);
  CreateDirectoryA((Root + "\\App\\Vantro.log").c_str(), nullptr);
  const TRunOutcome outcome = Run();
  EXPECT_TRUE(outcome.Aborted);
  // Shown as an error and not as a question, since there is no going on without a log.
  ASSERT_EQ(Progress.Errors.size(), 1u);
  EXPECT_TRUE(
      Progress.Errors[0].starts_with("Installing Bexlow " + ProductName() + " 2.0 failed:\r\r"))
      << Progress.Errors[0];
  EXPECT_NE(Progress.Errors[0].find("Vantro.log"), std::string::npos) << Progress.Errors[0];
  // The rows are taken down on this way out as well.
  EXPECT_EQ(Progress.Live, 0);
  EXPECT_FALSE(IsFile(Root + "\\App\\File.txt"));
  // The uninstaller is the first file in the log's order, so its absence shows that the copying
  // never began.
  EXPECT_FALSE(IsFile(Root + "\\Win\\UnVantro.exe"));
}

// The earlier log lies where users may write: a link put in its place is never written
// through, whatever it leads to.
TEST_F(InstallationRunTest, ALinkInPlaceOfTheEarlierLogIsNeverWrittenThrough) {
  const uint16_t file = AddFile("File.txt", "file");
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {TFolderDef{"", {{"%APPFOLDER%", {}, {FileEntry(file)}}}, {}}};
  Open();
  CreateDirectoryA((Root + "\\App").c_str(), nullptr);
  const std::string victim = Root + "\\Win\\system.ini";
  WriteAll(victim, "the system's own");
  ASSERT_TRUE(testsupport::MakeUnixLink(Root + "\\App\\Vantro.log", victim));
  LogPath = Root + "\\App\\Vantro.log";
  const TRunOutcome outcome = Run();
  EXPECT_EQ(ReadAll(victim), "the system's own");
  EXPECT_TRUE(outcome.Aborted);
  ASSERT_EQ(Progress.Errors.size(), 1u);
  EXPECT_NE(Progress.Errors[0].find("Vantro.log"), std::string::npos) << Progress.Errors[0];
  DeleteFileA(LogPath.c_str());
}

// The files cover the starting states: nothing there, a file without a count, and counts of 5 and
// 0 without a file.
TEST_F(InstallationRunTest, LogNamesCountOnAndSharedCountsFollowWhatWasThere) {
  const uint16_t fresh = AddFile("Fresh.dll", "fresh");
  const uint16_t before = AddFile("Before.dll", "before");
  const uint16_t five = AddFile("Five.dll", "five");
  const uint16_t zero = AddFile("Zero.dll", "zero");
  const uint16_t plainFive = AddFile("PlainFive.dll", "plain five");
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {
      TFolderDef{"",
                 {{"%APPCOMMONFOLDER%",
                   {},
                   {FileEntry(fresh), FileEntry(before), FileEntry(five), FileEntry(zero)}},
                  {"%APPFOLDER%", {}, {FileEntry(plainFive)}}},
                 {}}};
  Open();
  const std::string common = Root + "\\Common\\";
  const std::string app = Root + "\\App\\";
  CreateDirectoryA(common.c_str(), nullptr);
  CreateDirectoryA(app.c_str(), nullptr);
  // Neither text is a log of this product, so both names are passed over and left untouched. The
  // same product's own log is written again in place, as the first test shows.
  WriteAll(app + "Vantro.log", "someone else's");
  WriteAll(app + "Vantro2.log", "someone else's");
  WriteAll(common + "Before.dll", "an earlier, uncounted copy");
  SetCount(common + "Five.dll", 5);
  SetCount(common + "Zero.dll", 0);
  SetCount(app + "PlainFive.dll", 5);
  ASSERT_FALSE(Run().Aborted);
  EXPECT_EQ(LogPath, app + "Vantro3.log");
  EXPECT_EQ(ReadAll(app + "Vantro.log"), "someone else's");
  EXPECT_EQ(Count(common + "Fresh.dll"), 1u);
  // The file was there but had no count, so it is given one use for the earlier owner and one for
  // this run.
  EXPECT_EQ(Count(common + "Before.dll"), 2u);
  EXPECT_EQ(Count(common + "Five.dll"), 6u);
  // A count of 0 goes to 2 and not to 1, although no file was there.
  EXPECT_EQ(Count(common + "Zero.dll"), 2u);
  EXPECT_EQ(Count(app + "PlainFive.dll"), 6u);  // a count makes a file shared wherever it is
}

// A shared folder given by its short name: the count goes under the file's one spelling, where
// the uninstaller and every other setup look for it.
TEST_F(InstallationRunTest, ASharedFileIsCountedUnderItsLongName) {
  const uint16_t fresh = AddFile("Fresh.dll", "fresh");
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {TFolderDef{"", {{"%APPCOMMONFOLDER%", {}, {FileEntry(fresh)}}}, {}}};
  const std::string common = Root + "\\Shared Components Folder";
  CreateDirectoryA(common.c_str(), nullptr);
  char shortName[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameA(common.c_str(), shortName, MAX_PATH), 0u);
  ASSERT_NE(std::string(shortName).find('~'), std::string::npos) << shortName;
  CommonFolder = shortName;
  Open();
  ASSERT_FALSE(Run().Aborted);
  EXPECT_EQ(Count(common + "\\Fresh.dll"), 1u);
  EXPECT_EQ(Count(std::string(shortName) + "\\Fresh.dll"), std::nullopt)
      << "no second count under another spelling";
}

// Two files ask for registration, but only the one whose new copy is already in place gets it.
// Registering the busy one would run the old copy.
TEST_F(InstallationRunTest, AFileInUseIsReplacedAtTheRestartAndNotSelfRegistered) {
  vantro::TFolderEntry entry = FileEntry(AddFile("Busy.dll", "new busy"));
  entry.SelfRegister = true;
  vantro::TFolderEntry free = FileEntry(AddFile("Free.dll", "new free"));
  free.SelfRegister = true;
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {TFolderDef{"", {{"%APPFOLDER%", {}, {entry, free}}}, {}}};
  Open();
  const std::string app = Root + "\\App\\";
  CreateDirectoryA(app.c_str(), nullptr);
  WriteAll(app + "Busy.dll", "old busy");
  // Open without sharing, so the run can neither write nor delete the file.
  TFileHandle busy(
      CreateFileA((app + "Busy.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(busy);
  // Must be clear before the run, or the check below could not show that the run set it.
  EXPECT_EQ(Catalog.CompletionFlags & cfRestart, 0);
  ASSERT_FALSE(Run().Aborted);
  // Released before the file is read, since the handle would shut out the test's own reading too.
  busy.Reset();
  // The old content is still in place after the run; the exchange is left to the restart.
  EXPECT_EQ(ReadAll(app + "Busy.dll"), "old busy");
  EXPECT_NE(Catalog.CompletionFlags & cfRestart, 0);
  EXPECT_EQ(Registered, (std::vector<std::string>{app + "Free.dll"}));
  // The new copy waits beside it under a "vtr" name; the log names the real path.
  WIN32_FIND_DATAA data;
  // The wait name is not fixed beyond its start, so it is found by pattern.
  HANDLE find = FindFirstFileA((app + "vtr*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(app + data.cFileName), "new busy");
  FindClose(find);
  // The uninstaller works from the log after the restart, when the file has its real name again.
  EXPECT_NE(ReadAll(LogPath).find(app + "Busy.dll\r\n"), std::string::npos);
}

// One folder under two letter cases of its name ("Bin" and "bin") is one folder: the file the
// first spelling wrote is closed before the second writes it again (no restart for a file that
// only this run held open), and what the second is told of it is what the system says (an
// identical file stays as it is, with its date).
TEST_F(InstallationRunTest, AFolderSpelledInAnotherLetterCaseIsTheSameFolder) {
  const uint16_t first = AddFile("x.dll", "first", kDate2020);
  const uint16_t second = AddFile("x.dll", "second", kDate2024);
  const uint16_t same = AddFile("y.dll", "the same", kDate2020);
  const uint16_t again = AddFile("y.dll", "the same", kDate2026);
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {TFolderDef{"",
                            {{"%APPFOLDER%",
                              {{"Bin", {}, {FileEntry(first), FileEntry(same)}},
                               {"bin", {}, {FileEntry(second), FileEntry(again)}}},
                              {}}},
                            {}}};
  Open();
  ASSERT_FALSE(Run().Aborted);
  EXPECT_TRUE(Progress.Prompts.empty()) << Progress.Prompts[0];
  const std::string bin = Root + "\\App\\Bin\\";
  EXPECT_EQ(Catalog.CompletionFlags & cfRestart, 0);
  WIN32_FIND_DATAA found;
  const HANDLE vtr = FindFirstFileA((bin + "vtr*").c_str(), &found);
  EXPECT_EQ(vtr, INVALID_HANDLE_VALUE) << found.cFileName;
  if (vtr != INVALID_HANDLE_VALUE) FindClose(vtr);
  EXPECT_EQ(ReadAll(bin + "x.dll"), "second");
  EXPECT_EQ(testsupport::FileDosDate(bin + "y.dll"), kDate2020);
}

// How the files phase of an update ends in the tests of the earlier paths it keeps.
enum class TStop { FileAnsweredNo, ShortcutAnsweredYes, ShortcutAnsweredNo };

// An update whose files phase ends early, at a file the user answers No to, or at a shortcut
// that cannot be saved over the earlier one: the new log lists every earlier path that is still
// there and that nothing will remove, once; the obsolete-files step removes the rest, unless the
// run stops before it.
class KeptEarlierPaths : public InstallationRunTest {
 protected:
  void StopInTheFiles(TStop stop) {
    const TComInitialization com;
    const uint16_t blocked = AddFile("Blocked.txt", "blocked");
    const uint16_t readme = AddFile("Readme.txt", "read me");
    const uint16_t help = AddFile("Help.txt", "help");
    vantro::TFolderEntry shortcut;
    shortcut.Kind = TEntryKind::Shortcut;
    shortcut.Target = readme;
    shortcut.LinkName = "Read me";
    vantro::TFolderEntry url;
    url.Kind = TEntryKind::Url;
    url.URL = "http://bexlow.example/";
    url.Name = "Home";
    Def.Components = {{true, false, "Main", "", {}}};
    Def.Folders = {TFolderDef{
        "",
        {{"%APPFOLDER%", {}, {FileEntry(blocked), FileEntry(readme), FileEntry(help), url}},
         {"%APPMENU%", {}, {shortcut}}},
        {}}};
    Folders.SpecialFolders.Add("%APPMENU%", {"Menu", Root + "\\Menu", false});
    Open();
    const std::string app = Root + "\\App\\";
    const std::string menu = Root + "\\Menu\\";
    CreateDirectoryA(app.c_str(), nullptr);
    CreateDirectoryA(menu.c_str(), nullptr);
    // What the earlier release left: a file this release has too, its shortcut and Internet
    // shortcut, and a file this release no longer has.
    Earlier.emplace();
    for (const std::string& path :
         {app + "Help.txt", menu + "Read me.lnk", app + "Home.url", app + "Old.txt"}) {
      WriteAll(path, "earlier");
      Earlier->Add(path);
    }
    RunState.EarlierFolders = {app, menu};
    if (stop == TStop::FileAnsweredNo) CreateDirectoryA((app + "Blocked.txt").c_str(), nullptr);
    // The earlier shortcut is open without sharing: the new one cannot be saved over it.
    TFileHandle held;
    if (stop != TStop::FileAnsweredNo)
      held.Reset(CreateFileA((menu + "Read me.lnk").c_str(), GENERIC_READ, 0, nullptr,
                             OPEN_EXISTING, 0, nullptr));
    Progress.Answers = {stop == TStop::ShortcutAnsweredYes};
    TShellLink link;
    TWin32RunSteps steps(link, Header.UITexts, Folders, Catalog, RunState);
    const TRunOutcome outcome = Run(&steps);
    held.Reset();
    ASSERT_EQ(Progress.Prompts.size(), 1u);
    EXPECT_EQ(outcome.Aborted, stop == TStop::ShortcutAnsweredNo);

    const std::vector<std::string> lines = LinesOf(ReadAll(LogPath));
    const auto times = [&](const std::string& path) {
      return std::count(lines.begin(), lines.end(), path);
    };
    // Kept, so listed once: the earlier shortcut and Internet shortcut, which this run did not
    // write, and the earlier Help.txt, written or not.
    EXPECT_EQ(times(menu + "Read me.lnk"), 1);
    EXPECT_EQ(times(app + "Home.url"), 1);
    EXPECT_EQ(times(app + "Help.txt"), 1);
    EXPECT_EQ(ReadAll(app + "Help.txt"), stop == TStop::FileAnsweredNo ? "earlier" : "help");
    // The file this release no longer has goes, unless the run stops before it can.
    const bool stopped = stop == TStop::ShortcutAnsweredNo;
    EXPECT_EQ(IsFile(app + "Old.txt"), stopped);
    EXPECT_EQ(times(app + "Old.txt"), stopped ? 1 : 0);
    // Nothing is listed that was never there.
    EXPECT_EQ(times(app + "Readme.txt"), stop == TStop::FileAnsweredNo ? 0 : 1);
  }
};

TEST_F(KeptEarlierPaths, AFileAnsweredNoLeavesTheEarlierPathsItDidNotReachListed) {
  StopInTheFiles(TStop::FileAnsweredNo);
}
TEST_F(KeptEarlierPaths, AShortcutThatCannotBeSavedLeavesTheEarlierOneListed) {
  StopInTheFiles(TStop::ShortcutAnsweredYes);
}
TEST_F(KeptEarlierPaths, NoAtAShortcutListsEveryEarlierPathStillThere) {
  StopInTheFiles(TStop::ShortcutAnsweredNo);
}

TEST_F(InstallationRunTest, ThePhasesWriteShortcutsRegistryValuesAndTheirLogLines) {
  const TComInitialization com;
  const uint16_t readme = AddFile("Readme.txt", "read me");
  vantro::TFolderEntry shortcut;
  shortcut.Kind = TEntryKind::Shortcut;
  shortcut.Target = readme;
  shortcut.LinkName = "Read me";
  vantro::TFolderEntry url;
  url.Kind = TEntryKind::Url;
  url.URL = "http://bexlow.example/";
  url.Name = "Home";
  Def.Components = {{true, false, "Main", "", {}}};
  Def.Folders = {TFolderDef{
      "", {{"%APPFOLDER%", {}, {FileEntry(readme), url}}, {"%APPMENU%", {}, {shortcut}}}, {}}};
  Def.UninstallShortcut = 1;
  const std::string key = "Software\\Vantro Tests\\Run " + Name;
  Def.RegistryData = "\x01HKEY_CURRENT_USER\x01" + key + "\x02Path\x04%APPFOLDER%\\bin\xff\xff";
  Folders.SpecialFolders.Add("%APPMENU%", {"Menu", Root + "\\Menu", false});
  Open();
  TShellLink link;
  TWin32RunSteps steps(link, Header.UITexts, Folders, Catalog, RunState);
  const TRunOutcome outcome = Run(&steps);
  EXPECT_FALSE(outcome.Aborted);
  EXPECT_TRUE(Progress.Prompts.empty()) << Progress.Prompts[0];

  const std::string title = "Bexlow " + ProductName() + " 2.0";
  const std::string menu = Root + "\\Menu\\";
  EXPECT_TRUE(IsFile(menu + "Read me.lnk"));
  EXPECT_TRUE(IsFile(menu + "Uninstall " + title + ".lnk"));
  EXPECT_EQ(ReadAll(Root + "\\App\\Home.url"),
            "[InternetShortcut]\r\nURL=http://bexlow.example/\r\n");
  TRegistryKey written;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, written.Receive()),
            ERROR_SUCCESS);
  char data[512] = {};
  DWORD size = sizeof data;
  RegQueryValueExA(written.Get(), "Path", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  EXPECT_EQ(std::string(data), Root + "\\App\\bin");
  written.Reset();
  RegDeleteKeyA(HKEY_CURRENT_USER, key.c_str());

  // Rows: components, files, shortcuts, registry; the log's sections in their order.
  EXPECT_EQ(Progress.Rows.size(), 4u);
  EXPECT_EQ(Progress.Rows[2], " /3");
  EXPECT_EQ(Progress.Positions[2], 3);
  const std::string log = ReadAll(LogPath);
  const std::string uninstallKey = std::string(kUninstallKey) + ProductName();
  const std::string tail =
      Root + "\\App\\Readme.txt\r\n" + menu + "Read me.lnk\r\n" + menu + "Uninstall " + title +
      ".lnk\r\n" + Root + "\\App\\Home.url\r\n%%%\r\n" + "HKEY_CURRENT_USER\\" + key +
      "\tPath\r\n" + "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\t" + ProductName() + "\r\n" +
      "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\\Log Digests\t" + ProductName() + "\r\n" +
      KeyLines("HKEY_LOCAL_MACHINE\\" + uninstallKey) + "%%%\r\n%%%\r\n";
  EXPECT_TRUE(log.ends_with(tail)) << log;
}

}  // namespace
}  // namespace vantro
