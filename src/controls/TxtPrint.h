// The plain-text printer's layout: lines of text laid out into pages of a printer's geometry,
// with margins, tab expansion, word wrap, a header and a footer with their fields, and page
// numbers. Works on measured text widths only; the Win32 printer (controls/win32/TxtPrint.h)
// supplies the measurements and draws what this computes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shared/Exceptions.h"

namespace vantro {

enum class TTextAlignment { txaLeftJustify, txaCenter, txaRightJustify, txaFull };
enum class TLineSpacing { lsSingleSpace, lsSingleAndAHalf, lsDoubleSpace };

// A printer that is missing or fails.
class EPrinter : public Exception {
 public:
  using Exception::Exception;
};

// Printed widths of single-line texts in the printer font, in device units. Widths grow with
// the text: a longer beginning of a text is never narrower than a shorter one.
class TTextMeasure {
 public:
  virtual ~TTextMeasure() = default;
  virtual int TextWidth(std::string_view text) const = 0;
};

// The printer's device capabilities the page geometry is made from.
struct TPrinterMetrics {
  int LogPixelsX = 0;
  int LogPixelsY = 0;
  int PhysicalWidth = 0;
  int PhysicalHeight = 0;
  int PhysicalOffsetX = 0;
  int PhysicalOffsetY = 0;
};

// What a job prints with, besides the font.
struct TTextPrintSettings {
  TTextAlignment Alignment = TTextAlignment::txaLeftJustify;
  std::string Header;
  std::string Footer;
  TTextAlignment HeaderAlign = TTextAlignment::txaCenter;
  TTextAlignment FooterAlign = TTextAlignment::txaCenter;
  TLineSpacing LineSpacing = TLineSpacing::lsSingleSpace;
  // Inches.
  float MarginLeft = 1.0f;
  float MarginTop = 1.0f;
  float MarginRight = 1.0f;
  float MarginBottom = 1.0f;
  std::uint8_t TabSize = 8;
  bool WordWrap = true;
};

// The once-per-job field values, already formatted as the system formats dates and times.
struct TJobFields {
  std::string Date;
  std::string Time;
  std::string DocumentDate;
  std::string DocumentTime;
  std::string DocumentName;
};

// The point of a drawn text that its position gives.
enum class TTextAnchor { Left, Center, Right };

struct TPrintedText {
  int X = 0;
  int Y = 0;  // top of the text
  TTextAnchor Anchor = TTextAnchor::Left;
  std::string Text;
};

// What one page shows: the header (when any), the footer (when any), then the body lines.
struct TPrintedPage {
  std::vector<TPrintedText> Texts;
};

// A job laid out: its geometry, its output lines and how many pages they fill.
struct TTextLayout {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int LineHeight = 0;
  int LinesPerPage = 0;  // body lines, after the room for header and footer
  int PageCount = 0;
  std::vector<std::string> OutputLines;
};

// Each TAB becomes blanks up to the next multiple of tabSize (columns counted in the expanded
// line, from 0). tabSize must be at least 1.
std::string ExpandTabs(std::string_view line, int tabSize);

// Cuts one expanded line into output lines no wider than width, appending them to output. A
// cut falls before a blank or after a hyphen, as far on as fits; one blank at the start of the
// rest is dropped. A word that is wider than width on its own goes on a line of its own, running
// past the right margin, as long as it stays within paperWidth (the room up to the paper's
// edge); a word wider than that is cut between characters where it reaches the paper's edge
// (never inside a double-byte character), so no output line leaves the paper unless a single
// character does. An empty line gives one empty output line.
void WrapLine(std::string_view line, int width, int paperWidth, const TTextMeasure& measure,
              std::vector<std::string>& output);

// Replaces the once-per-job fields ("%%", "%D", "%T", "%N", "%FD", "%FT", "%FN", letters in either
// case) in one pass; inserted text is not scanned again and "%P" stays for ExpandPageField.
std::string ExpandJobFields(std::string_view text, const TJobFields& fields, int pageCount);

// Replaces every "%P" (either case) with the page number.
std::string ExpandPageField(std::string_view text, int pageNumber);

// Lays out the lines: geometry from the metrics and margins, line height from the font's
// fontLineHeight (cell height plus external leading) and the spacing, tabs expanded, lines
// wrapped when WordWrap is set, room kept for header and footer, pages counted. Raises
// vantro::Exception for a tab size of 0, margins that are not finite numbers, and geometry
// that leaves no room for a body line or no width to print in.
TTextLayout LayoutText(const std::vector<std::string>& lines, const TTextPrintSettings& settings,
                       const TPrinterMetrics& metrics, int fontLineHeight,
                       const TTextMeasure& measure);

// The texts of page pageIndex (from 0) of a layout, with the header and footer already passed
// through ExpandJobFields (empty: none).
TPrintedPage LayoutPage(const TTextLayout& layout, const TTextPrintSettings& settings,
                        int pageIndex, std::string_view header, std::string_view footer);

}  // namespace vantro
