#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "controls/TxtPrint.h"
#include "support/DoubleByteRules.h"

namespace vantro {
namespace {

using Lines = std::vector<std::string>;

// Ten units a byte, but "W" is twice and "i" half as wide: enough to tell a count of characters
// from a measured width.
class TFixedMeasure final : public TTextMeasure {
 public:
  int TextWidth(std::string_view text) const override {
    int width = 0;
    for (const char c : text) width += c == 'W' ? 20 : c == 'i' ? 5 : 10;
    return width;
  }
};

const TFixedMeasure Measure;

// paper: the room up to the paper's edge; by default no more than the width.
Lines Wrap(std::string_view line, int width, int paper = 0) {
  Lines output;
  WrapLine(line, width, paper > 0 ? paper : width, Measure, output);
  return output;
}

std::string WithoutBlanks(std::string_view text) {
  std::string result;
  for (const char c : text)
    if (c != ' ') result += c;
  return result;
}

TEST(TxtPrintTest, ExpandsTabsToTheNextStopOfTheExpandedLine) {
  struct Case {
    std::string line;
    int tabSize;
    std::string expanded;
  } cases[] = {
      {"\t", 8, std::string(8, ' ')},
      {"ab\t", 8, "ab" + std::string(6, ' ')},
      {"abcdefgh\tx", 8, "abcdefgh" + std::string(8, ' ') + "x"},
      {"a\tb\tc", 4, "a   b   c"},
      {"\t\t", 3, std::string(6, ' ')},
      {"a\tb", 1, "a b"},
      {"no tabs", 8, "no tabs"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpandTabs(c.line, c.tabSize), c.expanded) << c.line << " / " << c.tabSize;
  EXPECT_THROW(ExpandTabs("a\tb", 0), Exception);
}

TEST(TxtPrintTest, WrapsAtBlanksAndHyphensAndCutsWordsWiderThanALine) {
  // Width 100 holds ten ordinary characters.
  struct Case {
    std::string line;
    int width;
    Lines wrapped;
  } cases[] = {
      {"", 100, {""}},
      {"0123456789", 100, {"0123456789"}},
      {"aaaa bbbb cccc", 100, {"aaaa bbbb", "cccc"}},
      // Cut at the first of two blanks: one blank is dropped, the next line starts with the other.
      {"aaaaaaaaaa  bb", 100, {"aaaaaaaaaa", " bb"}},
      // Two blanks that both fit: the cut falls before the later one.
      {"aaaa  bbbbbbbb", 100, {"aaaa ", "bbbbbbbb"}},
      // A hyphenated word that does not fit after another: the line ends with its hyphen.
      {"aaaa bbb-cccc", 100, {"aaaa bbb-", "cccc"}},
      {"well-known", 60, {"well-", "known"}},
      // Words wider than a line go on in pieces of what fits, on lines of their own.
      {"abcdefghijklmnopqrstuvwxy", 100, {"abcdefghij", "klmnopqrst", "uvwxy"}},
      {"ab abcdefghijklmno cd", 100, {"ab", "abcdefghij", "klmno cd"}},
      // Widths, not character counts, decide.
      {"WWWWWWW", 100, {"WWWWW", "WW"}},
      {"iiiiiiiiiiiiiiiiiiiiii", 100, {"iiiiiiiiiiiiiiiiiiii", "ii"}},
      // Narrower than one character: one character a line, nothing lost.
      {"abc", 5, {"a", "b", "c"}},
      // A rest that is only the dropped blank gives no line.
      {"aaaaaaaaaa ", 100, {"aaaaaaaaaa"}},
      // Leading blanks are text; a break is never at the very start.
      {"  aaaaaaaaaa", 100, {" ", "aaaaaaaaaa"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Wrap(c.line, c.width), c.wrapped) << c.line;

  // With room beyond the right margin, a word too wide for a line runs past the margin on a
  // line of its own, and is cut only where it would leave the paper.
  const struct {
    std::string line;
    int paper;
    Lines wrapped;
  } wide[] = {
      {"abcdefghijklmnopqrstuvwxy", 300, {"abcdefghijklmnopqrstuvwxy"}},
      {"ab abcdefghijklmno cd", 300, {"ab", "abcdefghijklmno", "cd"}},
      {"abcdefghijklmnopqrstuvwxy", 200, {"abcdefghijklmnopqrst", "uvwxy"}},
      {"aaaa bbbb cccc", 300, {"aaaa bbbb", "cccc"}},
      {" abcdefghijklmno", 300, {" ", "abcdefghijklmno"}},
  };
  for (const auto& c : wide) EXPECT_EQ(Wrap(c.line, 100, c.paper), c.wrapped) << c.line;
}

TEST(TxtPrintTest, WrappedLinesStayWithinTheWidthAndKeepEveryCharacter) {
  std::string longWord(2500, 'x');
  std::string manyWords;
  for (int i = 0; i < 3000; ++i) manyWords += (i % 7 == 0 ? "hyphen-ated " : "word ");
  const std::string texts[] = {
      longWord,
      manyWords,
      "short " + longWord + " short",
      "WiWiWiWiWiWiWiWiWiWiWiWiWiWiWi WWWWWWWWWWWWWWWWWW iiii-iiii-iiii-iiii-iiii-iiii",
      std::string(300, ' ') + "end",
      "a-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p-q-r-s-t-u-v-w-x-y-z",
  };
  for (const int width : {10, 35, 100, 640}) {
    for (const std::string& text : texts) {
      const Lines wrapped = Wrap(text, width);
      std::string joined;
      for (const std::string& line : wrapped) {
        EXPECT_FALSE(line.empty());
        EXPECT_TRUE(Measure.TextWidth(line) <= width || line.size() == 1)
            << "width " << width << ": " << line;
        joined += line;
      }
      EXPECT_EQ(WithoutBlanks(joined), WithoutBlanks(text)) << "width " << width;
    }
  }
}

TEST(TxtPrintTest, NeverSplitsADoubleByteCharacter) {
  testsupport::TDoubleByteRules rules;
  SetAnsiRules(&rules);
  // Five double-byte characters of 20 units each, then one more after a blank.
  const std::string wide = "\x81\x40\x82\xA0\x83\x5C\x84\x2D\x85\x20";
  const Lines wrapped = Wrap(wide + " \x88\x9F", 40);
  SetAnsiRules(nullptr);
  // "\x84\x2D" holds a hyphen byte and "\x85\x20" a blank byte as trail bytes: neither is a break.
  EXPECT_EQ(wrapped, (Lines{"\x81\x40\x82\xA0", "\x83\x5C\x84\x2D", "\x85\x20", "\x88\x9F"}));
}

TEST(TxtPrintTest, ExpandsTheJobFieldsInOnePassAndThePageFieldAfter) {
  const TJobFields fields{"12/21/2026", "4:30 AM", "1/2/2026", "9:15 AM", "Licence"};
  struct Case {
    std::string text;
    std::string job;
    std::string page3;
  } cases[] = {
      {"%D %T", "12/21/2026 4:30 AM", "12/21/2026 4:30 AM"},
      {"%d %t %n", "12/21/2026 4:30 AM 7", "12/21/2026 4:30 AM 7"},
      {"%FD %ft %Fn", "1/2/2026 9:15 AM Licence", "1/2/2026 9:15 AM Licence"},
      {"Page %P of %N", "Page %P of 7", "Page 3 of 7"},
      {"%p", "%p", "3"},
      // The pair becomes one percent sign, which the page pass then reads with the P.
      {"%%P", "%P", "3"},
      {"100%%", "100%", "100%"},
      {"%%%P", "%%P", "%3"},
      {"%X %F %FX 50%", "%X %F %FX 50%", "%X %F %FX 50%"},
      {"%", "%", "%"},
      {"%F", "%F", "%F"},
  };
  for (const Case& c : cases) {
    const std::string job = ExpandJobFields(c.text, fields, 7);
    EXPECT_EQ(job, c.job) << c.text;
    EXPECT_EQ(ExpandPageField(job, 3), c.page3) << c.text;
  }
  // Inserted text is not scanned again.
  TJobFields tricky = fields;
  tricky.DocumentName = "%D%%";
  EXPECT_EQ(ExpandJobFields("[%FN]", tricky, 1), "[%D%%]");
}

// A letter-sized page at 100 pixels per inch with one-inch margins: 650 units wide, 900 high.
TPrinterMetrics Letter100() { return {100, 100, 850, 1100, 0, 0}; }

Lines Numbered(int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST(TxtPrintTest, GeometryAndLineSpacingFollowTheMetrics) {
  TTextPrintSettings settings;
  TTextLayout layout = LayoutText({"x"}, settings, Letter100(), 15, Measure);
  EXPECT_EQ(layout.Left, 100);
  EXPECT_EQ(layout.Top, 100);
  EXPECT_EQ(layout.Width, 650);
  EXPECT_EQ(layout.LineHeight, 15);
  EXPECT_EQ(layout.LinesPerPage, 60);

  settings.LineSpacing = TLineSpacing::lsSingleAndAHalf;
  EXPECT_EQ(LayoutText({"x"}, settings, Letter100(), 15, Measure).LineHeight, 22);
  settings.LineSpacing = TLineSpacing::lsDoubleSpace;
  layout = LayoutText({"x"}, settings, Letter100(), 15, Measure);
  EXPECT_EQ(layout.LineHeight, 30);
  EXPECT_EQ(layout.LinesPerPage, 30);

  // The unprintable edge counts against the margins, and a margin inside it gives 0.
  settings = {};
  settings.MarginLeft = 0.5f;
  settings.MarginTop = 0.2f;
  settings.MarginRight = 0.25f;
  settings.MarginBottom = 0.75f;
  layout = LayoutText({"x"}, settings, {100, 200, 850, 2200, 30, 60}, 20, Measure);
  EXPECT_EQ(layout.Left, 20);
  EXPECT_EQ(layout.Top, 0);
  EXPECT_EQ(layout.Width, 850 - 20 - 25);
  EXPECT_EQ(layout.LinesPerPage, (2200 - 0 - 150) / 20);
}

TEST(TxtPrintTest, CountsPagesAndNumbersThemInTheHeader) {
  TTextPrintSettings settings;
  struct Case {
    int lines;
    int pages;
  } cases[] = {{1, 1}, {60, 1}, {61, 2}, {120, 2}, {121, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(LayoutText(Numbered(c.lines), settings, Letter100(), 15, Measure).PageCount, c.pages)
        << c.lines;
  // One line that wraps into more lines than a page holds: 61 lines of 13 words.
  std::string words;
  for (int i = 0; i < 61 * 13; ++i) words += "aaaa ";
  const TTextLayout oneLine = LayoutText({words}, settings, Letter100(), 15, Measure);
  EXPECT_EQ(oneLine.OutputLines.size(), 61u);
  EXPECT_EQ(oneLine.PageCount, 2);

  // A header takes two lines of each page: 59 body lines fill two pages of 58.
  settings.Header = "%P of %N";
  const TTextLayout layout = LayoutText(Numbered(59), settings, Letter100(), 15, Measure);
  ASSERT_EQ(layout.LinesPerPage, 58);
  ASSERT_EQ(layout.PageCount, 2);
  const std::string header = ExpandJobFields(settings.Header, {}, layout.PageCount);
  const TPrintedPage first = LayoutPage(layout, settings, 0, header, "");
  const TPrintedPage second = LayoutPage(layout, settings, 1, header, "");
  ASSERT_EQ(first.Texts.size(), 1u + 58u);
  ASSERT_EQ(second.Texts.size(), 1u + 1u);
  EXPECT_EQ(first.Texts[0].Text, "1 of 2");
  EXPECT_EQ(second.Texts[0].Text, "2 of 2");
  EXPECT_EQ(first.Texts.back().Text, "line 58");
  EXPECT_EQ(second.Texts[1].Text, "line 59");
  EXPECT_EQ(second.Texts[1].Y, 100 + 2 * 15);
  EXPECT_THROW(LayoutPage(layout, settings, 2, header, ""), EListError);
}

TEST(TxtPrintTest, PlacesHeaderBodyAndFooterOnThePage) {
  TTextPrintSettings settings;
  settings.Header = "head";
  settings.Footer = "foot %P";
  settings.HeaderAlign = TTextAlignment::txaLeftJustify;
  settings.FooterAlign = TTextAlignment::txaRightJustify;
  settings.Alignment = TTextAlignment::txaCenter;
  const TTextLayout layout = LayoutText(Numbered(56), settings, Letter100(), 15, Measure);
  // Four lines fewer than the 60 without header and footer.
  ASSERT_EQ(layout.LinesPerPage, 56);
  ASSERT_EQ(layout.PageCount, 1);
  const TPrintedPage page = LayoutPage(layout, settings, 0, settings.Header, settings.Footer);
  ASSERT_EQ(page.Texts.size(), 2u + 56u);
  const TPrintedText& header = page.Texts[0];
  const TPrintedText& footer = page.Texts[1];
  const TPrintedText& firstBody = page.Texts[2];
  const TPrintedText& lastBody = page.Texts.back();
  EXPECT_EQ(header.Text, "head");
  EXPECT_EQ(header.X, 100);
  EXPECT_EQ(header.Y, 100);
  EXPECT_EQ(header.Anchor, TTextAnchor::Left);
  // The body starts two line heights below the top margin, centred in the width.
  EXPECT_EQ(firstBody.Text, "line 1");
  EXPECT_EQ(firstBody.Y, 130);
  EXPECT_EQ(firstBody.X, 100 + 650 / 2);
  EXPECT_EQ(firstBody.Anchor, TTextAnchor::Center);
  EXPECT_EQ(lastBody.Y, 130 + 55 * 15);
  // The footer stands one empty line below the last body line and ends on the bottom margin.
  EXPECT_EQ(footer.Text, "foot 1");
  EXPECT_EQ(footer.Y, lastBody.Y + 2 * 15);
  EXPECT_EQ(footer.Y + 15, 1100 - 100);
  EXPECT_EQ(footer.X, 750);
  EXPECT_EQ(footer.Anchor, TTextAnchor::Right);

  // Full justification is drawn as left justification.
  settings.Alignment = TTextAlignment::txaFull;
  const TPrintedPage full = LayoutPage(layout, settings, 0, "", "");
  EXPECT_EQ(full.Texts[0].X, 100);
  EXPECT_EQ(full.Texts[0].Anchor, TTextAnchor::Left);
}

TEST(TxtPrintTest, BodyLinesLongerThanThePageWrapInsideTheMarginsAndNeverLeaveThePaper) {
  TTextPrintSettings settings;
  const std::string longWord(200, 'W');  // 4000 units against a width of 650
  const Lines lines = {"short line", "\tindented " + std::string(70, 'a') + " tail", longWord, "",
                       "last"};
  const TTextLayout layout = LayoutText(lines, settings, Letter100(), 15, Measure);
  std::string joined;
  for (int page = 0; page < layout.PageCount; ++page) {
    for (const TPrintedText& text : LayoutPage(layout, settings, page, "", "").Texts) {
      EXPECT_GE(text.X, 100);
      // Only a word wider than the line runs past the right margin, and never off the paper.
      if (text.Text.find(' ') != std::string::npos) {
        EXPECT_LE(text.X + Measure.TextWidth(text.Text), 750) << text.Text;
      }
      EXPECT_LE(text.X + Measure.TextWidth(text.Text), 850) << text.Text;
      joined += text.Text;
    }
  }
  EXPECT_EQ(layout.OutputLines.front(), "short line");
  EXPECT_EQ(layout.OutputLines[1].substr(0, 9), std::string(8, ' ') + "i");
  // The word of 700 units against a line of 650 stays whole, on a line of its own.
  EXPECT_EQ(layout.OutputLines[2], std::string(70, 'a'));
  EXPECT_EQ(WithoutBlanks(joined), WithoutBlanks("short lineindented" + std::string(70, 'a') +
                                                 "tail" + longWord + "last"));
  EXPECT_EQ(layout.OutputLines.back(), "last");
  EXPECT_EQ(layout.OutputLines[layout.OutputLines.size() - 2], "");

  // Without word wrap a line stays whole, however wide.
  settings.WordWrap = false;
  const TTextLayout unwrapped = LayoutText(lines, settings, Letter100(), 15, Measure);
  EXPECT_EQ(unwrapped.OutputLines.size(), lines.size());
  EXPECT_EQ(unwrapped.OutputLines[2], longWord);
}

TEST(TxtPrintTest, RejectsSettingsThatLeaveNothingToPrintOn) {
  const auto layoutWith = [](auto change, int lineHeight = 15) {
    TTextPrintSettings settings;
    change(settings);
    return LayoutText({"x"}, settings, Letter100(), lineHeight, Measure);
  };
  EXPECT_THROW(layoutWith([](TTextPrintSettings& s) { s.TabSize = 0; }), Exception);
  // 900 units of height hold 60 lines of 15; margins of 5.5 inches leave none.
  EXPECT_THROW(layoutWith([](TTextPrintSettings& s) { s.MarginTop = s.MarginBottom = 5.5f; }),
               Exception);
  // Exactly one body line left: allowed; header and footer taking the last lines: not.
  EXPECT_EQ(layoutWith([](TTextPrintSettings& s) { s.MarginBottom = 9.8f; }).LinesPerPage, 1);
  EXPECT_THROW(layoutWith([](TTextPrintSettings& s) {
                 s.MarginBottom = 9.4f;
                 s.Header = "h";
                 s.Footer = "f";
               }),
               Exception);
  EXPECT_THROW(layoutWith([](TTextPrintSettings&) {}, 1000), Exception);
  EXPECT_THROW(layoutWith([](TTextPrintSettings&) {}, 0), Exception);
  EXPECT_THROW(layoutWith([](TTextPrintSettings& s) { s.MarginLeft = s.MarginRight = 4.25f; }),
               Exception);
  EXPECT_THROW(layoutWith([](TTextPrintSettings& s) { s.MarginLeft = std::nanf(""); }), Exception);
  EXPECT_THROW(layoutWith([](TTextPrintSettings& s) {
                 s.MarginRight = std::numeric_limits<float>::infinity();
               }),
               Exception);
  EXPECT_THROW(layoutWith([](TTextPrintSettings& s) { s.MarginTop = 3.0e38f; }), Exception);
}

}  // namespace
}  // namespace vantro
