#include "controls/TxtPrint.h"

#include <algorithm>
#include <cmath>

#include "shared/AnsiText.h"

namespace vantro {

namespace {

// Bytes of the character that starts at pos (a lead byte and its trail byte count as one).
std::size_t CharLength(std::string_view text, std::size_t pos) {
  if (pos + 1 < text.size() && AnsiRules().IsLeadByte(static_cast<unsigned char>(text[pos])))
    return 2;
  return 1;
}

// The largest character boundary not beyond count.
std::size_t AlignDown(std::string_view text, std::size_t count) {
  std::size_t pos = 0;
  while (pos < count) {
    const std::size_t next = pos + CharLength(text, pos);
    if (next > count) break;
    pos = next;
  }
  return pos;
}

// Bytes of the longest beginning of text (ending on a character boundary) whose printed width
// is not greater than width; text.size() when all of it fits. Measures growing beginnings and
// then halves the gap, so a long line costs a few measurements of about the part that fits,
// never one per character or one of the whole rest for every output line.
std::size_t FittingLength(std::string_view text, int width, const TTextMeasure& measure) {
  const auto fits = [&](std::size_t count) {
    return measure.TextWidth(text.substr(0, count)) <= width;
  };
  std::size_t lo = 0;  // fits (the empty beginning always does)
  std::size_t hi = 0;  // does not fit
  for (std::size_t probe = 64;; probe *= 2) {
    if (probe >= text.size()) {
      if (fits(text.size())) return text.size();
      hi = text.size();
      break;
    }
    const std::size_t count = AlignDown(text, probe);
    if (!fits(count)) {
      hi = count;
      break;
    }
    lo = count;
  }
  while (true) {
    std::size_t mid = AlignDown(text, lo + (hi - lo) / 2);
    if (mid <= lo) mid = lo + CharLength(text, lo);
    if (mid >= hi) return lo;
    if (fits(mid))
      lo = mid;
    else
      hi = mid;
  }
}

TTextAnchor AnchorOf(TTextAlignment alignment) {
  switch (alignment) {
    case TTextAlignment::txaCenter:
      return TTextAnchor::Center;
    case TTextAlignment::txaRightJustify:
      return TTextAnchor::Right;
    case TTextAlignment::txaLeftJustify:
    case TTextAlignment::txaFull:
      break;
  }
  return TTextAnchor::Left;
}

int AnchorX(const TTextLayout& layout, TTextAlignment alignment) {
  switch (AnchorOf(alignment)) {
    case TTextAnchor::Center:
      return layout.Left + layout.Width / 2;
    case TTextAnchor::Right:
      return layout.Left + layout.Width;
    case TTextAnchor::Left:
      break;
  }
  return layout.Left;
}

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Device units of a margin; the margins are checked to be finite and within reason first, so
// the rounding cannot overflow.
long long MarginUnits(int pixelsPerInch, float inches) {
  return std::llround(static_cast<double>(pixelsPerInch) * static_cast<double>(inches));
}

void CheckMargin(float inches) {
  // A million inches is far beyond any paper; the bound keeps every sum below in range.
  if (!std::isfinite(inches) || std::fabs(inches) > 1.0e6f)
    throw Exception("The page margins must be numbers of inches");
}

}  // namespace

std::string ExpandTabs(std::string_view line, int tabSize) {
  if (tabSize < 1) throw Exception("The tab size must be at least 1");
  std::string result;
  result.reserve(line.size());
  for (const char c : line) {
    if (c == '\t')
      result.append(tabSize - result.size() % tabSize, ' ');
    else
      result += c;
  }
  return result;
}

void WrapLine(std::string_view line, int width, int paperWidth, const TTextMeasure& measure,
              std::vector<std::string>& output) {
  if (line.empty()) {
    output.emplace_back();
    return;
  }
  std::string_view rest = line;
  while (!rest.empty()) {
    const std::size_t fit = FittingLength(rest, width, measure);
    if (fit == rest.size()) {
      output.emplace_back(rest);
      break;
    }
    // The last break within what fits: before a blank or after a hyphen, never at the start.
    std::size_t cut = 0;
    for (std::size_t pos = 0; pos < fit;) {
      const std::size_t length = CharLength(rest, pos);
      const std::size_t next = pos + length;
      if (next > fit) break;
      if (rest[next] == ' ' || (length == 1 && rest[pos] == '-')) cut = next;
      pos = next;
    }
    // A word too wide for a line goes on one of its own past the margin, and is cut only where
    // it would leave the paper; at least one character goes, so the loop always moves on.
    if (cut == 0) {
      // Blanks at the start of a line are text: they stay on a line of their own before the
      // word, which then starts the next.
      const std::size_t start = std::min(rest.find_first_not_of(' '), rest.size());
      const std::size_t wordEnd = std::min(rest.find(' ', start), rest.size());
      const std::string_view word = rest.substr(0, wordEnd);
      if (start > 0 && start < rest.size()) {
        cut = start;
      } else if (measure.TextWidth(word) <= paperWidth) {
        cut = wordEnd;
      } else {
        const std::size_t onPaper = FittingLength(rest, std::max(paperWidth, width), measure);
        cut = onPaper > 0 ? onPaper : CharLength(rest, 0);
      }
    }
    output.emplace_back(rest.substr(0, cut));
    rest.remove_prefix(cut);
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  }
}

std::string ExpandJobFields(std::string_view text, const TJobFields& fields, int pageCount) {
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '%' || i + 1 >= text.size()) {
      result += text[i++];
      continue;
    }
    const char field = UpperAscii(text[i + 1]);
    const char second = i + 2 < text.size() ? UpperAscii(text[i + 2]) : '\0';
    if (field == '%') {
      result += '%';
      i += 2;
    } else if (field == 'D') {
      result += fields.Date;
      i += 2;
    } else if (field == 'T') {
      result += fields.Time;
      i += 2;
    } else if (field == 'N') {
      result += std::to_string(pageCount);
      i += 2;
    } else if (field == 'F' && second == 'D') {
      result += fields.DocumentDate;
      i += 3;
    } else if (field == 'F' && second == 'T') {
      result += fields.DocumentTime;
      i += 3;
    } else if (field == 'F' && second == 'N') {
      result += fields.DocumentName;
      i += 3;
    } else {
      // "%P" and anything unknown stay as they are.
      result += text[i++];
    }
  }
  return result;
}

std::string ExpandPageField(std::string_view text, int pageNumber) {
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '%' && i + 1 < text.size() && UpperAscii(text[i + 1]) == 'P') {
      result += std::to_string(pageNumber);
      i += 2;
    } else {
      result += text[i++];
    }
  }
  return result;
}

TTextLayout LayoutText(const std::vector<std::string>& lines, const TTextPrintSettings& settings,
                       const TPrinterMetrics& metrics, int fontLineHeight,
                       const TTextMeasure& measure) {
  if (settings.TabSize < 1) throw Exception("The tab size must be at least 1");
  for (const float margin :
       {settings.MarginLeft, settings.MarginTop, settings.MarginRight, settings.MarginBottom})
    CheckMargin(margin);

  const long long top =
      std::max(0LL, MarginUnits(metrics.LogPixelsY, settings.MarginTop) - metrics.PhysicalOffsetY);
  const long long left =
      std::max(0LL, MarginUnits(metrics.LogPixelsX, settings.MarginLeft) - metrics.PhysicalOffsetX);
  const long long width =
      metrics.PhysicalWidth - left - MarginUnits(metrics.LogPixelsX, settings.MarginRight);

  long long lineHeight = fontLineHeight;
  if (settings.LineSpacing == TLineSpacing::lsSingleAndAHalf) lineHeight = lineHeight * 3 / 2;
  if (settings.LineSpacing == TLineSpacing::lsDoubleSpace) lineHeight *= 2;
  if (lineHeight < 1) throw EPrinter("The printer font has no height");

  long long linesPerPage =
      (metrics.PhysicalHeight - top - MarginUnits(metrics.LogPixelsY, settings.MarginBottom)) /
      lineHeight;
  if (!settings.Header.empty()) linesPerPage -= 2;
  if (!settings.Footer.empty()) linesPerPage -= 2;
  if (linesPerPage < 1)
    throw Exception("The margins, font and line spacing leave no room for a line on the page");
  if (width < 1) throw Exception("The margins leave no width to print in");

  TTextLayout layout;
  layout.Left = static_cast<int>(left);
  layout.Top = static_cast<int>(top);
  layout.Width = static_cast<int>(width);
  layout.LineHeight = static_cast<int>(lineHeight);
  layout.LinesPerPage = static_cast<int>(linesPerPage);
  for (const std::string& line : lines) {
    std::string expanded = ExpandTabs(line, settings.TabSize);
    if (settings.WordWrap)
      WrapLine(expanded, layout.Width, static_cast<int>(metrics.PhysicalWidth - left), measure,
               layout.OutputLines);
    else
      layout.OutputLines.push_back(std::move(expanded));
  }
  const std::size_t count = layout.OutputLines.size();
  const std::size_t perPage = static_cast<std::size_t>(layout.LinesPerPage);
  layout.PageCount = static_cast<int>(count / perPage + (count % perPage != 0 ? 1 : 0));
  return layout;
}

TPrintedPage LayoutPage(const TTextLayout& layout, const TTextPrintSettings& settings,
                        int pageIndex, std::string_view header, std::string_view footer) {
  if (pageIndex < 0 || pageIndex >= layout.PageCount)
    throw EListError("Page " + std::to_string(pageIndex + 1) + " is not in the job");
  TPrintedPage page;
  const int pageNumber = pageIndex + 1;
  int y = layout.Top;
  if (!header.empty()) {
    page.Texts.push_back({AnchorX(layout, settings.HeaderAlign), y, AnchorOf(settings.HeaderAlign),
                          ExpandPageField(header, pageNumber)});
    y += 2 * layout.LineHeight;
  }
  if (!footer.empty()) {
    page.Texts.push_back({AnchorX(layout, settings.FooterAlign),
                          y + (layout.LinesPerPage + 1) * layout.LineHeight,
                          AnchorOf(settings.FooterAlign), ExpandPageField(footer, pageNumber)});
  }
  const std::size_t first =
      static_cast<std::size_t>(pageIndex) * static_cast<std::size_t>(layout.LinesPerPage);
  const std::size_t end =
      std::min(layout.OutputLines.size(), first + static_cast<std::size_t>(layout.LinesPerPage));
  const int x = AnchorX(layout, settings.Alignment);
  const TTextAnchor anchor = AnchorOf(settings.Alignment);
  for (std::size_t i = first; i < end; ++i) {
    page.Texts.push_back({x, y, anchor, layout.OutputLines[i]});
    y += layout.LineHeight;
  }
  return page;
}

}  // namespace vantro
