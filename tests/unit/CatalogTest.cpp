#include <gtest/gtest.h>

#include "model/Catalog.h"
#include "model/RunState.h"
#include "package/HeaderBlocks.h"
#include "package/PackageFile.h"
#include "package/unZLIB.h"
#include "shared/Exceptions.h"
#include "support/CatalogEntries.h"
#include "vantroit/writer/CatalogWriter.h"

namespace vantro {
namespace {

using vantroit::TCatalogDef;
using vantroit::TFolderDef;

using testsupport::FileEntry;

TFolderEntry ShortcutEntry(uint16_t target, std::string linkName, uint16_t iconFile) {
  TFolderEntry entry;
  entry.Kind = TEntryKind::Shortcut;
  entry.Target = target;
  entry.LinkName = std::move(linkName);
  entry.Description = "Starts it";
  entry.Arguments = "/quiet";
  entry.IconIndex = 3;
  entry.IconFile = iconFile;
  return entry;
}

TFolderEntry UrlEntry() {
  TFolderEntry entry;
  entry.Kind = TEntryKind::Url;
  entry.URL = "https://example.org/";
  entry.Name = "Home page";
  entry.IconIndex = 15;
  return entry;
}

TInstallFolders SampleFolders() {
  TInstallFolders folders;
  folders.System.ProgramFilesFolder = "C:\\Program Files";
  folders.System.WindowsFolder = "C:\\WINDOWS";
  folders.System.ProgramsFolder = "C:\\Menu\\Programs";
  folders.ReadAppFolders({"C:\\Program Files\\Demo", "", "%PROGRAMSMENU%\\Demo"},
                         {"Program", "Common", "Menu"});
  folders.ExpandSpecialFolders();
  return folders;
}

// One support file (a readme) and three stored files, the last the uninstaller.
TCatalogDef SampleCatalog() {
  TCatalogDef catalog;
  catalog.Components = {
      {.Selected = true,
       .Optional = false,
       .Name = "Program",
       .Description = "The program",
       .Dependencies = {}},
      {.Selected = true, .Optional = true, .Name = "Help", .Description = "", .Dependencies = {0}},
      {.Selected = false,
       .Optional = true,
       .Name = "",
       .Description = "Extras\r\nand more",
       .Dependencies = {0, 1}},
  };
  catalog.SupportFiles = {
      {.Metadata = {.Date = 0x5A210000, .Version = {}}, .Size = 9, .Crc = 0x11223344}};
  catalog.FileNames = {"demo.exe", "help.txt", "UnVantro.exe"};
  catalog.StoredFiles = {{.Date = 0x5A2184A1, .Version = {.Low = 0x00030004, .High = 0x00010002}},
                         {.Date = 0x5A2184A2, .Version = {}},
                         {.Date = 0x5A2184A3, .Version = {}}};
  TFolderDef program;
  program.Folders = {
      {.Name = "%APPFOLDER%",
       .Folders = {{.Name = "Bin", .Folders = {}, .Entries = {FileEntry(1, 1, true)}},
                   {.Name = "Empty", .Folders = {}, .Entries = {}}},
       .Entries = {FileEntry(2, 3)}},
      {.Name = "%appmenu%", .Folders = {}, .Entries = {ShortcutEntry(1, "", 0xFFFF), UrlEntry()}},
      {.Name = "%WINDOWS%\\Fonts", .Folders = {}, .Entries = {}},
  };
  TFolderDef help;
  help.Folders = {{.Name = "C:\\Program Files\\Demo",
                   .Folders = {},
                   .Entries = {FileEntry(2), ShortcutEntry(2, "Read the help", 0)}}};
  catalog.Folders = {program, help, TFolderDef{}};
  catalog.RegistryData = std::string("HKLM\0Software\\Demo\0", 20);
  catalog.RegisterFileTypes = true;
  catalog.FileTypes = {
      {.Description = "Text Document",
       .Extension = ".txt",
       .IconFile = 1,
       .IconIndex = 2,
       .Actions = {{.Verb = "Open", .Program = 1, .Arguments = "\"%1\""},
                   {.Verb = "PRINT", .Program = 0xFFFF, .Arguments = ""}}},
      {.Description = "Demo data",
       .Extension = ".dmo",
       .IconFile = 0xFFFF,
       .IconIndex = 0,
       .Actions = {}},
  };
  catalog.CompletionFlags = cfRestart | cfRunFile | cfKeepPage;
  catalog.RunFile = 1;
  catalog.RunParams = "/first";
  catalog.LogCommandFile = 3;
  catalog.LogCommandParams = "/log";
  catalog.UninstallShortcut = 1;
  return catalog;
}

// Writes a package with the catalog and reads it back as the preparation does.
TCatalog WriteAndRead(const TCatalogDef& catalogDef, const TInstallFolders& folders,
                      vantroit::TPackageLayout* layoutOut = nullptr) {
  vantroit::TPackageWriter writer;
  writer.UITexts = "Setup\r\n";
  writer.Script.ReadmeFile = "readme.txt";
  writer.SetSupportFile(vantroit::TSupportFileRole::Readme, "Read me\r\n");
  vantroit::AddCatalog(writer, catalogDef);
  for (size_t i = 0; i < catalogDef.FileNames.size(); ++i)
    writer.AddStoredFile("content of " + catalogDef.FileNames[i]);
  vantroit::TPackageLayout layout;
  const std::vector<std::string> volumes = writer.WriteToMemory(&layout);
  if (layoutOut) *layoutOut = layout;
  TMemoryFileSystem files;
  files.Files["demo.pkg"] = volumes.at(0);
  TPackageReader reader(files);
  reader.OpenPackage("demo.pkg");
  ReadHeaderBlocks(reader);
  ReadCompressedBlock(reader, kSupportFileBlock);  // the readme
  TCatalog catalog;
  catalog.Read(reader, 1, folders);
  return catalog;
}

TEST(Catalog, ReadsEverySectionAsWritten) {
  const TInstallFolders folders = SampleFolders();
  vantroit::TPackageLayout layout;
  const TCatalog catalog = WriteAndRead(SampleCatalog(), folders, &layout);

  ASSERT_EQ(catalog.Components.size(), 3u);
  const TComponentData& program = *catalog.Components[0];
  EXPECT_TRUE(program.Selected);
  EXPECT_FALSE(program.Optional);
  EXPECT_FALSE(program.Required || program.SavedSelected);
  EXPECT_EQ(program.Name, "Program");
  EXPECT_EQ(program.Description, "The program");
  EXPECT_EQ(program.DependencyCount, 0);
  const TComponentData& extras = *catalog.Components[2];
  EXPECT_FALSE(extras.Selected);
  EXPECT_TRUE(extras.Optional);
  EXPECT_EQ(extras.Name, "");
  EXPECT_EQ(extras.Description, "Extras\r\nand more");
  EXPECT_EQ(extras.DependencyCount, 2);
  EXPECT_EQ(extras.Dependencies[0], 0);
  EXPECT_EQ(extras.Dependencies[1], 1);

  EXPECT_EQ(catalog.FileNames, (std::vector<std::string>{"demo.exe", "help.txt", "UnVantro.exe"}));
  ASSERT_EQ(catalog.FileCount(), 4u);
  EXPECT_EQ(catalog.FileOffsets[0], -1);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(catalog.FileOffsets[i], layout.StoredFiles[i - 1].Offset);
    EXPECT_EQ(catalog.FileSizes[i], uint32_t(layout.StoredFiles[i - 1].Size));
    EXPECT_EQ(catalog.FileCrcs[i], layout.StoredFiles[i - 1].Crc);
  }
  EXPECT_EQ(catalog.FileSizes[0], 9u);
  EXPECT_EQ(catalog.FileCrcs[0], 0x11223344u);
  EXPECT_EQ(catalog.FileDates[0], 0x5A210000u);
  EXPECT_EQ(catalog.FileDates[3], 0x5A2184A3u);
  EXPECT_EQ(catalog.FileVersions[1], (TFileVersion{0x00030004, 0x00010002}));
  EXPECT_FALSE(catalog.FileVersions[2].HasVersion());

  // The run's state starts with one empty slot per component and per file.
  TRunState state;
  state.EarlierFileTypes.push_back({});
  state.Reset(catalog);
  EXPECT_EQ(state.InstalledBefore, std::vector<uint8_t>(3));
  EXPECT_EQ(state.InstalledPaths, std::vector<std::string>(4));
  EXPECT_TRUE(state.EarlierFileTypes.empty());

  // Top-level lines are expanded, with the shared mark of their placeholder; deeper ones
  // inherit it.
  const TComponentFolder& root = program.RootFolder;
  ASSERT_EQ(root.Count(), 3u);
  EXPECT_EQ(root.Line(0), "C:\\Program Files\\Demo");
  EXPECT_EQ(root.Folder(0).RawName, "%APPFOLDER%");
  EXPECT_FALSE(root.Folder(0).Shared);
  EXPECT_EQ(root.Line(1), "C:\\Menu\\Programs\\Demo");
  EXPECT_EQ(root.Line(2), "C:\\WINDOWS\\Fonts");
  EXPECT_TRUE(root.Folder(2).Shared);
  const TComponentFolder& app = root.Folder(0);
  ASSERT_EQ(app.Count(), 2u);
  EXPECT_EQ(app.Line(0), "Bin");
  EXPECT_EQ(app.Folder(0).RawName, "Bin");
  EXPECT_EQ(DecodeEntries(app.Folder(0).Entries), std::vector<TFolderEntry>{FileEntry(1, 1, true)});
  EXPECT_EQ(app.Folder(1).Entries, "");
  EXPECT_EQ(DecodeEntries(app.Entries), std::vector<TFolderEntry>{FileEntry(2, 3)});
  EXPECT_EQ(DecodeEntries(root.Folder(1).Entries),
            (std::vector<TFolderEntry>{ShortcutEntry(1, "", 0xFFFF), UrlEntry()}));
  EXPECT_EQ(catalog.Components[1]->RootFolder.Line(0), "C:\\Program Files\\Demo");
  EXPECT_EQ(catalog.Components[2]->RootFolder.Count(), 0u);

  EXPECT_EQ(catalog.RegistryData, std::string("HKLM\0Software\\Demo\0", 20));

  ASSERT_EQ(catalog.FileTypes.size(), 2u);
  EXPECT_EQ(catalog.FileTypes[0].Text, ".txt -> Text Document (open, print)");
  EXPECT_EQ(catalog.FileTypes[1].Text, ".dmo -> Demo data");
  const TFileType& text = *catalog.FileTypes[0].Type;
  EXPECT_TRUE(text.Register);
  EXPECT_EQ(text.IconFile, 1);
  EXPECT_EQ(text.IconIndex, 2);
  ASSERT_EQ(text.Actions.size(), 2u);
  EXPECT_EQ(text.Actions[1].Key, "print");
  EXPECT_EQ(text.Actions[1].Action->Verb, "PRINT");
  EXPECT_EQ(text.Actions[1].Action->Program, 0xFFFF);
  // What an earlier installation had is found through the package's own record; a type only
  // the earlier one knew has none.
  state.EarlierFileTypes.resize(2);
  state.EarlierFileTypes[0].Extension = ".old";
  state.EarlierFileTypes[1].Extension = ".TXT";
  state.EarlierFileTypes[1].Type = &text;
  state.EarlierFileTypes[1].Actions.resize(1);
  state.EarlierFileTypes[1].Actions[0].Verb = "open";
  ASSERT_EQ(state.EarlierFileType(text), &state.EarlierFileTypes[1]);
  EXPECT_TRUE(state.EarlierFileTypes[0].EarlierOnly());
  EXPECT_EQ(state.EarlierFileType(*catalog.FileTypes[1].Type), nullptr);
  EXPECT_NE(state.EarlierFileTypes[1].FindAction("OPEN"), nullptr);
  EXPECT_EQ(state.EarlierFileTypes[1].FindAction("print"), nullptr);
  EXPECT_EQ(text.Actions[0].Action->Arguments, "\"%1\"");
  EXPECT_EQ(catalog.FileTypes[1].Type->IconFile, 0xFFFF);

  EXPECT_EQ(catalog.CompletionFlags, cfRestart | cfRunFile | cfKeepPage);
  EXPECT_EQ(catalog.RunFile, 1);
  EXPECT_EQ(catalog.RunParams, "/first");
  EXPECT_EQ(catalog.LogCommandFile, 3);
  EXPECT_EQ(catalog.LogCommandParams, "/log");
  EXPECT_EQ(catalog.UninstallShortcut, 1);
}

TEST(Catalog, ReadsTheSmallestCatalog) {
  TCatalogDef catalogDef;
  catalogDef.FileNames = {"UnVantro.exe"};
  catalogDef.StoredFiles = {{}};
  catalogDef.SupportFiles = {{}};
  const TCatalog catalog = WriteAndRead(catalogDef, TInstallFolders());
  EXPECT_TRUE(catalog.Components.empty());
  EXPECT_EQ(catalog.FileCount(), 2u);
  EXPECT_TRUE(catalog.FileTypes.empty());  // the file types section holds only its first byte
  EXPECT_EQ(catalog.CompletionFlags, 0);
  EXPECT_EQ(catalog.RunFile, 0);
  EXPECT_EQ(catalog.LogCommandFile, 0);
  EXPECT_EQ(catalog.UninstallShortcut, 0);
}

TEST(Catalog, ReexpandsTopLevelFoldersFromTheirRawNames) {
  TInstallFolders folders = SampleFolders();
  TCatalogDef catalogDef = SampleCatalog();
  // Two top-level folders that expand to the same path stay two lines.
  catalogDef.Folders[1].Folders.push_back({.Name = "%APPFOLDER%", .Folders = {}, .Entries = {}});
  TCatalog catalog = WriteAndRead(catalogDef, folders);
  const TComponentFolder& help = catalog.Components[1]->RootFolder;
  ASSERT_EQ(help.Count(), 2u);
  EXPECT_EQ(help.Line(0), help.Line(1));

  folders.SpecialFolders.Find("%APPFOLDER%")->Path = "D:\\Elsewhere";
  folders.SpecialFolders.Find("%APPFOLDER%")->Shared = true;
  catalog.ReexpandComponentFolders(folders);
  const TComponentFolder& root = catalog.Components[0]->RootFolder;
  EXPECT_EQ(root.Line(0), "D:\\Elsewhere");
  EXPECT_FALSE(root.Folder(0).Shared);  // not recomputed
  EXPECT_EQ(root.Folder(0).Line(0), "Bin");
  EXPECT_EQ(help.Line(0), "C:\\Program Files\\Demo");  // a plain path stays
  EXPECT_EQ(help.Line(1), "D:\\Elsewhere");
}

// A section's bytes and the error it must raise.
struct TRejection {
  const char* What;
  std::string Bytes;
  const char* Message;  // part of the message
};

std::string Component(std::string record) { return CompressedString(record); }

std::string FileTable(size_t names, size_t files) {
  std::string names_text;
  for (size_t i = 0; i < names; ++i) names_text += "f" + std::to_string(i) + "\r\n";
  return CompressedString(names_text) + std::string(files * 24, '\0');
}

TEST(Catalog, RejectsDamagedSectionsWithAClearError) {
  using namespace std::string_literals;
  // Readers after the file table run with two files (one support file, one stored) and one
  // component.
  const std::string twoFiles = FileTable(1, 2);
  const TRejection cases[] = {
      {"components", "\x01"s + Component(""),
       "the record of component 0 ends 1 bytes short in its flags"},
      {"components", "\x01"s + Component("\x01\x05"s + "abc"),
       "component 0 ends 2 bytes short in its name"},
      {"components",
       "\x01"s + Component("\x01\x01"
                           "a"s),
       "component 0 ends 1 bytes short in its dependency count"},
      {"components",
       "\x01"s + Component("\x01\x01"
                           "a\x02\x00"s),
       "component 0 ends 1 bytes short in its dependencies"},
      {"components", "\x02"s + Component("\x01\x00\x01\x02"s) + Component("\x01\x00\x00"s),
       "component 0 depends on component 2, but the package has 2 components"},
      {"components", "\x02"s + Component("\x01\x00\x00"s), "Read beyond end of file"},
      {"file table", FileTable(2, 1) + std::string(30, '\0'), "file table of 3 files is cut short"},
      {"empty file table", FileTable(0, 0), "names no files"},
      {"file table", FileTable(65535, 0), "has 65536 files, more than 65535"},
      {"folders",
       "\x03"
       "abc\x05"s,
       "Read beyond end of file"},
      {"folders", "\xFE"s + CompressedString("\x80\x02\x00"s),
       "a file entry of component 0 names file number 2, but the package has 2 files"},
      {"folders", "\xFE"s + CompressedString("\x80\x01"s), "a folder entry ends 1 bytes short"},
      {"folders", "\xFE"s + CompressedString("\x81\x01\x00\x90"s), "unknown kind byte 90"},
      {"folders", "\xFE"s + CompressedString("\x07"s), "unknown kind byte 07"},
      {"folders",
       "\xFE"s + CompressedString("\x40\x01\x00\x01"
                                  "a\x00\x00\x03\x05\x00"s),
       "a shortcut's icon of component 0 names file number 5"},
      {"folders", "\xFE"s + CompressedString("\x40\xFF\xFF\x00\x00\x00\x00\xFF\xFF"s),
       "a shortcut of component 0 names file number 65535"},
      {"folders",
       "\xFE"s + CompressedString("\x20\x03"
                                  "abc\x01"s),
       "ends 1 bytes short"},
      {"folders", "\xFE"s + CompressedString("\x20\x00\x00\x00\x02\x00"s),
       "an Internet shortcut's icon of component 0 names file number 2"},
      {"folders", std::string(300, '\0'), "nested more than 260 levels deep"},
      {"file types",
       CompressedString("\x01"
                        "Text\x0C.txt"s),
       "extension has no end mark"},
      {"file types",
       CompressedString("\x01"
                        "Text\x0C.txt\x0C\xFF"s),
       "a file type record ends 1 bytes short in its icon file"},
      {"file types",
       CompressedString("\x01"
                        "T\x0C.t\x0C\xFF\xFF\x00\x01"
                        "open\x0C\x01"s),
       "a file type record ends 1 bytes short in its program"},
      {"file types",
       CompressedString("\x01"
                        "T\x0C.t\x0C\xFF\xFF\x00\x01"
                        "open\x0C\x01\x00"s),
       "arguments has no end mark"},
      {"file types",
       CompressedString("\x01"
                        "T\x0C.t\x0C\x02\x00\x00\x00"s),
       "the icon of the file type .t names file number 2"},
      {"file types",
       CompressedString("\x00"
                        "T\x0C.t\x0C\xFF\xFF\x00\x01"
                        "open\x0C\x07\x00\x0C"s),
       "the verb open of the file type .t names file number 7"},
      {"finish options", "\x04\x02\x00"s + CompressedString(""), "program to start"},
      {"finish options", "\x04\x01"s, "Read beyond end of file"},
      {"log options", "\x02\x00"s + CompressedString("") + "\x01", "the log command names"},
      {"log options", "\x01\x00"s + CompressedString(""), "Read beyond end of file"},
  };
  for (const TRejection& c : cases) {
    SCOPED_TRACE(std::string(c.What) + ": " + c.Message);
    const std::string what = c.What;
    std::string bytes = c.Bytes;
    if (what == "folders" || what == "registry" || what == "file types" ||
        what == "finish options" || what == "log options")
      bytes = "\x01"s + Component("\x01\x00\x00"s) + twoFiles + bytes;
    TBufferReader reader(bytes);
    TCatalog catalog;
    const TInstallFolders folders;
    try {
      if (what == "file table" || what == "empty file table") {
        catalog.ReadFileTable(reader, what == "file table" ? 1 : 0);
      } else {
        catalog.ReadComponents(reader);
        if (what != "components") {
          catalog.ReadFileTable(reader, 1);
          if (what == "folders") catalog.ReadComponentFolders(reader, folders);
          if (what == "registry") catalog.ReadRegistryData(reader);
          if (what == "file types") catalog.ReadFileTypes(reader);
          if (what == "finish options") catalog.ReadFinishOptions(reader);
          if (what == "log options") catalog.ReadLogOptions(reader);
        }
      }
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
    }
  }
}

TEST(Catalog, AcceptsTheLimitsExactly) {
  using namespace std::string_literals;
  // 255 components, the last one depending on the one before; file number F - 1; a folder
  // name of 253 bytes; an empty entries string after FE is the same as FF.
  std::string bytes = "\xFF"s;
  for (int i = 0; i < 255; ++i)
    bytes += Component(i == 254 ? "\x03\x00\x01\xFD"s : "\x00\x00\x00"s);
  bytes += FileTable(1, 2);
  bytes += "\xFD"s + std::string(253, 'n') + "\xFE"s + CompressedString("\x80\x01\x00"s) + "\xFE" +
           CompressedString("");
  for (int i = 1; i < 255; ++i) bytes += "\xFF";
  TBufferReader reader(bytes);
  TCatalog catalog;
  catalog.ReadComponents(reader);
  catalog.ReadFileTable(reader, 1);
  catalog.ReadComponentFolders(reader, TInstallFolders());
  EXPECT_EQ(reader.BytesLeft(), 0);
  ASSERT_EQ(catalog.Components.size(), 255u);
  EXPECT_TRUE(catalog.Components[254]->Optional && catalog.Components[254]->Selected);
  EXPECT_EQ(catalog.Components[254]->Dependencies[0], 253);
  const TComponentFolder& root = catalog.Components[0]->RootFolder;
  ASSERT_EQ(root.Count(), 1u);
  EXPECT_EQ(root.Line(0), std::string(253, 'n'));
  EXPECT_EQ(root.Entries, "");
}

}  // namespace
}  // namespace vantro
