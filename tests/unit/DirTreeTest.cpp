// The directory tree's rules without a window: path levels, the drive and folder filters, the
// recycle-bin rule, drive captions, the node data and the walk to the deepest existing folder.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "controls/DirTree.h"
#include "shared/AnsiText.h"
#include "support/DoubleByteRules.h"

using namespace vantro;

namespace {

TEST(DirTreePaths, LevelsPrefixesAndBackslashes) {
  struct TCase {
    const char* Path;
    int Levels;
    int N;
    const char* Prefix;
  } cases[] = {
      {"C:\\", 1, 1, "C:\\"},
      {"C:\\Tools\\Bin\\", 3, 1, "C:\\"},
      {"C:\\Tools\\Bin\\", 3, 2, "C:\\Tools\\"},
      {"C:\\Tools\\Bin\\", 3, 3, "C:\\Tools\\Bin\\"},
      {"C:\\Tools\\Bin", 2, 3, "C:\\Tools\\Bin"},  // fewer levels: the whole path
      {"C:", 0, 1, "C:"},
      {"", 0, 1, ""},
      {"C:\\Tools\\", 2, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(LevelCount(c.Path), c.Levels);
    EXPECT_EQ(LevelPrefix(c.Path, c.N), c.Prefix);
  }
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("C:"), "C:\\");
  EXPECT_EQ(AddBackslash("C:\\A\\"), "C:\\A\\");
  EXPECT_EQ(RemoveBackslash("C:\\A\\\\"), "C:\\A\\");  // one only
  EXPECT_EQ(RemoveBackslash("C:\\A"), "C:\\A");
  EXPECT_EQ(LastComponent("C:\\TOOLS\\BIN\\"), "BIN");
  EXPECT_EQ(LastComponent("C:\\"), "C:");
  EXPECT_EQ(DriveLetter("d:\\x"), 'D');
  EXPECT_EQ(DriveLetter("\\\\server\\share"), 0);
  EXPECT_EQ(DriveLetter("1:"), 0);
}

TEST(DirTreePaths, TrailBytesOfDoubleByteNamesAreNoBackslash) {
  const testsupport::TDoubleByteRules doubleByte;
  SetAnsiRules(&doubleByte);
  // 0x95 0x5C is one character whose trail byte looks like a backslash.
  const std::string name = "C:\\\x95\\";
  EXPECT_EQ(LevelCount(name), 1);
  EXPECT_EQ(AddBackslash(name), name + "\\");
  EXPECT_EQ(RemoveBackslash(name), name);
  EXPECT_EQ(LastComponent("C:\\A\\\x95\\\\"), "\x95\\");
  EXPECT_EQ(LevelPrefix("C:\\\x95\\\\B\\", 2), "C:\\\x95\\\\");
  SetAnsiRules(nullptr);
}

TEST(DirTreeDrives, TheDriveTypeFilterKeepsListedTypesAndUnknownNumbers) {
  // A to H: unknown, no root, removable, fixed, remote, CD-ROM, RAM disk, a later type (7).
  const auto type = [](char letter) { return static_cast<unsigned>(letter - 'A'); };
  const uint32_t all = 0xFF;
  struct TCase {
    TDriveTypes Listed;
    uint32_t Kept;
  } cases[] = {
      {kAllDriveTypes, 0xFF},
      {drtFixed, 0x02 | 0x08 | 0x80},
      {0, 0x02 | 0x80},
      {drtRemovable | drtCDRom, 0x02 | 0x04 | 0x20 | 0x80},
      {drtUnknown | drtRemote | drtRamDisk, 0x01 | 0x02 | 0x10 | 0x40 | 0x80},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Listed);
    EXPECT_EQ(FilterDrives(all, c.Listed, type), c.Kept);
  }
  // Only letters present are asked about, and bits above Z are dropped.
  std::set<char> asked;
  EXPECT_EQ(FilterDrives(0xFC000000u | 0x4u, drtFixed,
                         [&](char letter) {
                           asked.insert(letter);
                           return 3u;
                         }),
            0x4u);
  EXPECT_EQ(asked, std::set<char>{'C'});
}

TEST(DirTreeFolders, TheAttributeFilter) {
  const uint32_t normal = kAttrDirectory, hidden = kAttrDirectory | kAttrHidden,
                 system = kAttrDirectory | kAttrSystem, archive = kAttrDirectory | kAttrArchive,
                 hiddenArchive = hidden | kAttrArchive;
  struct TCase {
    TDirTypes Types;
    uint32_t Attributes;
    bool Accepted;
  } cases[] = {
      {dtNormal | dtAll, hidden | kAttrSystem, true},  // dtAll takes everything
      {dtAll, normal, true},
      {dtArchive | dtNormal, normal, true},
      {dtArchive | dtNormal, archive, true},
      {dtArchive | dtNormal, hidden, false},
      {dtArchive | dtNormal, system, false},
      {dtArchive | dtNormal, hiddenArchive, false},
      {dtNormal, archive, false},
      {dtHidden, hidden, true},  // without dtNormal a marked folder still passes
      {dtHidden, normal, false},
      {dtHidden, hiddenArchive, false},
      {dtHidden | dtArchive, hiddenArchive, true},
      {dtSystem | dtHidden, system | kAttrHidden, true},
      {dtReadOnly, normal | 0x01, false},  // read-only is not consulted
      {0, normal, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Types) + " " + std::to_string(c.Attributes));
    EXPECT_EQ(AcceptAttributes(c.Attributes, c.Types), c.Accepted);
  }
}

TEST(DirTreeFolders, TheRecycleBinIsListedButNothingBelowIt) {
  struct TCase {
    const char* Path;
    bool Below;
  } cases[] = {
      {"C:\\RECYCLED\\", false},
      {"C:\\Recycler\\", false},
      {"C:\\RECYCLED\\S-1-5\\", true},
      {"C:\\recycler\\X\\", true},
      {"C:\\DATA\\RECYCLED\\", false},
      {"C:\\DATA\\RECYCLED\\OLD\\", true},
      {"C:\\RECYCLEDX\\A\\", false},
      {"C:\\", false},
      {"", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(BelowRecycleBin(c.Path), c.Below);
  }
}

TEST(DirTreeDrives, CaptionsFromTheVolumeLabel) {
  EXPECT_EQ(VolumeCaption(true, "SYSTEM", 'C'), "SYSTEM (C:)");
  EXPECT_EQ(VolumeCaption(true, "", 'D'), " (D:)");
  EXPECT_EQ(VolumeCaption(false, "ignored", 'E'), "(E:)");
}

TEST(DirTreeEntries, EntriesHoldTheUpperCasePathWithABackslash) {
  int marker = 0;
  const auto entry = TDirEntry::ForPath("c:\\Program Files", &marker);
  EXPECT_EQ(entry->Path, "C:\\PROGRAM FILES\\");
  EXPECT_FALSE(entry->Read);
  EXPECT_EQ(entry->Data, &marker);
  EXPECT_EQ(TDirEntry::ForPath("d:\\", nullptr)->Path, "D:\\");

  TLastPaths last("c:\\Work\\src");
  EXPECT_EQ(last['A'], "A:\\");
  EXPECT_EQ(last['C'], "C:\\WORK\\SRC\\");
  EXPECT_EQ(last['z'], "Z:\\");
  last.Store("D:\\DATA\\");
  last.Store("no drive");
  EXPECT_EQ(last['D'], "D:\\DATA\\");
  EXPECT_EQ(last['?'], "");
}

TEST(DirTreeTyping, TheDeepestExistingFolderOnATypedPath) {
  const std::set<std::string> existing = {"C:", "C:\\Tools", "C:\\Tools\\Bin",
                                          "C:\\Tools\\readme.txt"};
  std::vector<std::string> asked;
  const auto exists = [&](const std::string& path) {
    asked.push_back(path);
    return existing.count(path) > 0;
  };
  struct TCase {
    const char* Typed;
    const char* Deepest;
  } cases[] = {
      {"C:\\Tools\\Bin\\", "C:\\Tools\\Bin"},
      {"C:\\Tools\\New\\Deeper", "C:\\Tools"},
      {"C:\\Tools\\New\\", "C:\\Tools"},
      {"C:\\Tools\\readme.txt", "C:\\Tools\\readme.txt"},  // a file counts
      {"C:\\Missing", "C:"},
      {"Q:\\Nowhere\\Deep", "Q:"},  // a missing drive stops at its letter
      {"", ""},
      {"relative\\name", ""},
      {"\\\\server\\share\\x", ""},  // a share that is not there
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    asked.clear();
    EXPECT_EQ(DeepestExisting(c.Typed, exists), c.Deepest);
    EXPECT_LE(asked.size(), 6u);
  }
  // A path longer than the system allows ends like any other.
  EXPECT_EQ(DeepestExisting("C:\\Tools\\" + std::string(400, 'x') + "\\y", exists), "C:\\Tools");
}

}  // namespace
