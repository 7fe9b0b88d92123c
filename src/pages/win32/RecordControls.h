// A page's own map from the model records it shows to the controls that show them: the advanced
// page's folder rows (label, edit and browse button per special folder) and its file type check
// boxes. The controls live while the page shows them and go when it is left; the records never
// know them.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "model/Catalog.h"
#include "model/Folders.h"
#include "ui/StdCtrls.h"

namespace vantro {

template <typename TRecord, typename TRow>
class TRecordControls {
 public:
  // Adds the row of a record; a record has at most one row, so a second one replaces the first.
  TRow& Add(const TRecord& record, TRow row) {
    if (TRow* existing = Find(record)) {
      *existing = std::move(row);
      return *existing;
    }
    Rows.emplace_back(&record, std::make_unique<TRow>(std::move(row)));
    return *Rows.back().second;
  }
  // The row of a record, or null when the page does not show it.
  TRow* Find(const TRecord& record) {
    for (auto& [shown, row] : Rows)
      if (shown == &record) return row.get();
    return nullptr;
  }
  size_t Count() const { return Rows.size(); }
  // The records in the order their rows were added, with their rows.
  const TRecord& Record(size_t index) const { return *Rows.at(index).first; }
  TRow& Row(size_t index) { return *Rows.at(index).second; }
  // Destroys every row's controls: the page is left.
  void Clear() { Rows.clear(); }

 private:
  std::vector<std::pair<const TRecord*, std::unique_ptr<TRow>>> Rows;
};

// The controls of a special folder's row on the advanced page.
struct TFolderRow {
  std::unique_ptr<ui::TLabel> EditLabel;
  std::unique_ptr<ui::TEdit> Edit;
  std::unique_ptr<ui::TButton> BrowseButton;
};

using TFolderRows = TRecordControls<TSpecialFolder, TFolderRow>;
using TFileTypeBoxes = TRecordControls<TFileType, std::unique_ptr<ui::TCheckBox>>;

}  // namespace vantro
