#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "package/HeaderBlocks.h"
#include "package/PackageFile.h"
#include "package/unZLIB.h"
#include "support/DoubleByteRules.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantro {
namespace {

using testing::TTempFolder;
using vantroit::TPackageLayout;
using vantroit::TPackageWriter;

TEST(VolumeName, ReplacesOrAppendsTheNumberedExtension) {
  const struct {
    const char* path;
    int volume;
    const char* name;
  } cases[] = {
      {"C:\\Temp\\SETUP.EXE", 1, "C:\\Temp\\SETUP.EXE"},
      {"C:\\Temp\\SETUP.EXE", 2, "C:\\Temp\\SETUP.002"},
      {"C:\\Temp\\SETUP.EXE", 12, "C:\\Temp\\SETUP.012"},
      {"C:\\Temp\\SETUP.EXE", 1000, "C:\\Temp\\SETUP.1000"},
      {"C:\\Temp\\SETUP", 2, "C:\\Temp\\SETUP.002"},
      {"C:\\My.Files\\SETUP", 3, "C:\\My.Files\\SETUP.003"},
      {"/tmp/my.files/setup", 3, "/tmp/my.files/setup.003"},
      {"setup.tar.pkg", 2, "setup.tar.002"},
  };
  for (const auto& c : cases) EXPECT_EQ(VolumeName(c.path, c.volume), c.name) << c.path;
}

// In a double-byte code page a trail byte is neither a folder separator nor the extension's ".".
TEST(VolumeName, SkipsTrailBytesOfDoubleByteCharacters) {
  const struct {
    const char* path;
    const char* western;
    const char* doubleByte;
  } cases[] = {
      {"C:\\Temp\\A.B\x95\\C", "C:\\Temp\\A.B\x95\\C.002", "C:\\Temp\\A.002"},
      {"C:\\Temp\\SETUP\x95.X", "C:\\Temp\\SETUP\x95.002", "C:\\Temp\\SETUP\x95.X.002"},
      {"C:\\\x95\\.EXE", "C:\\\x95\\.002", "C:\\\x95\\.002"},
  };
  for (const auto& c : cases) EXPECT_EQ(VolumeName(c.path, 2), c.western) << c.path;
  const testsupport::TDoubleByteRules doubleByte;
  SetAnsiRules(&doubleByte);
  for (const auto& c : cases) EXPECT_EQ(VolumeName(c.path, 2), c.doubleByte) << c.path;
  SetAnsiRules(nullptr);
}

// A stored file of about 2.5 volumes of 4 KB compressed data (incompressible bytes).
std::string NoisyContent(size_t size) {
  std::string data(size, '\0');
  uint32_t x = 12345;
  for (char& c : data) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return data;
}

// Reads the stored file at offset the way the extraction does: size, then the streams.
std::string Extract(TPackageReader& reader, int32_t offset) {
  reader.SeekPackage(offset);
  TSetupDataFileStream source(reader);
  source.Remaining = reader.ReadInt32();
  TDecompressionStream stream(source);
  std::string out;
  char buffer[65536];
  for (int32_t got; (got = stream.Read(buffer, sizeof buffer)) > 0;) out.append(buffer, got);
  return out;
}

class PackageVolumes : public ::testing::Test {
 protected:
  void SetUp() override {
    writer.VolumeSize = 4096;
    writer.UITexts = std::string(50, '\n') + "Please insert disk %d\n";
    writer.CompressionLevel = 1;
    first = NoisyContent(10000);
    second = NoisyContent(300);
    writer.AddStoredFile(first);
    writer.AddStoredFile(second);
    layout = writer.Write(folder.File("SETUP.EXE"));
    // Volumes 2 and up go elsewhere until the prompt asks for them.
    for (int volume = 2; std::filesystem::exists(folder.File(Name(volume))); ++volume) {
      std::filesystem::rename(folder.File(Name(volume)), folder.File("away-" + Name(volume)));
      ++volumeCount;
    }
    reader.OpenPackage(folder.File("SETUP.EXE"));
    header = ReadHeaderBlocks(reader);
    reader.SetVolumePrompt(&header.UITexts, [this](const std::string& text) {
      prompts.push_back(text);
      const std::string asked = text.substr(0, text.find("\r\r"));
      const int volume = std::stoi(asked.substr(asked.rfind(' ') + 1));
      // Volume 2 is "inserted" at once; for volume 3 the user first answers without it.
      if (volume != 3 || (prompts.size() >= 2 && prompts.back() == prompts[prompts.size() - 2]))
        std::filesystem::rename(folder.File("away-" + Name(volume)), folder.File(Name(volume)));
      return true;
    });
  }
  static std::string Name(int volume) { return VolumeName("SETUP.EXE", volume); }
  void InsertAllVolumes() {
    for (int volume = 2; volume <= volumeCount; ++volume)
      std::filesystem::rename(folder.File("away-" + Name(volume)), folder.File(Name(volume)));
  }

  TTempFolder folder;
  TPackageWriter writer;
  TPackageLayout layout;
  std::string first, second;
  int volumeCount = 1;
  TStdioFileSystem files;
  TPackageReader reader{files};
  THeaderBlocks header;
  std::vector<std::string> prompts;
};

TEST_F(PackageVolumes, AFileOverTwoBoundariesPromptsUntilEachMissingVolumeIsThere) {
  ASSERT_GE(volumeCount, 3);
  EXPECT_LT(layout.StoredFiles[0].Offset, 4096);
  EXPECT_EQ(Extract(reader, layout.StoredFiles[0].Offset), first);
  // The package's text, then the name of the volume's file.
  EXPECT_EQ(prompts, (std::vector<std::string>{"Please insert disk 2\r\rSETUP.002",
                                               "Please insert disk 3\r\rSETUP.003",
                                               "Please insert disk 3\r\rSETUP.003"}));
  EXPECT_EQ(reader.CurrentVolume, 3);
}

// Cancel gives up: the read ends with the run's own abort, and the volume is not asked again.
TEST_F(PackageVolumes, CancelAtTheMissingVolumeAbortsTheReading) {
  int asked = 0;
  reader.SetVolumePrompt(&header.UITexts, [&](const std::string&) {
    ++asked;
    return false;
  });
  EXPECT_THROW(Extract(reader, layout.StoredFiles[0].Offset), EAbortRun);
  EXPECT_EQ(asked, 1);
}

TEST_F(PackageVolumes, GoingBackToVolumeOneReopensThePackagePathItself) {
  InsertAllVolumes();
  EXPECT_EQ(Extract(reader, layout.StoredFiles[1].Offset), second);
  EXPECT_EQ(reader.CurrentVolume, volumeCount);
  // Volume 1 has no numbered name: a prompt would show that one was looked for.
  EXPECT_EQ(Extract(reader, layout.StoredFiles[0].Offset), first);
  EXPECT_TRUE(prompts.empty());
}

TEST_F(PackageVolumes, AReadEndingAtAVolumeEndOpensTheNextVolumeOnlyWithTheNextRead) {
  InsertAllVolumes();
  reader.SeekPackage(layout.StoredFiles[0].Offset);
  TSetupDataFileStream source(reader);
  source.Remaining = reader.ReadInt32();
  const int32_t toBoundary = static_cast<int32_t>(4096 - reader.FilePosition());
  std::string buffer(5000, '\0');
  EXPECT_EQ(source.Read(buffer.data(), toBoundary), toBoundary);
  EXPECT_EQ(reader.CurrentVolume, 1);
  EXPECT_EQ(source.Read(buffer.data(), 1), 1);
  EXPECT_EQ(reader.CurrentVolume, 2);
  EXPECT_EQ(reader.FilePosition(), 1);
  EXPECT_EQ(source.Seek(0, TSeekOrigin::Current), toBoundary + 1);
  EXPECT_EQ(source.Position, toBoundary + 1);
  EXPECT_EQ(source.Remaining, layout.StoredFiles[0].CompressedSize - toBoundary - 1);
}

TEST_F(PackageVolumes, AVolumeShorterThanItsShareIsAReadErrorNotAPromptForMore) {
  InsertAllVolumes();
  std::filesystem::resize_file(folder.File(Name(2)), 1000);
  try {
    Extract(reader, layout.StoredFiles[0].Offset);
    FAIL();
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.ErrorCode, 100);
  }
  EXPECT_TRUE(prompts.empty());
}

TEST(PackageFile, VolumeSizeZeroOrNegativeMeansOneFile) {
  for (const int32_t volumeSize : {0, -1, INT32_MIN}) {
    TPackageWriter writer;
    writer.VolumeSize = volumeSize;
    writer.UITexts = "caption";
    const std::string content = NoisyContent(70000);
    writer.AddStoredFile("small");
    writer.AddStoredFile(content);
    TPackageLayout layout;
    const auto volumes = writer.WriteToMemory(&layout);
    ASSERT_EQ(volumes.size(), 1u);
    TMemoryFileSystem files;
    files.Files["p.exe"] = volumes[0];
    TPackageReader reader(files);
    reader.OpenPackage("p.exe");
    EXPECT_EQ(reader.DataStart, 148);
    EXPECT_EQ(reader.VolumeSize, volumeSize);
    EXPECT_EQ(reader.CurrentVolume, 1);
    EXPECT_EQ(ReadHeaderBlocks(reader).UITexts.UIText(0), "caption");
    EXPECT_EQ(Extract(reader, layout.StoredFiles[1].Offset), content);
    EXPECT_EQ(Extract(reader, layout.StoredFiles[0].Offset), "small");
  }
}

TEST(PackageFile, MissingOrShortFilesRaiseInOutErrorsWithTheirCodes) {
  TMemoryFileSystem files;
  TPackageReader reader(files);
  try {
    reader.OpenPackage("missing.exe");
    FAIL();
  } catch (const EInOutError& error) {
    EXPECT_TRUE(error.Is(TInOutCode::FileNotFound));
    EXPECT_EQ(error.Path, "missing.exe");
  }
  TStdioFileSystem disk;
  try {
    disk.OpenRead("/no such folder/missing.exe");
    FAIL();
  } catch (const EInOutError& error) {
    EXPECT_EQ(error.Message(), "File not found");
    EXPECT_EQ(error.Path, "/no such folder/missing.exe");
  }
  files.Files["short.exe"] = std::string(146, 'x');
  try {
    reader.OpenPackage("short.exe");
    FAIL();
  } catch (const EInOutError& error) {
    EXPECT_TRUE(error.Is(TInOutCode::ReadBeyondEndOfFile));
  }
}

TEST(SetupDataFileStream, AllowsOnlyThePositionQuery) {
  TMemoryFileSystem files;
  TPackageReader reader(files);
  TSetupDataFileStream stream(reader);
  EXPECT_EQ(stream.Seek(0, TSeekOrigin::Current), 0);
  EXPECT_EQ(stream.Read(nullptr, 10), 0);  // Remaining is 0: nothing to deliver
  for (const auto& [offset, origin] : {std::pair{int64_t(0), TSeekOrigin::Beginning},
                                       {1, TSeekOrigin::Current},
                                       {0, TSeekOrigin::End}}) {
    try {
      stream.Seek(offset, origin);
      ADD_FAILURE();
    } catch (const EStreamError& error) {
      EXPECT_STREQ(error.what(), "Invalid stream operation");
    }
  }
  EXPECT_THROW(stream.Write("x", 1), EStreamError);
}

}  // namespace
}  // namespace vantro
