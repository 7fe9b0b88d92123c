#include "install/win32/ProgressRows.h"

#include <windows.h>

#include <limits>

namespace vantro {

namespace {

constexpr int kRowLeft = 7;
// A caption is shown at most this often (milliseconds): the files row gets one per file, far
// more than anyone can read, and each costs a repaint.
constexpr uint64_t kCaptionInterval = 250;
// A gauge moves at most this often (milliseconds) before it is full: a move paints it at once,
// and painting costs more than the run's work between two moves.
constexpr uint64_t kGaugeInterval = 100;
constexpr int64_t kGaugeLimit = std::numeric_limits<int>::max();

}  // namespace

uint64_t TProgressRows::SystemClock() { return GetTickCount64(); }

void TProgressRows::AddRow(const std::string& caption, int64_t maximum) {
  ShowPendingCaptions();
  TRow row;
  row.Label = std::make_unique<ui::TLabel>(Form);
  ui::TLabel& label = *row.Label;
  label.SetTransparent(true);
  // Sized by one line of text, also for a row that starts without a caption.
  label.SetAutoSize(true);
  label.SetBounds(kRowLeft, ProgressTop, 0, 0);
  label.SetCaption(caption.empty() ? std::string(" ") : caption);
  const int height = label.Height();
  label.SetAutoSize(false);
  label.SetBounds(kRowLeft, ProgressTop, Form.ClientWidth() - 2 * kRowLeft, height);
  label.SetCaption(caption);
  label.Show();
  label.Repaint();
  ProgressTop += height;

  row.Gauge = std::make_unique<ui::TGauge>(Form);
  ui::TGauge& gauge = *row.Gauge;
  gauge.SetBounds(kRowLeft, ProgressTop, Form.ClientWidth() - 2 * kRowLeft, height + 7);
  gauge.SetForeColor(ui::clActiveCaption);
  gauge.SetBackColor(ui::clWindow);
  if (maximum > kGaugeLimit) row.Scale = maximum / kGaugeLimit + 1;
  gauge.SetMaxValue(static_cast<int>(maximum / row.Scale));
  gauge.SetProgress(0);
  gauge.Show();
  gauge.Repaint();
  ProgressTop += height + 14;
  Rows.push_back(std::move(row));
}

void TProgressRows::SetRowCaption(int row, const std::string& caption) {
  TRow& at = Rows.at(row);
  at.PendingCaption = caption;
  at.CaptionPending = true;
  if (Clock() - LastCaptionShown >= kCaptionInterval) ShowPendingCaptions();
}

bool TProgressRows::CaptionDue(uint64_t now) const {
  if (now - LastCaptionShown < kCaptionInterval) return false;
  for (const TRow& row : Rows)
    if (row.CaptionPending) return true;
  return false;
}

void TProgressRows::ShowPendingCaptions() {
  const uint64_t now = Clock();
  for (TRow& row : Rows)
    if (row.PendingPosition) MoveGauge(row, *row.PendingPosition, now);
  for (TRow& row : Rows) {
    if (!row.CaptionPending) continue;
    row.CaptionPending = false;
    row.Label->SetCaption(row.PendingCaption);
    row.Label->Repaint();
    LastCaptionShown = now;
  }
}

void TProgressRows::SetRowPosition(int row, int64_t position) {
  // A caption held back shows while its file is still being written. Only a caption makes this
  // a time to show what was held back: the gauges keep their own pace.
  const uint64_t now = Clock();
  if (CaptionDue(now)) ShowPendingCaptions();
  TRow& at = Rows.at(row);
  ui::TGauge& gauge = *at.Gauge;
  // The position may pass the maximum (the uninstaller's bytes are not in the selection's
  // size): a gauge at its end is not sent its end again for every further piece.
  const int value = static_cast<int>(
      std::min<int64_t>(std::min(position / at.Scale, kGaugeLimit), gauge.MaxValue()));
  if (value == gauge.Progress()) return;
  // The gauge paints at once whenever its position changes, and the files row moves by every
  // 64 KB written: only a move that shows (one pixel of the bar, or the end) is passed on.
  const int width = gauge.Width();
  const int maximum = gauge.MaxValue();
  auto pixels = [&](int of) {
    return maximum > 0 ? static_cast<int64_t>(of) * width / maximum : 0;
  };
  if (pixels(value) == pixels(gauge.Progress()) && value < maximum) {
    at.PendingPosition.reset();
    return;
  }
  if (value < maximum && now - at.GaugeMoved < kGaugeInterval) {
    at.PendingPosition = value;
    return;
  }
  MoveGauge(at, value, now);
}

void TProgressRows::MoveGauge(TRow& row, int value, uint64_t now) {
  // The control paints the part that changed at once; a repaint of the whole would paint twice.
  row.Gauge->SetProgress(value);
  row.GaugeMoved = now;
  row.PendingPosition.reset();
}

void TProgressRows::DestroyRows() {
  if (Rows.empty()) return;
  Rows.clear();
  // The run handles no messages: the place the rows had is painted over now.
  Form.Repaint();
}

bool TProgressRows::AskYesNo(const std::string& text) {
  // The question concerns the file the row names.
  ShowPendingCaptions();
  return ui::Application.MessageBox(text, Form.Caption(), MB_YESNO | MB_ICONERROR) == IDYES;
}

void TProgressRows::ShowError(const std::string& text) {
  ShowPendingCaptions();
  ui::Application.MessageBox(text, Form.Caption(), MB_OK | MB_ICONERROR);
}

}  // namespace vantro
