#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "TempFolder.h"
#include "package/ByteSource.h"
#include "package/CrcUnit.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/CatalogWriter.h"
#include "vantroit/writer/PackageExtract.h"
#include "vantroit/writer/PackageWriter.h"
#include "vantroit/writer/Project.h"

namespace vantroit {
namespace {

namespace fs = std::filesystem;
using vantro::testing::ReadFile;
using vantro::testing::TTempFolder;
using vantro::testing::WriteFile;

void Touch(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  WriteFile(path.string(), content);
}

// Every file below a folder, relative, with its content.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] = ReadFile(entry.path().string());
  return files;
}

// Everything below a folder as it lies, links not followed: a file's content (a long one by its
// size and CRC), "<folder>" or "<link to TARGET>"; "<none>" alone when the folder is missing.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  if (!fs::exists(fs::symlink_status(folder))) return {{"", "<none>"}};
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status))
      entries[name] = "<link to " + fs::read_symlink(entry.path()).string() + ">";
    else if (fs::is_directory(status))
      entries[name] = "<folder>";
    else if (const std::string content = ReadFile(entry.path().string()); content.size() > 64)
      entries[name] = "<" + std::to_string(content.size()) + " bytes, CRC " +
                      std::to_string(vantro::UpdateCrc32(content)) + ">";
    else
      entries[name] = content;
  }
  return entries;
}

// The system's target with a hook before each call, where a test plants what an attacker would
// plant between two calls or makes a call fail; it also keeps the most bytes any file got.
class TWatchedTarget final : public TExtractTarget {
 public:
  explicit TWatchedTarget(const fs::path& folder) : Real(OpenExtractTarget(folder.string())) {}

  std::function<void(const std::string& call, const std::string& relative)> Before =
      [](const std::string&, const std::string&) {};
  int64_t MostWritten = 0;

  std::string Shown(const std::string& relative) const override { return Real->Shown(relative); }
  TTargetEntry EntryAt(const std::string& relative) override {
    Before("EntryAt", relative);
    return Real->EntryAt(relative);
  }
  bool MakeFolder(const std::string& relative) override {
    Before("MakeFolder", relative);
    return Real->MakeFolder(relative);
  }
  std::unique_ptr<TTargetFile> CreateNew(const std::string& relative) override {
    Before("CreateNew", relative);
    return std::make_unique<TCountedFile>(Real->CreateNew(relative), MostWritten);
  }
  void Rename(const std::string& from, const std::string& to) override {
    Before("Rename", to);
    Real->Rename(from, to);
  }
  void RemoveFile(const std::string& relative) override {
    Before("RemoveFile", relative);
    Real->RemoveFile(relative);
  }
  void RemoveFolder(const std::string& relative) override {
    Before("RemoveFolder", relative);
    Real->RemoveFolder(relative);
  }

 private:
  class TCountedFile final : public TTargetFile {
   public:
    TCountedFile(std::unique_ptr<TTargetFile> real, int64_t& most)
        : Real(std::move(real)), Most(most) {}
    void Write(const char* data, size_t count) override {
      Written += int64_t(count);
      Most = std::max(Most, Written);
      Real->Write(data, count);
    }
    void Close() override { Real->Close(); }

   private:
    std::unique_ptr<TTargetFile> Real;
    int64_t& Most;
    int64_t Written = 0;
  };

  std::unique_ptr<TExtractTarget> Real;
};

// Several blocks of data in which a damaged byte cannot go unnoticed.
std::string HelpText() {
  std::string text;
  for (uint32_t i = 0; text.size() < 300000; ++i) text += std::to_string(i * 2654435761u) + " ";
  return text;
}

std::string BuildDemo(const TTempFolder& folder) {
  Touch(folder.Path / "UnVantro.exe", "MZ uninstaller");
  Touch(folder.Path / "readme.txt", "Read me");
  Touch(folder.Path / "app" / "prog.exe", "program");
  Touch(folder.Path / "app" / "help" / "index.htm", HelpText());
  Touch(folder.Path / "loose.dat", "not in any folder");
  const std::string uiTexts =
      (fs::path(VANTRO_FIXTURES) / ".." / ".." / "examples" / "demo" / "ui-en.txt").string();
  WriteFile(folder.File("p.toml"),
            "[package]\nui_texts = '" + uiTexts +
                "'\n[product]\nname = 'Demo'\nrelease_date = 1\n"
                "[support_files]\nreadme = 'readme.txt'\n"
                "[catalog]\nuninstaller = 'UnVantro.exe'\n"
                "[[files]]\nsource = 'loose.dat'\n"
                "[[components]]\nname = 'A'\n"
                "folders = [{ path = '%APPFOLDER%\\Sub\\', source_dir = 'app' },"
                "{ path = '%APPMENU%', files = ['prog.exe', 'readme.txt'] }]\n");
  TPackageWriter writer;
  ApplyProject(LoadProject(folder.File("p.toml")), writer);
  writer.Write(folder.File("p.pkg"));
  return folder.File("p.pkg");
}

const std::map<std::string, std::string> kDemoTree = {
    {"readme.txt", "Read me"},
    {"loose.dat", "not in any folder"},
    {"%APPFOLDER%/Sub/prog.exe", "program"},
    {"%APPFOLDER%/Sub/help/index.htm", HelpText()},
    {"UnVantro.exe", "MZ uninstaller"},
};

// The demo extracted once, then changed as a user would: one file edited, one removed, one
// folder with its file removed, and a file of the user's own. A later extraction must either
// bring back the whole demo or leave exactly this.
fs::path EarlierExtraction(const TTempFolder& folder, const std::string& package) {
  const fs::path out = folder.Path / "out";
  fs::remove_all(out);
  vantro::TStdioFileSystem files;
  ExtractPackage(package, out.string(), files, false);
  WriteFile((out / "loose.dat").string(), "mine");
  fs::remove(out / "readme.txt");
  fs::remove_all(out / "%APPFOLDER%" / "Sub" / "help");
  WriteFile((out / "notes.txt").string(), "the user's own");
  return out;
}

std::string ErrorOf(const std::function<void()>& extract) {
  try {
    extract();
  } catch (const vantro::Exception& error) {
    return error.what();
  }
  return "no error";
}

TEST(PackageExtract, WritesEveryFileWhereItsFirstFolderEntryPutsIt) {
  TTempFolder folder;
  const std::string package = BuildDemo(folder);
  vantro::TStdioFileSystem files;
  const fs::path out = folder.Path / "out";
  EXPECT_EQ(ExtractPackage(package, out.string(), files, false),
            (std::vector<std::string>{"readme.txt", "loose.dat", "%APPFOLDER%/Sub/prog.exe",
                                      "%APPFOLDER%/Sub/help/index.htm", "UnVantro.exe"}));
  EXPECT_EQ(Tree(out), kDemoTree);

  // Files already there stay unless --force; then each is replaced.
  WriteFile((out / "loose.dat").string(), "mine");
  fs::remove(out / "readme.txt");
  try {
    ExtractPackage(package, out.string(), files, false);
    ADD_FAILURE() << "existing files were replaced";
  } catch (const vantro::Exception& error) {
    EXPECT_NE(std::string(error.what()).find("loose.dat: the file exists; give --force"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(ReadFile((out / "loose.dat").string()), "mine");
  EXPECT_FALSE(fs::exists(out / "readme.txt"));  // nothing at all was written
  ExtractPackage(package, out.string(), files, true);
  EXPECT_EQ(Tree(out), kDemoTree);
}

TEST(PackageExtract, ARefusalHalfWayLeavesTheTargetAsItWas) {
  TTempFolder folder;
  const std::string package = BuildDemo(folder);
  std::string bytes = ReadFile(package);
  TPackageLayout layout;
  {
    TPackageWriter writer;
    ApplyProject(LoadProject(folder.File("p.toml")), writer);
    layout = writer.Write(folder.File("again.pkg"));
  }
  // Damage the middle of index.htm's stream: the fourth of five files, after three were written.
  vantro::TMemoryFileSystem files;
  const TStoredFileInfo& help = layout.StoredFiles[2];
  bytes[size_t(help.Offset) + 4 + size_t(help.CompressedSize) / 2] ^= 0x55;
  files.Files["p.pkg"] = bytes;
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over an earlier extraction, with --force" : "into a new folder");
    const fs::path out =
        earlier ? EarlierExtraction(folder, package) : folder.Path / "new" / "deeper" / "out";
    const auto before = Snapshot(earlier ? out : folder.Path / "new");
    const std::string error =
        ErrorOf([&] { ExtractPackage("p.pkg", out.string(), files, earlier); });
    EXPECT_EQ(error.rfind("file 3 (%APPFOLDER%/Sub/help/index.htm): ", 0), 0u) << error;
    EXPECT_NE(error.find("; nothing was extracted"), std::string::npos) << error;
    EXPECT_EQ(Snapshot(earlier ? out : folder.Path / "new"), before);
  }
}

TEST(PackageExtract, AFailureWhilePuttingTheFilesInPlaceUndoesEveryStep) {
  TTempFolder folder;
  const std::string package = BuildDemo(folder);
  vantro::TStdioFileSystem files;
  // Renames the k-th time: every step of putting the files in place fails once, in turn.
  for (int failing = 1;; ++failing) {
    SCOPED_TRACE("rename " + std::to_string(failing) + " fails");
    const fs::path out = EarlierExtraction(folder, package);
    const auto before = Snapshot(out);
    TWatchedTarget target(out);
    int renames = 0;
    target.Before = [&](const std::string& call, const std::string& relative) {
      if (call == "Rename" && ++renames == failing)
        throw vantro::Exception(relative + ": cannot rename (as a test makes it)");
    };
    try {
      ExtractPackage(package, target, files, true);
    } catch (const vantro::Exception& error) {
      EXPECT_NE(std::string(error.what()).find("as a test makes it); nothing was extracted"),
                std::string::npos)
          << error.what();
      EXPECT_EQ(Snapshot(out), before);
      continue;
    }
    // Three replaced files set aside and five put in place: each of the eight steps failed once.
    EXPECT_EQ(failing, 9);
    auto whole = kDemoTree;
    whole["notes.txt"] = "the user's own";
    EXPECT_EQ(Snapshot(out).count("loose.dat.vantroit-old"), 0u);
    EXPECT_EQ(Tree(out), whole);
    break;
  }
}

// A file table that gives other sizes (and CRCs) than the stored files have.
class TDeclaredFileTable final : public TCatalogSection {
 public:
  TDeclaredFileTable(TCatalogDef catalog, std::vector<std::string> declared)
      : Catalog(std::move(catalog)), Declared(std::move(declared)) {}
  std::string Encode(const TPackageLayout& layout) const override {
    TPackageLayout declared = layout;
    for (size_t i = 0; i < Declared.size(); ++i) {
      declared.StoredFiles[i].Size = int64_t(Declared[i].size());
      declared.StoredFiles[i].Crc = vantro::UpdateCrc32(Declared[i]);
    }
    return EncodeFileTable(Catalog, declared);
  }

 private:
  TCatalogDef Catalog;
  std::vector<std::string> Declared;
};

TEST(PackageExtract, AStreamLongerOrShorterThanTheFileTableSaysIsRefused) {
  const std::string big(4 << 20, 'x');
  const struct {
    std::string Stored, Declared, Error;
  } cases[] = {
      // The file table's CRC is right for the bytes it declares: only the length is wrong.
      {big, "x", "file 1 (long.dat): it holds more than the 1 bytes the file table says"},
      {"xyz", "xy", "file 1 (long.dat): it holds more than the 2 bytes the file table says"},
      {"xy", "xyz", "file 1 (long.dat): it holds 2 bytes, the file table says 3"},
      {"", "x", "file 1 (long.dat): it holds 0 bytes, the file table says 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Stored.size()) + " bytes stored, " +
                 std::to_string(c.Declared.size()) + " declared");
    TPackageWriter writer;
    writer.UITexts = "Setup\r\n";
    TCatalogDef catalog;
    catalog.Components.push_back({});
    catalog.Folders.push_back({});
    catalog.FileNames = {"first.txt", "long.dat"};
    catalog.StoredFiles.resize(2);
    writer.AddCatalogSection(vantro::EncodeComponents(catalog.Components));
    writer.AddCatalogSection(std::make_unique<TDeclaredFileTable>(
        catalog, std::vector<std::string>{"first", c.Declared}));
    writer.AddCatalogSection(EncodeComponentFolders(catalog.Folders));
    writer.AddCatalogSection(vantro::EncodeRegistrySection(""));
    writer.AddCatalogSection(vantro::EncodeFileTypes({}));
    writer.AddCatalogSection(vantro::EncodeFinishOptions({}));
    writer.AddCatalogSection(vantro::EncodeLogOptions({}));
    writer.AddStoredFile("first");
    writer.AddStoredFile(c.Stored);
    vantro::TMemoryFileSystem files;
    files.Files["p.pkg"] = writer.WriteToMemory().at(0);
    TTempFolder folder;
    Touch(folder.Path / "out" / "mine.txt", "mine");
    const auto before = Snapshot(folder.Path / "out");
    TWatchedTarget target(folder.Path / "out");
    const std::string error = ErrorOf([&] { ExtractPackage("p.pkg", target, files, false); });
    EXPECT_EQ(error.rfind(c.Error, 0), 0u) << error;
    EXPECT_LE(target.MostWritten, int64_t(std::max(c.Declared.size(), size_t(5))));
    EXPECT_EQ(Snapshot(folder.Path / "out"), before);
  }
}

TEST(PackageExtract, NamesAreTakenApartAtEitherSeparatorAndRefusedWhenTheyWouldLeaveTheTarget) {
  // The first file goes into the folder (or its subfolder); the second lies under its own name.
  // Written empty: the package is refused before anything is written.
  const struct {
    std::string Folder, Sub, File;
    std::vector<std::string> Written = {};
  } cases[] = {
      {"..\\up", "", "a.txt"},
      {"%APPFOLDER%\\..\\..", "", "a.txt"},
      {"%APPFOLDER%/../..", "", "a.txt"},
      {"C:\\Windows", "", "a.txt"},
      {"\\root", "", "a.txt"},
      {"/root", "", "a.txt"},
      {"", "", "a.txt"},
      {"%APPFOLDER%", "", ".."},
      {"%APPFOLDER%", "", "x/../../y"},
      {"%APPFOLDER%", "", "..\\..\\escaped-file.txt"},
      {"%APPFOLDER%", "", "x\\..\\..\\y"},
      {"%APPFOLDER%", "", "\\escaped-file.txt"},
      {"%APPFOLDER%", "", "\\\\server\\share\\escaped-file.txt"},
      {"%APPFOLDER%", "", "c:a"},
      {"%APPFOLDER%", "", "c:\\escaped-file.txt"},
      {"%APPFOLDER%", "", "a.txt:stream"},
      {"%APPFOLDER%", "", "sub\\"},
      {"%APPFOLDER%", "", "a\\\\b"},
      {"%APPFOLDER%", "", "a\\.\\b"},
      {"%APPFOLDER%", "", "sub\\CON.txt"},
      {"%APPFOLDER%", "", "lpt\xB9"},
      {"%APPFOLDER%", "", "sub\\a."},
      {"%APPFOLDER%", "", "sub \\a"},
      {"%APPFOLDER%", "", "sub\\a|b"},
      {"%APPFOLDER%", "", "sub\\a\tb"},
      {"app", "..\\..", "a.txt"},
      {"app", "deep\\..\\..\\..", "a.txt"},
      {"app", "deep/../../..", "a.txt"},
      {"app", "..", "a.txt"},
      // Names that stay below the target go into their subfolders, whichever the separator.
      {"%APPFOLDER%\\Sub\\",
       "Deep\\Er",
       "docs\\b.txt",
       {"%APPFOLDER%/Sub/Deep/Er/first.txt", "docs/b.txt"}},
      {"app/x", "y/", "docs/b.txt", {"app/x/y/first.txt", "docs/b.txt"}},
      {"%APPFOLDER%", "", "..a\\b..c", {"%APPFOLDER%/first.txt", "..a/b..c"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Folder + " | " + c.Sub + " | " + c.File);
    TPackageWriter writer;
    writer.UITexts = "Setup\r\n";
    TCatalogDef catalog;
    catalog.Components.push_back({});
    TFolderDef root, top, sub;
    top.Name = c.Folder;
    sub.Name = c.Sub;
    vantro::TFolderEntry entry;
    entry.FileNumber = 0;
    (c.Sub.empty() ? top : sub).Entries.push_back(entry);
    if (!c.Sub.empty()) top.Folders.push_back(sub);
    root.Folders.push_back(top);
    catalog.Folders.push_back(root);
    catalog.FileNames = {"first.txt", c.File};
    catalog.StoredFiles.resize(2);
    AddCatalog(writer, catalog);
    writer.AddStoredFile("first");
    writer.AddStoredFile("second");
    vantro::TMemoryFileSystem files;
    files.Files["p.pkg"] = writer.WriteToMemory().at(0);
    // Two levels deep, so that a name leading up two levels would still land in the temporary
    // folder and show.
    TTempFolder folder;
    const fs::path out = folder.Path / "in" / "deep" / "out";
    fs::create_directories(out);
    if (c.Written.empty()) {
      const std::string error =
          ErrorOf([&] { ExtractPackage("p.pkg", out.string(), files, false); });
      EXPECT_NE(error.find("; nothing was extracted"), std::string::npos) << error;
      EXPECT_EQ(Snapshot(folder.Path),
                (std::map<std::string, std::string>{
                    {"in", "<folder>"}, {"in/deep", "<folder>"}, {"in/deep/out", "<folder>"}}));
    } else {
      EXPECT_EQ(ExtractPackage("p.pkg", out.string(), files, false), c.Written);
      EXPECT_EQ(Tree(folder.Path),
                (std::map<std::string, std::string>{{"in/deep/out/" + c.Written[0], "first"},
                                                    {"in/deep/out/" + c.Written[1], "second"}}));
    }
  }
}

#ifndef _WIN32
TEST(PackageExtract, LinksPlantedInTheTargetAreNeverFollowed) {
  TTempFolder folder;
  const std::string package = BuildDemo(folder);
  vantro::TStdioFileSystem files;
  const fs::path victim = folder.Path / "victim.txt";
  const fs::path elsewhere = folder.Path / "elsewhere";
  const fs::path missing = folder.Path / "made-through-a-link.txt";
  const struct {
    std::string Name;  // below the target, where the link goes
    fs::path To;
    std::string Late;  // "": planted before the extraction; else before this call for Name
  } cases[] = {
      {"loose.dat.vantroit-part", victim, ""},
      {"loose.dat.vantroit-part", missing, ""},
      {"loose.dat.vantroit-part", victim, "CreateNew"},
      {"loose.dat.vantroit-part", missing, "CreateNew"},
      {"loose.dat", victim, ""},
      {"loose.dat", victim, "Rename"},
      {"loose.dat.vantroit-old", victim, ""},
      {"%APPFOLDER%", elsewhere, ""},
      {"%APPFOLDER%", elsewhere, "MakeFolder"},
      {"%APPFOLDER%/Sub", elsewhere, ""},
      {"%APPFOLDER%/Sub/help", elsewhere, ""},
  };
  for (const auto& c : cases) {
    for (const bool force : {false, true}) {
      SCOPED_TRACE(c.Name + " -> " + c.To.string() + (c.Late.empty() ? "" : " before " + c.Late) +
                   (force ? ", --force" : ""));
      const fs::path out = folder.Path / "out";
      fs::remove_all(out);
      fs::remove_all(elsewhere);
      fs::create_directories(elsewhere);
      fs::create_directories((out / c.Name).parent_path());
      WriteFile(victim.string(), "victim");
      const auto plant = [&] { fs::create_symlink(c.To, out / c.Name); };
      if (c.Late.empty()) plant();
      TWatchedTarget target(out);
      bool planted = false;
      target.Before = [&](const std::string& call, const std::string& relative) {
        if (!planted && call == c.Late && relative == c.Name) {
          plant();
          planted = true;
        }
      };
      const auto before = Snapshot(out);
      const std::string error = ErrorOf([&] { ExtractPackage(package, target, files, force); });
      EXPECT_NE(error.find(c.Name.substr(c.Name.rfind('/') + 1)), std::string::npos) << error;
      EXPECT_NE(error.find("; nothing was extracted"), std::string::npos) << error;
      EXPECT_EQ(ReadFile(victim.string()), "victim");
      EXPECT_TRUE(fs::is_empty(elsewhere));
      EXPECT_FALSE(fs::exists(fs::symlink_status(missing)));
      // The target as it was, but for the link planted meanwhile.
      auto expected = before;
      if (!c.Late.empty()) expected[c.Name] = "<link to " + c.To.string() + ">";
      EXPECT_EQ(Snapshot(out), expected);
    }
  }
}
#endif  // _WIN32

}  // namespace
}  // namespace vantroit
