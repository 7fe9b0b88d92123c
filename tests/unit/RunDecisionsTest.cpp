#include <gtest/gtest.h>

#include <map>

#include "install/FileDecision.h"
#include "install/RunLists.h"
#include "model/RemovalRules.h"
#include "package/CrcUnit.h"
#include "shared/Exceptions.h"

namespace vantro {
namespace {

// Existing files held in memory, counting what the decision asks of them.
class TMemoryFiles final : public TExistingFiles {
 public:
  struct TFile {
    std::string Bytes;
    int32_t Age = -1;
    std::optional<TFileVersion> Version = std::nullopt;
    int OpenError = 0;      // raised by OpenRead when not 0
    bool IsFolder = false;  // not a file: FileExists denies it
  };
  std::map<std::string, TFile> Files;
  bool KnowsPaths = false;  // answers PathFacts as a directory would
  int Opens = 0;
  std::vector<size_t> Reads;  // the sizes asked for

  TPathFacts PathFacts(const std::string& path) override {
    if (!KnowsPaths) return {};
    const auto found = Files.find(path);
    if (found == Files.end()) return {TPathFacts::TKind::Missing, 0};
    if (found->second.IsFolder) return {TPathFacts::TKind::Folder, 0};
    return {TPathFacts::TKind::File, int64_t(found->second.Bytes.size())};
  }
  bool FileExists(const std::string& path) override {
    const auto found = Files.find(path);
    return found != Files.end() && !found->second.IsFolder;
  }
  int32_t FileAge(const std::string& path) override {
    const auto found = Files.find(path);
    return found == Files.end() ? -1 : found->second.Age;
  }
  std::optional<TFileVersion> FileVersion(const std::string& path) override {
    const auto found = Files.find(path);
    return found == Files.end() ? std::nullopt : found->second.Version;
  }
  std::unique_ptr<TByteSource> OpenRead(const std::string& path) override {
    ++Opens;
    const auto found = Files.find(path);
    if (found == Files.end()) throw EInOutError(2);
    if (found->second.OpenError != 0) throw EInOutError(found->second.OpenError);
    return std::make_unique<TCountingSource>(found->second.Bytes, Reads);
  }

 private:
  class TCountingSource final : public TByteSource {
   public:
    TCountingSource(const std::string& bytes, std::vector<size_t>& reads)
        : Source(bytes), Reads(reads) {}
    size_t ReadSome(void* buffer, size_t count) override {
      Reads.push_back(count);
      return Source.ReadSome(buffer, count);
    }
    void Seek(int64_t position) override { Source.Seek(position); }
    int64_t Position() const override { return Source.Position(); }
    int64_t Size() const override { return Source.Size(); }

   private:
    TMemoryByteSource Source;
    std::vector<size_t>& Reads;
  };
};

constexpr uint32_t kNoVersion = TFileVersion::NoVersion;

TEST(ExistingIsOlderTest, ComparesSignedDatesAndVersionWords) {
  struct TCase {
    const char* name;
    int32_t age;
    std::optional<TFileVersion> existing;
    uint32_t storedDate;
    TFileVersion stored;
    bool older;
  };
  const TCase cases[] = {
      {"an earlier date", 0x50000000, std::nullopt, 0x50000001, {kNoVersion, 0}, true},
      {"the same date", 0x50000000, std::nullopt, 0x50000000, {kNoVersion, 0}, false},
      {"a later date", 0x50000001, std::nullopt, 0x50000000, {kNoVersion, 0}, false},
      // Dates from 2044 on have the top bit set and compare below every earlier one.
      {"a date with the top bit set",
       int32_t(0x90000000),
       std::nullopt,
       0x50000000,
       {kNoVersion, 0},
       true},
      {"a stored date with the top bit set",
       0x50000000,
       std::nullopt,
       0x90000000,
       {kNoVersion, 0},
       false},
      {"no date to be had", -1, std::nullopt, 0x50000000, {kNoVersion, 0}, true},
      {"an existing file without versions: the dates",
       0x50000000,
       std::nullopt,
       0x40000000,
       {1, 0x00020000},
       false},
      {"no version in the package: the dates though the file has one",
       0x40000000,
       TFileVersion{0, 0x00090000},
       0x50000000,
       {kNoVersion, 0x00010000},
       true},
      {"a lower major version beats a later date",
       0x60000000,
       TFileVersion{0, 0x00010000},
       0x50000000,
       {0, 0x00020000},
       true},
      {"a higher major version beats an earlier date",
       0x40000000,
       TFileVersion{0, 0x00030000},
       0x50000000,
       {0, 0x00020000},
       false},
      {"equal major words: the minor words",
       0x60000000,
       TFileVersion{4, 0x00020000},
       0x50000000,
       {5, 0x00020000},
       true},
      {"equal versions are not older",
       0x40000000,
       TFileVersion{5, 0x00020000},
       0x50000000,
       {5, 0x00020000},
       false},
      {"signed major words",
       0x40000000,
       TFileVersion{0, 0x80000000},
       0x50000000,
       {0, 0x00010000},
       true},
      {"signed minor words",
       0x40000000,
       TFileVersion{0x7FFFFFFF, 1},
       0x50000000,
       {0x80000000, 1},
       false},
  };
  for (const TCase& c : cases) {
    TMemoryFiles files;
    files.Files["C:\\f"] = {"x", c.age, c.existing};
    EXPECT_EQ(ExistingIsOlder(files, "C:\\f", {c.storedDate, c.stored, 1, 0}), c.older) << c.name;
    EXPECT_EQ(files.Opens, 0) << c.name;
  }
}

TEST(ExistingIsIdenticalTest, ComparesTheSizeBeforeReadingInBlocks) {
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const uint32_t crc = UpdateCrc32(bytes);
  TMemoryFiles files;
  files.Files["C:\\f"] = {bytes};
  files.Files["C:\\locked"] = {bytes, 0, std::nullopt, 32};

  EXPECT_TRUE(ExistingIsIdentical(files, "C:\\f", 70000, crc));
  // The size is known: no read is made only to find the end.
  EXPECT_EQ(files.Reads, (std::vector<size_t>{32768, 32768, 32768}));
  files.Reads.clear();
  EXPECT_FALSE(ExistingIsIdentical(files, "C:\\f", 69999, crc));
  EXPECT_TRUE(files.Reads.empty()) << "read although the sizes differ";
  EXPECT_FALSE(ExistingIsIdentical(files, "C:\\f", 70000, crc ^ 1));
  EXPECT_FALSE(ExistingIsIdentical(files, "C:\\missing", 70000, crc));
  EXPECT_FALSE(ExistingIsIdentical(files, "C:\\locked", 70000, crc));
  EXPECT_FALSE(ExistingIsIdentical(files, "C:\\missing", 0, 0));

  // Where the directory tells the size, a missing file or one of another size is not opened.
  files.KnowsPaths = true;
  files.Opens = 0;
  EXPECT_FALSE(ExistingIsIdentical(files, "C:\\missing", 0, 0));
  EXPECT_FALSE(ExistingIsIdentical(files, "C:\\f", 69999, crc));
  EXPECT_EQ(files.Opens, 0);
  EXPECT_TRUE(ExistingIsIdentical(files, "C:\\f", 70000, crc));
  EXPECT_FALSE(ExistingIsIdentical(files, "C:\\locked", 70000, crc));
  EXPECT_EQ(files.Opens, 2);
}

TEST(DecideCopyTest, KeepsWhatEachModeKeeps) {
  const std::string content = "package copy";
  const TStoredFileFacts stored{
      0x50000000, {kNoVersion, 0}, uint32_t(content.size()), UpdateCrc32(content)};
  using A = TCopyAction;
  struct TCase {
    const char* state;
    std::optional<TMemoryFiles::TFile> existing;
    A modes[4];
    bool existedBefore;
  };
  const TCase cases[] = {
      {"missing", std::nullopt, {A::Install, A::Install, A::Install, A::Install}, false},
      {"identical and older",
       TMemoryFiles::TFile{content, 0x40000000},
       {A::KeepIdentical, A::KeepIdentical, A::KeepExisting, A::KeepExisting},
       true},
      {"identical and newer",
       TMemoryFiles::TFile{content, 0x60000000},
       {A::KeepIdentical, A::KeepNewer, A::KeepExisting, A::KeepExisting},
       true},
      {"different and older",
       TMemoryFiles::TFile{"other", 0x40000000},
       {A::Install, A::Install, A::KeepExisting, A::KeepExisting},
       true},
      {"different and newer",
       TMemoryFiles::TFile{"other", 0x60000000},
       {A::Install, A::KeepNewer, A::KeepExisting, A::KeepExisting},
       true},
      {"in use",
       TMemoryFiles::TFile{content, 0x40000000, std::nullopt, 32},
       {A::Install, A::Install, A::KeepExisting, A::KeepExisting},
       true},
      {"a folder of that name",
       TMemoryFiles::TFile{"", 0x40000000, std::nullopt, 5, true},
       {A::Install, A::Install, A::Install, A::Install},
       false},
  };
  // The same whether the directory tells what is there or only an open does.
  for (const bool knowsPaths : {false, true})
    for (const TCase& c : cases) {
      for (uint8_t mode = 0; mode < 4; ++mode) {
        TMemoryFiles files;
        files.KnowsPaths = knowsPaths;
        if (c.existing) files.Files["C:\\f"] = *c.existing;
        const TCopyDecision decision = DecideCopy(files, "C:\\f", mode, stored);
        EXPECT_EQ(decision.Action, c.modes[mode]) << c.state << ", mode " << int(mode);
        EXPECT_EQ(decision.Skipped(), c.modes[mode] != A::Install) << c.state;
        if (c.modes[mode] == A::KeepNewer || c.modes[mode] == A::KeepExisting) {
          EXPECT_EQ(files.Opens, 0) << c.state << ", mode " << int(mode) << ": read for nothing";
        }
        // A mode that never asks whether the file exists still learns it from the comparison.
        EXPECT_EQ(decision.ExistedBefore, c.existedBefore) << c.state << ", mode " << int(mode);
      }
    }
}

TEST(CountSharedUseTest, CountsEveryUserOnce) {
  struct TCase {
    const char* name;
    std::optional<uint32_t> value;
    bool folderShared, existedBefore;
    bool shared;
    uint32_t count;
    bool ownedBefore = false;
  };
  const TCase cases[] = {
      {"no count, shared, new", std::nullopt, true, false, true, 1},
      {"no count, shared, there before", std::nullopt, true, true, true, 2},
      {"no count, not shared", std::nullopt, false, true, false, 2},
      {"a count of 5 in a folder not shared", 5, false, false, true, 6},
      {"a count of 0", 0, true, true, true, 2},
      {"a count of 1", 1, false, true, true, 2},
      {"the largest count", UINT32_MAX, true, true, true, UINT32_MAX},
      // The product's own earlier installation listed the file: one product, one count.
      {"its own, counted once", 1, true, true, true, 1, true},
      {"its own, counted by others too", 3, false, true, true, 3, true},
      {"its own, a count of 0", 0, true, true, true, 1, true},
      {"its own, no count, shared", std::nullopt, true, true, true, 1, true},
      {"its own, no count, not shared", std::nullopt, false, true, false, 1, true},
  };
  for (const TCase& c : cases) {
    const TSharedCount count =
        CountSharedUse(c.value, c.folderShared, c.existedBefore, c.ownedBefore);
    EXPECT_EQ(count.Shared, c.shared) << c.name;
    if (count.Shared) {
      EXPECT_EQ(count.Count, c.count) << c.name;
    }
  }
}

TEST(CopyListTest, AscendsByFileNumberKeepingWalkOrderBehindTheUninstaller) {
  TCopyList list;
  for (auto [number, path] : std::initializer_list<std::pair<uint16_t, const char*>>{
           {5, "a"}, {3, "b"}, {5, "c"}, {1, "d"}, {3, "e"}})
    list.Insert({path, number});
  list.PutFirst({"uninstaller", 9});
  list.Insert({"f", 2});
  list.Insert({"g", 9});
  std::string order;
  for (const TCopyData& entry : list) order += entry.DestPath + " ";
  EXPECT_EQ(order, "uninstaller d f b e a c g ");
  EXPECT_THROW(list.PutFirst({"again", 9}), std::logic_error);
}

// Entry bytes as the catalog holds them.
std::string FileEntry(uint16_t number, uint8_t mode, bool selfRegister) {
  return {char(0x80 | mode | (selfRegister ? 4 : 0)), char(number & 0xFF), char(number >> 8)};
}
std::string Counted(const std::string& text) { return char(text.size()) + text; }
std::string ShortcutEntry(uint16_t target, const std::string& linkName) {
  return std::string{char(0x40), char(target), char(target >> 8)} + Counted(linkName) +
         Counted("Desc") + Counted("/x") + char(0x13) + "\xFF\xFF";
}
std::string UrlEntry(const std::string& url, const std::string& name) {
  return char(0x20) + Counted(url) + Counted(name) + char(2) + std::string{char(1), char(0)};
}

TComponentFolder& AddFolder(TComponentFolder& parent, const std::string& line, bool shared,
                            std::string entries) {
  auto folder = std::make_unique<TComponentFolder>();
  folder->RawName = line;
  folder->Shared = shared;
  folder->Entries = std::move(entries);
  TComponentFolder& added = *folder;
  parent.Lines.push_back({line, std::move(folder)});
  return added;
}

TEST(WalkComponentFolderTest, WalksSubfoldersBeforeEntries) {
  const std::vector<std::string> names = {"setup.ico", "readme.txt", "Tool.exe", "guide.hlp"};
  TComponentFolder root;
  TComponentFolder& app = AddFolder(root, "C:\\App", false,
                                    FileEntry(2, 1, true) + ShortcutEntry(2, "") +
                                        UrlEntry("http://x", "Home") + ShortcutEntry(3, "Guide"));
  AddFolder(app, "Docs", false, FileEntry(3, 0, false) + FileEntry(1, 2, false));
  AddFolder(root, "C:\\", true, FileEntry(2, 3, false));
  std::vector<std::string> installed(names.size());
  TRunLists lists;
  WalkComponentFolder(
      "", root, [&](uint16_t n) -> const std::string& { return names.at(n); }, installed, lists);

  const std::vector<TCopyData> copies = {{"C:\\App\\Docs\\readme.txt", 1, false, 2, false},
                                         {"C:\\App\\Tool.exe", 2, false, 1, true},
                                         {"C:\\Tool.exe", 2, true, 3, false},
                                         {"C:\\App\\Docs\\guide.hlp", 3, false, 0, false}};
  EXPECT_EQ(lists.CopyList.Entries(), copies);
  EXPECT_EQ(installed, (std::vector<std::string>{"", "C:\\App\\Docs\\readme.txt", "C:\\Tool.exe",
                                                 "C:\\App\\Docs\\guide.hlp"}));
  ASSERT_EQ(lists.ShortcutList.size(), 2u);
  EXPECT_EQ(lists.ShortcutList[0],
            (TShortcutData{2, kNoFile, "C:\\App\\Tool.lnk", "", "Desc", "/x", 3}));
  EXPECT_EQ(lists.ShortcutList[1].LinkPath, "C:\\App\\guide.lnk");
  EXPECT_EQ(lists.ShortcutList[1].LinkName, "Guide");
  ASSERT_EQ(lists.URLList.size(), 1u);
  EXPECT_EQ(lists.URLList[0], (TURLData{"http://x", "Home", "C:\\App\\Home.url", 1, 2}));

  TComponentFolder damaged;
  AddFolder(damaged, "C:\\App", false, FileEntry(4, 0, false));
  EXPECT_THROW(WalkComponentFolder(
                   "", damaged, [&](uint16_t n) -> const std::string& { return names.at(n); },
                   installed, lists),
               EPackageError);
}

TEST(AddUninstallerEntriesTest, PutsTheUninstallerFirstAndItsShortcutLast) {
  std::vector<std::string> installed(5);
  TRunLists lists;
  lists.CopyList.Insert({"C:\\App\\a", 2});
  lists.ShortcutList.emplace_back().Target = 2;
  TUninstallerEntry uninstaller{4,
                                "C:\\Windows",
                                true,
                                "C:\\Menu\\UnVantro.lnk",
                                "Remove Tools",
                                "Removes Tools",
                                "C:\\App\\Vantro.log"};
  AddUninstallerEntries(uninstaller, installed, lists);
  EXPECT_EQ(lists.CopyList.Entries().front(),
            (TCopyData{"C:\\Windows\\UnVantro.exe", 4, true, 1, false}));
  EXPECT_EQ(installed[4], "C:\\Windows\\UnVantro.exe");
  EXPECT_EQ(lists.ShortcutList.back(),
            (TShortcutData{4, kNoFile, "C:\\Menu\\UnVantro.lnk", "Remove Tools", "Removes Tools",
                           "\"C:\\App\\Vantro.log\"", 0}));

  TRunLists noMenu;
  uninstaller.MenuLinkPath = "%APPMENU%\\UnVantro.lnk";
  AddUninstallerEntries(uninstaller, installed, noMenu);
  EXPECT_EQ(noMenu.CopyList.Count(), 1u);
  EXPECT_TRUE(noMenu.ShortcutList.empty());
}

}  // namespace
}  // namespace vantro
