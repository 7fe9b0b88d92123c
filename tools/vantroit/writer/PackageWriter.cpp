#include "vantroit/writer/PackageWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "package/CrcUnit.h"
#include "package/PackageFile.h"
#include "shared/ByteWriter.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/BlockDeflate.h"
#include "vantroit/writer/Interrupt.h"
#include "vantroit/writer/PackageLimits.h"

namespace vantroit {

namespace {

using vantro::AppendInt32;
using vantro::CompressedBlock;
using vantro::Exception;

constexpr int64_t MaxLogicalSize = MaxPackageSize;

struct TFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFile = std::unique_ptr<std::FILE, TFileCloser>;

[[noreturn]] void RaiseFileError(const std::string& path, const char* what) {
  throw Exception(path + ": cannot " + what + " (" + std::strerror(errno) + ")");
}

TFile OpenFile(const std::string& path, const char* mode) {
  TFile file(std::fopen(path.c_str(), mode));
  if (!file) RaiseFileError(path, mode[0] == 'r' ? "open" : "create");
  return file;
}

// Deletes a temporary file when the writer is done with it, also after a failure.
struct TTempFile {
  std::string Path;
  TTempFile() = default;
  TTempFile(TTempFile&& other) noexcept : Path(std::exchange(other.Path, {})) {}
  TTempFile& operator=(TTempFile&& other) noexcept {
    std::swap(Path, other.Path);
    return *this;
  }
  ~TTempFile() {
    if (!Path.empty()) std::remove(Path.c_str());
  }
};

}  // namespace

namespace detail {

// Receives the package as one logical byte sequence and cuts it into volumes.
class TPackageSink {
 public:
  explicit TPackageSink(int32_t volumeSize) : VolumeSize(volumeSize) {}
  virtual ~TPackageSink() = default;

  int64_t Position() const { return Pos; }

  void Write(const char* data, size_t count) {
    ThrowIfInterrupted();
    while (count > 0) {
      if (Pos + static_cast<int64_t>(count) > MaxLogicalSize)
        throw Exception("the package would be larger than 2 GB, which its offsets cannot address");
      size_t piece = count;
      int volume = 1;
      if (VolumeSize > 0) {
        volume = static_cast<int>(Pos / VolumeSize) + 1;
        piece = std::min<size_t>(count, static_cast<size_t>(VolumeSize - Pos % VolumeSize));
      }
      if (volume != OpenVolume) {
        StartVolume(volume);
        OpenVolume = volume;
      }
      WriteToVolume(data, piece);
      Pos += static_cast<int64_t>(piece);
      data += piece;
      count -= piece;
    }
  }
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  void WriteZeros(int64_t count) {
    const std::string zeros(65536, '\0');
    while (count > 0) {
      const size_t piece = static_cast<size_t>(std::min<int64_t>(count, 65536));
      Write(zeros.data(), piece);
      count -= static_cast<int64_t>(piece);
    }
  }
  virtual void Finish() {}

 protected:
  virtual void StartVolume(int volume) = 0;
  virtual void WriteToVolume(const char* data, size_t count) = 0;

 private:
  int32_t VolumeSize;
  int64_t Pos = 0;
  int OpenVolume = 0;
};

}  // namespace detail

namespace {

class TMemorySink final : public detail::TPackageSink {
 public:
  using TPackageSink::TPackageSink;
  std::vector<std::string> Volumes;

 protected:
  void StartVolume(int) override { Volumes.emplace_back(); }
  void WriteToVolume(const char* data, size_t count) override {
    Volumes.back().append(data, count);
  }
};

// Writes each volume as NAME.vantroit-part: an earlier package at the names stays whole until
// Commit puts the new volumes in its place, and a stop on the way leaves it as it was.
class TFileSink final : public detail::TPackageSink {
 public:
  TFileSink(int32_t volumeSize, std::string path)
      : TPackageSink(volumeSize), Path(std::move(path)) {}
  std::vector<std::string> Written;  // the volumes' own names

  static std::string PartName(const std::string& volume) { return volume + ".vantroit-part"; }

  void Finish() override { Close(); }

  void Commit() {
    for (const std::string& volume : Written) {
      std::error_code error;
      std::filesystem::rename(PartName(volume), volume, error);
      if (error) {
        // Not every system renames over an existing file.
        std::filesystem::remove(volume, error);
        std::filesystem::rename(PartName(volume), volume, error);
      }
      if (error)
        throw Exception(volume + ": cannot put the new package in place (" + error.message() + ")");
    }
  }

 protected:
  void StartVolume(int volume) override {
    Close();
    const std::string name = vantro::VolumeName(Path, volume);
    CurrentPath = PartName(name);
    Written.push_back(name);
    File = OpenFile(CurrentPath, "wb");
  }
  void WriteToVolume(const char* data, size_t count) override {
    if (std::fwrite(data, 1, count, File.get()) != count) RaiseFileError(CurrentPath, "write");
  }

 private:
  void Close() {
    if (File && std::fclose(File.release()) != 0) RaiseFileError(CurrentPath, "write");
  }

  std::string Path;
  std::string CurrentPath;
  TFile File;
};

class TRawSection final : public TCatalogSection {
 public:
  explicit TRawSection(std::string bytes) : Bytes(std::move(bytes)) {}
  std::string Encode(const TPackageLayout&) const override { return Bytes; }

 private:
  std::string Bytes;
};

}  // namespace

struct TPackageWriter::TStoredFile {
  std::string Content;
  std::string SourcePath;  // when given by path
  int64_t ExpectedSize = -1;
  // After compression: the zlib stream in memory, or in a temporary file.
  std::string Compressed;
  TTempFile CompressedFile;
  TStoredFileInfo Info;
};

TPackageWriter::TPackageWriter() = default;
TPackageWriter::~TPackageWriter() = default;
TPackageWriter::TPackageWriter(TPackageWriter&&) noexcept = default;
TPackageWriter& TPackageWriter::operator=(TPackageWriter&&) noexcept = default;

void TPackageWriter::SetSupportFile(TSupportFileRole role, std::string content) {
  SupportFiles[static_cast<int>(role)] = std::move(content);
  SupportFileSet[static_cast<int>(role)] = true;
}

void TPackageWriter::AddCatalogSection(std::string bytes) {
  Sections.push_back(std::make_unique<TRawSection>(std::move(bytes)));
}

void TPackageWriter::AddCatalogSection(std::unique_ptr<TCatalogSection> section) {
  Sections.push_back(std::move(section));
}

int TPackageWriter::AddStoredFile(std::string content) {
  StoredFiles.emplace_back();
  StoredFiles.back().Content = std::move(content);
  return static_cast<int>(StoredFiles.size()) - 1;
}

int TPackageWriter::AddStoredFileFromPath(std::string path, int64_t expectedSize) {
  StoredFiles.emplace_back();
  StoredFiles.back().SourcePath = std::move(path);
  StoredFiles.back().ExpectedSize = expectedSize;
  return static_cast<int>(StoredFiles.size()) - 1;
}

std::string TPackageWriter::HeaderBytes() const {
  std::string out;
  AppendInt32(out, VolumeSize);
  const std::string script = vantro::EncodeScript(Script, UseBackground != 0);
  if (BackgroundBlock && UseBackground != 0) {
    // The blocks without the background, then its flag byte and the block as given.
    out += vantro::EncodeHeaderBlocks(UITexts, script, PaintGradient, 0, {}, CompressionLevel);
    out.back() = static_cast<char>(UseBackground);
    out += vantro::CompressedBlock(*BackgroundBlock, CompressionLevel);
  } else {
    out += vantro::EncodeHeaderBlocks(UITexts, script, PaintGradient, UseBackground,
                                      BackgroundRecord, CompressionLevel);
  }

  for (const vantro::TSupportFileInfo& file : vantro::kSupportFiles) {
    const size_t role = static_cast<size_t>(file.Kind);
    const bool named = vantro::HoldsSupportFile(Script, file, UseBackground != 0);
    if (named && !SupportFileSet[role])
      throw Exception("the " + std::string(file.Wording) + " file " + Script.*file.ScriptField +
                      " is named but has no content");
    if (!named && SupportFileSet[role])
      throw Exception("a " + std::string(file.Wording) +
                      " file is given but the script names none");
    if (named) out += CompressedBlock(SupportFiles[role], CompressionLevel);
  }
  return out;
}

TPackageLayout TPackageWriter::WriteTo(detail::TPackageSink& sink, const std::string& tempStem) {
  if (Prefix.size() > vantro::TPackageReader::DataStartOffset)
    throw Exception("the prefix is longer than 144 bytes");
  if (!Program.empty() && Program.size() < vantro::TPackageReader::DataStartOffset + 4)
    throw Exception("the program is shorter than 148 bytes");
  if (DataGap < 0) throw Exception("the data gap is negative");
  if (VolumeSize > 0 && VolumeSize < 4) throw Exception("a volume must hold at least 4 bytes");

  TPackageLayout layout;
  for (const vantro::TSupportFileInfo& file : vantro::kSupportFiles)
    if (vantro::HoldsSupportFile(Script, file, UseBackground != 0)) ++layout.SupportFileCount;

  // The compressed copies live only while the package is written.
  struct TCleanup {
    std::vector<TStoredFile>& Files;
    ~TCleanup() {
      for (TStoredFile& file : Files) {
        file.CompressedFile = TTempFile();
        file.Compressed = std::string();
      }
    }
  } cleanup{StoredFiles};

  // 1. Compress the stored files: the offsets of the later ones depend on the earlier sizes.
  struct TOpenFiles {
    TFile In, Out;
  };
  DeflateInBlocks(CompressionLevel, Threads, StoredFiles.size(), [&](size_t index) {
    TStoredFile& file = StoredFiles[index];
    auto files = std::make_shared<TOpenFiles>();
    TDeflateItem item;
    if (file.SourcePath.empty()) {
      auto position = std::make_shared<size_t>(0);
      item.Read = [&file, position](unsigned char* buffer, size_t count) {
        ThrowIfInterrupted();
        const size_t n = std::min(count, file.Content.size() - *position);
        std::memcpy(buffer, file.Content.data() + *position, n);
        *position += n;
        return n;
      };
      item.Write = [&file](const unsigned char* data, size_t count) {
        file.Compressed.append(reinterpret_cast<const char*>(data), count);
      };
    } else {
      file.CompressedFile.Path = tempStem + std::to_string(index) + ".tmp";
      files->In = OpenFile(file.SourcePath, "rb");
      files->Out = OpenFile(file.CompressedFile.Path, "wb");
      item.Read = [&file, files](unsigned char* buffer, size_t count) {
        ThrowIfInterrupted();
        const size_t n = std::fread(buffer, 1, count, files->In.get());
        if (std::ferror(files->In.get())) RaiseFileError(file.SourcePath, "read");
        return n;
      };
      item.Write = [&file, files](const unsigned char* data, size_t count) {
        if (std::fwrite(data, 1, count, files->Out.get()) != count)
          RaiseFileError(file.CompressedFile.Path, "write");
      };
    }
    item.Finish = [&file, files](const TDeflateResult& result) {
      files->In.reset();
      if (files->Out && std::fclose(files->Out.release()) != 0)
        RaiseFileError(file.CompressedFile.Path, "write");
      const std::string& name =
          file.SourcePath.empty() ? std::string("a stored file") : file.SourcePath;
      if (file.ExpectedSize >= 0 && result.Size != file.ExpectedSize)
        throw Exception(name + ": the file changed its size while it was read (" +
                        std::to_string(file.ExpectedSize) + " bytes before, " +
                        std::to_string(result.Size) + " now)");
      if (const std::string fault = StoredSizeFault(result.Size); !fault.empty())
        throw Exception(name + ": " + fault);
      if (result.Compressed > INT32_MAX)
        throw Exception(name + ": compressed, the file is larger than 2 GB");
      file.Info.Size = result.Size;
      file.Info.Crc = result.Crc;
      file.Info.CompressedSize = static_cast<int32_t>(result.Compressed);
    };
    return item;
  });
  for (const TStoredFile& file : StoredFiles) layout.StoredFiles.push_back(file.Info);

  // 2. Measure the header and the catalog, then place the stored files after them.
  const std::string header = HeaderBytes();
  int64_t catalogSize = 0;
  for (const auto& section : Sections) catalogSize += section->Encode(layout).size();
  const int64_t dataStart = (Program.empty() ? vantro::TPackageReader::DataStartOffset + 4
                                             : static_cast<int64_t>(Program.size())) +
                            DataGap;
  const int64_t headerEnd = dataStart + static_cast<int64_t>(header.size()) + catalogSize;
  if (const std::string fault = PackageSizeFault(headerEnd); !fault.empty())
    throw Exception("the header and the catalog: " + fault);
  if (VolumeSize > 0 && headerEnd > VolumeSize)
    throw Exception("the volume size " + std::to_string(VolumeSize) + " is too small: " +
                    (Program.empty() ? "" : "the program, ") + "the header and catalog take " +
                    std::to_string(headerEnd) + " bytes, and they must lie in the first volume");
  std::vector<int64_t> gaps;
  int64_t position = headerEnd;
  for (TStoredFileInfo& info : layout.StoredFiles) {
    int64_t gap = 0;
    if (VolumeSize > 0 && position % VolumeSize > VolumeSize - 4)
      gap = VolumeSize - position % VolumeSize;
    position += gap;
    if (const std::string fault = PackageSizeFault(position + 4 + info.CompressedSize);
        !fault.empty()) {
      const TStoredFile& file = StoredFiles[&info - layout.StoredFiles.data()];
      throw Exception((file.SourcePath.empty() ? std::string("a stored file") : file.SourcePath) +
                      ": " + fault + " with this file");
    }
    info.Offset = static_cast<int32_t>(position);
    gaps.push_back(gap);
    position += 4 + info.CompressedSize;
  }

  // 3. Write it all.
  std::string start;
  if (Program.empty()) {
    start = Prefix;
    start.resize(vantro::TPackageReader::DataStartOffset, '\0');
    AppendInt32(start, static_cast<int32_t>(dataStart));
  } else {
    start = Program;
    std::string pointer;
    AppendInt32(pointer, static_cast<int32_t>(dataStart));
    start.replace(vantro::TPackageReader::DataStartOffset, pointer.size(), pointer);
    if (FinishProgram)
      FinishProgram(start, VolumeSize > 0 ? std::min<int64_t>(position, VolumeSize) : position);
    if (start.size() != Program.size())
      throw Exception("the program changed its length when it was completed");
  }
  start.append(static_cast<size_t>(DataGap), '\0');
  sink.Write(start);
  sink.Write(header);
  for (const auto& section : Sections) {
    const std::string bytes = section->Encode(layout);
    sink.Write(bytes);
  }
  if (sink.Position() != headerEnd)
    throw Exception("a catalog section changed its length when given the final offsets");
  for (size_t i = 0; i < StoredFiles.size(); ++i) {
    const TStoredFile& file = StoredFiles[i];
    sink.WriteZeros(gaps[i]);
    std::string size;
    AppendInt32(size, file.Info.CompressedSize);
    sink.Write(size);
    if (file.SourcePath.empty()) {
      sink.Write(file.Compressed);
    } else {
      TFile in = OpenFile(file.CompressedFile.Path, "rb");
      std::vector<char> buffer(65536);
      for (;;) {
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), in.get());
        if (std::ferror(in.get())) RaiseFileError(file.CompressedFile.Path, "read");
        if (got == 0) break;
        sink.Write(buffer.data(), got);
      }
    }
  }
  sink.Finish();
  layout.FileCount = layout.SupportFileCount + static_cast<int>(StoredFiles.size());
  for (const vantro::TSupportFileInfo& file : vantro::kSupportFiles)
    if (vantro::HoldsSupportFile(Script, file, UseBackground != 0))
      layout.InputBytes +=
          static_cast<int64_t>(SupportFiles[static_cast<size_t>(file.Kind)].size());
  for (const TStoredFileInfo& info : layout.StoredFiles) layout.InputBytes += info.Size;
  layout.ProgramBytes = static_cast<int64_t>(Program.size());
  layout.OutputBytes = sink.Position() - layout.ProgramBytes;
  layout.VolumeCount =
      VolumeSize > 0 ? static_cast<int>((sink.Position() + VolumeSize - 1) / VolumeSize) : 1;
  return layout;
}

TPackageLayout TPackageWriter::Write(const std::string& path) {
  TFileSink sink(VolumeSize, path);
  try {
    TPackageLayout layout = WriteTo(sink, path + ".stored-");
    if (SealFile && !sink.Written.empty()) SealFile(TFileSink::PartName(sink.Written.front()));
    ThrowIfInterrupted();
    sink.Commit();
    // Further volumes left by an earlier, larger build of the same package would ship with it.
    for (int volume = static_cast<int>(sink.Written.size()) + 1;; ++volume) {
      const std::string stale = vantro::VolumeName(path, volume);
      std::error_code error;
      if (!std::filesystem::is_regular_file(stale, error) || !std::filesystem::remove(stale, error))
        break;
    }
    return layout;
  } catch (...) {
    // A half-written package must not pass for a whole one.
    try {
      sink.Finish();
    } catch (...) {
    }
    for (const std::string& volume : sink.Written) std::remove(TFileSink::PartName(volume).c_str());
    throw;
  }
}

std::vector<std::string> TPackageWriter::WriteToMemory(TPackageLayout* layout) {
  TMemorySink sink(VolumeSize);
  std::error_code error;
  std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) folder = ".";
  const std::string stem = "vantroit-" + std::to_string(std::random_device{}()) + "-";
  TPackageLayout result = WriteTo(sink, (folder / stem).string());
  if (SealMemory && !sink.Volumes.empty()) SealMemory(sink.Volumes.front());
  if (layout) *layout = std::move(result);
  return std::move(sink.Volumes);
}

}  // namespace vantroit
