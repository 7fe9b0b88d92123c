// The installation run's progress on the setup window: a column of rows, each a caption label
// over a gauge, built when the run asks for them and destroyed before the completion page; and
// the run's questions as message boxes with the window's caption as their title.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "install/RunProgress.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

class TProgressRows final : public TRunProgress {
 public:
  // Milliseconds since some fixed moment, as GetTickCount64 counts them.
  using TClock = uint64_t (*)();

  // Rows start at top (that of the window's heading label) and grow downwards. The clock paces
  // the captions and gauge moves.
  TProgressRows(ui::TForm& form, int top, TClock clock = nullptr)
      : Form(form), ProgressTop(top), Clock(clock ? clock : SystemClock) {}

  // Label: left 7, transparent, repainted at once; below it the gauge, the window's client width
  // less 14 wide and one text line + 7 high, in the active caption colour on the window colour.
  void AddRow(const std::string& caption, int64_t maximum) override;
  // A caption shows at once when none has been shown for a quarter of a second; else it waits
  // for the next change of a row after that, for a new row, a message box or ShowPendingCaptions.
  // Only the latest caption of a row is kept.
  void SetRowCaption(int row, const std::string& caption) override;
  // The gauge moves when the change shows on its bar (a pixel or more), at most ten times a
  // second; the maximum shows at once, and a move held back shows with the next one after that,
  // a new row, a message box or ShowPendingCaptions.
  void SetRowPosition(int row, int64_t position) override;
  // Shows the captions and gauge moves held back.
  void ShowPendingCaptions();
  void DestroyRows() override;
  bool AskYesNo(const std::string& text) override;
  void ShowError(const std::string& text) override;

  int RowCount() const { return static_cast<int>(Rows.size()); }
  ui::TLabel& Label(int row) { return *Rows.at(row).Label; }
  ui::TGauge& Gauge(int row) { return *Rows.at(row).Gauge; }

 private:
  struct TRow {
    std::unique_ptr<ui::TLabel> Label;
    std::unique_ptr<ui::TGauge> Gauge;
    int64_t Scale = 1;  // a gauge counts in int: larger maxima are divided down
    std::string PendingCaption;
    bool CaptionPending = false;
    std::optional<int> PendingPosition;  // a move held back
    uint64_t GaugeMoved = 0;             // GetTickCount64 when the gauge last moved
  };
  static uint64_t SystemClock();
  // Whether a caption waits and a quarter of a second has passed since captions last showed.
  bool CaptionDue(uint64_t now) const;
  void MoveGauge(TRow& row, int value, uint64_t now);
  ui::TForm& Form;
  int ProgressTop;
  TClock Clock;
  uint64_t LastCaptionShown = 0;  // GetTickCount64 when captions were last shown
  std::vector<TRow> Rows;
};

}  // namespace vantro
