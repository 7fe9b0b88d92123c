#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "TempFolder.h"
#include "package/CrcUnit.h"
#include "package/HeaderBlocks.h"
#include "package/PackageFile.h"
#include "package/unZLIB.h"
#include "shared/ByteWriter.h"
#include "vantroit/writer/Interrupt.h"
#include "vantroit/writer/PackageLimits.h"
#include "vantroit/writer/PackageWriter.h"

namespace vantro {
namespace {

using vantroit::TCatalogSection;
using vantroit::TPackageLayout;
using vantroit::TPackageWriter;
using vantroit::TStoredFileInfo;
using vantroit::TSupportFileRole;

// Stored file i: i * 977 bytes that barely compress, so the files span several volumes.
std::string StoredContent(size_t i) {
  std::string data(i * 977, '\0');
  uint32_t x = static_cast<uint32_t>(i) + 1;
  for (char& c : data) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return data;
}

TBackgroundRecord SampleBackground() {
  TBackgroundRecord record;
  record.BackColorTop = 0x00800000;
  record.BackColorBottom = 0x00000080;
  record.TopShadowColor = 0x00101010;
  record.BottomShadowColor = 0x00FFFFFF;
  record.ImageTransparent = 1;
  record.TopShadow = 1;
  record.TopFont = {"Times New Roman", 0x00FFFFFF, 24,
                    TFontDescription::Bold | TFontDescription::Italic};
  record.BottomFont = {std::string(31, 'W'), 0x0000FFFF, 255, TFontDescription::StrikeOut};
  return record;
}

// A section holding the stored files' offsets, as the file table does.
class TOffsetSection final : public TCatalogSection {
 public:
  std::string Encode(const TPackageLayout& layout) const override {
    std::string out;
    vantro::AppendByte(out, static_cast<uint8_t>(layout.SupportFileCount));
    for (const auto& file : layout.StoredFiles) vantro::AppendInt32(out, file.Offset);
    return out;
  }
};

TPackageWriter SampleWriter(int32_t volumeSize) {
  TPackageWriter writer;
  writer.Prefix = "MZ any program";
  writer.DataGap = 3;
  writer.VolumeSize = volumeSize;
  writer.UITexts = "Setup of %s\r\nBy\r\n";
  writer.Script.PublisherName = "Bexlow";
  writer.Script.ProductName = "Vantro \xE9";
  writer.Script.ReleaseDate = "46000";
  writer.Script.ReadmeFile = "readme.txt";
  writer.Script.LicenseFile = "license.txt";
  writer.Script.AppFolder = "%PROGRAMFILES%\\Vantro";
  writer.Script.BackImageFile = "back.bmp";
  writer.Script.TopCaption = "Top & more";
  writer.Script.IdentityFlags = 9;
  writer.PaintGradient = 1;
  writer.UseBackground = 1;
  writer.BackgroundRecord = SampleBackground();
  writer.SetSupportFile(TSupportFileRole::Readme, "Read me\r\n");
  writer.SetSupportFile(TSupportFileRole::License, "");
  writer.SetSupportFile(TSupportFileRole::BackImage, std::string("BM\0\0", 4));
  writer.AddCatalogSection(std::string("\x02\xFF", 2));
  writer.AddCatalogSection(std::make_unique<TOffsetSection>());
  for (size_t i = 0; i < 6; ++i) writer.AddStoredFile(StoredContent(i));
  return writer;
}

TEST(PackageWriter, WritesWhatTheReadersRead) {
  for (const int32_t volumeSize : {0, 1500}) {
    TPackageWriter writer = SampleWriter(volumeSize);
    TPackageLayout layout;
    const std::vector<std::string> volumes = writer.WriteToMemory(&layout);
    TMemoryFileSystem files;
    for (size_t i = 0; i < volumes.size(); ++i)
      files.Files[VolumeName("demo.pkg", int(i) + 1)] = volumes[i];
    if (volumeSize > 0) {
      ASSERT_GT(volumes.size(), 1u);
      for (size_t i = 0; i + 1 < volumes.size(); ++i) EXPECT_EQ(volumes[i].size(), 1500u);
    }

    TPackageReader reader(files);
    reader.OpenPackage("demo.pkg");
    EXPECT_EQ(volumes[0].substr(0, 14), "MZ any program");
    EXPECT_EQ(reader.DataStart, 151);
    EXPECT_EQ(reader.VolumeSize, volumeSize);
    const THeaderBlocks header = ReadHeaderBlocks(reader);
    EXPECT_EQ(header.UITexts.Strings(), (std::vector<std::string>{"Setup of %s", "By"}));
    EXPECT_EQ(header.PaintGradient, 1);
    EXPECT_EQ(header.UseBackground, 1);
    EXPECT_EQ(header.BackgroundRecord, SampleBackground());
    TSettingsScript script(header.Script);
    EXPECT_EQ(ReadScriptFields(script, true), writer.Script);
    EXPECT_EQ(ReadCompressedBlock(reader, kSupportFileBlock), "Read me\r\n");
    EXPECT_EQ(ReadCompressedBlock(reader, kSupportFileBlock), "");
    EXPECT_EQ(ReadCompressedBlock(reader, kSupportFileBlock), std::string("BM\0\0", 4));
    EXPECT_EQ(reader.ReadUInt16(), 0xFF02);
    EXPECT_EQ(reader.ReadByte(), 3);  // the support files' count
    ASSERT_EQ(layout.StoredFiles.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      const int32_t offset = reader.ReadInt32();
      EXPECT_EQ(offset, layout.StoredFiles[i].Offset);
      if (volumeSize > 0) {
        EXPECT_LE(offset % volumeSize, volumeSize - 4) << i;
      }
      const std::string content = StoredContent(i);
      EXPECT_EQ(layout.StoredFiles[i].Size, int64_t(content.size()));
      EXPECT_EQ(layout.StoredFiles[i].Crc,
                UpdateCrc32(content.data(), uint16_t(content.size()), 0));
    }
    for (size_t i : {5, 0, 3}) {
      reader.SeekPackage(layout.StoredFiles[i].Offset);
      TSetupDataFileStream source(reader);
      source.Remaining = reader.ReadInt32();
      EXPECT_EQ(source.Remaining, layout.StoredFiles[i].CompressedSize);
      TDecompressionStream stream(source);
      std::string out(7000, '\0');
      out.resize(static_cast<size_t>(stream.Read(out.data(), 7000)));
      EXPECT_EQ(out, StoredContent(i));
    }
  }
}

// Over a range of volume sizes, some stored file's CompressedSize would cross a boundary: the
// writer starts the next volume for it, and every file still reads back.
TEST(PackageWriter, NoCompressedSizeCrossesAVolumeBoundary) {
  int gaps = 0;
  for (int32_t volumeSize = 1400; volumeSize < 1600; ++volumeSize) {
    TPackageWriter writer;
    writer.VolumeSize = volumeSize;
    writer.CompressionLevel = 1;
    for (size_t i = 0; i < 6; ++i) writer.AddStoredFile(StoredContent(i));
    TPackageLayout layout;
    const std::vector<std::string> volumes = writer.WriteToMemory(&layout);
    TMemoryFileSystem files;
    for (size_t i = 0; i < volumes.size(); ++i)
      files.Files[VolumeName("p.exe", int(i) + 1)] = volumes[i];
    TPackageReader reader(files);
    reader.OpenPackage("p.exe");
    int32_t end = 0;
    for (size_t i = 0; i < 6; ++i) {
      const int32_t offset = layout.StoredFiles[i].Offset;
      ASSERT_LE(offset % volumeSize, volumeSize - 4) << volumeSize;
      if (i > 0 && offset != end) ++gaps;
      end = offset + 4 + layout.StoredFiles[i].CompressedSize;
      reader.SeekPackage(offset);
      TSetupDataFileStream source(reader);
      source.Remaining = reader.ReadInt32();
      TDecompressionStream stream(source);
      std::string out(7000, '\0');
      out.resize(static_cast<size_t>(stream.Read(out.data(), 7000)));
      ASSERT_EQ(out, StoredContent(i)) << volumeSize << " " << i;
    }
  }
  EXPECT_GT(gaps, 0);
}

TEST(PackageWriter, SameInputSameBytes) {
  EXPECT_EQ(SampleWriter(1500).WriteToMemory(), SampleWriter(1500).WriteToMemory());
}

TEST(PackageWriter, RefusesWhatTheReaderCouldNotRead) {
  const struct {
    const char* what;
    void (*change)(TPackageWriter&);
  } cases[] = {
      {"named file without content", [](TPackageWriter& w) { w.Script.IconFile = "setup.ico"; }},
      {"content without a name",
       [](TPackageWriter& w) { w.SetSupportFile(TSupportFileRole::SupportDll, "MZ"); }},
      {"header beyond volume 1", [](TPackageWriter& w) { w.VolumeSize = 200; }},
      {"prefix too long", [](TPackageWriter& w) { w.Prefix = std::string(145, 'x'); }},
      {"terminator in a field",
       [](TPackageWriter& w) {
         w.Script.InfoLine =
             "a\x0c"
             "b";
       }},
      {"font name too long",
       [](TPackageWriter& w) { w.BackgroundRecord.TopFont.Name = std::string(32, 'x'); }},
  };
  for (const auto& c : cases) {
    TPackageWriter writer = SampleWriter(0);
    c.change(writer);
    EXPECT_THROW(writer.WriteToMemory(), Exception) << c.what;
  }
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

std::string HeaderWithBackgroundBlock(std::string_view block) {
  std::string bytes = vantro::CompressedString("texts") + vantro::CompressedString("script");
  bytes += std::string("\x00\x01", 2);
  return bytes + vantro::CompressedBlock(block);
}

TEST(BackgroundRecord, TakesTheFirst95BytesAndFillsAShorterBlockWithZeros) {
  std::string record = SampleBackground().Encode();
  ASSERT_EQ(record.size(), 95u);
  const std::string longer = HeaderWithBackgroundBlock(record + "more bytes");
  TBufferReader reader(longer);
  EXPECT_EQ(ReadHeaderBlocks(reader).BackgroundRecord, SampleBackground());

  // Cut inside the bottom font's colour, inside the top font's name, and before anything.
  for (const size_t kept : {94u, 90u, 25u, 0u}) {
    std::string filled = record.substr(0, kept);
    filled.resize(95, '\0');
    const std::string shorter = HeaderWithBackgroundBlock(record.substr(0, kept));
    TBufferReader shortReader(shorter);
    const THeaderBlocks header = ReadHeaderBlocks(shortReader);
    EXPECT_EQ(header.BackgroundRecord.Encode(), filled) << kept;
    EXPECT_EQ(shortReader.BytesLeft(), 0) << kept;
  }
}

TEST(FontDescription, ANameLengthAbove31StaysWithinItsBytes) {
  std::string bytes(38, 'n');
  bytes[0] = static_cast<char>(200);
  bytes[32] = 1;
  bytes[33] = 2;
  bytes[34] = 3;
  bytes[35] = 0;
  bytes[36] = static_cast<char>(250);
  bytes[37] = 0x0F;
  const TFontDescription font = TFontDescription::Decode(bytes);
  EXPECT_EQ(font.Name, std::string(31, 'n'));
  EXPECT_EQ(font.Color, 0x030201u);
  EXPECT_EQ(font.Size, 250);
  EXPECT_EQ(font.Style, 0x0F);
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

TEST(PackageWriter, StreamsStoredFilesFromDiskAndLeavesNoTemporaryFiles) {
  testing::TTempFolder folder;
  const std::string content = StoredContent(300);  // about 290 KB, several input pieces
  testing::WriteFile(folder.File("big.bin"), content);
  testing::WriteFile(folder.File("empty.bin"), "");
  TPackageWriter writer;
  writer.VolumeSize = 100000;
  writer.AddStoredFileFromPath(folder.File("big.bin"));
  writer.AddStoredFileFromPath(folder.File("empty.bin"));
  const TPackageLayout layout = writer.Write(folder.File("out.pkg"));
  EXPECT_EQ(layout.StoredFiles[0].Size, int64_t(content.size()));
  EXPECT_EQ(layout.StoredFiles[1].Size, 0);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"big.bin", "empty.bin", "out.002", "out.003", "out.pkg"}));

  TStdioFileSystem files;
  TPackageReader reader(files);
  reader.OpenPackage(folder.File("out.pkg"));
  for (size_t i = 0; i < 2; ++i) {
    reader.SeekPackage(layout.StoredFiles[i].Offset);
    TSetupDataFileStream source(reader);
    source.Remaining = reader.ReadInt32();
    TDecompressionStream stream(source);
    std::string out, buffer(65536, '\0');
    for (int32_t got; (got = stream.Read(buffer.data(), 65536)) > 0;)
      out.append(buffer, 0, size_t(got));
    EXPECT_EQ(out, i == 0 ? content : "");
  }
  reader.ClosePackage();
  // A later build with fewer volumes takes the stale ones away.
  TPackageWriter single;
  single.AddStoredFileFromPath(folder.File("empty.bin"));
  single.Write(folder.File("out.pkg"));
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.002")));
  EXPECT_FALSE(std::filesystem::exists(folder.File("out.003")));
}

// Sizes and offsets are signed 32-bit in the format: 2 GiB and more wrapped round before.
TEST(PackageWriter, SizeLimitsAreTheFormatsSigned32BitNumbers) {
  const int64_t cases[] = {0, INT32_MAX, int64_t(INT32_MAX) + 1, int64_t(4) << 30,
                           int64_t(5) << 30};
  for (const int64_t size : cases) {
    EXPECT_EQ(vantroit::StoredSizeFault(size).empty(), size <= INT32_MAX) << size;
    EXPECT_EQ(vantroit::PackageSizeFault(size).empty(), size <= INT32_MAX) << size;
  }
  EXPECT_FALSE(vantroit::StoredSizeFault(-1).empty());
  EXPECT_NE(vantroit::StoredSizeFault(int64_t(4) << 30).find("at most 2147483647 bytes"),
            std::string::npos);
}

// A file whose bytes would lie past the last offset the format can hold is refused by name,
// before anything is written; volumes do not lift the limit.
TEST(PackageWriter, RefusesAStoredFilePastTheLastOffsetByName) {
  vantro::testing::TTempFolder folder;
  vantro::testing::WriteFile(folder.File("late.bin"), "late");
  for (const int32_t volumeSize : {0, INT32_MAX}) {
    TPackageWriter writer;
    writer.VolumeSize = volumeSize;
    writer.UITexts = "Setup\r\n";
    writer.Script.ProductName = "Late";
    writer.AddStoredFile("early");
    writer.AddStoredFileFromPath(folder.File("late.bin"));
    writer.AddCatalogSection(std::make_unique<TOffsetSection>());
    // A gap before the data that moves the last file's last byte one past the limit.
    TPackageLayout layout;
    writer.WriteToMemory(&layout);
    const TStoredFileInfo& late = layout.StoredFiles[1];
    writer.DataGap = INT32_MAX - (late.Offset + 4 + late.CompressedSize) + 1;
    try {
      writer.Write(folder.File("late.pkg"));
      ADD_FAILURE() << "no error with volumes of " << volumeSize;
    } catch (const vantro::Exception& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(folder.File("late.bin") + ": the package would take"),
                std::string::npos)
          << message;
      EXPECT_NE(message.find("2147483647 bytes (2 GiB - 1) at most"), std::string::npos) << message;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("late.pkg")));
  }
}

// Asks for a stop when the catalog is encoded the given time (1: measured, 2: written).
class TInterruptingSection final : public TCatalogSection {
 public:
  explicit TInterruptingSection(int at) : At(at) {}
  std::string Encode(const TPackageLayout&) const override {
    if (++Calls == At) vantroit::RequestInterrupt();
    return "section";
  }

 private:
  int At;
  mutable int Calls = 0;
};

// Ctrl-C left thousands of compressed copies beside the output. A stop, while the files are
// compressed or while the volumes are written, leaves the folder as it was: the earlier
// package and its volumes whole, nothing else.
TEST(PackageWriter, AStopLeavesTheFolderAsItWas) {
  vantro::testing::TTempFolder folder;
  for (const int at : {0, 1, 2}) {
    std::filesystem::remove_all(folder.Path);
    std::filesystem::create_directories(folder.Path);
    const std::string package = folder.File("out.pkg");
    vantro::testing::WriteFile(folder.File("source.bin"), StoredContent(9));
    const auto sample = [&folder](int at) {
      TPackageWriter writer = SampleWriter(4000);
      writer.AddCatalogSection(std::make_unique<TInterruptingSection>(at));
      writer.AddStoredFileFromPath(folder.File("source.bin"));
      return writer;
    };
    sample(-1).Write(package);
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path))
      before[entry.path().string()] = vantro::testing::ReadFile(entry.path().string());
    ASSERT_GT(before.size(), 2u);

    TPackageWriter writer = sample(at);
    writer.AddStoredFile("one more file to make the package differ");
    if (at == 0) vantroit::RequestInterrupt();
    EXPECT_THROW(writer.Write(package), vantroit::EInterrupted) << at;
    vantroit::ClearInterrupt();
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path))
      after[entry.path().string()] = vantro::testing::ReadFile(entry.path().string());
    EXPECT_EQ(after, before) << "stopped at " << at;
  }
}

// The build's summary line counts what the writer took in and wrote out.
TEST(PackageWriter, LayoutCountsFilesBytesAndVolumes) {
  vantro::testing::TTempFolder folder;
  TPackageWriter writer = SampleWriter(1500);
  const TPackageLayout layout = writer.Write(folder.File("out.pkg"));
  EXPECT_EQ(layout.FileCount, 3 + 6);  // readme, licence and picture, then the stored files
  int64_t stored = 9 + 0 + 4;
  for (size_t i = 0; i < 6; ++i) stored += static_cast<int64_t>(StoredContent(i).size());
  EXPECT_EQ(layout.InputBytes, stored);
  int64_t written = 0;
  for (int volume = 1; volume <= layout.VolumeCount; ++volume)
    written += static_cast<int64_t>(
        std::filesystem::file_size(VolumeName(folder.File("out.pkg"), volume)));
  EXPECT_EQ(layout.OutputBytes, written);
  EXPECT_FALSE(std::filesystem::exists(VolumeName(folder.File("out.pkg"), layout.VolumeCount + 1)));
  EXPECT_GT(layout.VolumeCount, 2);
  EXPECT_EQ(layout.ProgramBytes, 0);
}

}  // namespace
}  // namespace vantro
