#include <windows.h>
#include <gtest/gtest.h>

#include "../TempFolder.h"
#include "package/HeaderBlocks.h"
#include "package/PackageFile.h"
#include "package/unZLIB.h"
#include "package/win32/Win32FileSystem.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantro {
namespace {

TEST(Win32FileSystem, AMissingFileRaisesTheSystemsErrorCode) {
  testing::TTempFolder folder;
  TWin32FileSystem files;
  EXPECT_FALSE(files.FileExists(folder.File("missing.exe")));
  EXPECT_FALSE(files.FileExists(folder.Path.string()));  // a folder is no file
  try {
    files.OpenRead(folder.File("missing.exe"));
    FAIL();
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(error.Path, folder.File("missing.exe"));
  }
  try {
    files.OpenRead(folder.File("no folder\\missing.exe"));
    FAIL();
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(error.Path, folder.File("no folder\\missing.exe"));
  }
}

TEST(Win32FileSystem, ReadsAPackageAcrossVolumesWhileOthersMayWriteIt) {
  testing::TTempFolder folder;
  vantroit::TPackageWriter writer;
  writer.VolumeSize = 1024;
  writer.UITexts = "Win32";
  std::string content(5000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 2654435761u >> 13);
  writer.AddStoredFile(content);
  const vantroit::TPackageLayout layout = writer.Write(folder.File("SETUP.EXE"));
  // Another process holding the package open for writing does not stop the reader.
  const HANDLE other =
      CreateFileA(folder.File("SETUP.EXE").c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  TWin32FileSystem files;
  TPackageReader reader(files);
  reader.OpenPackage(folder.File("SETUP.EXE"));
  EXPECT_EQ(ReadHeaderBlocks(reader).UITexts.UIText(0), "Win32");
  reader.SeekPackage(layout.StoredFiles[0].Offset);
  TSetupDataFileStream source(reader);
  source.Remaining = reader.ReadInt32();
  TDecompressionStream stream(source);
  std::string out(6000, '\0');
  out.resize(static_cast<size_t>(stream.Read(out.data(), 6000)));
  EXPECT_EQ(out, content);
  EXPECT_GE(reader.CurrentVolume, 2);
  CloseHandle(other);
}

}  // namespace
}  // namespace vantro
