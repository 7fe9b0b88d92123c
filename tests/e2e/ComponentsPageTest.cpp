// The components page: the optional components with their check pictures, toggled by a click on
// the picture and by Space or Enter, dependencies pulled in with the grey tick, the size line
// in red above 90 % of the free space, Back discarding the page's changes and Proceed reaching
// the licence with them.
#include <gtest/gtest.h>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;

namespace {

class ComponentsPageTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA("C:\\Vantro Packages", nullptr);
    TSampleCatalog catalog;
    auto& def = catalog.Def;
    // Program needs Help, Help needs Fonts; Core is fixed; Extras holds 2,000,000,000 bytes.
    def.Components = {{true, true, "Program", "The program itself.", {1}},
                      {false, true, "Help", "The manual.", {2}},
                      {false, true, "Fonts", "Fonts for the manual.", {}},
                      {false, true, "Extras", "Pictures and samples.", {}},
                      {true, false, "Core", "Always there.", {}}};
    def.FileNames = {"big.dat"};
    catalog.DeclaredSizes = {2000000000};
    def.Folders.resize(def.Components.size());
    vantroit::TFolderDef folder{"%APPFOLDER%", {}, {}};
    vantro::TFolderEntry entry;
    entry.FileNumber = 1;  // after the licence, the one support file
    folder.Entries = {entry};
    def.Folders[3].Folders = {folder};
    Writer = SampleWriter(catalog);
    Writer.Script.AppFolder = "C:\\Program Files\\Quill";
    Writer.Script.LicenseFile = "license.txt";
    Writer.SetSupportFile(vantroit::TSupportFileRole::License, "You may use it.");
    Writer.Write("C:\\Vantro Packages\\SETUP.PKG");
    Setup = StartSetup("C:\\Vantro Packages\\SETUP.PKG");
    Window = WaitForSetupWindow(Setup);
    WindowText(Window);  // the message loop runs: the preparation has ended
    Tree = Control(Window, ids::TreeComponents).Handle;
  }

  // The components and their state pictures as listed: "Program2 Help4".
  std::string Pictures() const {
    std::string text;
    for (const TTreeItem& item : TreeItems(Tree))
      text += (text.empty() ? "" : " ") + item.Text + std::to_string(item.StateImage);
    return text;
  }

  POINT LabelPoint(const std::string& name) const {
    const RECT label = TreeItemLabelBounds(Tree, TreeItem(Tree, name).Handle);
    return {label.left + 4, (label.top + label.bottom) / 2};
  }
  // The state picture lies left of the node picture, which lies left of the label.
  POINT StatePicturePoint(const std::string& name) const {
    POINT point = LabelPoint(name);
    point.x -= 4 + 16 + 8;
    return point;
  }

  void EnterPage() {
    Click(Window, ids::BtnComponents);
    ASSERT_TRUE(WaitUntil([&] { return Control(Window, ids::TreeComponents).Visible; }));
    WindowText(Window);  // the click has been handled
  }

  bool Shown(int id) const { return Control(Window, id).Visible; }

  vantroit::TPackageWriter Writer;
  TProcess Setup;
  HWND Window = nullptr;
  HWND Tree = nullptr;
};

int RedPixels(HWND control) {
  int count = 0;
  for (uint32_t pixel : ScreenPixels(control)) count += (pixel & 0xFFFFFF) == 0xFF0000;
  return count;
}

TEST_F(ComponentsPageTest, TogglesByMouseAndKeyboardAndPullsInWhatASelectionNeeds) {
  EnterPage();
  for (int id :
       {ids::MemoComponent, ids::LabelLicense, ids::BtnBack, ids::BtnProceed, ids::BtnAbort})
    EXPECT_TRUE(Shown(id)) << id;
  for (int id : {ids::BtnInstall, ids::BtnReadme, ids::BtnComponents, ids::BtnAdvanced,
                 ids::BtnExit, ids::CheckComponentsDetail})
    EXPECT_FALSE(Shown(id)) << id;
  EXPECT_EQ(Pictures(), "Program2 Help4 Fonts4 Extras1");
  EXPECT_EQ(ControlText(Window, ids::LabelLicense).rfind("Space needed: 0", 0), 0u);
  EXPECT_EQ(RedPixels(Control(Window, ids::LabelLicense).Handle), 0);

  // The picture of Extras: 2,000,000,000 bytes are more than 90 % of any drive's free space.
  ClickAt(Tree, StatePicturePoint("Extras"));
  ASSERT_TRUE(WaitUntil([&] { return Pictures() == "Program2 Help4 Fonts4 Extras2"; }))
      << Pictures();
  const std::string line = ControlText(Window, ids::LabelLicense);
  EXPECT_NE(line.find(" GB ("), std::string::npos) << line;
  EXPECT_GT(RedPixels(Control(Window, ids::LabelLicense).Handle), 0);
  SaveShot("ComponentsPage");

  // A click on the label selects and shows the description; a needed component stays as it is.
  ClickAt(Tree, LabelPoint("Help"));
  ASSERT_TRUE(WaitUntil([&] { return ControlText(Window, ids::MemoComponent) == "The manual."; }));
  PressKeys(Tree, {VK_SPACE});
  EXPECT_EQ(Pictures(), "Program2 Help4 Fonts4 Extras2");

  ClickAt(Tree, LabelPoint("Program"));
  PressKeys(Tree, {VK_SPACE});
  ASSERT_TRUE(WaitUntil([&] { return Pictures() == "Program1 Help1 Fonts1 Extras2"; }))
      << Pictures();
  // Enter toggles too, and does not reach the default button.
  PressKeys(Tree, {VK_RETURN});
  ASSERT_TRUE(WaitUntil([&] { return Pictures() == "Program2 Help4 Fonts4 Extras2"; }))
      << Pictures();
  EXPECT_TRUE(Shown(ids::TreeComponents));

  // Back discards every change of the page.
  Click(Window, ids::BtnBack);
  ASSERT_TRUE(WaitUntil([&] { return Shown(ids::BtnInstall); }));
  WindowText(Window);
  EXPECT_FALSE(Shown(ids::TreeComponents));
  EXPECT_FALSE(Shown(ids::LabelLicense));
  EnterPage();
  EXPECT_EQ(Pictures(), "Program2 Help4 Fonts4 Extras1");
  EXPECT_EQ(RedPixels(Control(Window, ids::LabelLicense).Handle), 0);
}

TEST_F(ComponentsPageTest, ProceedReachesTheLicenceWithTheChanges) {
  EnterPage();
  ClickAt(Tree, StatePicturePoint("Extras"));
  ASSERT_TRUE(WaitUntil([&] { return Pictures() == "Program2 Help4 Fonts4 Extras2"; }));
  Click(Window, ids::BtnProceed);
  ASSERT_TRUE(WaitUntil([&] { return Shown(ids::BtnLicenseYes); }));
  WindowText(Window);
  EXPECT_EQ(ControlText(Window, ids::LabelLicense), "Please read the licence agreement:");
  for (int id : {ids::TreeComponents, ids::MemoComponent, ids::BtnProceed, ids::BtnAbort})
    EXPECT_FALSE(Shown(id)) << id;
  EXPECT_TRUE(Shown(ids::MemoLicense));
  // The licence's Back keeps what the components page chose.
  Click(Window, ids::BtnBack);
  ASSERT_TRUE(WaitUntil([&] { return Shown(ids::BtnInstall); }));
  EnterPage();
  EXPECT_EQ(Pictures(), "Program2 Help4 Fonts4 Extras2");
}

}  // namespace
