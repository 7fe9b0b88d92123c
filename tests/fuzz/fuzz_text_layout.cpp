// A licence or readme text from a package laid out for printing: the first bytes choose the
// settings and page size, the rest is the text. Every wrapped line stays within the width
// (unless it is a single character), no printable character is lost, and every page holds what
// its layout says, with and without double-byte rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/TxtPrint.h"
#include "shared/AnsiText.h"
#include "shared/TextLines.h"
#include "support/DoubleByteRules.h"

namespace {

// Widths from 1 to 16 by byte value, so cuts fall at varied places.
class TByteMeasure final : public vantro::TTextMeasure {
 public:
  int TextWidth(std::string_view text) const override {
    int width = 0;
    for (const char c : text) width += 1 + (static_cast<unsigned char>(c) & 15);
    return width;
  }
};

std::size_t NonBlanks(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text)
    if (c != ' ' && c != '\t') ++count;
  return count;
}

void CheckLayout(const std::string& bytes) {
  if (bytes.size() < 6) return;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  vantro::TTextPrintSettings settings;
  settings.TabSize = static_cast<std::uint8_t>(byte(0) % 17);  // 0 must be refused
  settings.WordWrap = (byte(1) & 1) != 0;
  settings.LineSpacing = static_cast<vantro::TLineSpacing>(byte(1) / 2 % 3);
  settings.Alignment = static_cast<vantro::TTextAlignment>(byte(1) / 8 % 4);
  if (byte(1) & 0x40) settings.Header = "%P/%N %%P";
  if (byte(1) & 0x80) settings.Footer = "%FN %P";
  settings.MarginLeft = static_cast<float>(byte(2) % 8) / 4.0f;
  settings.MarginRight = static_cast<float>(byte(2) / 8 % 8) / 4.0f;
  settings.MarginTop = settings.MarginBottom = static_cast<float>(byte(3) % 8) / 4.0f;
  const vantro::TPrinterMetrics metrics{20,          20,         20 + byte(4) * 2, 40 + byte(5) * 4,
                                        byte(4) % 7, byte(5) % 5};
  const std::string text = bytes.substr(6);
  const std::vector<std::string> lines = vantro::SplitTextLines(text);
  const TByteMeasure measure;
  vantro::TTextLayout layout;
  try {
    layout = vantro::LayoutText(lines, settings, metrics, 7, measure);
  } catch (const vantro::Exception&) {
    return;
  }
  // The printer refuses a text of no lines before it lays anything out.
  if (layout.LinesPerPage < 1 || layout.Width < 1 || (layout.PageCount < 1) != lines.empty())
    __builtin_trap();
  std::size_t expected = 0;
  for (const std::string& line : lines) expected += NonBlanks(line);
  std::size_t seen = 0;
  std::size_t bodyLines = 0;
  for (int page = 0; page < layout.PageCount; ++page) {
    const std::string header = vantro::ExpandJobFields(settings.Header, {}, layout.PageCount);
    const std::string footer = vantro::ExpandJobFields(settings.Footer, {}, layout.PageCount);
    const vantro::TPrintedPage printed = vantro::LayoutPage(layout, settings, page, header, footer);
    const std::size_t extra = (header.empty() ? 0 : 1) + (footer.empty() ? 0 : 1);
    if (printed.Texts.size() < extra + 1) __builtin_trap();
    for (std::size_t i = extra; i < printed.Texts.size(); ++i) {
      const std::string& line = printed.Texts[i].Text;
      const bool single =
          line.size() == 1 ||
          (line.size() == 2 && vantro::AnsiRules().IsLeadByte(static_cast<unsigned char>(line[0])));
      // Wider than the line only a word of its own, and that never off the paper.
      const int paper = metrics.PhysicalWidth - layout.Left;
      const int width = measure.TextWidth(line);
      if (settings.WordWrap && width > layout.Width && !single &&
          (line.find(' ') != std::string::npos || width > std::max(paper, layout.Width)))
        __builtin_trap();
      seen += NonBlanks(line);
      ++bodyLines;
    }
  }
  if (bodyLines != layout.OutputLines.size() || seen != expected) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  CheckLayout(bytes);
  static const vantro::testsupport::TDoubleByteRules doubleByte;
  vantro::SetAnsiRules(&doubleByte);
  CheckLayout(bytes);
  vantro::SetAnsiRules(nullptr);
  return 0;
}
