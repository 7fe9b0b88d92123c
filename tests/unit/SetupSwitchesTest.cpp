// The switches of an unattended installation, as administrators write them.
#include <gtest/gtest.h>

#include "model/Catalog.h"
#include "model/Folders.h"
#include "model/SetupSwitches.h"

namespace vantro {
namespace {

TEST(SetupSwitches, NoSwitchKeepsTheWizard) {
  for (const char* line : {"", "   ", "\t"}) {
    const TSwitchParse parse = ParseSetupSwitches(line);
    EXPECT_TRUE(parse.Ok()) << line;
    EXPECT_FALSE(parse.Switches.Any()) << line;
    EXPECT_EQ(parse.Switches.Mode, TSetupMode::Windowed);
  }
}

TEST(SetupSwitches, FoldersTakeQuotedOrTrailingValuesWithBlanks) {
  const struct {
    const char* line;
    const char* appFolder;
  } cases[] = {
      {"/S /D=C:\\Demo", "C:\\Demo"},
      {"/s /d=c:\\demo\\", "c:\\demo"},
      {"/S /DIR=\"C:\\Program Files\\Demo\"", "C:\\Program Files\\Demo"},
      {"/S \"/D=C:\\Program Files\\Demo\"", "C:\\Program Files\\Demo"},
      {"/D=\"C:\\Program Files\\Demo\" /S", "C:\\Program Files\\Demo"},
      // Unquoted as the last switch, the value runs to the end of the line, blanks and all.
      {"/S /D=C:\\Program Files\\My  Demo  ", "C:\\Program Files\\My  Demo"},
      {"/S /D=C:\\A /LOG=C:\\a.txt", "C:\\A"},
  };
  for (const auto& c : cases) {
    const TSwitchParse parse = ParseSetupSwitches(c.line);
    ASSERT_TRUE(parse.Ok()) << c.line << ": " << parse.Error;
    const std::string* folder = parse.Switches.Folder("%appfolder%");
    ASSERT_NE(folder, nullptr) << c.line;
    EXPECT_EQ(*folder, c.appFolder) << c.line;
  }
}

TEST(SetupSwitches, EverySwitchReachesItsField) {
  const TSwitchParse parse = ParseSetupSwitches(
      "/PASSIVE /folder:%data%=\"D:\\Demo Data\" /COMPONENTS=\"Help files, Examples\" "
      "/FILETYPES=.vte,.vtx /FIELD1=Ann /field3=\"12-34 56\" /LOG=\"C:\\logs\\setup log.txt\" "
      "/NORESTART /RUN");
  ASSERT_TRUE(parse.Ok()) << parse.Error;
  const TSetupSwitches& s = parse.Switches;
  EXPECT_EQ(s.Mode, TSetupMode::Passive);
  EXPECT_TRUE(s.Unattended());
  ASSERT_EQ(s.Folders.size(), 1u);
  EXPECT_EQ(s.Folders[0].first, "%DATA%");
  EXPECT_EQ(s.Folders[0].second, "D:\\Demo Data");
  EXPECT_EQ(s.Folder("%APPFOLDER%"), nullptr);
  EXPECT_EQ(s.Components, (std::vector<std::string>{"Help files", "Examples"}));
  EXPECT_EQ(s.FileTypes, TFileTypeChoice::Listed);
  EXPECT_EQ(s.FileTypeExtensions, (std::vector<std::string>{".vte", ".vtx"}));
  EXPECT_EQ(s.Fields[0], "Ann");
  EXPECT_FALSE(s.Fields[1]);
  EXPECT_EQ(s.Fields[2], "12-34 56");
  EXPECT_EQ(s.LogFile, "C:\\logs\\setup log.txt");
  EXPECT_EQ(s.Restart, TRestartChoice::Never);
  EXPECT_TRUE(s.Run);

  EXPECT_EQ(ParseSetupSwitches("/S /COMPONENTS=").Switches.Components, std::vector<std::string>{});
  EXPECT_EQ(ParseSetupSwitches("/S /NOFILETYPES /RESTART").Switches.FileTypes,
            TFileTypeChoice::None);
  // Without /S or /PASSIVE the folders, components and file types preset the pages.
  EXPECT_TRUE(ParseSetupSwitches("/D=C:\\A /COMPONENTS=Help /NOFILETYPES").Ok());
  EXPECT_TRUE(ParseSetupSwitches("/?").Switches.Usage);
}

TEST(SetupSwitches, WrongSwitchesAreNamed) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"/X", "/X is not a switch of this setup."},
      {"/S /Q", "/Q is not a switch of this setup."},
      {"S", "\"S\" is not a switch"},
      {"/S /D=C:\\Program Files\\A /PASSIVE", "\"Files\\A\" is not a switch"},
      {"/S /S", "/S is given twice."},
      {"/S /PASSIVE", "/S and /PASSIVE exclude each other."},
      {"/RESTART /norestart", "/RESTART and /NORESTART exclude each other."},
      {"/NOFILETYPES /FILETYPES=.a", "/NOFILETYPES and /FILETYPES= exclude each other."},
      {"/FILETYPES=.a /FILETYPES=.b", "/FILETYPES is given twice."},
      {"/FILETYPES=", "/FILETYPES names no file type."},
      {"/FILETYPES=txt", "\"txt\" is not an extension"},
      {"/D=C:\\A /DIR=C:\\B", "The application folder is given twice."},
      {"/D=C:\\A /FOLDER:%AppFolder%=C:\\B", "The application folder is given twice."},
      {"/D=C:\\A /d=C:\\A", "/d is given twice."},
      {"/FOLDER:%X%=C:\\A /FOLDER:%x%=C:\\B", "/FOLDER:%x% is given twice."},
      {"/S /D=", "/D names no folder."},
      {"/S /D", "/D needs a folder"},
      {"/S /D=\"\"", "/D names no folder."},
      {"/S /D=Demo", "\"Demo\" is not a full local folder path"},
      {"/S /D=C:Demo", "is not a full local folder path"},
      {"/S /D=C:\\", "is not a full local folder path"},
      {"/S /D=\\\\server\\share\\Demo", "is not a full local folder path"},
      {"/S /D=C:\\Demo\\..\\Windows", "is not a full local folder path"},
      {"/S /D=C:\\Demo\\NUL", "is not a full local folder path"},
      {"/S /D=C:\\De*mo", "is not a full local folder path"},
      {"/FOLDER:DATA=C:\\A", "/FOLDER:DATA needs a folder's name and path"},
      {"/FOLDER:%%=C:\\A", "needs a folder's name and path"},
      {"/FOLDER:%A%B%=C:\\A", "needs a folder's name and path"},
      {"/S=1", "/S takes no value."},
      {"/LOG=", "/LOG names no file."},
      {"/FIELD1", "/FIELD1 needs a value"},
      {"/FIELD5=x", "/FIELD5 is not a switch of this setup."},
      {"/D=C:\\A /FIELD2=x", "/FIELD1 to /FIELD4 needs /S or /PASSIVE."},
      {"/NORESTART", "/NORESTART needs /S or /PASSIVE."},
      {"/RUN", "/RUN needs /S or /PASSIVE."},
  };
  for (const auto& c : cases) {
    const TSwitchParse parse = ParseSetupSwitches(c.line);
    EXPECT_FALSE(parse.Ok()) << c.line;
    EXPECT_NE(parse.Error.find(c.error), std::string::npos) << c.line << " gave: " << parse.Error;
  }
}

}  // namespace
}  // namespace vantro

namespace vantro {
namespace {

// A package with an application and a data folder, three components (Base required; Help
// optional and selected, needing nothing; Examples optional, needing Samples, optional too) and
// two file types.
struct TSwitchModel {
  TCatalog Catalog;
  TInstallFolders Folders;

  TSwitchModel() {
    Folders.ReadAppFolders({"C:\\Program Files\\Quill", "", ""}, {"Application", "", ""});
    Folders.SpecialFolders.Add("%DATA%", {"Data", "C:\\ProgramData\\Quill", false});
    const struct {
      const char* name;
      bool optional;
      bool selected;
      std::vector<uint8_t> needs;
    } components[] = {{"Base", false, true, {}},
                      {"Help", true, true, {}},
                      {"Examples", true, false, {3}},
                      {"Samples", true, false, {}}};
    for (const auto& c : components) {
      auto component = std::make_unique<TComponentData>();
      component->Name = c.name;
      component->Optional = c.optional;
      component->Selected = c.selected;
      component->DependencyCount = uint8_t(c.needs.size());
      for (size_t i = 0; i < c.needs.size(); ++i) component->Dependencies[i] = c.needs[i];
      component->RootFolder.Lines.push_back({"", std::make_unique<TComponentFolder>()});
      component->RootFolder.Lines.back().Folder->RawName = "%APPFOLDER%\\" + component->Name;
      Catalog.Components.push_back(std::move(component));
    }
    Catalog.ReexpandComponentFolders(Folders);
    for (const char* extension : {".qll", ".qlt"}) {
      auto type = std::make_unique<TFileType>();
      type->Extension = extension;
      type->Register = true;
      Catalog.FileTypes.push_back({extension, std::move(type)});
    }
  }

  std::string Apply(const char* line) {
    const TSwitchParse parse = ParseSetupSwitches(line);
    EXPECT_TRUE(parse.Ok()) << parse.Error;
    return ApplySetupSwitches(parse.Switches, Catalog, Folders);
  }

  // "r" required, "s" selected, "-" neither, per component.
  std::string States() const {
    std::string states;
    for (const auto& component : Catalog.Components)
      states += component->Required ? 'r' : component->Selected ? 's' : '-';
    return states;
  }
  std::string Registered() const {
    std::string registered;
    for (const auto& line : Catalog.FileTypes) registered += line.Type->Register ? '1' : '0';
    return registered;
  }
};

TEST(ApplySetupSwitches, FoldersComponentsAndFileTypesReachTheModel) {
  TSwitchModel model;
  EXPECT_EQ(model.Apply("/S /COMPONENTS=examples /FILETYPES=.QLT "
                        "/FOLDER:%data%=\"D:\\Quill Data\" /D=D:\\Apps\\Quill"),
            "");
  EXPECT_EQ(model.Folders.SpecialFolders.Find("%APPFOLDER%")->Path, "D:\\Apps\\Quill");
  EXPECT_EQ(model.Folders.SpecialFolders.Find("%DATA%")->Path, "D:\\Quill Data");
  // The component folders follow the folder given.
  EXPECT_EQ(model.Catalog.Components[2]->RootFolder.Line(0), "D:\\Apps\\Quill\\Examples");
  // Help is cleared, Examples selected with the Samples it needs; Base stays.
  EXPECT_EQ(model.States(), "s-sr");
  EXPECT_EQ(model.Registered(), "01");
}

TEST(ApplySetupSwitches, WithoutSwitchesTheModelKeepsWhatItHad) {
  TSwitchModel model;
  EXPECT_EQ(model.Apply("/S"), "");
  EXPECT_EQ(model.States(), "ss--");
  EXPECT_EQ(model.Registered(), "11");
  EXPECT_EQ(model.Catalog.Components[0]->RootFolder.Line(0), "C:\\Program Files\\Quill\\Base");

  EXPECT_EQ(model.Apply("/S /COMPONENTS= /NOFILETYPES"), "");
  EXPECT_EQ(model.States(), "s---");
  EXPECT_EQ(model.Registered(), "00");
}

TEST(ApplySetupSwitches, AWrongNameChangesNothing) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"/D=D:\\Q /COMPONENTS=Help,Extras", "This package has no component \"Extras\"."},
      {"/D=D:\\Q /FILETYPES=.qll,.txt", "This package registers no file type .txt."},
      {"/COMPONENTS=Help /FOLDER:%CACHE%=D:\\C", "This package has no folder %CACHE%."},
  };
  for (const auto& c : cases) {
    TSwitchModel model;
    EXPECT_EQ(model.Apply(c.line), c.error) << c.line;
    EXPECT_EQ(model.Folders.SpecialFolders.Find("%APPFOLDER%")->Path, "C:\\Program Files\\Quill");
    EXPECT_EQ(model.States(), "ss--") << c.line;
    EXPECT_EQ(model.Registered(), "11") << c.line;
  }
  TSwitchModel bare;
  bare.Folders.SpecialFolders.Clear();
  EXPECT_EQ(bare.Apply("/D=D:\\Q"), "This package has no application folder for /D.");
}

}  // namespace
}  // namespace vantro
