// The identity checks read ahead on threads: each file's check is the one its own reading gives,
// whether a thread or the caller read it, also a failure, and each file is read at most once.
#include <windows.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "install/win32/ContentReadAhead.h"
#include "install/win32/ExistingFiles.h"
#include "install/win32/FileWriter.h"
#include "package/CrcUnit.h"
#include "package/win32/FileOps.h"
#include "package/win32/Win32FileSystem.h"

namespace vantro {
namespace {

class TCountedReads {
 public:
  TCountedReads() { InitializeCriticalSection(&Lock); }
  ~TCountedReads() { DeleteCriticalSection(&Lock); }
  TContentCheck Read(const std::string& path, uint32_t size) {
    EnterCriticalSection(&Lock);
    ++Reads[path];
    LeaveCriticalSection(&Lock);
    if (path == "C:\\raises") throw std::runtime_error("cannot read");
    TContentCheck check;
    check.Opened = TContentCheck::TOpened::Yes;
    check.Crc = size * 3;
    return check;
  }
  std::map<std::string, int> Reads;

 private:
  CRITICAL_SECTION Lock;
};

TEST(ContentReadAheadTest, GivesEachFilesOwnCheckInTurnAndPassesOverTheRest) {
  for (const int threads : {0, 1, 4}) {
    TCountedReads reads;
    std::vector<TContentReadAhead::TFile> files;
    for (uint32_t i = 0; i < 300; ++i) files.push_back({"C:\\f" + std::to_string(i), i});
    files[150].Path = "C:\\raises";
    {
      TContentReadAhead ahead(
          files, [&](const std::string& path, uint32_t size) { return reads.Read(path, size); },
          threads, 8);
      for (size_t i = 0; i < 120; ++i) EXPECT_EQ(*ahead.Take(i).Crc, i * 3) << threads;
      EXPECT_EQ(*ahead.Take(140).Crc, 140u * 3) << threads;  // 120 to 139 passed over
      EXPECT_THROW(ahead.Take(150), std::runtime_error) << threads;
      EXPECT_EQ(ahead.Take(299).Opened, TContentCheck::TOpened::Yes) << threads;
    }
    for (const auto& [path, count] : reads.Reads) EXPECT_EQ(count, 1) << path << " " << threads;
    // Nothing is read beyond the window after the last file taken: 0 to 127, 140 to 147, 150 to
    // 157, and 299.
    EXPECT_LE(reads.Reads.size(), 128u + 8 + 8 + 1) << threads;
  }
}

// The real files: a check read ahead is the one reading then gives; a path given twice is read
// when it is asked for, since the run may write it in between.
TEST(ContentReadAheadTest, TheRunsFilesGiveTheSameDecisionsReadAheadOrNot) {
  char temp[MAX_PATH + 1];
  GetTempPathA(sizeof temp, temp);
  const std::string folder = std::string(temp) + "vantro-read-ahead\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  auto write = [&](const std::string& name, const std::string& content) {
    std::ofstream(folder + name, std::ios::binary) << content;
  };
  write("same.txt", "the package's copy");
  write("other.txt", "another copy, the same size");
  write("twice.txt", "first");
  const uint32_t same = UpdateCrc32(std::string("the package's copy"));
  const uint32_t other = UpdateCrc32(std::string("the package's copy, not this"));

  TWin32ExistingFiles existing;
  TWin32FileSystem system;
  TPackageReader package(system);
  const TUITexts texts;
  TExtractor extraction(package, texts);
  auto writer = std::make_unique<TFileWriter>(package, extraction, existing, texts, "");
  writer->ReadAhead({{folder + "same.txt", 18},
                     {folder + "other.txt", 27},
                     {folder + "twice.txt", 5},
                     {folder + "missing.txt", 3},
                     {folder + "twice.txt", 5}});
  TExistingFiles& files = writer->Files();
  EXPECT_TRUE(ExistingIsIdentical(files, folder + "same.txt", 18, same));
  EXPECT_FALSE(ExistingIsIdentical(files, folder + "other.txt", 27, other));
  EXPECT_EQ(*files.CheckContent(folder + "twice.txt", 5).Crc, UpdateCrc32(std::string("first")));
  write("twice.txt", "again");
  files.Written(folder + "twice.txt");
  EXPECT_EQ(*files.CheckContent(folder + "twice.txt", 5).Crc, UpdateCrc32(std::string("again")));
  EXPECT_EQ(files.CheckContent(folder + "missing.txt", 3).Opened, TContentCheck::TOpened::Missing);
  writer.reset();

  for (const char* name : {"same.txt", "other.txt", "twice.txt"})
    EXPECT_TRUE(DeleteFileA((folder + name).c_str())) << name;  // none is held open
  RemoveDirectoryA(folder.c_str());
}

}  // namespace
}  // namespace vantro
