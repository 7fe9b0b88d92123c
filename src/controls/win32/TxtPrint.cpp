#include "controls/win32/TxtPrint.h"

#include <climits>
#include <cstring>

#include "shared/TextLines.h"
#include "shared/win32/LastError.h"
#include "shared/win32/SystemDlls.h"
#include "ui/Forms.h"

namespace vantro {

namespace {

// The printer call that just failed, as an exception: the system's text for its error.
[[noreturn]] void RaisePrinterError() {
  const DWORD code = GetLastError();
  if (code == 0) throw EPrinter("The printer reported an error");
  std::string text = SystemMessage(code);
  if (text.empty()) text = "Printer error " + std::to_string(code);
  throw EPrinter(text);
}

int TextLength(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT_MAX)) throw EPrinter("Text too long to print");
  return static_cast<int>(text.size());
}

class TDcMeasure final : public TTextMeasure {
 public:
  explicit TDcMeasure(HDC dc) : Dc(dc) {}
  int TextWidth(std::string_view text) const override {
    SIZE size{};
    if (!GetTextExtentPoint32A(Dc, text.data(), TextLength(text), &size)) RaisePrinterError();
    return size.cx;
  }

 private:
  HDC Dc;
};

// The font at the device's resolution, keeping its size in points.
ui::TFontHandle CreateDeviceFont(const ui::TFont& font, int logPixelsY) {
  LOGFONTA description{};
  description.lfHeight = -MulDiv(font.Size(), logPixelsY, 72);
  description.lfWeight = (font.Style() & ui::fsBold) ? FW_BOLD : FW_NORMAL;
  description.lfItalic = (font.Style() & ui::fsItalic) ? TRUE : FALSE;
  description.lfUnderline = (font.Style() & ui::fsUnderline) ? TRUE : FALSE;
  description.lfStrikeOut = (font.Style() & ui::fsStrikeOut) ? TRUE : FALSE;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = DEFAULT_QUALITY;
  description.lfPitchAndFamily = DEFAULT_PITCH;
  lstrcpynA(description.lfFaceName, font.Name().c_str(), LF_FACESIZE);
  ui::TFontHandle handle(CreateFontIndirectA(&description));
  if (!handle) RaisePrinterError();
  return handle;
}

// The system's short date or time format; empty when the system cannot format it.
std::string FormatDate(const SYSTEMTIME& time) {
  const int length =
      GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, nullptr, 0);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, text.data(), length);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string FormatTime(const SYSTEMTIME& time) {
  const int length =
      GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, nullptr, 0);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  GetTimeFormatA(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, text.data(), length);
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace

// ---- TPrinterTarget

TPrinterTarget::TPrinterTarget(const std::string& printerName)
    : Dc(CreateDCA("WINSPOOL", printerName.c_str(), nullptr, nullptr)) {
  if (!Dc) RaisePrinterError();
}

TPrinterTarget::~TPrinterTarget() { AbortJob(); }

TPrinterMetrics TPrinterTarget::Metrics() const {
  return {GetDeviceCaps(Dc.Get(), LOGPIXELSX),      GetDeviceCaps(Dc.Get(), LOGPIXELSY),
          GetDeviceCaps(Dc.Get(), PHYSICALWIDTH),   GetDeviceCaps(Dc.Get(), PHYSICALHEIGHT),
          GetDeviceCaps(Dc.Get(), PHYSICALOFFSETX), GetDeviceCaps(Dc.Get(), PHYSICALOFFSETY)};
}

void TPrinterTarget::BeginJob(const std::string& title) {
  DOCINFOA document{};
  document.cbSize = sizeof document;
  document.lpszDocName = title.c_str();
  if (StartDocA(Dc.Get(), &document) <= 0) {
    // The user turned down the printer's own prompt (for an output file, say).
    if (GetLastError() == ERROR_CANCELLED) throw EAbort();
    RaisePrinterError();
  }
  JobOpen = true;
}

HDC TPrinterTarget::BeginPage() {
  if (StartPage(Dc.Get()) <= 0) RaisePrinterError();
  return Dc.Get();
}

void TPrinterTarget::EndPage() {
  if (::EndPage(Dc.Get()) <= 0) RaisePrinterError();
}

void TPrinterTarget::EndJob() {
  if (EndDoc(Dc.Get()) <= 0) RaisePrinterError();
  JobOpen = false;
}

void TPrinterTarget::AbortJob() noexcept {
  if (!JobOpen) return;
  AbortDoc(Dc.Get());
  JobOpen = false;
}

std::string DefaultPrinterName() {
  DWORD size = 0;
  if (!sys::GetDefaultPrinterA(nullptr, &size) && GetLastError() == ERROR_INSUFFICIENT_BUFFER &&
      size > 0) {
    std::string name(size, '\0');
    if (sys::GetDefaultPrinterA(name.data(), &size)) {
      name.resize(std::strlen(name.c_str()));
      if (!name.empty()) return name;
    }
  }
  // No default printer: the first one there is.
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0;
  DWORD count = 0;
  sys::EnumPrintersA(flags, nullptr, 4, nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  std::vector<BYTE> buffer(needed);
  if (!sys::EnumPrintersA(flags, nullptr, 4, buffer.data(), needed, &needed, &count) || count == 0)
    return {};
  const auto* printers = reinterpret_cast<const PRINTER_INFO_4A*>(buffer.data());
  return printers[0].pPrinterName ? printers[0].pPrinterName : "";
}

// ---- TTextPrinter

TTextPrinter::TTextPrinter() { GetLocalTime(&DocumentDate); }

void TTextPrinter::Print(const std::vector<std::string>& lines, const std::string& name) {
  const std::string printer = DefaultPrinterName();
  if (printer.empty()) throw EPrinter("No printer found");
  if (lines.empty()) throw Exception("Cannot print empty text");
  TPrinterTarget target(printer);
  PrintTo(target, lines, name);
}

void TTextPrinter::PrintTo(TPrintTarget& target, const std::vector<std::string>& lines,
                           const std::string& name) {
  if (lines.empty()) throw Exception("Cannot print empty text");
  Aborted = false;
  target.BeginJob(ui::Application.Title() + " - " + name);
  try {
    PrintJob(target, lines, name);
  } catch (...) {
    target.AbortJob();
    throw;
  }
}

void TTextPrinter::PrintJob(TPrintTarget& target, const std::vector<std::string>& lines,
                            const std::string& name) {
  const HDC measureDc = target.MeasureDc();
  const TPrinterMetrics metrics = target.Metrics();
  const ui::TFontHandle font = CreateDeviceFont(Font, metrics.LogPixelsY);
  TTextLayout layout;
  {
    ui::TSelection selection(measureDc, font.Get());
    TEXTMETRICA textMetrics{};
    if (!GetTextMetricsA(measureDc, &textMetrics)) RaisePrinterError();
    layout = LayoutText(lines, *this, metrics, textMetrics.tmHeight + textMetrics.tmExternalLeading,
                        TDcMeasure(measureDc));
  }

  if (OnConfirm) {
    OnConfirm(*this, Aborted, layout.PageCount);
    if (Aborted) throw EAbort();
  }

  SYSTEMTIME now{};
  GetLocalTime(&now);
  const TJobFields fields{FormatDate(now), FormatTime(now), FormatDate(DocumentDate),
                          FormatTime(DocumentDate), name};
  const std::string header = ExpandJobFields(Header, fields, layout.PageCount);
  const std::string footer = ExpandJobFields(Footer, fields, layout.PageCount);
  const COLORREF color = ui::ColorToRGB(Font.Color());
  for (int page = 0; page < layout.PageCount; ++page) {
    const HDC dc = target.BeginPage();
    DrawPrintedPage(dc, font.Get(), color, LayoutPage(layout, *this, page, header, footer));
    target.EndPage();
  }
  target.EndJob();
}

void InitSetupTextPrinter(TTextPrinter& printer) {
  ui::TWindowDc screen(nullptr);
  printer.Font.SetName("Arial");
  printer.Font.SetHeight(-MulDiv(13, GetDeviceCaps(screen.Get(), LOGPIXELSY), 96));
  printer.Font.SetColor(ui::clWindowText);
  printer.MarginLeft = printer.MarginTop = printer.MarginRight = printer.MarginBottom = 1.0f;
}

void PrintPlainText(TTextPrinter& printer, std::string_view text) {
  printer.Print(SplitTextLines(text), "");
}

void DrawPrintedPage(HDC dc, HFONT font, COLORREF color, const TPrintedPage& page) {
  ui::TSelection selection(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, color);
  for (const TPrintedText& text : page.Texts) {
    if (text.Text.empty()) continue;
    UINT align = TA_TOP | TA_NOUPDATECP;
    switch (text.Anchor) {
      case TTextAnchor::Left:
        align |= TA_LEFT;
        break;
      case TTextAnchor::Center:
        align |= TA_CENTER;
        break;
      case TTextAnchor::Right:
        align |= TA_RIGHT;
        break;
    }
    if (SetTextAlign(dc, align) == GDI_ERROR) RaisePrinterError();
    if (!TextOutA(dc, text.X, text.Y, text.Text.data(), TextLength(text.Text))) RaisePrinterError();
  }
}

}  // namespace vantro
