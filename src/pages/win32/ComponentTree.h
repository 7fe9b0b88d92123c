// The components page's content: the tree of components with a check picture each, the
// description of the selected one and the line with the space the selection needs. Its tree keeps
// one node per listed component, the record as the node's data and its check picture as the
// node's state picture, in step with the selection model (model/ComponentStates.h). Entering and
// leaving the page are the page's steps (ComponentsPage.h); this object does what the page's
// controls do while it shows, and builds the tree for the preparation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Catalog.h"
#include "model/ComponentStates.h"
#include "model/RunState.h"
#include "ui/ComCtrls.h"
#include "ui/StdCtrls.h"

namespace vantro {

// The controls of the page and what it reads besides the catalog.
struct TComponentsPageControls {
  ui::TTreeView& TreeComponents;
  ui::TMemo& MemoComponent;
  ui::TLabel& SizeLabel;                 // LabelLicense, which is the size line on this page
  ui::TCheckBox& CheckComponentsDetail;  // the detail view's box, in the advanced flow only
};

class TComponentTree {
 public:
  TComponentTree(TComponentsPageControls controls, TCatalog& catalog, const TRunState& runState);

  // Replaces the tree's nodes: a top-level node per component in catalog order, only the
  // optional ones when onlyOptional.
  void BuildComponentTree(bool onlyOptional);
  // The dependency closure over every component, then each top-level node's state picture.
  void UpdateComponentStates();
  // SelectedSize and the size line from UI text 37; the Program Files folder names the drive
  // whose free space the percentage is computed against.
  void UpdateSizeLine(const std::string& uiText, const std::string& programFilesFolder);
  // The bytes the last UpdateSizeLine counted.
  int64_t SelectedSize = 0;

  // Inverts the selection of the node's component when the user may change it; then the states
  // and the size line follow. False when nothing changed.
  bool ToggleNode(ui::TTreeNode* node);
  // Copies Selected into SavedSelected, and back.
  void SaveSelection();
  void RestoreSelection();

  // Whether the last BuildComponentTree listed every component, fixed ones too.
  bool ShowsAll() const { return FShowsAll; }

  // The detail view: under each component node its folders (with their subfolders first),
  // files, shortcuts (named by their target file) and Internet shortcuts, each with its picture;
  // added once per tree. extractedNames names the support files whose numbers come first.
  void AddDetailNodes(const std::vector<std::string>& extractedNames);
  bool DetailNodesBuilt = false;
  // Expands every component node with all its descendants and shows the root lines, or collapses
  // them and hides the lines.
  void ShowDetail(bool shown);

  // The handlers of the tree. A toggle updates the size line from these.
  void BindTreeEvents(const std::string& sizeText, const std::string& programFilesFolder);
  void TreeComponentsMouseDown(int x, int y);
  void TreeComponentsKeyDown(WORD& key);
  void TreeComponentsChange(ui::TTreeNode* node);

  // The component a node stands for: its own, or its top-level ancestor's.
  static TComponentData* NodeComponent(ui::TTreeNode* node);

 private:
  bool InstalledBefore(const TComponentData& component) const;
  void AddFolderNodes(ui::TTreeNode& parent, const TComponentFolder& folder,
                      const std::vector<std::string>& extractedNames);
  bool FShowsAll = false;
  void SetStatePicture(ui::TTreeNode& node);

  TComponentsPageControls Controls;
  TCatalog& Catalog;
  const TRunState& RunState;
  std::string SizeText;
  std::string ProgramFilesFolder;
};

// The free bytes of the drive whose letter begins the path, or nothing when it cannot be asked.
std::optional<uint64_t> DriveFreeSpace(const std::string& path);
// The user's decimal separator.
std::string UserDecimalSeparator();

}  // namespace vantro
