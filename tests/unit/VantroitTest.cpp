#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "TempFolder.h"
#include "package/ByteSource.h"
#include "package/CrcUnit.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/PackageReport.h"
#include "vantroit/writer/Project.h"
#include "vantroit/writer/Windows1252.h"

namespace vantroit {
namespace {

using vantro::testing::ReadFile;
using vantro::testing::TTempFolder;
using vantro::testing::WriteFile;

std::string DemoFolder() {
  return (std::filesystem::path(VANTRO_FIXTURES) / ".." / ".." / "examples" / "demo").string();
}

TJson BuildAndInspect(const std::string& project, const TTempFolder& folder) {
  TPackageWriter writer;
  ApplyProject(LoadProject(project), writer);
  writer.Write(folder.File("out.pkg"));
  vantro::TStdioFileSystem files;
  return InspectPackage(folder.File("out.pkg"), files);
}

// The demo's program is built by the 32-bit Windows build (examples/demo/program/).
bool DemoProgramBuilt() {
  return std::filesystem::exists(std::filesystem::path(DemoFolder()) / ".." / ".." / "build" /
                                 "win32" / "demo" / "VantroDemo.exe");
}

TEST(Vantroit, InspectShowsTheDemoPackageUnderItsFixedKeys) {
  if (!DemoProgramBuilt()) GTEST_SKIP() << "the demo's program is made by the win32 build";
  TTempFolder folder;
  WriteFile(folder.File("UnVantro.exe"), "MZ");
  TPackageWriter writer;
  ApplyProject(LoadProject((std::filesystem::path(DemoFolder()) / "project.toml").string(),
                           folder.File("UnVantro.exe")),
               writer);
  writer.Write(folder.File("out.pkg"));
  vantro::TStdioFileSystem files;
  const TJson json = InspectPackage(folder.File("out.pkg"), files);
  std::vector<std::string> keys;
  for (const auto& item : json.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "DataStart",        "VolumeSize",       "Program",         "UITexts",
                      "Script",           "PaintGradient",    "UseBackground",   "BackgroundRecord",
                      "SupportFiles",     "Components",       "FileNames",       "Files",
                      "Folders",          "RegistryData",     "RegistryDataHex", "FileTypes",
                      "CompletionFlags",  "RunFile",          "RunParams",       "LogCommandFile",
                      "LogCommandParams", "UninstallShortcut"}));
  keys.clear();
  for (const auto& item : json["Script"].items()) keys.push_back(item.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"PublisherName", "PublisherURL", "ProductName", "ProductURL",
                                      "ProductVersion", "ReleaseDate", "InfoLine", "IconFile",
                                      "ReadmeFile", "LicenseFile", "SupportDllFile", "AppFolder",
                                      "AppCommonFolder", "AppMenuFolder", "BackImageFile",
                                      "TopCaption", "BottomCaption", "IdentityFlags"}));
  EXPECT_EQ(json["DataStart"], 148);
  EXPECT_TRUE(json["Program"].is_null());
  EXPECT_EQ(json["UITexts"].size(), 75u);
  EXPECT_EQ(json["UITexts"][50], "Please insert disk %d and click OK.");
  EXPECT_EQ(json["Script"]["ProductName"], "Vantro Demo");
  EXPECT_EQ(json["Script"]["ReleaseDate"], 46376);  // 2026-12-20
  EXPECT_EQ(json["Script"]["AppFolder"], "%PROGRAMFILES%\\Vantro Demo");
  EXPECT_EQ(json["PaintGradient"], 1);
  EXPECT_EQ(json["UseBackground"], 1);
  EXPECT_EQ(json["Script"]["BackImageFile"], "background.bmp");
  const std::filesystem::path demo = DemoFolder();
  const std::filesystem::path supportFiles[] = {
      demo / "files" / "demo.ico", demo / "files" / "readme.txt", demo / "files" / "license.txt",
      demo / ".." / ".." / "build" / "win32" / "demo" / "VantroDemoSupport.dll",
      demo / "files" / "background.bmp"};
  ASSERT_EQ(json["SupportFiles"].size(), std::size(supportFiles));
  for (size_t i = 0; i < std::size(supportFiles); ++i) {
    const std::string content = ReadFile(supportFiles[i].string());
    const std::string name = supportFiles[i].filename().string();
    EXPECT_EQ(json["SupportFiles"][i]["Name"], name);
    EXPECT_EQ(json["SupportFiles"][i]["Size"], content.size());
    EXPECT_EQ(json["SupportFiles"][i]["Crc"],
              vantro::UpdateCrc32(content.data(), static_cast<uint16_t>(content.size()), 0));
  }
}

// A project with the background and texts outside ASCII.
TEST(Vantroit, BackgroundAndWindows1252TextsComeBackAsWritten) {
  TTempFolder folder;
  std::string texts;
  const std::string demoTexts =
      ReadFile((std::filesystem::path(DemoFolder()) / "ui-en.txt").string());
  WriteFile(folder.File("ui.txt"), "Installation de %s \xE2\x80\x94 \xC3\xA9t\xC3\xA9\n" +
                                       demoTexts.substr(demoTexts.find('\n') + 1));
  WriteFile(folder.File("back.bmp"), "BM fake picture");
  WriteFile(folder.File("p.toml"), R"([package]
ui_texts = "ui.txt"
volume_size = 100000
[product]
name = "Caf\u00e9"
release_date = 36526
[background]
image = "back.bmp"
top_caption = "Top"
bottom_caption = "Bottom & more"
color_top = "#102030"
top_shadow = true
[background.top_font]
name = "Times New Roman"
color = "#FF0000"
size = 30
bold = true
underline = true
)");
  const TJson json = BuildAndInspect(folder.File("p.toml"), folder);
  EXPECT_EQ(json["VolumeSize"], 100000);
  EXPECT_EQ(json["UITexts"][0], "Installation de %s \xE2\x80\x94 \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(json["Script"]["ProductName"], "Caf\xC3\xA9");
  EXPECT_EQ(json["Script"]["ReleaseDate"], 36526);
  EXPECT_EQ(json["Script"]["BackImageFile"], "back.bmp");
  EXPECT_EQ(json["Script"]["BottomCaption"], "Bottom & more");
  EXPECT_EQ(json["UseBackground"], 1);
  EXPECT_EQ(json["BackgroundRecord"]["BackColorTop"], 0x302010);
  EXPECT_EQ(json["BackgroundRecord"]["TopShadow"], 1);
  EXPECT_EQ(json["BackgroundRecord"]["TopFont"],
            (TJson{{"Name", "Times New Roman"}, {"Color", 0xFF}, {"Size", 30}, {"Style", 5}}));
  EXPECT_EQ(json["SupportFiles"][0]["Name"], "back.bmp");
}

TEST(Vantroit, ProjectErrorsNameFileLineAndKey) {
  TTempFolder folder;
  WriteFile(folder.File("ui.txt"),
            ReadFile((std::filesystem::path(DemoFolder()) / "ui-en.txt").string()));
  WriteFile(folder.File("short.txt"), "one\ntwo\n");
  std::string badTexts = ReadFile(folder.File("ui.txt"));
  badTexts.replace(badTexts.find("disk %d"), 7, "disk %s");
  WriteFile(folder.File("bad.txt"), badTexts);
  const std::string head = "[package]\nui_texts = \"ui.txt\"\n[product]\nrelease_date = 1\n";
  const struct {
    std::string toml;
    std::string message;
  } cases[] = {
      {head + "name = 5\n", "p.toml:5: product.name: must be a string"},
      {head + "name = \"X\"\nnmae = \"Y\"\n", "p.toml:6: product.nmae: unknown key"},
      {head + "name = \"\\u0100\"\n",
       "p.toml:5: product.name: the character U+0100 has no place in Windows-1252"},
      {head + "name = \"X\"\n[support_files]\nicon = \"missing.ico\"\n",
       "p.toml:7: support_files.icon: no file"},
      {head + "name = \"X\"\n[identity]\nfields = 16\n",
       "p.toml:7: identity.fields: must lie between 0 and 15"},
      {head + "name = \"X\"\n[background.top_font]\nname = \"" + std::string(32, 'F') + "\"\n",
       "p.toml:7: background.top_font.name: a font name has at most 31 characters"},
      {"[package]\nui_texts = \"short.txt\"\n",
       "short.txt: the UI text table has 2 lines; the engine needs 75"},
      {"[package]\nui_texts = \"bad.txt\"\n",
       "bad.txt:51: UI text 50 may hold a number (%d) and no other"},
      {"[package]\nui_texts = \"bad.txt\"\n",
       "; the lines are listed under \"The UI text lines\" in docs/project-file.md"},
      {"[package\n", "p.toml:1: "},
      {"[package]\nui_texts = \".\"\n", "p.toml:2: package.ui_texts: no file "},
      // Characters outside strings where the TOML reader looks for a blank.
      {head + "name = \"X\"\n[t\xEF\xBB\x84]\n", "p.toml:6: "},
      {head + "name = \"X\"\xC2\xA7\n", "p.toml:5: "},
  };
  for (const auto& c : cases) {
    WriteFile(folder.File("p.toml"), c.toml);
    try {
      LoadProject(folder.File("p.toml"));
      ADD_FAILURE() << c.toml;
    } catch (const EProjectError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << error.what() << "\n  expected " << c.message;
    }
  }
}

TEST(Vantroit, InspectNamesThePartOfADamagedPackage) {
  // The demo's header and support files without a catalog, so that the support files end it.
  TTempFolder folder;
  const std::filesystem::path demo = DemoFolder();
  WriteFile(folder.File("p.toml"), "[package]\nui_texts = '" + (demo / "ui-en.txt").string() +
                                       "'\n[product]\nname = 'Demo'\nrelease_date = 2026-12-20\n"
                                       "[support_files]\nicon = '" +
                                       (demo / "files" / "demo.ico").string() + "'\nreadme = '" +
                                       (demo / "files" / "readme.txt").string() + "'\n");
  TPackageWriter writer;
  ApplyProject(LoadProject(folder.File("p.toml")), writer);
  writer.Write(folder.File("demo.pkg"));
  const std::string whole = ReadFile(folder.File("demo.pkg"));
  vantro::TStdioFileSystem files;
  for (const auto& [length, part] : {std::pair{size_t(100), "DataStart"},
                                     {size_t(400), "header blocks"},
                                     {whole.size() - 10, "support files"}}) {
    WriteFile(folder.File("cut.pkg"), whole.substr(0, length));
    try {
      InspectPackage(folder.File("cut.pkg"), files);
      ADD_FAILURE() << length;
    } catch (const vantro::Exception& error) {
      EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
    }
  }
}

TEST(Windows1252, ConvertsBothWays) {
  const std::string ansi = "A\x80\x81\x9F\xA0\xE9\xFF";
  const std::string utf8 = Utf8FromWindows1252(ansi);
  EXPECT_EQ(utf8, "A\xE2\x82\xAC\xC2\x81\xC5\xB8\xC2\xA0\xC3\xA9\xC3\xBF");
  EXPECT_EQ(Windows1252FromUtf8(utf8), ansi);
  EXPECT_THROW(Windows1252FromUtf8("\xE4\xB8\xAD"), vantro::EConvertError);  // a CJK character
  EXPECT_THROW(Windows1252FromUtf8("\xC3"), vantro::EConvertError);          // cut short
  EXPECT_THROW(Windows1252FromUtf8("\xFF"), vantro::EConvertError);
}

}  // namespace
}  // namespace vantroit
