#include <gtest/gtest.h>

#include "package/SettingsScript.h"
#include "package/UITexts.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "support/DoubleByteRules.h"

namespace vantro {
namespace {

TEST(UITexts, LineEndingsOfEveryKindGiveTheSameLines) {
  const std::vector<std::string> expected = {"Setup of %s", "", "Install"};
  for (const char* text :
       {"Setup of %s\n\nInstall", "Setup of %s\r\rInstall", "Setup of %s\r\n\r\nInstall\r\n",
        "Setup of %s\n\r\nInstall\n", "Setup of %s\r\n\rInstall\r"})
    EXPECT_EQ(TUITexts(text).Strings(), expected) << text;
  EXPECT_EQ(TUITexts(std::string("one\ntwo\0three\n", 14)).Strings(),
            (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(TUITexts("").Count(), 0);
  EXPECT_EQ(TUITexts("\n").Strings(), std::vector<std::string>{""});
}

TEST(UITexts, ALineBeyondTheTableIsAListIndexError) {
  const TUITexts texts("zero\none");
  EXPECT_EQ(texts.UIText(1), "one");
  try {
    texts.UIText(2);
    FAIL();
  } catch (const EListError& error) {
    EXPECT_STREQ(error.what(), "List index out of bounds (2)");
  }
  EXPECT_THROW(texts.UIText(-1), EListError);
}

TEST(SettingsScript, FieldsEndAtTheirTerminatorsAndNeverReadBeyondTheScript) {
  const struct {
    const char* what;
    std::string script;
    std::vector<std::string> fields;
  } cases[] = {
      {"plain fields", "Bexlow\x0chttp://b.example\x0c", {"Bexlow", "http://b.example", ""}},
      {"two terminators in a row", "\x0c\x0cProduct\x0c", {"", "", "Product", ""}},
      {"missing terminator", "Bexlow\x0cVantr", {"Bexlow", "Vantr", "", ""}},
      {"empty script", "", {"", ""}},
  };
  for (const auto& c : cases) {
    TSettingsScript script(c.script);
    for (const std::string& field : c.fields) EXPECT_EQ(script.ReadScriptField(), field) << c.what;
    // ScriptPos counts from 1, so a read that runs off the end may stop one past the last
    // character but no further.
    EXPECT_LE(script.ScriptPos, c.script.size() + 1) << c.what;
    EXPECT_EQ(script.ReadScriptFlags(), 0) << c.what;
  }
  TSettingsScript script("A\x0c\x0c");
  EXPECT_EQ(script.ReadScriptField(), "A");
  // "A" is position 1 and its terminator position 2, so the next read starts at 3.
  EXPECT_EQ(script.ScriptPos, 2u);  // stays on the terminator
}

TEST(SettingsScript, TheFlagCharacterFollowsTheFolderOrTheBackgroundGroup) {
  std::string folders;
  for (int i = 1; i <= 14; ++i) folders += "f" + std::to_string(i) + "\x0c";
  TSettingsScript plain(folders + "\x05");
  TScriptFields fields = ReadScriptFields(plain, false);
  EXPECT_EQ(fields.PublisherName, "f1");
  EXPECT_EQ(fields.ReleaseDate, "f6");
  EXPECT_EQ(fields.AppMenuFolder, "f14");
  EXPECT_EQ(fields.IdentityFlags, 5);
  EXPECT_EQ(plain.ScriptPos, plain.Script.size());

  // Three more fields stand between the folder and the flag here, the last of them empty.
  TSettingsScript background(folders + "back.bmp\x0cTop\x0c\x0c\x0f");
  fields = ReadScriptFields(background, true);
  EXPECT_EQ(fields.BackImageFile, "back.bmp");
  EXPECT_EQ(fields.TopCaption, "Top");
  EXPECT_EQ(fields.BottomCaption, "");
  EXPECT_EQ(fields.IdentityFlags, 15);
}

using vantro::testsupport::TDoubleByteRules;

TEST(StripAccelerators, RemovesAccessKeyMarkersByTheSystemsRules) {
  const struct {
    const char* text;
    const char* western;
    const char* doubleByte;
  } cases[] = {
      {"&Folder", "Folder", "Folder"},
      {"Save &as", "Save as", "Save as"},
      {"Fish && Chips", "Fish & Chips", "Fish & Chips"},
      {"Folder(&F)", "Folder(F)", "Folder"},
      {"(&F)", "(F)", ""},
      {"\x83\x26"
       "A",
       "\x83"
       "A",
       "\x83\x26"
       "A"},  // "&" as a trail byte stays
      {"End&", "End", "End"},
      {"(&)", "()", "()"},  // too few characters after the "&"
  };
  for (const auto& c : cases) EXPECT_EQ(StripAccelerators(c.text), c.western) << c.text;
  TDoubleByteRules rules;
  SetAnsiRules(&rules);
  for (const auto& c : cases) EXPECT_EQ(StripAccelerators(c.text), c.doubleByte) << c.text;
  SetAnsiRules(nullptr);
}

}  // namespace
}  // namespace vantro
