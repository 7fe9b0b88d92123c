// The walk's cases need what only a POSIX file system holds (names Windows forbids, pipes,
// symbolic links made without privileges), so these tests run natively; vantroit.exe walks a
// source folder under Wine in the command's end-to-end test.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TempFolder.h"
#include "package/ByteSource.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/PackageReport.h"
#include "vantroit/writer/Project.h"
#include "vantroit/writer/SourceTree.h"

namespace vantroit {
namespace {

namespace fs = std::filesystem;
using vantro::testing::ReadFile;
using vantro::testing::TTempFolder;
using vantro::testing::WriteFile;

// Creates the parent folders too, so a name such as "sub/deep/x.bak" is enough to build a tree.
void Touch(const fs::path& path, const std::string& content = "x") {
  fs::create_directories(path.parent_path());
  WriteFile(path.string(), content);
}

// The walk as "folder/file" lines in the order files would be numbered.
void Flatten(const TSourceFolder& folder, const std::string& prefix,
             std::vector<std::string>& out) {
  for (const TSourceFile& file : folder.Files) out.push_back(prefix + file.Name);
  // Subfolders come after all files of their parent and are followed to the bottom one by one,
  // which is the order the expected lists rely on.
  for (const TSourceFolder& sub : folder.Folders) Flatten(sub, prefix + sub.Name + "\\", out);
}

std::vector<std::string> Walk(const fs::path& dir, std::vector<std::string> include = {},
                              std::vector<std::string> exclude = {}, size_t limit = 65534) {
  std::vector<TPathPattern> in, ex;
  // The patterns are compiled here, so a malformed one throws before the folder is touched.
  for (const auto& p : include) in.emplace_back(p);
  for (const auto& p : exclude) ex.emplace_back(p);
  std::vector<std::string> out;
  Flatten(WalkSourceDir(dir.string(), in, ex, limit), "", out);
  return out;
}

TEST(SourceTree, WalksFilesBeforeFoldersInByteOrderAndLeavesOutFoldersWithoutFiles) {
  TTempFolder folder;
  const fs::path dir = folder.Path / "src";
  // Upper-case names sort before lower-case ones because bytes are compared: "Z" is 0x5A and "a"
  // is 0x61. The accented name is UTF-8 on disk and comes back in Windows-1252, where C3 A9 has
  // become the single byte E9.
  for (const char* name : {"b.txt", "a.txt", "Z.txt", "\xC3\xA9t\xC3\xA9.txt", "sub/y.dat",
                           "sub/deep/x.bak", "Sub2/k.txt", "a/inner.txt"})
    Touch(dir / name);
  // Folders that hold nothing but empty folders must leave no trace in the result.
  fs::create_directories(dir / "empty" / "emptier");
  EXPECT_EQ(Walk(dir),
            (std::vector<std::string>{"Z.txt", "a.txt", "b.txt", "\xE9t\xE9.txt", "Sub2\\k.txt",
                                      "a\\inner.txt", "sub\\y.dat", "sub\\deep\\x.bak"}));
  // The pattern "a*" has no slash and is held against file names, so it drops a.txt but not
  // inner.txt in the folder "a". No file below "sub" ends in .txt, so that folder vanishes as a
  // whole.
  EXPECT_EQ(
      Walk(dir, {"*.txt"}, {"a*"}),
      (std::vector<std::string>{"Z.txt", "b.txt", "\xE9t\xE9.txt", "Sub2\\k.txt", "a\\inner.txt"}));
  EXPECT_EQ(Walk(dir, {}, {"sub/**"}),
            (std::vector<std::string>{"Z.txt", "a.txt", "b.txt", "\xE9t\xE9.txt", "Sub2\\k.txt",
                                      "a\\inner.txt"}));
  const TSourceFolder tree = WalkSourceDir(dir.string(), {}, {}, 100);
  // Folders are sorted Sub2, a, sub, so index 2 is "sub" and its first folder is "deep".
  // RelativePath keeps the slashes of the source side, unlike the backslashes Flatten adds.
  EXPECT_EQ(tree.Folders[2].Folders[0].Files[0].RelativePath, "sub/deep/x.bak");
  EXPECT_EQ(tree.Files[0].Size, 1);
}

TEST(SourceTree, PatternsMatchByNameOrByPath) {
  const struct {
    const char* Pattern;
    const char* Path;
    bool Matches;
  } cases[] = {
      {"*.txt", "a.txt", true},
      {"*.txt", "docs/a.txt", true},
      {"*.txt", "a.txt.bak", false},
      {"docs/*.txt", "docs/a.txt", true},
      {"docs/*.txt", "docs/x/a.txt", false},
      {"docs/*", "other/docs/a", false},
      {"**/test/*", "test/a", true},
      {"**/test/*", "x/y/test/a", true},
      {"**/test/*", "x/test/y/a", false},
      {"docs/**", "docs/x/y/z", true},
      {"?.c", "a.c", true},
      {"?.c", "ab.c", false},
      {"?.c", "\xC3\xA9.c", true},
      {"[ab]*.h", "b1.h", true},
      {"[!ab]*.h", "b1.h", false},
      {"[a-c]x", "cx", true},
      {"[a-c]x", "dx", false},
      {"[]]x", "]x", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TPathPattern(c.Pattern).Matches(c.Path), c.Matches) << c.Pattern << " " << c.Path;
  // Many stars against a long name that almost matches: no exponential search.
  EXPECT_FALSE(TPathPattern("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b").Matches(std::string(250, 'a')));
  // The same holds for repeated "**" parts, which could each end at any of the slashes.
  EXPECT_FALSE(
      TPathPattern("**/**/**/**/**/**/**/**/x").Matches("a/a/a/a/a/a/a/a/a/a/a/a/a/a/a/y"));
  // Malformed patterns fail when they are built, not when they are first matched.
  EXPECT_THROW(TPathPattern("[abc"), vantro::EConvertError);
  EXPECT_THROW(TPathPattern(""), vantro::EConvertError);
}

TEST(SourceTree, RefusesWhatThePackageCannotHoldNamingTheFile) {
  const struct {
    std::string Name;  // created below the source folder
    std::string Message;
  } cases[] = {
      {"a<b.txt", "a<b.txt: the name cannot be stored: holds the character <"},
      {"what?", "what?: the name cannot be stored: holds the character ?"},
      {"x\\y", "holds the character \\"},
      {"tab\there", "holds a control character"},
      {"con.txt", "con.txt: the name cannot be stored: a name Windows keeps for a device"},
      {"LPT1", "a name Windows keeps for a device"},
      {"conout$", "a name Windows keeps for a device"},
      {"COM0 .log", "a name Windows keeps for a device"},
      {"lpt\xC2\xB9.txt", "a name Windows keeps for a device"},
      {"ends.", "ends in a dot or a blank"},
      {"ends ", "ends in a dot or a blank"},
      {"\xC4\x80.txt", "the character U+0100 has no place in Windows-1252"},
      {"\xFF.txt", "not UTF-8"},
      {"dir:/f.txt", "dir:: the folder name cannot be stored: holds the character :"},
      {std::string(254, 'd') + "/f.txt", "the folder name cannot be stored: longer than 253"},
  };
  for (const auto& c : cases) {
    TTempFolder folder;
    Touch(folder.Path / "src" / "fine.txt");
    Touch(folder.Path / "src" / c.Name);
    try {
      Walk(folder.Path / "src");
      ADD_FAILURE() << c.Name;
    } catch (const vantro::Exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).rfind((folder.Path / "src").string(), 0), 0u)
          << error.what();
    }
  }

  TTempFolder folder;
  const fs::path dir = folder.Path / "src";
  Touch(dir / "real.txt");
  const auto fails = [&dir](const std::string& message, size_t limit = 100) {
    try {
      Walk(dir, {}, {}, limit);
      ADD_FAILURE() << message;
    } catch (const vantro::Exception& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  };
  fails(dir.string() + ": more than 0 files", 0);
  fs::create_symlink(dir / "real.txt", dir / "link.txt");
  fails((dir / "link.txt").string() + ": a symbolic link");
  fs::remove(dir / "link.txt");
  fs::create_directory_symlink(folder.Path, dir / "loop");
  fails((dir / "loop").string() + ": a symbolic link");
  fs::remove(dir / "loop");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fails((dir / "pipe").string() + ": not a regular file");
  fs::remove(dir / "pipe");
  if (geteuid() != 0) {  // the superuser reads every file
    fs::permissions(dir / "real.txt", fs::perms::none);
    fails((dir / "real.txt").string() + ": cannot read the file");
    fs::permissions(dir / "real.txt", fs::perms::owner_all);
  }
  try {
    Walk(dir, {"*.none"});
    ADD_FAILURE() << "no file matched";
  } catch (const vantro::Exception& error) {
    EXPECT_EQ(std::string(error.what()),
              dir.string() + ": no file of the folder matches the patterns");
  }
  fs::remove(dir / "real.txt");
  fails(dir.string() + ": the folder holds no files");
  EXPECT_THROW(Walk(folder.Path / "missing"), vantro::Exception);
  // Longer names than these cannot lie on Linux, so the limits are checked on the name itself.
  EXPECT_EQ(StoredName(std::string(255, 'n'), MaxStoredFileName), std::string(255, 'n'));
  EXPECT_THROW(StoredName(std::string(256, 'n'), MaxStoredFileName), vantro::EConvertError);
  EXPECT_THROW(StoredName("..", MaxStoredFileName), vantro::EConvertError);
  Touch(folder.Path / "plain");
  EXPECT_THROW(Walk(folder.Path / "plain"), vantro::Exception);
}

// The beginning shared by the projects below. It ends inside the [catalog] table, so whatever is
// appended must open a table of its own first.
std::string ProjectHead() {
  const std::string uiTexts =
      (fs::path(VANTRO_FIXTURES) / ".." / ".." / "examples" / "demo" / "ui-en.txt").string();
  return "[package]\nui_texts = '" + uiTexts + "'\n[product]\nname = 'Demo'\n" +
         "release_date = 2026-12-20\n[catalog]\nuninstaller = 'UnVantro.exe'\n";
}

// Takes a project all the way round: the TOML text is loaded, applied to a writer and written as a
// package, and the report read back from that package is returned. Source paths in the text are
// relative to the temporary folder, where p.toml lies.
TJson BuildProject(const TTempFolder& folder, const std::string& toml) {
  WriteFile(folder.File("p.toml"), toml);
  TPackageWriter writer;
  ApplyProject(LoadProject(folder.File("p.toml")), writer);
  writer.Write(folder.File("out.pkg"));
  vantro::TStdioFileSystem files;
  return InspectPackage(folder.File("out.pkg"), files);
}

TEST(SourceTree, ProjectFoldersMirrorTheDirectoryMixedWithListsAndStoreEachFileOnce) {
  TTempFolder folder;
  Touch(folder.Path / "UnVantro.exe", "MZ");
  Touch(folder.Path / "app" / "prog.exe", "program");
  Touch(folder.Path / "app" / "help" / "index.htm", "help");
  Touch(folder.Path / "app" / "help" / "old.bak", "old");
  Touch(folder.Path / "extra.txt", "extra");
  const TJson json = BuildProject(folder, ProjectHead() + R"(
[[files]]
source = 'extra.txt'
[[files]]
source = 'app/prog.exe'

[[components]]
name = 'Program'
  [[components.folders]]
  path = '%APPFOLDER%'
  files = ['extra.txt']
  source_dir = 'app'
  exclude = ['*.bak']
  shortcuts = [{ target = 'prog.exe' }]
    [[components.folders.folders]]
    name = 'help'
    files = ['extra.txt']

[[components]]
name = 'Again'
folders = [{ path = '%APPMENU%', source_dir = 'app', include = ['help/*.htm'] }]
)");
  // prog.exe is listed and walked under the same name: one file. index.htm is walked twice.
  EXPECT_EQ(json["FileNames"],
            TJson::parse(R"(["extra.txt","prog.exe","index.htm","UnVantro.exe"])"));
  // The lambda is called at once with 0 and gives the entry expected for extra.txt, which is file
  // number 0.
  const TJson file = [](int n) {
    return TJson{{"Kind", "file"}, {"FileNumber", n}, {"Overwrite", 0}, {"SelfRegister", false}};
  }(0);
  EXPECT_EQ(json["Folders"][0]["Folders"][0]["RawName"], "%APPFOLDER%");
  const TJson& app = json["Folders"][0]["Folders"][0];
  ASSERT_EQ(app["Entries"].size(), 3u);
  EXPECT_EQ(app["Entries"][0]["FileNumber"], 0);
  EXPECT_EQ(app["Entries"][1]["FileNumber"], 1);
  EXPECT_EQ(app["Entries"][2]["Kind"], "shortcut");
  // The shortcut names its target as 'prog.exe', and this is resolved to file number 1.
  EXPECT_EQ(app["Entries"][2]["Target"], 1);
  ASSERT_EQ(app["Folders"].size(), 1u);  // the listed help folder took the walked one
  EXPECT_EQ(app["Folders"][0]["RawName"], "help");
  // The listed extra.txt comes first and the walked index.htm second; old.bak fell to the exclude
  // pattern.
  EXPECT_EQ(app["Folders"][0]["Entries"].size(), 2u);
  EXPECT_EQ(app["Folders"][0]["Entries"][0], file);
  EXPECT_EQ(app["Folders"][0]["Entries"][1]["FileNumber"], 2);
  const TJson& menu = json["Folders"][1]["Folders"][0];
  // The include pattern lets nothing through at the top level, so the menu folder has just the
  // subfolder "help", whose entry points to the stored file 2 again.
  EXPECT_TRUE(menu["Entries"].empty());
  EXPECT_EQ(menu["Folders"][0]["Entries"][0]["FileNumber"], 2);
  // Four bytes is the length of "help", the content of index.htm.
  EXPECT_EQ(json["Files"][2]["Size"], 4);
}

TEST(SourceTree, ProjectErrorsNameTheFileAndLeaveNoPackage) {
  TTempFolder folder;
  Touch(folder.Path / "UnVantro.exe", "MZ");
  Touch(folder.Path / "a" / "same.txt", "one");
  Touch(folder.Path / "b" / "same.txt", "two");
  Touch(folder.Path / "odd" / "bad:name", "odd");
  fs::create_directories(folder.Path / "empty");
  const std::string head = ProjectHead() + "[[components]]\nname = 'P'\n";
  // Where a message names an entry, it does so by its place in the project, with indexes from 0.
  // In the last case both folders are valid on their own; the error comes from the log command,
  // whose plain file name fits two different files.
  const struct {
    std::string Toml;
    std::string Message;
  } cases[] = {
      {head + "folders = [{ path = 'X', source_dir = 'none' }]\n",
       "p.toml:10: components[0].folders[0].source_dir: " + folder.File("none") +
           ": no such folder"},
      {head + "folders = [{ path = 'X', source_dir = 'empty' }]\n",
       "empty: the folder holds no files"},
      {head + "folders = [{ path = 'X', source_dir = 'a', include = [3] }]\n",
       "include: must hold glob patterns"},
      {head + "folders = [{ path = 'X', source_dir = 'a', exclude = ['[x'] }]\n",
       "exclude: [x: a [ without its ]"},
      {head + "folders = [{ path = 'X', include = ['*'] }]\n", "include: needs a source_dir"},
      {head + "[[files]]\nsource = 'odd/bad:name'\n", "files[0].source: holds the character :"},
      {head + "[[files]]\nsource = 'a/same.txt'\nname = 'aux.txt'\n",
       "files[0].name: a name Windows keeps for a device"},
      {head + "folders = [{ path = 'X', source_dir = 'a' }, { path = 'Y', source_dir = 'b' }]\n" +
           "[log]\ncommand = 'same.txt'\n",
       "log.command: several files are named same.txt"},
  };
  for (const auto& c : cases) {
    WriteFile(folder.File("p.toml"), c.Toml);
    try {
      // Loading alone must find these errors; no writer exists yet, so no package can have been
      // started.
      LoadProject(folder.File("p.toml"));
      ADD_FAILURE() << c.Toml;
    } catch (const EProjectError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
    }
  }

  // Two different files of one name in two folders are both stored.
  const TJson both = BuildProject(
      folder,
      head + "folders = [{ path = 'X', source_dir = 'a' }, { path = 'Y', source_dir = 'b' }]\n");
  // Equal names do not make files equal: these come from different source paths, whereas a file
  // reached twice by the same path is stored once.
  EXPECT_EQ(both["FileNames"], TJson::parse(R"(["same.txt","same.txt","UnVantro.exe"])"));

  // A file that changes between reading the project and writing the package.
  WriteFile(folder.File("p.toml"), head + "folders = [{ path = 'X', source_dir = 'a' }]\n");
  TPackageWriter writer;
  ApplyProject(LoadProject(folder.File("p.toml")), writer);
  // The project was loaded while the file held the 3 bytes of "one"; now it holds 10, so the size
  // noted earlier no longer fits when the writer reads it.
  WriteFile(folder.File("a/same.txt"), "longer now");
  // The package built just above must go first, or the check that no package exists would find
  // that one.
  fs::remove(folder.File("out.pkg"));
  try {
    writer.Write(folder.File("out.pkg"));
    ADD_FAILURE() << "a changed file passed";
  } catch (const vantro::Exception& error) {
    EXPECT_NE(
        std::string(error.what())
            .find(folder.File("a/same.txt") + ": the file changed its size while it was read"),
        std::string::npos)
        << error.what();
  }
  EXPECT_FALSE(fs::exists(folder.File("out.pkg")));
  // A failed write must not leave its temporary file behind either.
  for (const auto& entry : fs::directory_iterator(folder.Path))
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// More files than a package can number: refused before anything is written.
TEST(SourceTree, ADirectoryOfMoreThan65535FilesIsRefused) {
  TTempFolder folder;
  Touch(folder.Path / "UnVantro.exe", "MZ");
  // 70 folders of 1000 files make 70,000, above the 65535 a package can number. No single folder
  // comes near the limit, so the count has to run across the whole tree. Empty files will do, as
  // only their number matters.
  for (int d = 0; d < 70; ++d) {
    const fs::path sub = folder.Path / "many" / std::to_string(d);
    fs::create_directories(sub);
    for (int f = 0; f < 1000; ++f) WriteFile((sub / std::to_string(f)).string(), "");
  }
  WriteFile(folder.File("p.toml"), ProjectHead() + "[[components]]\nname = 'P'\n" +
                                       "folders = [{ path = 'X', source_dir = 'many' }]\n");
  try {
    LoadProject(folder.File("p.toml"));
    ADD_FAILURE() << "70,000 files passed";
  } catch (const EProjectError& error) {
    EXPECT_NE(std::string(error.what()).find("more than 65535 files, more than a package can hold"),
              std::string::npos)
        << error.what();
  }
}

}  // namespace
}  // namespace vantroit
#endif  // _WIN32
