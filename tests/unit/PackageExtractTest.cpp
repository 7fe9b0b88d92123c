#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "TempFolder.h"
#include "package/ByteSource.h"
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

TEST(PackageExtract, ADamagedFileIsNamedAndLeavesNoPartialFile) {
  TTempFolder folder;
  const std::string package = BuildDemo(folder);
  std::string bytes = ReadFile(package);
  TPackageLayout layout;
  {
    TPackageWriter writer;
    ApplyProject(LoadProject(folder.File("p.toml")), writer);
    layout = writer.Write(folder.File("again.pkg"));
  }
  // Damage the middle of index.htm's stream.
  vantro::TMemoryFileSystem files;
  const TStoredFileInfo& help = layout.StoredFiles[2];
  bytes[size_t(help.Offset) + 4 + size_t(help.CompressedSize) / 2] ^= 0x55;
  files.Files["p.pkg"] = bytes;
  const fs::path out = folder.Path / "out";
  try {
    ExtractPackage("p.pkg", out.string(), files, false);
    ADD_FAILURE() << "a damaged package passed";
  } catch (const vantro::Exception& error) {
    EXPECT_EQ(std::string(error.what()).rfind("file 3 (%APPFOLDER%/Sub/help/index.htm): ", 0), 0u)
        << error.what();
  }
  const auto tree = Tree(out);
  EXPECT_EQ(tree.count("%APPFOLDER%/Sub/help/index.htm"), 0u);
  for (const auto& [name, content] : tree)
    EXPECT_EQ(name.find(".vantroit-part"), std::string::npos);
  EXPECT_EQ(tree.at("%APPFOLDER%/Sub/prog.exe"), "program");  // the files before it are whole
}

TEST(PackageExtract, NamesThatWouldLeaveTheTargetAreRefusedBeforeAnythingIsWritten) {
  const struct {
    std::string Folder;
    std::string File;
  } cases[] = {
      {"..\\up", "a.txt"},      {"%APPFOLDER%\\..\\..", "a.txt"},
      {"C:\\Windows", "a.txt"}, {"\\root", "a.txt"},
      {"%APPFOLDER%", ".."},    {"%APPFOLDER%", "x/../../y"},
      {"%APPFOLDER%", "c:a"},   {"", "a.txt"},
  };
  for (const auto& c : cases) {
    TPackageWriter writer;
    writer.UITexts = "Setup\r\n";
    TCatalogDef catalog;
    catalog.Components.push_back({});
    TFolderDef root, top;
    top.Name = c.Folder;
    vantro::TFolderEntry entry;
    entry.FileNumber = 0;
    top.Entries.push_back(entry);
    root.Folders.push_back(top);
    catalog.Folders.push_back(root);
    // The first file goes into the folder; the second lies flat under its name.
    catalog.FileNames = {"first.txt", c.File};
    catalog.StoredFiles.resize(2);
    AddCatalog(writer, catalog);
    writer.AddStoredFile("first");
    writer.AddStoredFile("second");
    vantro::TMemoryFileSystem files;
    files.Files["p.pkg"] = writer.WriteToMemory().at(0);
    TTempFolder folder;
    try {
      ExtractPackage("p.pkg", folder.File("out"), files, false);
      ADD_FAILURE() << c.Folder << " " << c.File;
    } catch (const vantro::Exception& error) {
      EXPECT_NE(std::string(error.what()).find("; nothing was extracted"), std::string::npos)
          << error.what();
    }
    EXPECT_TRUE(Tree(folder.File("out")).empty()) << c.Folder << " " << c.File;
  }
}

}  // namespace
}  // namespace vantroit
