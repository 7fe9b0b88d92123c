#include "pages/win32/ComponentsPage.h"

namespace vantro {

namespace {

// The node picture of a component, selected or not.
constexpr int kComponentPicture = 0;

}  // namespace

bool TComponentsPage::InstalledBefore(const TComponentData& component) const {
  for (size_t i = 0; i < Catalog.Components.size(); ++i)
    if (Catalog.Components[i].get() == &component)
      return i < RunState.InstalledBefore.size() && RunState.InstalledBefore[i] != 0;
  return false;
}

void TComponentsPage::SetStatePicture(ui::TTreeNode& node) {
  const auto& component = *static_cast<const TComponentData*>(node.Data());
  node.SetStateIndex(static_cast<int>(StatePicture(component, InstalledBefore(component))));
}

void TComponentsPage::BuildComponentTree(bool onlyOptional) {
  TreeComponents.BeginUpdate();
  TreeComponents.Clear();
  for (const auto& component : Catalog.Components) {
    if (onlyOptional && !component->Optional) continue;
    ui::TTreeNode& node = TreeComponents.AddChild(nullptr, component->Name, component.get());
    node.SetImageIndex(kComponentPicture);
    node.SetSelectedIndex(kComponentPicture);
    SetStatePicture(node);
  }
  TreeComponents.EndUpdate();
}

void TComponentsPage::UpdateComponentStates() {
  vantro::UpdateComponentStates(Catalog.Components);
  for (ui::TTreeNode* node : TreeComponents.TopLevelNodes()) SetStatePicture(*node);
}

TComponentData* TComponentsPage::NodeComponent(ui::TTreeNode* node) {
  while (node && node->Parent()) node = node->Parent();
  return node ? static_cast<TComponentData*>(node->Data()) : nullptr;
}

}  // namespace vantro
