#include "model/ComponentStates.h"

namespace vantro {

namespace {

bool Holds(TFlagIs condition, bool flag) {
  switch (condition) {
    case TFlagIs::Any:
      return true;
    case TFlagIs::Set:
      return flag;
    case TFlagIs::Clear:
      return !flag;
  }
  return false;
}

void AddFolderSize(const TCatalog& catalog, const TComponentFolder& folder, int64_t& size) {
  for (const TComponentFolder::TLine& line : folder.Lines)
    AddFolderSize(catalog, *line.Folder, size);
  if (folder.Entries.empty()) return;
  for (const TFolderEntry& entry : DecodeEntries(folder.Entries))
    // The catalog reader has checked every file number against the file table.
    if (entry.Kind == TEntryKind::File && entry.FileNumber < catalog.FileSizes.size())
      size += catalog.FileSizes[entry.FileNumber];
}

}  // namespace

void UpdateComponentStates(TComponentList& components) {
  for (auto& component : components) component->Required = false;
  const size_t count = components.size();
  bool changed = true;
  // Each pass that changes something sets at least one more flag, so at most count + 1 passes
  // run, whatever cycles the dependencies hold.
  while (changed) {
    changed = false;
    for (size_t i = count; i-- > 0;) {
      const TComponentData& component = *components[i];
      if (!component.Selected && !component.Required) continue;
      for (size_t d = component.DependencyCount; d-- > 0;) {
        const size_t needed = component.Dependencies[d];
        if (needed >= count || components[needed]->Required) continue;
        components[needed]->Required = true;
        changed = true;
      }
    }
  }
}

bool ComponentToggleable(const TComponentData& component) {
  return component.Optional && !component.Required;
}

TCheckPicture StatePicture(const TComponentData& component, bool installedBefore) {
  for (const TStatePictureRule& rule : kStatePictureRules)
    if (Holds(rule.Required, component.Required) && Holds(rule.Optional, component.Optional) &&
        Holds(rule.Selected, component.Selected) && Holds(rule.InstalledBefore, installedBefore))
      return rule.Picture;
  return TCheckPicture::Blank;  // not reached: the last two rows cover every component
}

int64_t SelectedSize(const TCatalog& catalog) {
  int64_t size = 0;
  for (const auto& component : catalog.Components)
    if (component->Selected || component->Required)
      AddFolderSize(catalog, component->RootFolder, size);
  return size;
}

}  // namespace vantro
