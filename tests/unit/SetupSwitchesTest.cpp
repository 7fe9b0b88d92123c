// The switches of an unattended installation, as administrators write them.
#include <gtest/gtest.h>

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
  };
  for (const auto& c : cases) {
    const TSwitchParse parse = ParseSetupSwitches(c.line);
    EXPECT_FALSE(parse.Ok()) << c.line;
    EXPECT_NE(parse.Error.find(c.error), std::string::npos) << c.line << " gave: " << parse.Error;
  }
}

}  // namespace
}  // namespace vantro
