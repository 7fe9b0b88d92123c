// The advanced page's map from records to their controls, on real windows: the records stay free
// of controls, and leaving the page destroys every control it made.
#include <gtest/gtest.h>

#include "pages/win32/RecordControls.h"
#include "ui/Forms.h"

namespace vantro {
namespace {

TSpecialFolder Folder(const std::string& caption) {
  TSpecialFolder folder;
  folder.Caption = caption;
  return folder;
}

TEST(RecordControls, FindsEachRecordsRowAndDestroysTheControlsWhenThePageIsLeft) {
  ui::TForm form("TRecordControlsTestForm");
  TSpecialFolderList folders;
  TSpecialFolder& app = folders.Add("%APPFOLDER%", Folder("Program folder"));
  TSpecialFolder& menu = folders.Add("%APPMENU%", Folder("Menu folder"));
  TSpecialFolder& data = folders.Add("%DATA%", Folder("Data"));

  TFolderRows rows;
  for (TSpecialFolder* folder : {&app, &menu}) {
    TFolderRow row{std::make_unique<ui::TLabel>(form), std::make_unique<ui::TEdit>(form),
                   std::make_unique<ui::TButton>(form)};
    row.EditLabel->SetCaption(folder->Caption);
    rows.Add(*folder, std::move(row));
  }
  ASSERT_EQ(rows.Count(), 2u);
  EXPECT_EQ(&rows.Record(1), &menu);
  ASSERT_NE(rows.Find(menu), nullptr);
  EXPECT_EQ(rows.Find(menu)->EditLabel->Caption(), "Menu folder");
  EXPECT_EQ(rows.Find(data), nullptr);

  // A record shown again keeps one row: the new one.
  auto box = std::make_unique<ui::TCheckBox>(form);
  TFileType type;
  TFileTypeBoxes boxes;
  boxes.Add(type, std::make_unique<ui::TCheckBox>(form));
  HWND first = (*boxes.Find(type))->Handle();
  HWND second = box->Handle();
  boxes.Add(type, std::move(box));
  EXPECT_EQ(boxes.Count(), 1u);
  EXPECT_FALSE(IsWindow(first));
  EXPECT_EQ((*boxes.Find(type))->Handle(), second);

  const std::vector<HWND> windows = {rows.Row(0).Edit->Handle(), rows.Row(1).BrowseButton->Handle(),
                                     second};
  rows.Clear();
  boxes.Clear();
  for (HWND window : windows) EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(rows.Find(app), nullptr);
  EXPECT_EQ(form.Controls().size(), 0u);
}

}  // namespace
}  // namespace vantro
