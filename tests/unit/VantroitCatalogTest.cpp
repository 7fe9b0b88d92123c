#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "package/ByteSource.h"
#include "package/CrcUnit.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/CatalogProject.h"
#include "vantroit/writer/PackageReport.h"
#include "vantroit/writer/Project.h"
#include "vantroit/writer/VersionResource.h"

namespace vantroit {
namespace {

using vantro::testing::ReadFile;
using vantro::testing::TTempFolder;
using vantro::testing::WriteFile;

std::string Fixture(const std::string& relative) {
  return (std::filesystem::path(VANTRO_FIXTURES) / relative).string();
}

std::string ProjectHead() {
  const std::string uiTexts =
      (std::filesystem::path(VANTRO_FIXTURES) / ".." / ".." / "examples" / "demo" / "ui-en.txt")
          .string();
  return "[package]\nui_texts = '" + uiTexts + "'\n[product]\nname = 'Demo'\n" +
         "release_date = 2026-12-20\n[support_files]\nreadme = 'readme.txt'\n";
}

const char* const kCatalog = R"(
[catalog]
uninstaller = 'UnVantro.exe'
register_file_types = true

[[files]]
source = 'program.dll'
name = 'demo.dll'

[[files]]
source = 'notes.txt'

[[components]]
name = 'Program'
description = 'The program files'
optional = false

  [[components.folders]]
  path = '%APPFOLDER%'
  files = ['demo.dll', { name = 'notes.txt', overwrite = 1, self_register = true }]
  shortcuts = [{ target = 'demo.dll', name = 'Demo', description = 'Runs it', arguments = '/x', icon_file = 'demo.dll', icon_index = 2 }]

    [[components.folders.folders]]
    name = 'Docs'
    files = ['readme.txt']

  [[components.folders]]
  path = '%APPMENU%'
  urls = [{ url = 'https://example.org/', name = 'Home page', icon_index = 1 }]

[[components]]
name = 'Extras'
selected = false
optional = true
depends = ['Program']

[[registry]]
root = 'HKEY_LOCAL_MACHINE'
key = 'Software\Bexlow\Demo'
record_key = true
values = [{ name = 'Path', string = '%APPFOLDER%' }, { name = 'Runs', dword = 7 }, { name = 'Kept' }]

[[file_types]]
extension = '.dmo'
description = 'Demo data'
icon_file = 'demo.dll'
actions = [{ verb = 'Open', program = 'demo.dll', arguments = '"%1"' }, { verb = 'Print' }]

[finish]
restart = true
run = 'demo.dll'
run_params = '/first'
keep_page = true

[log]
command = 'demo.dll'
command_params = '/uninstall'
uninstall_shortcut = true
)";

void WriteProjectFiles(const TTempFolder& folder) {
  WriteFile(folder.File("readme.txt"), "Read me\r\n");
  WriteFile(folder.File("program.dll"), ReadFile(Fixture("version/versioned.dll")));
  WriteFile(folder.File("notes.txt"), "notes");
  WriteFile(folder.File("UnVantro.exe"), "MZ not a real program");
}

TJson Build(const TTempFolder& folder, const std::string& project) {
  WriteFile(folder.File("p.toml"), project);
  TPackageWriter writer;
  ApplyProject(LoadProject(folder.File("p.toml")), writer);
  writer.Write(folder.File("out.pkg"));
  vantro::TStdioFileSystem files;
  return InspectPackage(folder.File("out.pkg"), files);
}

TEST(VersionResource, ReadsTheFixedFileVersionOfBothPeKinds) {
  for (const char* file : {"version/versioned.dll", "version/versioned64.dll"}) {
    const auto version = ReadVersionResource(ReadFile(Fixture(file)));
    ASSERT_TRUE(version) << file;
    EXPECT_EQ(version->High, 0x00010002u) << file;
    EXPECT_EQ(version->Low, 0x00030004u) << file;
  }
  const std::string dll = ReadFile(Fixture("version/versioned.dll"));
  EXPECT_FALSE(ReadVersionResource("MZ not a real program"));
  EXPECT_FALSE(ReadVersionResource(""));
  for (size_t cut : {size_t(64), dll.size() / 2, dll.size() - 1})
    ReadVersionResource(dll.substr(0, cut));  // damaged files give nothing, never a fault
}

TEST(Vantroit, InspectGivesBackTheCatalogAsWritten) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  const TJson json = Build(folder, ProjectHead() + kCatalog);

  EXPECT_EQ(json["Components"],
            TJson::parse(R"([{"Name":"Program","Description":"The program files","Selected":true,
                              "Optional":false,"Dependencies":[]},
                             {"Name":"Extras","Description":"","Selected":false,"Optional":true,
                              "Dependencies":[0]}])"));
  EXPECT_EQ(json["FileNames"], TJson::parse(R"(["demo.dll","notes.txt","UnVantro.exe"])"));

  const TJson& files = json["Files"];
  ASSERT_EQ(files.size(), 4u);
  const std::vector<std::string> names = {"readme.txt", "demo.dll", "notes.txt", "UnVantro.exe"};
  const std::vector<std::string> contents = {"Read me\r\n", ReadFile(folder.File("program.dll")),
                                             "notes", "MZ not a real program"};
  for (size_t n = 0; n < 4; ++n) {
    EXPECT_EQ(files[n]["Number"], n);
    EXPECT_EQ(files[n]["Name"], names[n]);
    EXPECT_EQ(files[n]["Size"], contents[n].size());
    EXPECT_EQ(files[n]["Crc"],
              vantro::UpdateCrc32(contents[n].data(), uint16_t(contents[n].size()), 0));
    EXPECT_EQ(files[n]["Date"], DosFileDate(folder.File(n == 1 ? "program.dll" : names[n])));
  }
  EXPECT_EQ(files[0]["Offset"], -1);
  EXPECT_GT(files[1]["Offset"].get<int>(), 0);
  EXPECT_EQ(files[1]["Version"], TJson::parse("[196612, 65538]"));  // 3.4 low, 1.2 high
  EXPECT_TRUE(files[2]["Version"].is_null());
  EXPECT_NE(files[0]["Date"], 0);

  EXPECT_EQ(json["Folders"], TJson::parse(R"([
    {"RawName":"","Folders":[
      {"RawName":"%APPFOLDER%","Folders":[
         {"RawName":"Docs","Folders":[],"Entries":[
            {"Kind":"file","FileNumber":0,"Overwrite":0,"SelfRegister":false}]}],
       "Entries":[{"Kind":"file","FileNumber":1,"Overwrite":0,"SelfRegister":false},
                  {"Kind":"file","FileNumber":2,"Overwrite":1,"SelfRegister":true},
                  {"Kind":"shortcut","Target":1,"LinkName":"Demo","Description":"Runs it",
                   "Arguments":"/x","IconIndex":2,"IconFile":1}]},
      {"RawName":"%APPMENU%","Folders":[],"Entries":[
         {"Kind":"url","URL":"https://example.org/","Name":"Home page","IconIndex":1,
          "IconFile":65535}]}],"Entries":[]},
    {"RawName":"","Folders":[],"Entries":[]}])"));

  EXPECT_EQ(json["RegistryData"], TJson::parse(R"([
    {"Kind":"key","Key":"HKEY_LOCAL_MACHINE\\Software"},
    {"Kind":"key","Key":"HKEY_LOCAL_MACHINE\\Software\\Bexlow"},
    {"Kind":"key","Key":"HKEY_LOCAL_MACHINE\\Software\\Bexlow\\Demo"},
    {"Kind":"string","Key":"HKEY_LOCAL_MACHINE\\Software\\Bexlow\\Demo","Name":"Path",
     "Data":"%APPFOLDER%"},
    {"Kind":"dword","Key":"HKEY_LOCAL_MACHINE\\Software\\Bexlow\\Demo","Name":"Runs","Data":7},
    {"Kind":"record","Key":"HKEY_LOCAL_MACHINE\\Software\\Bexlow\\Demo","Name":"Kept"},
    {"Kind":"recordKey","Key":"HKEY_LOCAL_MACHINE\\Software\\Bexlow\\Demo"}])"));
  EXPECT_EQ(json["RegistryDataHex"].get<std::string>().substr(0, 12), "00484b45595f");

  EXPECT_EQ(json["FileTypes"], TJson::parse(R"j([
    {"DisplayText":".dmo -> Demo data (open, print)","Register":true,"Description":"Demo data",
     "Extension":".dmo","IconFile":1,"IconIndex":0,"Actions":[
       {"Verb":"Open","Program":1,"Arguments":"\"%1\""},
       {"Verb":"Print","Program":65535,"Arguments":""}]}])j"));
  EXPECT_EQ(json["CompletionFlags"], 0x85);
  EXPECT_EQ(json["RunFile"], 1);
  EXPECT_EQ(json["RunParams"], "/first");
  EXPECT_EQ(json["LogCommandFile"], 1);
  EXPECT_EQ(json["LogCommandParams"], "/uninstall");
  EXPECT_EQ(json["UninstallShortcut"], 1);
}

TEST(Vantroit, CatalogErrorsNameFileLineAndKey) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  const std::string head = ProjectHead();
  const std::string catalog = "[catalog]\nuninstaller = 'UnVantro.exe'\n";
  const struct {
    std::string Toml;
    std::string Message;
  } cases[] = {
      {head + "[[components]]\nname = 'A'\n", "components: catalog tables need a [catalog] table"},
      {head + "[catalog]\n", "catalog.uninstaller: the uninstaller must be given"},
      {head + catalog + "[[components]]\nname = 'A'\ndepends = ['B']\n",
       "components[0].depends: no component named B"},
      {head + catalog +
           "[[components]]\nname = 'A'\nfolders = [{ path = 'X', files = ['nope'] }]\n",
       "folders[0].files: no file named nope"},
      {head + catalog + "[[files]]\nsource = 'missing.bin'\n", "files[0].source: no file"},
      {head + catalog + "[[files]]\nsource = 'notes.txt'\n[[files]]\nsource = 'program.dll'\n" +
           "name = 'notes.txt'\n",
       "a second file named notes.txt"},
      {head + catalog + "[[registry]]\nroot = 'HKEY_USERS'\n", "registry[0].root: must be"},
      {head + catalog + "[[file_types]]\nextension = 'txt'\n",
       "extension: must begin with its dot"},
      {head + catalog + "[log]\ncommand = 'readme.txt'\n", "the package's first file cannot"},
      {head + catalog + "[finish]\nrun = 'x.exe'\n", "finish.run: no file named x.exe"},
      // The file table is one text: a zero byte would end it where the engine reads it.
      {head + catalog + "[[files]]\nsource = 'notes.txt'\nname = \"a\\u0000b\"\n",
       "files[0].name: holds a control character"},
      // A placeholder the engine does not know would leave the folder without a destination.
      {head + "[folders]\napp = '%PROGRAMFILE%\\Demo'\n",
       "folders.app: %PROGRAMFILE% is no placeholder the engine knows"},
      {head + catalog + "[[components]]\nname = 'A'\nfolders = [{ path = '%DESKTOPP%\\X' }]\n",
       "components[0].folders[0].path: %DESKTOPP% is no placeholder"},
      // A misspelt key is named before the folder's other keys are looked at.
      {head + catalog +
           "[[components]]\nname = 'A'\nfolders = [{ path = 'X', folders = [{ name = 'Y', " +
           "sourcedir = 'none', include = ['*'] }] }]\n",
       "components[0].folders[0].folders[0].sourcedir: unknown key"},
      {head + catalog + "[[registry]]\nroot = 'HKEY_CURRENT_USER'\nkey = 'A\\" +
           std::string(256, 'n') + "'\n",
       "registry[0].key: a subkey name has at most 255 bytes"},
  };
  for (const auto& c : cases) {
    WriteFile(folder.File("p.toml"), c.Toml);
    try {
      LoadProject(folder.File("p.toml"));
      ADD_FAILURE() << c.Toml;
    } catch (const EProjectError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
      EXPECT_EQ(std::string(error.what()).rfind(folder.File("p.toml") + ":", 0), 0u)
          << error.what();
    }
  }
}

// Placeholders are known in any case; with a support DLL any placeholder passes, since the DLL
// may add folders of its own.
TEST(Vantroit, TakesKnownPlaceholdersAndAnyWithASupportDll) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  const std::string folders = "[folders]\napp = '%programfiles%\\Demo'\n";
  const std::string catalog =
      "[catalog]\nuninstaller = 'UnVantro.exe'\n[[components]]\n"
      "folders = [{ path = '%appcommonfolder%\\X' }, "
      "{ path = '%SendTo%' }, { path = '%FONTS%\\Y' }]\n";
  WriteFile(folder.File("p.toml"), ProjectHead() + folders + catalog);
  EXPECT_THROW(LoadProject(folder.File("p.toml")), EProjectError);
  WriteFile(folder.File("p.toml"),
            ProjectHead() + "support_dll = 'program.dll'\n" + folders + catalog);
  EXPECT_NO_THROW(LoadProject(folder.File("p.toml")));
}

// A project that names no uninstaller stores the one vantroit found, as "UnVantro.exe"; one that
// names its own keeps it.
TEST(Vantroit, StoresOurUninstallerWhenTheProjectNamesNone) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  WriteFile(folder.File("ours.exe"), "MZ ours");
  WriteFile(folder.File("p.toml"), ProjectHead() + "[catalog]\n");
  const TProject ours = LoadProject(folder.File("p.toml"), folder.File("ours.exe"));
  ASSERT_TRUE(ours.Catalog);
  EXPECT_EQ(ours.Catalog->Contents.FileNames.back(), "UnVantro.exe");
  EXPECT_EQ(ours.Catalog->StoredPaths.back(), folder.File("ours.exe"));

  WriteFile(folder.File("p.toml"), ProjectHead() + "[catalog]\nuninstaller = 'UnVantro.exe'\n");
  const TProject named = LoadProject(folder.File("p.toml"), folder.File("ours.exe"));
  ASSERT_TRUE(named.Catalog);
  EXPECT_EQ(named.Catalog->StoredPaths.back(), folder.File("UnVantro.exe"));
}

// File numbers 0 to 65534 are files; 65535 means none. The readme and the uninstaller count too.
// The count is portable; natively only, as 65,535 file opens take long under Wine.
#ifndef _WIN32
TEST(Vantroit, TakesAsManyFilesAsTheFormatHolds) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  std::string project = ProjectHead() + "[catalog]\nuninstaller = 'UnVantro.exe'\n";
  for (size_t i = 0; i + 2 < vantro::kMaxFiles; ++i)
    project += "[[files]]\nsource = 'notes.txt'\nname = 'f" + std::to_string(i) + "'\n";
  WriteFile(folder.File("p.toml"), project);
  const TProject loaded = LoadProject(folder.File("p.toml"));
  ASSERT_TRUE(loaded.Catalog);
  EXPECT_EQ(loaded.Catalog->Contents.FileNames.size() + 1, vantro::kMaxFiles);

  WriteFile(folder.File("p.toml"),
            project + "[[files]]\nsource = 'notes.txt'\nname = 'one more'\n");
  try {
    LoadProject(folder.File("p.toml"));
    ADD_FAILURE() << "no error";
  } catch (const EProjectError& error) {
    EXPECT_NE(std::string(error.what()).find("a package holds at most 65535 files"),
              std::string::npos)
        << error.what();
  }
}
#endif

// Every table's unknown-key error names a heading of the project file reference.
TEST(Vantroit, UnknownKeysPointAtTheirSectionOfTheReference) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  const std::string reference = ReadFile(
      (std::filesystem::path(VANTRO_FIXTURES) / ".." / ".." / "docs" / "project-file.md").string());
  const std::string head = ProjectHead();
  const std::string catalog = "[catalog]\nuninstaller = 'UnVantro.exe'\n";
  const std::string component = "[[components]]\nname = 'A'\n";
  const std::string stored = "[[files]]\nsource = 'notes.txt'\n";
  const struct {
    std::string Toml;
    std::string Section;
  } cases[] = {
      {head + "[extra]\n", "The top level"},
      {head + "[folders]\nappp = 'x'\n", "[folders]"},
      {head + "[identity]\nfield = 1\n", "[identity]"},
      {head + "[background]\ncolour_top = '#000000'\n", "[background]"},
      {head + "[background.top_font]\nsize = 1\nbolt = true\n", "Font tables"},
      {head + catalog + "extra = 1\n", "[catalog]"},
      {head + catalog + "[[files]]\nsource = 'notes.txt'\nrename = 'x'\n", "[[files]]"},
      {head + catalog + component + "descr = ''\n", "[[components]]"},
      {head + catalog + component + "folders = [{ path = 'X', file = [] }]\n", "Folder tables"},
      {head + catalog + stored + component +
           "folders = [{ path = 'X', files = [{ name = 'notes.txt', mode = 1 }] }]\n",
       "File entries"},
      {head + catalog + stored + component +
           "folders = [{ path = 'X', shortcuts = [{ target = 'notes.txt', args = '' }] }]\n",
       "Shortcuts"},
      {head + catalog + component +
           "folders = [{ path = 'X', urls = [{ url = 'u', name = 'n', icon = 1 }] }]\n",
       "Internet shortcuts"},
      {head + catalog + "[[registry]]\nroot = 'HKEY_CURRENT_USER'\nhive = 1\n", "[[registry]]"},
      {head + catalog +
           "[[registry]]\nroot = 'HKEY_CURRENT_USER'\nvalues = [{ name = 'a', sz = 'b' }]\n",
       "Registry values"},
      {head + catalog + "[[file_types]]\nextension = '.x'\nverbs = []\n", "[[file_types]]"},
      {head + catalog +
           "[[file_types]]\nextension = '.x'\nactions = [{ verb = 'Open', args = '' }]\n",
       "Actions"},
      {head + catalog + "[finish]\nreboot = true\n", "[finish]"},
      {head + catalog + "[log]\nshortcut = true\n", "[log]"},
  };
  for (const auto& c : cases) {
    WriteFile(folder.File("p.toml"), c.Toml);
    try {
      LoadProject(folder.File("p.toml"));
      ADD_FAILURE() << c.Toml;
    } catch (const EProjectError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find("unknown key; the keys of this table are listed under \"" + c.Section +
                             "\" in docs/project-file.md"),
                std::string::npos)
          << message;
      const bool heading = reference.find("## `" + c.Section + "`\n") != std::string::npos ||
                           reference.find("## " + c.Section + "\n") != std::string::npos;
      EXPECT_TRUE(heading) << "no heading " << c.Section << " in docs/project-file.md";
    }
  }
}

// A refusal names the file, the line and the key: "p.toml:LINE: KEY: ..." with every part.
void ExpectRefusal(const TTempFolder& folder, const std::string& toml, int line,
                   const std::string& key, const std::string& message) {
  WriteFile(folder.File("p.toml"), toml);
  try {
    LoadProject(folder.File("p.toml"));
    ADD_FAILURE() << "no error for " << toml;
  } catch (const EProjectError& error) {
    const std::string text = error.what();
    const std::string where = ":" + std::to_string(line) + ": " + key + ": ";
    EXPECT_EQ(text.rfind(folder.File("p.toml") + where, 0), 0u) << text;
    EXPECT_NE(text.find(message), std::string::npos) << text;
  }
}

// The format's sizes are signed 32-bit: a file of 2 GiB or more was stored with a wrapped size.
// The files are sparse and never read whole: the size is checked before anything reads them.
TEST(Vantroit, RefusesFilesOfTwoGigabytesOrMoreByName) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  std::filesystem::create_directories(folder.File("tree"));
  for (const char* name : {"big.bin", "tree/big.bin"}) {
    WriteFile(folder.File(name), "");
    std::filesystem::resize_file(folder.File(name), uint64_t(1) << 31);
  }
  const std::string head = ProjectHead();
  const std::string catalog = "[catalog]\nuninstaller = 'UnVantro.exe'\n";
  const std::string limit = "a package stores files of at most 2147483647 bytes";
  ExpectRefusal(folder, head + catalog + "[[files]]\nsource = 'big.bin'\n", 11, "files[0].source",
                limit);
  ExpectRefusal(folder,
                head + catalog + "[[components]]\nname = 'A'\n" +
                    "folders = [{ path = 'X', source_dir = 'tree' }]\n",
                12, "components[0].folders[0].source_dir", "big.bin: 2147483648 bytes; " + limit);
  std::string bigReadme = head;
  bigReadme.replace(bigReadme.find("'readme.txt'"), 12, "'big.bin'");
  ExpectRefusal(folder, bigReadme, 7, "support_files.readme", "big.bin: 2147483648 bytes");
}

// Names the project gives follow the rules of names read from disk: a ".." in a folder name, a
// path or a shortcut name led out of the program folder when installed.
TEST(Vantroit, RefusesNamesThatLeadElsewhereOrThatWindowsKeeps) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  const std::string head = ProjectHead() + "[catalog]\nuninstaller = 'UnVantro.exe'\n" +
                           "[[files]]\nsource = 'notes.txt'\n[[components]]\nname = 'A'\n";
  const std::string at = "components[0].folders[0].";
  const struct {
    std::string Folder;  // the folder table, on line 14
    std::string Key;
    std::string Message;
  } cases[] = {
      {"path = '%APPFOLDER%\\..'", "path", "\"..\" not a name of its own"},
      {"path = '..\\x'", "path", "\"..\" not a name of its own"},
      {"path = '%APPFOLDER%\\\\Sub'", "path", "an empty folder name"},
      {"path = 'X', folders = [{ name = '..\\..\\escaped' }]", "folders[0].name",
       "\"..\\..\\escaped\": \"..\" not a name of its own"},
      {"path = 'X', folders = [{ name = '.' }]", "folders[0].name", "not a name of its own"},
      {"path = 'X', folders = [{ name = 'Docs\\con.txt' }]", "folders[0].name",
       "a name Windows keeps for a device"},
      {"path = 'X', folders = [{ name = 'a/b' }]", "folders[0].name", "holds the character /"},
      {"path = 'X', folders = [{ name = 'a*' }]", "folders[0].name", "holds the character *"},
      {"path = 'X', folders = [{ name = \"a\\u0001\" }]", "folders[0].name",
       "holds a control character"},
      {"path = 'X', shortcuts = [{ target = 'notes.txt', name = '..\\outside' }]",
       "shortcuts[0].name", "holds the character \\"},
      {"path = 'X', shortcuts = [{ target = 'notes.txt', name = '..' }]", "shortcuts[0].name",
       "not a name of its own"},
      {"path = 'X', shortcuts = [{ target = 'notes.txt', name = 'NUL' }]", "shortcuts[0].name",
       "a name Windows keeps for a device"},
      {"path = 'X', urls = [{ url = 'https://example.org/', name = 'a?b' }]", "urls[0].name",
       "holds the character ?"},
  };
  for (const auto& c : cases)
    ExpectRefusal(folder, head + "folders = [{ " + c.Folder + " }]\n", 14, at + c.Key, c.Message);

  // A drive, a placeholder and nested folders are what paths and names are for.
  WriteFile(folder.File("p.toml"),
            head + "folders = [{ path = 'C:\\Tools', folders = [{ name = 'Docs\\Deep' }], " +
                "shortcuts = [{ target = 'notes.txt', name = 'Vantro Notes' }] }, " +
                "{ path = '%APPFOLDER%\\Sub\\' }]\n");
  EXPECT_NO_THROW(LoadProject(folder.File("p.toml")));
}

// Windows keeps one of two names in a folder that differ only in letter case: the installed
// README.TXT held readme.txt's bytes. Files, shortcuts, subfolders and folders taken from disk
// all meet there, from every component.
TEST(Vantroit, RefusesNamesInOneFolderThatDifferOnlyInLetterCase) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  std::filesystem::create_directories(folder.File("tree/Data"));
  WriteFile(folder.File("tree/Data/a.txt"), "a");
  const std::string head = ProjectHead() + "[catalog]\nuninstaller = 'UnVantro.exe'\n" +
                           "[[files]]\nsource = 'notes.txt'\nname = 'README.TXT'\n" +
                           "[[components]]\nname = 'A'\n";
  const struct {
    std::string Folders;  // line 15 on
    int Line;
    std::string Key;
    std::string Both;
  } cases[] = {
      {"folders = [{ path = 'X', files = ['readme.txt', 'README.TXT'] }]\n", 15,
       "components[0].folders[0]", "\"readme.txt\" and \"README.TXT\" in X"},
      {"folders = [{ path = 'X', folders = [{ name = 'Data' }, { name = 'DATA' }] }]\n", 15,
       "components[0].folders[0]", "\"Data\" and \"DATA\" in X"},
      {"folders = [{ path = 'X', folders = [{ name = 'DATA\\Deep' }], source_dir = 'tree' }]\n", 15,
       "components[0].folders[0]", "\"DATA\" and \"Data\" in X"},
      {std::string("folders = [{ path = 'X', files = ['README.TXT'], shortcuts = [{ target = "
                   "'readme.txt', ") +
           "name = 'Go' }, { target = 'readme.txt', name = 'GO' }] }]\n",
       15, "components[0].folders[0]", "\"Go.lnk\" and \"GO.lnk\" in X"},
      {std::string(
           "folders = [{ path = '%APPFOLDER%', files = ['readme.txt'] }]\n[[components]]\n") +
           "name = 'B'\nfolders = [{ path = '%appfolder%', files = ['README.TXT'] }]\n",
       18, "components[1].folders[0]", "\"readme.txt\" and \"README.TXT\" in %appfolder%"},
  };
  for (const auto& c : cases)
    ExpectRefusal(folder, head + c.Folders, c.Line, c.Key,
                  c.Both + " differ only in letter case; Windows keeps one of them");

  // The same name in two folders, or spelt alike in two components, is no clash.
  WriteFile(folder.File("p.toml"),
            head + "folders = [{ path = 'X', files = ['readme.txt'], folders = [{ name = 'Y', " +
                "files = ['README.TXT'] }] }]\n[[components]]\nname = 'B'\n" +
                "folders = [{ path = 'X', files = ['readme.txt'] }]\n");
  EXPECT_NO_THROW(LoadProject(folder.File("p.toml")));
}

// "-o victim.toml" left a project starting with MZ, and an output inside a source_dir was packed
// by the next build: both are refused before anything is written.
TEST(Vantroit, RefusesAnOutputThatOverwritesAnInputOrLiesInASourceDir) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  std::filesystem::create_directories(folder.File("tree"));
  WriteFile(folder.File("tree/a.txt"), "a");
  WriteFile(folder.File("data.003"), "a file that looks like a volume");
  WriteFile(folder.File("p.toml"),
            ProjectHead() + "[catalog]\nuninstaller = 'UnVantro.exe'\n" +
                "[[files]]\nsource = 'data.003'\n[[components]]\nname = 'A'\n" +
                "folders = [{ path = 'X', source_dir = 'tree' }]\n");
  const TProject project = LoadProject(folder.File("p.toml"));
  const std::string engine = folder.File("Setup.exe");
  const struct {
    std::string Output;
    std::string Message;
  } cases[] = {
      {folder.File("p.toml"), "would overwrite " + folder.File("p.toml") + ", the project file"},
      {(folder.Path / "tree" / ".." / "p.toml").string(), "the project file"},
      {folder.File("readme.txt"), "a support file of the project"},
      {folder.File("UnVantro.exe"), "a file the project stores"},
      {folder.File("tree/a.txt"), "a file the project stores"},
      {engine, "a program the build reads"},
      // Volume 3 of data.pkg is data.003.
      {folder.File("data.pkg"), "would overwrite " + folder.File("data.003")},
      {folder.File("tree/new/SETUP.EXE"), "would lie in the folder " + folder.File("tree") +
                                              " that " + folder.File("p.toml") +
                                              ":14: components[0].folders[0].source_dir takes"},
  };
  for (const auto& c : cases) {
    try {
      CheckOutputPath(project, c.Output, {engine});
      ADD_FAILURE() << "no error for " << c.Output;
    } catch (const EProjectError& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
    }
  }
  EXPECT_NO_THROW(CheckOutputPath(project, folder.File("out/SETUP.EXE"), {engine}));
  EXPECT_NO_THROW(CheckOutputPath(project, folder.File("tree.pkg"), {engine}));
}

// A trailing blank in "*.exe " left the main program out without a word: each pattern that
// matches no file is a warning naming the file, the line and the key.
TEST(Vantroit, WarnsOfEachPatternThatMatchesNoFile) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  std::filesystem::create_directories(folder.File("tree/docs"));
  WriteFile(folder.File("tree/main.exe"), "MZ");
  WriteFile(folder.File("tree/docs/a.txt"), "a");
  WriteFile(folder.File("tree/b.txt"), "b");
  const std::string head = ProjectHead() + "[catalog]\nuninstaller = 'UnVantro.exe'\n" +
                           "[[components]]\nname = 'A'\n[[components.folders]]\npath = 'X'\n" +
                           "source_dir = 'tree'\n";
  WriteFile(folder.File("p.toml"),
            head + "include = ['*.exe ', '*.txt']\n" + "exclude = ['*.bak', 'docs/*']\n");
  const std::string where = folder.File("p.toml") + ":";
  EXPECT_EQ(LoadProject(folder.File("p.toml")).Warnings,
            (std::vector<std::string>{
                where + "15: components[0].folders[0].include: the pattern \"*.exe \" matches no " +
                    "file of tree (it holds a blank)",
                where + "16: components[0].folders[0].exclude: the pattern \"*.bak\" matches no " +
                    "file of tree"}));

  WriteFile(folder.File("p.toml"), head + "include = ['*.exe', '*.txt']\n");
  EXPECT_TRUE(LoadProject(folder.File("p.toml")).Warnings.empty());
}

// A project that names no UI text table gets the demo's English one, built in; single lines are
// replaced by their names, each checked where it is given.
TEST(Vantroit, BuiltInEnglishUITextsWithLinesReplacedByName) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  const std::string demo = ReadFile(
      (std::filesystem::path(VANTRO_FIXTURES) / ".." / ".." / "examples" / "demo" / "ui-en.txt")
          .string());
  std::string head = ProjectHead();
  head.erase(head.find("ui_texts"), head.find("[product]") - head.find("ui_texts"));
  WriteFile(folder.File("p.toml"), head);
  std::string expected;
  for (size_t start = 0; start < demo.size();) {
    const size_t end = demo.find('\n', start);
    expected += demo.substr(start, end - start) + "\r\n";
    start = end + 1;
  }
  EXPECT_EQ(LoadProject(folder.File("p.toml")).UITexts, expected);

  WriteFile(folder.File("p.toml"),
            head + "[ui_texts]\nCaption = '%s Installer'\nExitCaption = 'Q&uit'\n");
  const TProject replaced = LoadProject(folder.File("p.toml"));
  std::string changed = expected;
  changed.replace(0, changed.find("\r\n"), "%s Installer");
  changed.replace(changed.find("E&xit\r\n"), 5, "Q&uit");
  EXPECT_EQ(replaced.UITexts, changed);

  ExpectRefusal(folder, head + "[ui_texts]\nCaption = 'Setup'\nInstallHint = 'Install %d'\n", 9,
                "ui_texts.InstallHint", "UI text 5 may hold a text (%s) and no other placeholder");
  ExpectRefusal(folder, head + "[ui_texts]\nCaptoin = 'Setup'\n", 8, "ui_texts.Captoin",
                "no UI text line of this name");
}

// `vantroit list`: one line per installed item, for reviews and diffs.
TEST(Vantroit, ListNamesEveryDestinationWithSizeComponentAndSource) {
  TTempFolder folder;
  WriteProjectFiles(folder);
  const TJson json = Build(folder, ProjectHead() + kCatalog);
  const std::string dll = std::to_string(ReadFile(folder.File("program.dll")).size());
  EXPECT_EQ(
      ListInstalledFiles(json),
      "%APPFOLDER%\\demo.dll\t" + dll + "\tProgram\tstored file 1 demo.dll\n" +
          "%APPFOLDER%\\notes.txt\t5\tProgram\tstored file 2 notes.txt\n" +
          "%APPFOLDER%\\Demo.lnk\t-\tProgram\tshortcut to demo.dll\n" +
          "%APPFOLDER%\\Docs\\readme.txt\t9\tProgram\tsupport file readme.txt\n" +
          "%APPMENU%\\Home page.url\t-\tProgram\tInternet shortcut to https://example.org/\n");
}

}  // namespace
}  // namespace vantroit
