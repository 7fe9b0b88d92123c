// The component selection model: which components a selection pulls in, the check picture each
// component shows, which ones the user may toggle, and the bytes the selection installs. The
// components page and the preparation keep the tree in step with it; the run sizes its progress
// bar from it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "model/Catalog.h"

namespace vantro {

using TComponentList = std::vector<std::unique_ptr<TComponentData>>;

// Recomputes Required of every component: the transitive closure of the dependencies of every
// selected component. Passes go from the last component to the first, each looking at a
// component's dependencies from the last to the first, until a pass sets nothing; dependency
// cycles end there too. Nothing flows from a component to those that need it.
void UpdateComponentStates(TComponentList& components);

// The user may change the selection of an optional component that nothing selected needs.
bool ComponentToggleable(const TComponentData& component);

// Pictures of the check image list, by index. Blank is the list's first picture and never a
// component's state.
enum class TCheckPicture : uint8_t {
  Blank = 0,
  Empty = 1,       // an empty box
  Ticked = 2,      // a box with a green tick
  GreyEmpty = 3,   // a grey empty box
  GreyTicked = 4,  // a grey box with a grey tick
  Crossed = 5,     // a box with a red cross
};

// A condition on one flag of a component.
enum class TFlagIs : uint8_t { Any, Set, Clear };

// One row of the state table: a condition on each flag and the picture shown when all four hold.
struct TStatePictureRule {
  TFlagIs Required;
  TFlagIs Optional;
  TFlagIs Selected;
  TFlagIs InstalledBefore;
  TCheckPicture Picture;
};

// The state table; the first row that holds decides the picture.
inline constexpr std::array<TStatePictureRule, 6> kStatePictureRules = [] {
  using enum TFlagIs;
  using enum TCheckPicture;
  return std::array<TStatePictureRule, 6>{{
      // Required  Optional  Selected  InstalledBefore
      {Set, Any, Any, Any, GreyTicked},
      {Any, Set, Set, Any, Ticked},
      {Any, Set, Clear, Set, Crossed},
      {Any, Set, Clear, Clear, Empty},
      {Any, Clear, Set, Any, GreyTicked},
      {Any, Clear, Clear, Any, GreyEmpty},
  }};
}();

// The picture of a component's node; installedBefore: the earlier installation had it.
TCheckPicture StatePicture(const TComponentData& component, bool installedBefore);

// The bytes the selected and required components install: the FileSizes of every file entry in
// their folder trees (subfolders before a folder's own entries). A file that two counted
// components hold counts twice. Held in 64 bits, so that no selection wraps.
int64_t SelectedSize(const TCatalog& catalog);

}  // namespace vantro
