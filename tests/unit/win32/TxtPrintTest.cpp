// The text printer on Win32: pages drawn into enhanced metafiles and read back record by record
// (texts, reference points, alignment, font), the job's course through a target (confirm,
// cancel, failures), and real jobs through Wine's PostScript driver on a printer whose port is
// a file, read back from the PostScript it writes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "../TempFolder.h"
#include "controls/win32/TxtPrint.h"
#include "support/FilePrinter.h"
#include "ui/Forms.h"

namespace vantro {
namespace {

using Lines = std::vector<std::string>;
using testsupport::ReadPostScript;
using testsupport::TFilePrinter;
using testsupport::TPostScript;
using testsupport::TPostScriptPage;
using testsupport::WinePath;

const char kPrinterDescription[] = VANTRO_FIXTURES "\\printer\\TestPrinter.ppd";

// ---- Pages into metafiles

struct TDrawnText {
  int X = 0;
  int Y = 0;
  UINT Align = 0;  // TA_LEFT, TA_CENTER or TA_RIGHT
  std::string Text;
};

struct TDrawnPage {
  std::vector<TDrawnText> Texts;
  std::string FontName;
  LONG FontHeight = 0;
};

std::string Narrow(const wchar_t* text, int length) {
  if (length <= 0) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, length, result.data(), size, nullptr, nullptr);
  return result;
}

// Walks the records of a metafile: text alignment, text output and the fonts made.
TDrawnPage ReadMetafile(HENHMETAFILE metafile) {
  const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
  std::vector<BYTE> bits(size);
  GetEnhMetaFileBits(metafile, size, bits.data());
  TDrawnPage page;
  UINT align = TA_LEFT;
  for (std::size_t at = 0; at + sizeof(EMR) <= bits.size();) {
    const auto* record = reinterpret_cast<const EMR*>(bits.data() + at);
    if (record->nSize < sizeof(EMR)) break;
    switch (record->iType) {
      case EMR_SETTEXTALIGN:
        align = reinterpret_cast<const EMRSETTEXTALIGN*>(record)->iMode & (TA_CENTER | TA_RIGHT);
        break;
      case EMR_EXTTEXTOUTW: {
        const auto* out = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        const auto* text =
            reinterpret_cast<const wchar_t*>(bits.data() + at + out->emrtext.offString);
        page.Texts.push_back({out->emrtext.ptlReference.x, out->emrtext.ptlReference.y, align,
                              Narrow(text, static_cast<int>(out->emrtext.nChars))});
        break;
      }
      case EMR_EXTTEXTOUTA: {
        const auto* out = reinterpret_cast<const EMREXTTEXTOUTA*>(record);
        const auto* text = reinterpret_cast<const char*>(bits.data() + at + out->emrtext.offString);
        page.Texts.push_back({out->emrtext.ptlReference.x, out->emrtext.ptlReference.y, align,
                              std::string(text, out->emrtext.nChars)});
        break;
      }
      case EMR_EXTCREATEFONTINDIRECTW: {
        const auto* font = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(record);
        page.FontName = Narrow(font->elfw.elfLogFont.lfFaceName,
                               static_cast<int>(wcslen(font->elfw.elfLogFont.lfFaceName)));
        page.FontHeight = font->elfw.elfLogFont.lfHeight;
        break;
      }
      default:
        break;
    }
    at += record->nSize;
  }
  return page;
}

void CloseMetafileDc(HDC dc) { DeleteEnhMetaFile(CloseEnhMetaFile(dc)); }
using TMetafileDc = ui::TNullHandle<HDC, CloseMetafileDc>;
using TMetafile = ui::TNullHandle<HENHMETAFILE, DeleteEnhMetaFile>;

// A job whose pages become metafiles, measured on the screen; a test may make a step fail.
class TMetafilePages final : public TPrintTarget {
 public:
  explicit TMetafilePages(const TPrinterMetrics& metrics) : FMetrics(metrics) {}
  HDC MeasureDc() const override { return Screen.Get(); }
  TPrinterMetrics Metrics() const override { return FMetrics; }
  void BeginJob(const std::string& title) override {
    Title = title;
    ++Jobs;
  }
  HDC BeginPage() override {
    if (OnBeginPage) OnBeginPage(static_cast<int>(Pages.size()));
    Page.Reset(CreateEnhMetaFileA(Screen.Get(), nullptr, nullptr, nullptr));
    return Page.Get();
  }
  void EndPage() override { Pages.emplace_back(CloseEnhMetaFile(Page.Release())); }
  void EndJob() override { ++Ended; }
  void AbortJob() noexcept override { ++Aborted; }

  TDrawnPage Drawn(std::size_t page) const { return ReadMetafile(Pages.at(page).Get()); }

  std::function<void(int page)> OnBeginPage;
  std::string Title;
  int Jobs = 0;
  int Ended = 0;
  int Aborted = 0;
  std::vector<TMetafile> Pages;

 private:
  ui::TWindowDc Screen{nullptr};
  TPrinterMetrics FMetrics;
  TMetafileDc Page;
};

// Letter paper at the screen's 96 pixels per inch: one-inch margins leave 624 by 864.
const TPrinterMetrics Letter96{96, 96, 816, 1056, 0, 0};

// The line height and widths of the setup window's printer font, measured on the screen.
struct TScreenFont {
  TScreenFont()
      : Font(CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial")),
        Selection(Screen.Get(), Font.Get()) {
    TEXTMETRICA metrics{};
    GetTextMetricsA(Screen.Get(), &metrics);
    LineHeight = metrics.tmHeight + metrics.tmExternalLeading;
  }
  int Width(const std::string& text) const {
    SIZE size{};
    GetTextExtentPoint32A(Screen.Get(), text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
  }
  ui::TWindowDc Screen{nullptr};
  ui::TFontHandle Font;
  ui::TSelection Selection;
  int LineHeight = 0;
};

class TApplicationTitle {
 public:
  explicit TApplicationTitle(const std::string& title) : Saved(ui::Application.Title()) {
    ui::Application.SetTitle(title);
  }
  ~TApplicationTitle() { ui::Application.SetTitle(Saved); }

 private:
  std::string Saved;
};

Lines Numbered(int count) {
  Lines lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

TEST(TextPrinter, DrawsEachPageWithinTheMarginsInTheSetupFont) {
  ASSERT_EQ(GetDeviceCaps(ui::TWindowDc(nullptr).Get(), LOGPIXELSY), 96);
  const TScreenFont font;
  ASSERT_GT(font.LineHeight, 0);
  const int lh = font.LineHeight;
  const int bodyLines = (1056 - 96 - 96) / lh - 4;

  TTextPrinter printer;
  InitSetupTextPrinter(printer);
  printer.Header = "Page %P of %N";
  printer.Footer = "%FN";
  printer.FooterAlign = TTextAlignment::txaRightJustify;
  // One line far wider than the page, with a word wider than a line, then enough lines to
  // reach a second page.
  const std::string longWord(150, 'M');
  Lines lines = {"Terms " + std::string(40, 'x') + " and " + longWord + " end"};
  for (const std::string& line : Numbered(bodyLines)) lines.push_back(line);

  TMetafilePages pages(Letter96);
  const TApplicationTitle title("Vantro Setup");
  printer.PrintTo(pages, lines, "Licence");
  EXPECT_EQ(pages.Title, "Vantro Setup - Licence");
  EXPECT_EQ(pages.Ended, 1);
  EXPECT_EQ(pages.Aborted, 0);
  ASSERT_EQ(pages.Pages.size(), 2u);

  std::string bodyText;
  for (std::size_t index = 0; index < pages.Pages.size(); ++index) {
    const TDrawnPage page = pages.Drawn(index);
    EXPECT_EQ(page.FontName, "Arial");
    EXPECT_EQ(page.FontHeight, -13);
    ASSERT_GE(page.Texts.size(), 3u);
    // Header centred on the top margin, footer right on the bottom margin's last line.
    const TDrawnText& header = page.Texts[0];
    EXPECT_EQ(header.Text, "Page " + std::to_string(index + 1) + " of 2");
    EXPECT_EQ(header.X, 96 + 624 / 2);
    EXPECT_EQ(header.Y, 96);
    EXPECT_EQ(header.Align, UINT(TA_CENTER));
    const TDrawnText& footer = page.Texts[1];
    EXPECT_EQ(footer.Text, "Licence");
    EXPECT_EQ(footer.X, 96 + 624);
    EXPECT_EQ(footer.Y, 96 + 2 * lh + (bodyLines + 1) * lh);
    EXPECT_EQ(footer.Align, UINT(TA_RIGHT));
    for (std::size_t i = 2; i < page.Texts.size(); ++i) {
      const TDrawnText& body = page.Texts[i];
      EXPECT_EQ(body.X, 96);
      EXPECT_EQ(body.Y, 96 + 2 * lh + static_cast<int>(i - 2) * lh);
      EXPECT_EQ(body.Align, UINT(TA_LEFT));
      // A word wider than the line runs past the right margin, but never off the paper.
      EXPECT_LE(font.Width(body.Text), body.Text.find(' ') == std::string::npos ? 816 - 96 : 624)
          << body.Text;
      bodyText += body.Text + "|";
    }
  }
  // The long line went on over several lines, the long word cut only where the paper ends;
  // nothing was lost.
  EXPECT_EQ(bodyText.substr(0, 6 + 40 + 4), "Terms " + std::string(40, 'x') + " and");
  std::string letters;
  for (const char c : bodyText)
    if (c == 'M') letters += c;
  EXPECT_EQ(letters, longWord);
  EXPECT_NE(bodyText.find("|line " + std::to_string(bodyLines) + "|"), std::string::npos);
}

TEST(TextPrinter, ConfirmSeesThePageCountAndItsCancelPrintsNothing) {
  TTextPrinter printer;
  InitSetupTextPrinter(printer);
  int calls = 0;
  int seenPages = 0;
  printer.OnConfirm = [&](TTextPrinter& sender, bool& abort, int pageCount) {
    EXPECT_EQ(&sender, &printer);
    EXPECT_FALSE(abort);  // cleared for every job
    seenPages = pageCount;
    abort = ++calls == 1;
  };
  TMetafilePages cancelled(Letter96);
  EXPECT_THROW(printer.PrintTo(cancelled, Numbered(120), "x"), EAbort);
  EXPECT_EQ(seenPages, 3);
  EXPECT_EQ(cancelled.Aborted, 1);
  EXPECT_EQ(cancelled.Ended, 0);
  EXPECT_TRUE(cancelled.Pages.empty());

  TMetafilePages printed(Letter96);
  printer.PrintTo(printed, Numbered(120), "x");
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(printed.Pages.size(), 3u);
  EXPECT_EQ(printed.Ended, 1);
}

TEST(TextPrinter, AnErrorOnceTheJobHasBegunAbortsItAndReachesTheCaller) {
  TTextPrinter printer;
  InitSetupTextPrinter(printer);
  TMetafilePages failing(Letter96);
  failing.OnBeginPage = [](int page) {
    if (page == 1) throw EPrinter("Paper jam");
  };
  try {
    printer.PrintTo(failing, Numbered(120), "x");
    ADD_FAILURE() << "no error";
  } catch (const EPrinter& error) {
    EXPECT_STREQ(error.what(), "Paper jam");
  }
  EXPECT_EQ(failing.Aborted, 1);
  EXPECT_EQ(failing.Ended, 0);

  // A configuration with no room for text fails after the job began, and aborts it too.
  printer.MarginTop = printer.MarginBottom = 5.5f;
  TMetafilePages noRoom(Letter96);
  EXPECT_THROW(printer.PrintTo(noRoom, {"x"}, "x"), Exception);
  EXPECT_EQ(noRoom.Aborted, 1);

  // No lines: refused before any job.
  TMetafilePages empty(Letter96);
  try {
    printer.PrintTo(empty, {}, "x");
    ADD_FAILURE() << "no error";
  } catch (const Exception& error) {
    EXPECT_STREQ(error.what(), "Cannot print empty text");
  }
  EXPECT_EQ(empty.Jobs, 0);
}

TEST(TextPrinter, WithoutAnyPrinterReportsNoPrinterFound) {
  ASSERT_EQ(DefaultPrinterName(), "") << "the test prefix has a printer already";
  TTextPrinter printer;
  for (const std::string& text : {std::string("Some text"), std::string()}) {
    try {
      PrintPlainText(printer, text);
      ADD_FAILURE() << "no error";
    } catch (const EPrinter& error) {
      EXPECT_STREQ(error.what(), "No printer found");
    }
  }
}

TEST(TextPrinter, PrintsForRealOnThePostScriptPrinterThatWritesAFile) {
  testing::TTempFolder folder;
  const std::string output = WinePath(folder.File("job.ps"));
  {
    TFilePrinter filePrinter(output, kPrinterDescription);
    ASSERT_EQ(DefaultPrinterName(), TFilePrinter::Name);
    TTextPrinter printer;
    InitSetupTextPrinter(printer);
    printer.Header = "%P/%N";

    // No lines: refused before a job starts, so nothing is written.
    try {
      PrintPlainText(printer, "");
      ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
      EXPECT_STREQ(error.what(), "Cannot print empty text");
    }
    EXPECT_FALSE(std::filesystem::exists(folder.File("job.ps")));

    // 300 dpi Letter with margins of an inch and an unprintable edge of 150 units at the top:
    // a body of (3300 - 150 - 300) div line height lines, less 2 for the header.
    std::string text;
    const std::string longWord(120, 'W');
    text += "first " + longWord + " last\r\n";
    for (int i = 1; i <= 70; ++i) text += "line " + std::to_string(i) + "\r\n";
    const TApplicationTitle title("Vantro Setup");
    PrintPlainText(printer, text);
  }
  EXPECT_EQ(DefaultPrinterName(), "");

  const TPostScript job = ReadPostScript(testing::ReadFile(folder.File("job.ps")));
  EXPECT_EQ(job.Title, "Vantro Setup - ");
  ASSERT_EQ(job.Pages.size(), 2u);
  EXPECT_EQ(job.PagesTrailer, 2);
  ASSERT_GE(job.Pages[0].Runs.size(), 3u);
  ASSERT_GE(job.Pages[1].Runs.size(), 2u);
  EXPECT_EQ(job.Pages[0].Runs[0], "1/2");
  EXPECT_EQ(job.Pages[0].Runs[1], "first");
  EXPECT_EQ(job.Pages[1].Runs[0], "2/2");
  EXPECT_EQ(job.Pages[1].Runs.back(), "line 70");
  std::string all;
  for (const TPostScriptPage& page : job.Pages)
    for (std::size_t i = 1; i < page.Runs.size(); ++i) all += page.Runs[i] + "|";
  EXPECT_NE(all.find("last|line 1|line 2|"), std::string::npos) << all;
  std::string ws;
  for (const char c : all)
    if (c == 'W') ws += c;
  EXPECT_EQ(ws, std::string(120, 'W'));
}

TEST(TextPrinter, ThePrintersOwnFailureReachesTheCaller) {
  // A port file in a folder that does not exist: the driver cannot write the job.
  TFilePrinter filePrinter("C:\\no such folder\\job.ps", kPrinterDescription);
  TTextPrinter printer;
  InitSetupTextPrinter(printer);
  try {
    printer.Print({"text"}, "x");
    ADD_FAILURE() << "no error";
  } catch (const EPrinter& error) {
    EXPECT_STRNE(error.what(), "");
    EXPECT_STRNE(error.what(), "No printer found");
  }
}

}  // namespace
}  // namespace vantro
