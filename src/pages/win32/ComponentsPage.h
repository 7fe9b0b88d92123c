// The components page's tree: one node per listed component, its record as the node's data and
// its check picture as the node's state picture, kept in step with the selection model
// (model/ComponentStates.h).
#pragma once

#include "model/Catalog.h"
#include "model/ComponentStates.h"
#include "model/RunState.h"
#include "ui/ComCtrls.h"

namespace vantro {

class TComponentsPage {
 public:
  TComponentsPage(ui::TTreeView& tree, TCatalog& catalog, const TRunState& runState)
      : TreeComponents(tree), Catalog(catalog), RunState(runState) {}

  // Replaces the tree's nodes: a top-level node per component in catalog order, only the
  // optional ones when onlyOptional.
  void BuildComponentTree(bool onlyOptional);
  // The dependency closure over every component, then each top-level node's state picture.
  void UpdateComponentStates();

  // The component a node stands for: its own, or its top-level ancestor's.
  static TComponentData* NodeComponent(ui::TTreeNode* node);

 private:
  bool InstalledBefore(const TComponentData& component) const;
  void SetStatePicture(ui::TTreeNode& node);

  ui::TTreeView& TreeComponents;
  TCatalog& Catalog;
  const TRunState& RunState;
};

}  // namespace vantro
