// Extraction against real files in the Wine prefix, on packages made with the package writer:
// support files by the extractor, stored files by the installation run's file writer.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "install/win32/ExistingFiles.h"
#include "install/win32/FileWriter.h"
#include "model/Folders.h"
#include "package/ExtractionRules.h"
#include "package/win32/Extraction.h"
#include "package/win32/FileOps.h"
#include "package/win32/Win32FileSystem.h"
#include "shared/Exceptions.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"
#include "support/PendingRenames.h"
#include "support/ScratchFiles.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantro {
namespace {

using vantro::test::ReadAll;
using vantro::test::WriteAll;

using vantroit::TPackageWriter;
using vantroit::TSupportFileRole;

std::string ShortPathOf(const std::string& path) {
  char buffer[261];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  return length && length < sizeof buffer ? std::string(buffer, length) : path;
}

bool Exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A table of 75 lines, with the extraction messages and the volume prompt in it.
std::string TextTable() {
  std::string table;
  for (int i = 0; i < 75; ++i) {
    std::string line = "text " + std::to_string(i);
    if (i == 50) line = "Please insert disk %d.";
    if (i == 70) line = "Setup cannot go on.";
    if (i == 72) line = "%s could not be read from the package; ask %s.";
    if (i == 73) line = "%s could not be written.";
    if (i == 74) line = "The folder %s could not be created.";
    table += line + "\r\n";
  }
  return table;
}

class ExtractionTest : public testing::Test {
 protected:
  void SetUp() override {
    Folder = DetermineTempFolder() + "vantro-extract-" +
             testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    Clear(Folder);
    CreateDirectoryA(Folder.c_str(), nullptr);
    CreateDirectoryA((Folder + "temp").c_str(), nullptr);
    Writer.UITexts = TextTable();
    Writer.Script.ProductName = "Quill";
    Writer.Script.ReleaseDate = "46376";
  }
  void TearDown() override {
    StoredWriter.reset();  // every file it wrote is closed
    Clear(Folder);
  }

  static void Clear(const std::string& folder) {
    WIN32_FIND_DATAA data;
    for (const char* sub : {"temp\\", "target\\", ""}) {
      const std::string at = folder + sub;
      HANDLE find = FindFirstFileA((at + "*").c_str(), &data);
      if (find == INVALID_HANDLE_VALUE) continue;
      do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          DeleteFileA((at + data.cFileName).c_str());
      } while (FindNextFileA(find, &data));
      FindClose(find);
      RemoveDirectoryA(at.c_str());
    }
  }

  // Writes the package, opens it and reads its header blocks, as the setup window does.
  void Open() {
    Layout = Writer.Write(Folder + "SETUP.PKG");
    Package.OpenPackage(Folder + "SETUP.PKG");
    Header = ReadHeaderBlocks(Package);
    Package.SetVolumePrompt(&Header.UITexts, [this](const std::string& text) {
      Prompts.push_back(text);
      if (OnPrompt) OnPrompt();
      return true;
    });
    Extractor = std::make_unique<TExtractor>(Package, Header.UITexts);
    Extractor->TempFolder = Folder + "temp\\";
    Extractor->PublisherLine = "Bexlow (http://bexlow.example)";
  }

  // The installation run's writer of stored files, made at the first use with the WinInitPath of
  // then.
  TFileWriter& FileWriter() {
    if (!StoredWriter)
      StoredWriter =
          std::make_unique<TFileWriter>(Package, *Extractor, Existing, Header.UITexts, WinInitPath);
    return *StoredWriter;
  }

  // Streams the stored file to target; gives the path written, settled.
  std::string ExtractStored(int index, const std::string& target,
                            std::vector<int32_t>* pieces = nullptr) {
    Package.SeekPackage(Layout.StoredFiles.at(index).Offset);
    const std::string written = FileWriter().ExtractStoredFile(target, [pieces](int32_t count) {
      if (pieces) pieces->push_back(count);
    });
    FileWriter().Settle(written);
    return written;
  }

  std::string Folder;
  TPackageWriter Writer;
  vantroit::TPackageLayout Layout;
  TWin32FileSystem Files;
  TPackageReader Package{Files};
  THeaderBlocks Header;
  std::unique_ptr<TExtractor> Extractor;
  std::string WinInitPath;  // as the system folders give it; empty before they are known
  std::vector<std::string> Prompts;
  std::function<void()> OnPrompt;
  TWin32ExistingFiles Existing;
  std::unique_ptr<TFileWriter> StoredWriter;
};

TEST_F(ExtractionTest, SupportFilesGoToTheTemporaryFolderUnderUniqueNames) {
  Writer.Script.IconFile = "setup.ico";
  Writer.Script.ReadmeFile = "license.txt";
  Writer.Script.LicenseFile = "license.txt";
  Writer.Script.SupportDllFile = "SUPPORT";
  Writer.SetSupportFile(TSupportFileRole::Icon, "icon bytes");
  Writer.SetSupportFile(TSupportFileRole::Readme, "the readme");
  Writer.SetSupportFile(TSupportFileRole::License, "the licence");
  Writer.SetSupportFile(TSupportFileRole::SupportDll, std::string(100000, 'd'));
  Open();
  // An unrelated file holds the icon's name: it is left alone.
  WriteAll(Folder + "temp\\setup.ico", "someone else's");
  WriteAll(Folder + "temp\\SUPPORT", "someone else's too");

  EXPECT_EQ(Extractor->ExtractSupportFile("setup.ico"), 0);
  EXPECT_EQ(Extractor->ExtractSupportFile("license.txt"), 1);
  EXPECT_EQ(Extractor->ExtractSupportFile("license.txt"), 2);
  EXPECT_EQ(Extractor->ExtractSupportFile("SUPPORT"), 3);
  const std::string temp = Folder + "temp\\";
  EXPECT_EQ(Extractor->ExtractedNames,
            (std::vector<std::string>{"setup.ico", "license.txt", "license.txt", "SUPPORT"}));
  EXPECT_EQ(Extractor->ExtractedPaths,
            (std::vector<std::string>{temp + "setup2.ico", temp + "license.txt",
                                      temp + "license2.txt", temp + "SUPPORT2"}));
  EXPECT_EQ(ReadAll(temp + "setup2.ico"), "icon bytes");
  EXPECT_EQ(ReadAll(temp + "license.txt"), "the readme");
  EXPECT_EQ(ReadAll(temp + "license2.txt"), "the licence");
  EXPECT_EQ(ReadAll(temp + "SUPPORT2"), std::string(100000, 'd'));
  EXPECT_EQ(ReadAll(temp + "setup.ico"), "someone else's");

  // At exit every extracted file goes, the last one first; others stay.
  HANDLE watch = CreateFileA(
      temp.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(watch, INVALID_HANDLE_VALUE);
  TFileHandle watchOwner(watch);
  TFileHandle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  alignas(DWORD) char changes[4096];
  OVERLAPPED overlapped{};
  overlapped.hEvent = event.Get();
  auto watchForChanges = [&] {
    ResetEvent(event.Get());
    return ReadDirectoryChangesW(watch, changes, sizeof changes, FALSE,
                                 FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped, nullptr);
  };
  ASSERT_TRUE(watchForChanges());
  Extractor->DeleteExtractedFiles();
  // The system hands the changes over in one or more batches, in the order they happened.
  std::vector<std::wstring> removed;
  while (removed.size() < 4 && WaitForSingleObject(event.Get(), 5000) == WAIT_OBJECT_0) {
    DWORD bytes = 0;
    ASSERT_TRUE(GetOverlappedResult(watch, &overlapped, &bytes, FALSE));
    for (auto* info = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(changes); bytes > 0;
         info = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(reinterpret_cast<char*>(info) +
                                                           info->NextEntryOffset)) {
      if (info->Action == FILE_ACTION_REMOVED)
        removed.emplace_back(info->FileName, info->FileNameLength / sizeof(WCHAR));
      if (info->NextEntryOffset == 0) break;
    }
    ASSERT_TRUE(watchForChanges());
  }
  CancelIo(watch);
  EXPECT_EQ(removed, (std::vector<std::wstring>{L"SUPPORT2", L"license2.txt", L"license.txt",
                                                L"setup2.ico"}));
  EXPECT_FALSE(Exists(temp + "license.txt"));
  EXPECT_TRUE(Exists(temp + "setup.ico"));
  EXPECT_TRUE(Exists(temp + "SUPPORT"));
}

TEST_F(ExtractionTest, ASupportFileThatCannotBeExtractedIsReportedAndStillRecorded) {
  Writer.Script.ReadmeFile = "readme.txt";
  Writer.SetSupportFile(TSupportFileRole::Readme, std::string(5000, 'r'));
  Writer.Write(Folder + "SETUP.PKG");
  // Damage the readme's zlib stream: the last bytes of the header area.
  std::string bytes = ReadAll(Folder + "SETUP.PKG");
  for (size_t i = bytes.size() - 12; i < bytes.size() - 4; ++i) bytes[i] ^= 0x55;
  WriteAll(Folder + "SETUP.PKG", bytes);
  Package.OpenPackage(Folder + "SETUP.PKG");
  Header = ReadHeaderBlocks(Package);
  TExtractor extractor(Package, Header.UITexts);
  extractor.TempFolder = Folder + "temp\\";
  try {
    extractor.ExtractSupportFile("readme.txt");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), "An error occurred while trying to extract " + Folder +
                                   "temp\\readme.txt from the setup package:\rerror");
  }
  EXPECT_EQ(extractor.ExtractedPaths, std::vector<std::string>{Folder + "temp\\readme.txt"});
  extractor.DeleteExtractedFiles();
  EXPECT_FALSE(Exists(Folder + "temp\\readme.txt"));
}

TEST_F(ExtractionTest, ASupportFileIsFoundByItsKindOnceItIsWhole) {
  Writer.Script.IconFile = "setup.ico";
  Writer.Script.ReadmeFile = "readme.txt";
  Writer.SetSupportFile(TSupportFileRole::Icon, "icon bytes");
  Writer.SetSupportFile(TSupportFileRole::Readme, std::string(5000, 'r'));
  Writer.Write(Folder + "SETUP.PKG");
  // Damage the readme, the last support file.
  std::string bytes = ReadAll(Folder + "SETUP.PKG");
  for (size_t i = bytes.size() - 12; i < bytes.size() - 4; ++i) bytes[i] ^= 0x55;
  WriteAll(Folder + "SETUP.PKG", bytes);
  Package.OpenPackage(Folder + "SETUP.PKG");
  Header = ReadHeaderBlocks(Package);
  TExtractor extractor(Package, Header.UITexts);
  extractor.TempFolder = Folder + "temp\\";

  EXPECT_EQ(extractor.ExtractSupportFile(TSupportFile::Icon, "setup.ico"), 0);
  EXPECT_THROW(extractor.ExtractSupportFile(TSupportFile::Readme, "readme.txt"), Exception);
  ASSERT_NE(extractor.ExtractedSupportFile(TSupportFile::Icon), nullptr);
  EXPECT_EQ(*extractor.ExtractedSupportFile(TSupportFile::Icon), Folder + "temp\\setup.ico");
  // The broken readme is recorded, to be deleted, but not found as the readme.
  EXPECT_EQ(extractor.ExtractedPaths.size(), 2u);
  EXPECT_EQ(extractor.ExtractedSupportFile(TSupportFile::Readme), nullptr);
  EXPECT_EQ(extractor.ExtractedSupportFile(TSupportFile::License), nullptr);
  extractor.DeleteExtractedFiles();
}

TEST_F(ExtractionTest, StoredFilesStreamInPiecesOf64KB) {
  const std::string big = RandomBytes(200000, 1) + std::string(300000, 'z');
  Writer.AddStoredFile(big);
  Writer.AddStoredFile("");
  Open();
  std::vector<int32_t> pieces;
  EXPECT_EQ(ExtractStored(0, Folder + "big.bin", &pieces), Folder + "big.bin");
  EXPECT_EQ(ReadAll(Folder + "big.bin"), big);
  int64_t total = 0;
  for (int32_t piece : pieces) {
    EXPECT_LE(piece, 65536);
    total += piece;
  }
  EXPECT_EQ(total, int64_t(big.size()));
  EXPECT_GE(pieces.size(), 8u);

  WriteAll(Folder + "empty.txt", "old content");
  EXPECT_EQ(ExtractStored(1, Folder + "empty.txt"), Folder + "empty.txt");
  EXPECT_TRUE(Exists(Folder + "empty.txt"));
  EXPECT_EQ(ReadAll(Folder + "empty.txt"), "");
}

// Whether no handle to the file is open any more: only then does it open for us alone.
bool OpensForUsAlone(const std::string& path) {
  const TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return bool(file);
}

// Files written under their own name are closed on the writer's closing thread, each once its
// path is settled; the one that replaces a file already there is closed, and in place, before the
// extraction returns.
TEST_F(ExtractionTest, TheFilesWrittenAreWholeAndClosedOnceTheirPathIsSettled) {
  const std::string big = RandomBytes(300000, 3), small = "small file";
  Writer.AddStoredFile(big);
  Writer.AddStoredFile(small);
  Open();
  auto extract = [this](int index, const std::string& target) {
    Package.SeekPackage(Layout.StoredFiles.at(index).Offset);
    return FileWriter().ExtractStoredFile(target);
  };
  EXPECT_EQ(extract(0, Folder + "big.bin"), Folder + "big.bin");
  EXPECT_EQ(extract(1, Folder + "small.txt"), Folder + "small.txt");
  for (const auto& [name, content] : {std::pair{"big.bin", big}, {"small.txt", small}}) {
    FileWriter().Settle(Folder + name);
    EXPECT_TRUE(OpensForUsAlone(Folder + name)) << name;
    EXPECT_EQ(ReadAll(Folder + name), content) << name;
  }
  EXPECT_EQ(extract(0, Folder + "small.txt"), Folder + "small.txt");
  EXPECT_TRUE(OpensForUsAlone(Folder + "small.txt"));
  EXPECT_EQ(ReadAll(Folder + "small.txt"), big);
}

// More files than it keeps waiting, and some still waiting when it goes: every one is closed.
TEST_F(ExtractionTest, TheWriterClosesEveryFileItWroteWhenItGoes) {
  Writer.AddStoredFile("a small file");
  Open();
  std::vector<std::string> paths;
  for (int i = 0; i < 600; ++i) {
    paths.push_back(Folder + std::to_string(i) + ".txt");
    Package.SeekPackage(Layout.StoredFiles[0].Offset);
    ASSERT_EQ(FileWriter().ExtractStoredFile(paths.back(), {}, std::nullopt, true), paths.back());
  }
  StoredWriter.reset();
  for (const std::string& path : paths) {
    EXPECT_TRUE(OpensForUsAlone(path)) << path;
    DeleteFileA(path.c_str());
  }
}

TEST_F(ExtractionTest, AStoredFileRunsAcrossVolumesAndAMissingOneIsAskedFor) {
  Writer.VolumeSize = 30000;
  const std::string content = RandomBytes(100000, 2);
  Writer.AddStoredFile(content);
  Open();
  // Volumes 3 and 4 are missing at first; each prompt brings back one, the second only after
  // being asked for twice.
  ASSERT_TRUE(MoveFileA((Folder + "SETUP.003").c_str(), (Folder + "hidden.003").c_str()));
  ASSERT_TRUE(MoveFileA((Folder + "SETUP.004").c_str(), (Folder + "hidden.004").c_str()));
  OnPrompt = [this] {
    if (Prompts.size() == 1)
      MoveFileA((Folder + "hidden.003").c_str(), (Folder + "SETUP.003").c_str());
    if (Prompts.size() == 3)
      MoveFileA((Folder + "hidden.004").c_str(), (Folder + "SETUP.004").c_str());
  };
  EXPECT_EQ(ExtractStored(0, Folder + "spanned.bin"), Folder + "spanned.bin");
  EXPECT_EQ(ReadAll(Folder + "spanned.bin"), content);
  EXPECT_EQ(Prompts, (std::vector<std::string>{"Please insert disk 3.\r\rSETUP.003",
                                               "Please insert disk 4.\r\rSETUP.004",
                                               "Please insert disk 4.\r\rSETUP.004"}));
}

TEST_F(ExtractionTest, ATargetInUseGetsAVtrFileThatReplacesItAtRestart) {
  Writer.AddStoredFile("new library");
  Open();
  const std::string target = Folder + "library.dll";
  WriteAll(target, "old library");
  TFileHandle inUse(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(inUse);
  const std::string actual = ExtractStored(0, target);
  EXPECT_NE(actual, target);
  EXPECT_EQ(actual.substr(0, Folder.size() + 3), Folder + "vtr");
  EXPECT_EQ(ReadAll(actual), "new library");
  EXPECT_EQ(ReadAll(target), "old library");
}

// The files in the folder whose names begin "vtr".
std::vector<std::string> VtrFiles(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  const HANDLE find = FindFirstFileA((folder + "vtr*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileA(find, &found));
  FindClose(find);
  return names;
}

// The files the system is to move over target at the next restart, in its form ("\??\C:\...").
std::vector<std::string> ScheduledOver(const std::string& target) {
  const std::vector<std::string> texts = testsupport::PendingRenameTexts();
  std::vector<std::string> sources;
  for (size_t i = 0; i + 1 < texts.size(); i += 2)
    if (texts[i + 1] == "!\\??\\" + ShortPathOf(target)) sources.push_back(texts[i]);
  return sources;
}

// A file that cannot be written to the "vtr" name that replaces its target at the restart leaves
// no such file and nothing scheduled: the restart must not put an empty or partial file in place
// of the user's. A support file (copied from its extracted copy) and a stored file alike.
TEST_F(ExtractionTest, AFileForTheRestartIsScheduledOnlyOnceItIsWhole) {
  Writer.Script.ReadmeFile = "readme.txt";
  Writer.SetSupportFile(TSupportFileRole::Readme, "the new readme");
  Writer.AddStoredFile(RandomBytes(150000, 4));
  Open();
  ASSERT_EQ(Extractor->ExtractSupportFile("readme.txt"), 0);
  const std::string target = Folder + "readme.txt";
  WriteAll(target, "the user's readme");
  TFileHandle inUse(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(inUse);
  TFileWriter::TFile support;
  support.Target = target;
  support.Number = 0;  // Offset -1: copied from the extracted copy
  {
    // The extracted copy cannot be read: neither copy succeeds.
    const TFileHandle locked(CreateFileA(Extractor->ExtractedPaths.at(0).c_str(), GENERIC_READ, 0,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    EXPECT_THROW(FileWriter().InstallFile(support, {}, {}), EInOutError);
  }
  EXPECT_EQ(VtrFiles(Folder), std::vector<std::string>{});
  EXPECT_EQ(ScheduledOver(target), std::vector<std::string>{});

  // The stored file's writing fails part-way (the listing had not seen the file in use).
  Package.SeekPackage(Layout.StoredFiles.at(0).Offset);
  EXPECT_THROW(FileWriter().ExtractStoredFile(
                   target, [](int32_t) { throw EInOutError(ERROR_DISK_FULL); }, std::nullopt, true),
               Exception);
  EXPECT_EQ(VtrFiles(Folder), std::vector<std::string>{});
  EXPECT_EQ(ScheduledOver(target), std::vector<std::string>{});

  // Once the copy can be read, it waits beside the target under its "vtr" name.
  const TFileWriter::TPlaced placed = FileWriter().InstallFile(support, {}, {});
  EXPECT_EQ(placed.Step, TFileStep::CopyAtRestart);
  FileWriter().Settle(placed.Written);
  EXPECT_EQ(ReadAll(placed.Written), "the new readme");
  EXPECT_EQ(ScheduledOver(target),
            std::vector<std::string>{"\\??\\" + ShortPathOf(placed.Written)});
  inUse.Reset();
  EXPECT_EQ(ReadAll(target), "the user's readme");
}

BOOL WINAPI NoDelayedMoves(LPCSTR, LPCSTR, DWORD) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

// The system folders as a machine whose Windows folder is the test's folder gives them.
class TFolderAsWindows : public TSystemFolderSource {
 public:
  explicit TFolderAsWindows(std::string folder) : Folder(std::move(folder)) {}
  std::string WindowsDirectory() const override { return Folder; }
  std::string SystemDirectory() const override { return Folder + "\\System"; }
  std::unique_ptr<TKey> OpenKey(TRoot, const std::string&) const override { return nullptr; }

 private:
  std::string Folder;
};

// Without the delayed-move service the replacement goes into the "Rename" section of the
// WININIT.INI that the system-folder step found, the one path the setup holds.
TEST_F(ExtractionTest, ATargetInUseIsReplacedThroughTheSystemFoldersWinInitFile) {
  Writer.AddStoredFile("new library");
  Open();
  WinInitPath = DetermineSystemFolders(TFolderAsWindows(StripBackslash(Folder))).WinInitPath;
  ASSERT_EQ(WinInitPath, Folder + "WININIT.INI");
  const std::string target = Folder + "library.dll";
  WriteAll(target, "old library");
  TFileHandle inUse(CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(inUse);
  OverrideMoveFileEx(NoDelayedMoves);
  const std::string actual = ExtractStored(0, target);
  OverrideMoveFileEx(nullptr);
  char line[MAX_PATH] = {};
  GetPrivateProfileStringA("Rename", ShortPathOf(target).c_str(), "", line, sizeof line,
                           WinInitPath.c_str());
  EXPECT_EQ(std::string(line), ShortPathOf(actual));
  EXPECT_EQ(ReadAll(actual), "new library");
}

// The file is large enough to be inflated ahead of its writing.
TEST_F(ExtractionTest, StoredFileErrorsCarryTheirUITexts) {
  const std::string content = RandomBytes(150000, 3);
  Writer.AddStoredFile(content);
  Open();
  // Writing, or reporting progress, fails: UI text 73 with the target path.
  Package.SeekPackage(Layout.StoredFiles[0].Offset);
  try {
    FileWriter().ExtractStoredFile(Folder + "out.bin",
                                   [](int32_t) { throw EInOutError(ERROR_DISK_FULL); });
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(), Folder + "out.bin could not be written.\r\rSetup cannot go on.");
  }
  EXPECT_FALSE(Exists(Folder + "out.bin")) << "a part of the file was left";
  // A package cut off in the middle of the file: UI text 72 with the file name and publisher.
  Package.ClosePackage();
  std::string bytes = ReadAll(Folder + "SETUP.PKG");
  bytes.resize(bytes.size() - 40000);
  WriteAll(Folder + "SETUP.PKG", bytes);
  Package.OpenPackage(Folder + "SETUP.PKG");
  Package.SeekPackage(Layout.StoredFiles[0].Offset);
  try {
    FileWriter().ExtractStoredFile(Folder + "out.bin");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(),
              "out.bin could not be read from the package; ask Bexlow (http://bexlow.example)."
              "\r\rSetup cannot go on.");
  }
  EXPECT_FALSE(Exists(Folder + "out.bin")) << "a part of the file was left";
  // A target whose folder does not exist would not be there at the restart either: UI text 73
  // with the target path now, and nothing waits for the restart.
  Package.SeekPackage(Layout.StoredFiles[0].Offset);
  try {
    FileWriter().ExtractStoredFile(Folder + "no folder\\out.bin");
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.Message(),
              Folder + "no folder\\out.bin could not be written.\r\rSetup cannot go on.");
  }
}

}  // namespace
}  // namespace vantro
