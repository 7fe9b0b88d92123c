// The plain-text printer: prints a list of text lines as one job on the default printer, laid
// out by the portable layout (controls/TxtPrint.h) with the printer's own measurements. The
// drawing goes to whatever device context a print target gives, so a test can print into a
// metafile as well as through a real printer.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/TxtPrint.h"
#include "ui/Graphics.h"
#include "ui/Handles.h"

namespace vantro {

// Where a job's pages go.
class TPrintTarget {
 public:
  virtual ~TPrintTarget() = default;
  // The context text is measured on, and the page geometry it measures for.
  virtual HDC MeasureDc() const = 0;
  virtual TPrinterMetrics Metrics() const = 0;
  virtual void BeginJob(const std::string& title) = 0;
  // Starts the next page and gives the context to draw it on.
  virtual HDC BeginPage() = 0;
  virtual void EndPage() = 0;
  virtual void EndJob() = 0;
  // Drops a begun job at the printer; harmless when none is open.
  virtual void AbortJob() noexcept = 0;
};

using TPrinterDcHandle = ui::TNullHandle<HDC, DeleteDC>;

// A printer's own device context and a print job on it. Every failure of the printer raises
// EPrinter with the system's text for it; a job the user cancels (at a file prompt, say) raises
// the silent abort.
class TPrinterTarget final : public TPrintTarget {
 public:
  explicit TPrinterTarget(const std::string& printerName);
  ~TPrinterTarget() override;
  TPrinterTarget(const TPrinterTarget&) = delete;
  TPrinterTarget& operator=(const TPrinterTarget&) = delete;

  HDC MeasureDc() const override { return Dc.Get(); }
  TPrinterMetrics Metrics() const override;
  void BeginJob(const std::string& title) override;
  HDC BeginPage() override;
  void EndPage() override;
  void EndJob() override;
  void AbortJob() noexcept override;

 private:
  TPrinterDcHandle Dc;
  bool JobOpen = false;
};

// The printer jobs go to: the default printer, or the first one installed when none is the
// default; empty when there is no printer at all.
std::string DefaultPrinterName();

class TTextPrinter;
// Called once with the page count before a job prints; setting Abort cancels the job.
using TConfirmPrintEvent = std::function<void(TTextPrinter& Sender, bool& Abort, int Pages)>;

// The printer component. Its properties are those of TTextPrintSettings (defaults there) and
// Font; DocumentDate is the moment it was made.
class TTextPrinter : public TTextPrintSettings {
 public:
  TTextPrinter();

  // Printed text is drawn in it, at the printer's resolution: its size in points is kept.
  ui::TFont Font;
  SYSTEMTIME DocumentDate{};
  TConfirmPrintEvent OnConfirm;

  // Prints the lines as one job on DefaultPrinterName(), titled with the application's title,
  // " - " and name. Raises EPrinter "No printer found" when there is no printer, and
  // "Cannot print empty text" for no lines, both before any job starts; a cancel in OnConfirm
  // raises the silent abort. Any error once the job has begun aborts the job first.
  void Print(const std::vector<std::string>& lines, const std::string& name);
  // The same job on a target of the caller's.
  void PrintTo(TPrintTarget& target, const std::vector<std::string>& lines,
               const std::string& name);

 private:
  void PrintJob(TPrintTarget& target, const std::vector<std::string>& lines,
                const std::string& name);
  bool Aborted = false;
};

// Makes the printer as the setup window holds it: Arial of 13 pixels at 96 pixels per inch,
// in the window-text colour, with one-inch margins.
void InitSetupTextPrinter(TTextPrinter& printer);

// Prints a text on display (split into lines as a string list takes it) with no document name:
// what the print button of the licence and readme pages does.
void PrintPlainText(TTextPrinter& printer, std::string_view text);

// Draws a laid-out page on a context in a font and colour, each text at its anchor; raises
// EPrinter when the context refuses to draw.
void DrawPrintedPage(HDC dc, HFONT font, COLORREF color, const TPrintedPage& page);

}  // namespace vantro
