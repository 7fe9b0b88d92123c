// The components page's tree on real windows: the nodes and their state pictures, toggling by
// the state picture and by Space or Enter, the description, and the size line's warning.
#include <gtest/gtest.h>

#include <cstring>

#include "package/CatalogFolders.h"
#include "pages/SizeLine.h"
#include "pages/win32/ComponentTree.h"
#include "ui/Forms.h"

namespace vantro {
namespace {

constexpr const char* kSizeText = "Space needed: %s (%d%% of the free space)";
// A drive no prefix maps: its free space cannot be asked.
constexpr const char* kNoDrive = "Q:\\Program Files";

// The bounds of a node's row, or of its label only.
RECT ItemRect(HWND tree, HTREEITEM item, bool labelOnly) {
  RECT rect{};
  std::memcpy(&rect, &item, sizeof item);  // the message takes the item in the rectangle
  SendMessageA(tree, TVM_GETITEMRECT, labelOnly, reinterpret_cast<LPARAM>(&rect));
  return rect;
}

class ComponentsPageTest : public testing::Test {
 protected:
  void SetUp() override {
    Tree.SetBounds(7, 7, 498, 182);
    Tree.SetShowRoot(false);
    Tree.SetIndent(19);
    Tree.SetImages(&Images);
    Tree.SetStateImages(&Checks);
    Catalog.FileSizes = {1000, 2000000000u};
    // A needs B, B needs C; D is fixed; E was installed before.
    Add("A", true, true, "The first.", {1}, 0);
    Add("B", true, false, "The second.", {2}, 1);
    Add("C", true, false, "The third.", {}, -1);
    Add("D", false, true, "Fixed.", {}, -1);
    Add("E", true, false, "Earlier.", {}, -1);
    RunState.Reset(Catalog);
    RunState.InstalledBefore[4] = 1;
    Page.UpdateComponentStates();
    Page.BuildComponentTree(true);
    Page.BindTreeEvents(kSizeText, kNoDrive);
  }

  void Add(const char* name, bool optional, bool selected, const char* description,
           std::vector<uint8_t> needs, int file) {
    auto component = std::make_unique<TComponentData>();
    component->Name = name;
    component->Optional = optional;
    component->Selected = selected;
    component->Description = description;
    component->DependencyCount = static_cast<uint8_t>(needs.size());
    for (size_t i = 0; i < needs.size(); ++i) component->Dependencies[i] = needs[i];
    if (file >= 0) {
      TFolderEntry entry;
      entry.FileNumber = static_cast<uint16_t>(file);
      component->RootFolder.Entries = vantro::EncodeEntries({entry});
    }
    Catalog.Components.push_back(std::move(component));
  }

  // The names and state pictures of the top-level nodes: "A2 B4".
  std::string Nodes() const {
    std::string text;
    for (ui::TTreeNode* node : Tree.TopLevelNodes())
      text += (text.empty() ? "" : " ") + node->Text() + std::to_string(node->StateIndex());
    return text;
  }

  ui::TTreeNode& Node(const std::string& name) {
    for (ui::TTreeNode* node : Tree.TopLevelNodes())
      if (node->Text() == name) return *node;
    throw std::runtime_error("no node " + name);
  }

  // A point on the node's state picture, found by the tree's own hit test.
  POINT StatePicturePoint(ui::TTreeNode& node) {
    const RECT row = ItemRect(Tree.Handle(), node.Handle(), false);
    const int y = (row.top + row.bottom) / 2;
    for (int x = row.left; x < row.right; ++x)
      if (Tree.GetHitTestInfoAt(x, y) & ui::htOnStateIcon) return {x, y};
    throw std::runtime_error("no state picture on " + node.Text());
  }

  ui::TForm Form{"TComponentTreeTestForm"};
  ui::TTreeView Tree{Form};
  ui::TMemo Memo{Form};
  ui::TLabel Label{Form};
  ui::TCheckBox Detail{Form};
  ui::TImageList Images;
  ui::TImageList Checks;
  TCatalog Catalog;
  TRunState RunState;
  TComponentTree Page{{Tree, Memo, Label, Detail}, Catalog, RunState};
};

TEST_F(ComponentsPageTest, ListsTheOptionalComponentsWithTheirPictures) {
  EXPECT_EQ(Nodes(), "A2 B4 C4 E5");
  for (ui::TTreeNode* node : Tree.TopLevelNodes()) {
    EXPECT_EQ(node->ImageIndex(), 0);
    EXPECT_EQ(node->SelectedIndex(), 0);
    EXPECT_EQ(ComponentsPageTest::Node(node->Text()).Data(), TComponentTree::NodeComponent(node));
  }
  Page.BuildComponentTree(false);
  EXPECT_EQ(Nodes(), "A2 B4 C4 D4 E5");
}

TEST_F(ComponentsPageTest, TheStatePictureAndTheKeysToggleWhatTheUserMayChange) {
  // A click on the picture of a needed component changes nothing.
  POINT point = StatePicturePoint(Node("B"));
  Page.TreeComponentsMouseDown(point.x, point.y);
  EXPECT_EQ(Nodes(), "A2 B4 C4 E5");
  // A click beside the picture only selects.
  const RECT label = ItemRect(Tree.Handle(), Node("A").Handle(), true);
  Page.TreeComponentsMouseDown(label.left + 2, (label.top + label.bottom) / 2);
  EXPECT_EQ(Nodes(), "A2 B4 C4 E5");

  point = StatePicturePoint(Node("A"));
  Page.TreeComponentsMouseDown(point.x, point.y);
  EXPECT_EQ(Nodes(), "A1 B1 C1 E5");
  point = StatePicturePoint(Node("E"));
  Page.TreeComponentsMouseDown(point.x, point.y);
  EXPECT_EQ(Nodes(), "A1 B1 C1 E2");

  // Space and Enter toggle the selected node and are consumed; other keys pass on.
  Tree.SetSelected(&Node("B"));
  for (WORD key : {WORD(VK_SPACE), WORD(VK_RETURN), WORD(VK_SPACE)}) {
    WORD pressed = key;
    Page.TreeComponentsKeyDown(pressed);
    EXPECT_EQ(pressed, 0);
  }
  EXPECT_EQ(Nodes(), "A1 B2 C4 E2");
  WORD down = VK_DOWN;
  Page.TreeComponentsKeyDown(down);
  EXPECT_EQ(down, VK_DOWN);
  EXPECT_EQ(Nodes(), "A1 B2 C4 E2");

  // A node below a component toggles nothing, and the key is consumed all the same.
  ui::TTreeNode& detail = Tree.AddChild(&Node("B"), "readme.txt");
  Tree.SetSelected(&detail);
  WORD space = VK_SPACE;
  Page.TreeComponentsKeyDown(space);
  EXPECT_EQ(space, 0);
  EXPECT_EQ(Nodes(), "A1 B2 C4 E2");
  // It shows its component's description.
  EXPECT_EQ(Memo.Text(), "The second.");
  Tree.SetSelected(&Node("E"));
  EXPECT_EQ(Memo.Text(), "Earlier.");
}

TEST_F(ComponentsPageTest, BackRestoresTheSelectionSavedOnEntry) {
  Page.SaveSelection();
  Page.ToggleNode(&Node("A"));
  Page.ToggleNode(&Node("C"));
  EXPECT_EQ(Nodes(), "A1 B1 C2 E5");
  Page.RestoreSelection();
  EXPECT_EQ(Nodes(), "A2 B4 C4 E5");
}

TEST_F(ComponentsPageTest, TheSizeLineTurnsRedAndBoldAboveNinetyPercent) {
  const std::string separator = UserDecimalSeparator();
  // A and the B it needs take 93 % of what an unknown drive counts for.
  Page.UpdateSizeLine(kSizeText, kNoDrive);
  EXPECT_EQ(Page.SelectedSize, 2000001000);
  EXPECT_EQ(Label.Caption(), "Space needed: 1" + separator + "86 GB (93% of the free space)");
  EXPECT_EQ(Label.Font().Color(), RGB(255, 0, 0));
  EXPECT_EQ(Label.Font().Style(), ui::fsBold);
  EXPECT_EQ(Label.Font().Name(), Form.Font().Name());
  EXPECT_EQ(Label.Font().Height(), Form.Font().Height());

  Page.ToggleNode(&Node("A"));
  EXPECT_EQ(Page.SelectedSize, 0);
  EXPECT_EQ(Label.Caption(), "Space needed: 0" + separator + "00 kB (0% of the free space)");
  EXPECT_TRUE(Label.ParentFont());
  EXPECT_EQ(Label.Font().Style(), 0u);

  Page.ToggleNode(&Node("A"));
  EXPECT_EQ(Label.Font().Style(), ui::fsBold);
}

// Every node of the tree below the top level, depth first: "name:picture/selected picture", with
// the level as leading dots.
std::string DetailNodes(ui::TTreeNode& node) {
  std::string text;
  for (ui::TTreeNode* child : node.Children()) {
    text += std::string(static_cast<size_t>(child->Level()), '.') + child->Text() + ":" +
            std::to_string(child->ImageIndex()) + "/" + std::to_string(child->SelectedIndex()) +
            " " + DetailNodes(*child);
  }
  return text;
}

TEST_F(ComponentsPageTest, TheDetailNodesShowFoldersFirstThenFilesShortcutsAndInternetShortcuts) {
  // B's root holds a folder with a nested folder, then its own entries after the file entry the
  // fixture gave it; the support file (number 0 here) is named from the extracted files.
  Catalog.FileNames = {"quill.exe", "manual.pdf"};
  const std::vector<std::string> extracted = {"license.txt"};
  TComponentData& b = *Catalog.Components[1];
  auto folder = std::make_unique<TComponentFolder>();
  folder->RawName = "%APPFOLDER%";
  auto nested = std::make_unique<TComponentFolder>();
  nested->RawName = "Docs";
  TFolderEntry manual;
  manual.FileNumber = 2;
  nested->Entries = EncodeEntries({manual});
  folder->Lines.push_back({"Docs", std::move(nested)});
  TFolderEntry program, link, url;
  program.FileNumber = 1;
  link.Kind = TEntryKind::Shortcut;
  link.Target = 1;
  link.LinkName = "Quill's shortcut name";
  url.Kind = TEntryKind::Url;
  url.URL = "https://example.org/";
  url.Name = "Quill on the web";
  folder->Entries = EncodeEntries({program, link, url});
  b.RootFolder.Lines.push_back({"C:\\Program Files\\Quill", std::move(folder)});
  TFolderEntry support;
  support.FileNumber = 0;
  b.RootFolder.Entries = EncodeEntries({support});

  Page.BuildComponentTree(false);
  EXPECT_FALSE(Page.DetailNodesBuilt);
  Page.AddDetailNodes(extracted);
  EXPECT_TRUE(Page.DetailNodesBuilt);
  EXPECT_EQ(DetailNodes(Node("B")),
            ".C:\\Program Files\\Quill:1/2 ..Docs:1/2 ...manual.pdf:3/3 ..quill.exe:3/3 "
            "..quill.exe:4/4 ..Quill on the web:5/5 .license.txt:3/3 ");
  // A folder node carries its folder; the others nothing.
  EXPECT_EQ(Node("B").Children()[0]->Data(), b.RootFolder.Lines[0].Folder.get());
  EXPECT_EQ(Node("B").Children()[1]->Data(), nullptr);

  Page.ShowDetail(true);
  EXPECT_TRUE(Tree.ShowRoot());
  EXPECT_TRUE(Node("B").Children()[0]->Children()[0]->Expanded());
  Page.ShowDetail(false);
  EXPECT_FALSE(Tree.ShowRoot());
  EXPECT_FALSE(Node("B").Expanded());
  EXPECT_FALSE(Node("B").Children()[0]->Expanded());
  // A rebuilt tree has no detail nodes until they are added again.
  Page.BuildComponentTree(true);
  EXPECT_FALSE(Page.DetailNodesBuilt);
  EXPECT_EQ(DetailNodes(Node("B")), "");
}

}  // namespace
}  // namespace vantro
