#include "pages/win32/ComponentTree.h"

#include <windows.h>

#include "package/CatalogFolders.h"
#include "pages/SizeLine.h"
#include "shared/AnsiText.h"

namespace vantro {

namespace {

// The node pictures: a component (selected or not), a folder closed and open, a file, a shortcut
// and an Internet shortcut.
constexpr int kComponentPicture = 0;
constexpr int kFolderPicture = 1;
constexpr int kOpenFolderPicture = 2;
constexpr int kFilePicture = 3;
constexpr int kShortcutPicture = 4;
constexpr int kInternetShortcutPicture = 5;
constexpr ui::TColor kWarningColor = RGB(255, 0, 0);

}  // namespace

std::optional<uint64_t> DriveFreeSpace(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const std::string root = AnsiUpperCase(path.substr(0, 1)) + ":\\";
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                         &clusters))
    return std::nullopt;
  return uint64_t{sectorsPerCluster} * bytesPerSector * freeClusters;
}

std::string UserDecimalSeparator() {
  char separator[8] = {};
  const int length =
      GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator);
  return length > 1 ? std::string(separator) : std::string(".");
}

TComponentTree::TComponentTree(TComponentsPageControls controls, TCatalog& catalog,
                               const TRunState& runState)
    : Controls(controls), Catalog(catalog), RunState(runState) {}

bool TComponentTree::InstalledBefore(const TComponentData& component) const {
  for (size_t i = 0; i < Catalog.Components.size(); ++i)
    if (Catalog.Components[i].get() == &component)
      return i < RunState.InstalledBefore.size() && RunState.InstalledBefore[i] != 0;
  return false;
}

void TComponentTree::SetStatePicture(ui::TTreeNode& node) {
  const auto& component = *static_cast<const TComponentData*>(node.Data());
  node.SetStateIndex(static_cast<int>(StatePicture(component, InstalledBefore(component))));
}

void TComponentTree::BuildComponentTree(bool onlyOptional) {
  ui::TTreeView& tree = Controls.TreeComponents;
  tree.BeginUpdate();
  tree.Clear();
  FShowsAll = !onlyOptional;
  DetailNodesBuilt = false;
  for (const auto& component : Catalog.Components) {
    if (onlyOptional && !component->Optional) continue;
    ui::TTreeNode& node = tree.AddChild(nullptr, component->Name, component.get());
    node.SetImageIndex(kComponentPicture);
    node.SetSelectedIndex(kComponentPicture);
    SetStatePicture(node);
  }
  tree.EndUpdate();
}

void TComponentTree::AddDetailNodes(const std::vector<std::string>& extractedNames) {
  ui::TTreeView& tree = Controls.TreeComponents;
  tree.BeginUpdate();
  for (ui::TTreeNode* node : tree.TopLevelNodes())
    if (const auto* component = static_cast<const TComponentData*>(node->Data()))
      AddFolderNodes(*node, component->RootFolder, extractedNames);
  tree.EndUpdate();
  DetailNodesBuilt = true;
}

void TComponentTree::AddFolderNodes(ui::TTreeNode& parent, const TComponentFolder& folder,
                                    const std::vector<std::string>& extractedNames) {
  ui::TTreeView& tree = Controls.TreeComponents;
  // The catalog's reader has checked every file number against the file table.
  const auto fileName = [&](uint16_t number) -> std::string {
    if (number < extractedNames.size()) return extractedNames[number];
    const size_t line = number - extractedNames.size();
    return line < Catalog.FileNames.size() ? Catalog.FileNames[line] : std::string();
  };
  const auto add = [&](const std::string& text, int picture, int selectedPicture, void* data) {
    ui::TTreeNode& node = tree.AddChild(&parent, text, data);
    node.SetImageIndex(picture);
    node.SetSelectedIndex(selectedPicture);
    return &node;
  };
  for (size_t i = 0; i < folder.Count(); ++i) {
    auto& subfolder = const_cast<TComponentFolder&>(folder.Folder(i));
    AddFolderNodes(*add(folder.Line(i), kFolderPicture, kOpenFolderPicture, &subfolder), subfolder,
                   extractedNames);
  }
  for (const TFolderEntry& entry : DecodeEntries(folder.Entries)) {
    switch (entry.Kind) {
      case TEntryKind::File:
        add(fileName(entry.FileNumber), kFilePicture, kFilePicture, nullptr);
        break;
      case TEntryKind::Shortcut:
        add(fileName(entry.Target), kShortcutPicture, kShortcutPicture, nullptr);
        break;
      case TEntryKind::Url:
        add(entry.Name, kInternetShortcutPicture, kInternetShortcutPicture, nullptr);
        break;
    }
  }
}

void TComponentTree::ShowDetail(bool shown) {
  ui::TTreeView& tree = Controls.TreeComponents;
  tree.SetShowRoot(shown);
  for (ui::TTreeNode* node : tree.TopLevelNodes()) {
    if (shown)
      node->Expand(true);
    else
      node->Collapse(true);
  }
}

void TComponentTree::UpdateComponentStates() {
  vantro::UpdateComponentStates(Catalog.Components);
  for (ui::TTreeNode* node : Controls.TreeComponents.TopLevelNodes()) SetStatePicture(*node);
}

void TComponentTree::UpdateSizeLine(const std::string& uiText,
                                    const std::string& programFilesFolder) {
  SelectedSize = vantro::SelectedSize(Catalog);
  const TSizeLine line =
      SizeLine(uiText, SelectedSize, DriveFreeSpace(programFilesFolder), UserDecimalSeparator());
  ui::TLabel& label = Controls.SizeLabel;
  label.SetCaption(line.Caption);
  if (line.Warning) {
    label.Font().SetColor(kWarningColor);
    label.Font().SetStyle(ui::fsBold);
  } else {
    label.SetParentFont(true);
  }
}

bool TComponentTree::ToggleNode(ui::TTreeNode* node) {
  // Only top-level nodes stand for a component; the detail nodes under them toggle nothing.
  if (!node || node->Parent()) return false;
  auto* component = static_cast<TComponentData*>(node->Data());
  if (!component || !ComponentToggleable(*component)) return false;
  component->Selected = !component->Selected;
  UpdateComponentStates();
  UpdateSizeLine(SizeText, ProgramFilesFolder);
  return true;
}

void TComponentTree::SaveSelection() {
  for (auto& component : Catalog.Components) component->SavedSelected = component->Selected;
}

void TComponentTree::RestoreSelection() {
  for (auto& component : Catalog.Components) component->Selected = component->SavedSelected;
  UpdateComponentStates();
}

void TComponentTree::BindTreeEvents(const std::string& sizeText,
                                    const std::string& programFilesFolder) {
  SizeText = sizeText;
  ProgramFilesFolder = programFilesFolder;
  ui::TTreeView& tree = Controls.TreeComponents;
  tree.OnMouseDown = [this](ui::TObject&, ui::TMouseButton, ui::TShiftState, int x, int y) {
    TreeComponentsMouseDown(x, y);
  };
  tree.OnKeyDown = [this](ui::TObject&, WORD& key, ui::TShiftState) { TreeComponentsKeyDown(key); };
  tree.OnChange = [this](ui::TObject&, ui::TTreeNode* node) { TreeComponentsChange(node); };
}

void TComponentTree::TreeComponentsMouseDown(int x, int y) {
  // Any button; a click elsewhere on a node only selects it.
  ui::TTreeView& tree = Controls.TreeComponents;
  if (tree.GetHitTestInfoAt(x, y) & ui::htOnStateIcon) ToggleNode(tree.GetNodeAt(x, y));
}

void TComponentTree::TreeComponentsKeyDown(WORD& key) {
  if (key != VK_SPACE && key != VK_RETURN) return;
  ToggleNode(Controls.TreeComponents.Selected());
  key = 0;
}

void TComponentTree::TreeComponentsChange(ui::TTreeNode* node) {
  const TComponentData* component = NodeComponent(node);
  Controls.MemoComponent.SetText(component ? component->Description : std::string());
}

TComponentData* TComponentTree::NodeComponent(ui::TTreeNode* node) {
  while (node && node->Parent()) node = node->Parent();
  return node ? static_cast<TComponentData*>(node->Data()) : nullptr;
}

}  // namespace vantro
