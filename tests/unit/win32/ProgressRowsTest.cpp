// The run's progress rows on a real form under Wine: their layout, gauges of any size, and that
// every row's windows go when the rows are destroyed.
#include <windows.h>
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "install/win32/ProgressRows.h"
#include "ui/Forms.h"

namespace vantro {
namespace {

TEST(ProgressRowsTest, RowsStackBelowEachOtherAndGoWithTheirWindows) {
  ui::TForm form("TProgressRowsTestForm");
  form.SetClientSize(511, 302);
  TProgressRows rows(form, 70);
  rows.AddRow("Components", 3);
  rows.AddRow("", int64_t(6) << 30);  // beyond what a gauge counts
  ASSERT_EQ(rows.RowCount(), 2);

  const int h = rows.Label(0).Height();
  EXPECT_GT(h, 0);
  EXPECT_EQ(rows.Label(0).Left(), 7);
  EXPECT_EQ(rows.Label(0).Top(), 70);
  EXPECT_EQ(rows.Label(0).Caption(), "Components");
  EXPECT_EQ(rows.Gauge(0).Top(), 70 + h);
  EXPECT_EQ(rows.Gauge(0).Width(), 511 - 14);
  EXPECT_EQ(rows.Gauge(0).Height(), h + 7);
  EXPECT_EQ(rows.Gauge(0).MaxValue(), 3);
  // The row without a caption is as high as one with.
  EXPECT_EQ(rows.Label(1).Top(), 70 + h + h + 14);
  EXPECT_EQ(rows.Label(1).Height(), h);
  EXPECT_EQ(rows.Label(1).Caption(), "");

  rows.SetRowPosition(0, 2);
  EXPECT_EQ(rows.Gauge(0).Progress(), 2);
  // A large gauge shows the same proportion: half way, and full at its maximum.
  rows.SetRowPosition(1, int64_t(3) << 30);
  EXPECT_NEAR(double(rows.Gauge(1).Progress()) / rows.Gauge(1).MaxValue(), 0.5, 1e-6);
  rows.SetRowPosition(1, int64_t(6) << 30);
  EXPECT_EQ(rows.Gauge(1).Progress(), rows.Gauge(1).MaxValue());
  rows.SetRowCaption(1, "Installing C:\\100% sure\\a.txt");
  rows.ShowPendingCaptions();
  EXPECT_EQ(rows.Label(1).Caption(), "Installing C:\\100% sure\\a.txt");

  const HWND gauge = rows.Gauge(1).Handle();
  ASSERT_TRUE(IsWindow(gauge));
  rows.DestroyRows();
  EXPECT_EQ(rows.RowCount(), 0);
  EXPECT_FALSE(IsWindow(gauge));
}

// The files row changes with every file and every 64 KB: captions in quick succession end with
// the latest on the label, and a gauge passes on a move only when its bar shows it.
TEST(ProgressRowsTest, TheLatestCaptionShowsAndTheGaugeMovesByWhatItsBarShows) {
  ui::TForm form("TProgressRowsTestForm");
  form.SetClientSize(511, 302);
  TProgressRows rows(form, 70);
  rows.AddRow("", 1000000);
  rows.SetRowCaption(0, "Installing C:\\a.txt");
  EXPECT_EQ(rows.Label(0).Caption(), "Installing C:\\a.txt");  // the first shows at once
  for (int i = 0; i < 100; ++i) rows.SetRowCaption(0, "Installing C:\\" + std::to_string(i));
  rows.ShowPendingCaptions();
  EXPECT_EQ(rows.Label(0).Caption(), "Installing C:\\99");

  const int width = rows.Gauge(0).Width();  // 497: about 2,012 per pixel
  rows.SetRowPosition(0, 1000000 / width / 2);
  EXPECT_EQ(rows.Gauge(0).Progress(), 0);
  rows.SetRowPosition(0, 500000);
  EXPECT_EQ(rows.Gauge(0).Progress(), 500000);
  rows.SetRowPosition(0, 500001);
  EXPECT_EQ(rows.Gauge(0).Progress(), 500000);
  rows.SetRowPosition(0, 600000);  // held back or not, it shows by the next look
  rows.ShowPendingCaptions();
  EXPECT_EQ(rows.Gauge(0).Progress(), 600000);
  rows.SetRowPosition(0, 1000000);
  EXPECT_EQ(rows.Gauge(0).Progress(), 1000000);
  EXPECT_EQ(SendMessageA(rows.Gauge(0).Handle(), PBM_GETPOS, 0, 0), 1000000);
}

uint64_t FakeNow = 0;
uint64_t FakeClock() { return FakeNow; }

// Moving a gauge paints it, so it moves at most ten times a second; a caption shown long ago does
// not make every later piece a time to move it.
TEST(ProgressRowsTest, AGaugeMovesAtMostTenTimesASecondLongAfterTheLastCaption) {
  ui::TForm form("TProgressRowsTestForm");
  form.SetClientSize(511, 302);
  FakeNow = 1000;
  TProgressRows rows(form, 70, FakeClock);
  rows.AddRow("", 1000000);
  rows.SetRowCaption(0, "Installing C:\\big.bin");
  FakeNow = 5000;
  rows.SetRowPosition(0, 100000);
  EXPECT_EQ(rows.Gauge(0).Progress(), 100000);
  for (int i = 1; i <= 9; ++i) {
    FakeNow = 5000 + 10 * i;
    rows.SetRowPosition(0, 100000 + 10000 * i);
    EXPECT_EQ(rows.Gauge(0).Progress(), 100000) << i;
  }
  FakeNow = 5100;
  rows.SetRowPosition(0, 200000);
  EXPECT_EQ(rows.Gauge(0).Progress(), 200000);
  // A caption that waits shows, with the move held back, once a quarter of a second has passed
  // since the last one.
  rows.SetRowCaption(0, "Installing C:\\next.bin");
  EXPECT_EQ(rows.Label(0).Caption(), "Installing C:\\next.bin");
  FakeNow = 5120;
  rows.SetRowCaption(0, "Installing C:\\last.bin");
  EXPECT_EQ(rows.Label(0).Caption(), "Installing C:\\next.bin");
  FakeNow = 5130;
  rows.SetRowPosition(0, 210000);
  EXPECT_EQ(rows.Gauge(0).Progress(), 200000);
  FakeNow = 5350;
  rows.SetRowPosition(0, 220000);
  EXPECT_EQ(rows.Label(0).Caption(), "Installing C:\\last.bin");
  EXPECT_GT(rows.Gauge(0).Progress(), 200000);
}

}  // namespace
}  // namespace vantro
