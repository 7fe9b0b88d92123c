// The readme and licence pages of the setup window: the readme shown in the window or opened by
// the shell, the licence between Install and the run and accepted on every entry, declining it,
// printing what is on display, and support files that have gone or are odd.
#include <gtest/gtest.h>

#include <fstream>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"
#include "shared/SetupExit.h"
#include "support/FilePrinter.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;
using vantro::TSetupPage;

namespace {

// Drives the setup program from outside: a test fills a package writer, writes the package, starts
// the setup on it and clicks controls by id. The page on show is read from a window property, then
// the visibility, text, bounds and focus of the controls are compared with what that page must
// have. WithReadme and WithLicense only change the writer, so they must come before StartAndWait,
// which writes the package, and they stay in force for later starts in the same test. After a
// click that changes the page, tests wait for the new page before they read its controls.
const char kLicense[] = "You may use Quill on one computer.\r\nYou may not sell it.\r\n";
const char kReadme[] = "Quill 2 reads your handwriting.\r\n";
// The markup must not reach the display: the bold group becomes plain "Bold", the first \par a
// line break, and the last \par adds nothing to the expected text.
const char kRichReadme[] = "{\\rtf1\\ansi {\\b Bold} notes\\par Second line\\par}";

const char kPrinterDescription[] = VANTRO_FIXTURES "\\printer\\TestPrinter.ppd";

// The hint label belongs to the main page too but is not in this list, so checks name it
// separately.
const std::vector<int> kMainButtons = {ids::BtnInstall, ids::BtnReadme, ids::BtnComponents,
                                       ids::BtnAdvanced, ids::BtnExit};

int WidthOf(const RECT& r) { return r.right - r.left; }
int HeightOf(const RECT& r) { return r.bottom - r.top; }

// The page the setup window says it shows; -1 when it says none.
int PageOf(HWND window) {
  // The property holds the page number plus one, because GetPropA returns null for a property that
  // is not there. Page 0 is stored as 1 and gives 0; a missing property gives 0 - 1 = -1.
  return static_cast<int>(reinterpret_cast<uintptr_t>(GetPropA(window, ids::PageProperty))) - 1;
}

// Polls the property until it names the page or the time is up. The failure message reads it once
// more, so it names the page at that moment.
testing::AssertionResult ReachesPage(HWND window, TSetupPage page,
                                     milliseconds timeout = kDefaultTimeout) {
  if (WaitUntil([&] { return PageOf(window) == static_cast<int>(page); }, timeout))
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "the window shows page " << PageOf(window) << ", not " << static_cast<int>(page);
}

// Every one of these controls is visible, or every one hidden.
testing::AssertionResult AllVisible(HWND window, const std::vector<int>& controls, bool visible) {
  // Stops at the first control that differs and reports the state it was found in: when visible is
  // true, the message says "hidden".
  for (int id : controls)
    if (Control(window, id).Visible != visible)
      return testing::AssertionFailure()
             << "control " << id << " is " << (visible ? "hidden" : "visible");
  return testing::AssertionSuccess();
}

// The main page as the user left it: its buttons and hint, nothing of the other pages.
testing::AssertionResult ShowsTheMainPage(HWND window) {
  // Looks once and does not wait, so after a page change ReachesPage has to come first.
  if (PageOf(window) != static_cast<int>(TSetupPage::Main))
    return testing::AssertionFailure() << "page " << PageOf(window);
  std::vector<int> main = kMainButtons;
  main.push_back(ids::LabelHint);
  if (auto shown = AllVisible(window, main, true); !shown) return shown;
  return AllVisible(window,
                    {ids::MemoLicense, ids::LabelLicense, ids::BtnPrint, ids::BtnLicenseYes,
                     ids::BtnLicenseNo, ids::BtnBack, ids::BtnProceed, ids::BtnAbort},
                    false);
}

// The right and bottom of the expected rectangle carry width and height, not edges: {49, 266, 106,
// 29} is a control at 49, 266 that is 106 wide and 29 high, so its right edge lies at 155.
void ExpectBounds(HWND window, int id, RECT bounds) {
  const TControl control = Control(window, id);
  EXPECT_EQ(control.Bounds.left, bounds.left) << id;
  EXPECT_EQ(control.Bounds.top, bounds.top) << id;
  EXPECT_EQ(WidthOf(control.Bounds), bounds.right) << id;
  EXPECT_EQ(HeightOf(control.Bounds), bounds.bottom) << id;
}

// GoogleTest builds a new fixture for each test, so a readme or licence set in one test does not
// reach the next. Inside a test's loop it does carry over until it is set again.
class LicensePageTest : public testing::Test {
 protected:
  void SetUp() override {
    Folder = "C:\\Vantro Packages\\";
    // The result is not checked, since the call also fails when the folder is already there.
    CreateDirectoryA(Folder.c_str(), nullptr);
    Writer = SampleWriter();
  }

  // The name matters as much as the content: the tests expect .TXT and .rtf to show in the window
  // and .pdf to go to the shell.
  void WithReadme(const std::string& name, const std::string& content) {
    Writer.Script.ReadmeFile = name;
    Writer.SetSupportFile(vantroit::TSupportFileRole::Readme, content);
  }
  // The name stays license.txt whatever the content, so the broken rich text in one test arrives
  // under a plain text name.
  void WithLicense(const std::string& content) {
    Writer.Script.LicenseFile = "license.txt";
    Writer.SetSupportFile(vantroit::TSupportFileRole::License, content);
  }
  // Writes over the same package and replaces Setup, so a test that starts twice ends the first
  // run with ExitSetup before it calls this again. The page check is an EXPECT because a fatal
  // ASSERT cannot be used in a function that returns a value.
  HWND StartAndWait() {
    Writer.Write(Folder + "SETUP.PKG");
    Setup = StartSetup(Folder + "SETUP.PKG");
    HWND window = WaitForSetupWindow(Setup);
    EXPECT_TRUE(ReachesPage(window, TSetupPage::Main));
    return window;
  }
  // Exit on the main page ends the setup.
  void ExitSetup(HWND window) {
    Click(window, ids::BtnExit);
    EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Left));
  }

  // Readme (or licence) page: the memo with the text and the print button, Back and nothing else
  // of the pages.
  void ExpectReadmePage(HWND window) {
    EXPECT_TRUE(ReachesPage(window, TSetupPage::Readme));
    EXPECT_TRUE(AllVisible(window, {ids::MemoLicense, ids::BtnPrint, ids::BtnBack}, true));
    EXPECT_TRUE(AllVisible(window, kMainButtons, false));
    // Both pages share the memo, Print and Back, so the hidden licence label and its two answer
    // buttons are what tell the readme page from the licence page.
    EXPECT_TRUE(AllVisible(window,
                           {ids::LabelHint, ids::LabelLicense, ids::BtnLicenseYes,
                            ids::BtnLicenseNo, ids::BtnProceed, ids::BtnAbort},
                           false));
    EXPECT_EQ(FocusedControlId(window), ids::MemoLicense);
  }
  void ExpectLicensePage(HWND window, const std::string& text) {
    EXPECT_TRUE(ReachesPage(window, TSetupPage::License));
    EXPECT_TRUE(AllVisible(window,
                           {ids::LabelLicense, ids::BtnLicenseYes, ids::BtnLicenseNo,
                            ids::MemoLicense, ids::BtnPrint, ids::BtnBack},
                           true));
    EXPECT_TRUE(AllVisible(window, kMainButtons, false));
    EXPECT_TRUE(AllVisible(window, {ids::LabelHint, ids::BtnProceed, ids::BtnAbort}, false));
    const std::string shown = ControlText(window, ids::MemoLicense);
    // Compared inside EXPECT_TRUE so that a mismatch in the 1 MB licence prints the size and the
    // first 100 characters, not both texts in full.
    EXPECT_TRUE(shown == text) << "MemoLicense shows " << shown.size() << " characters, from \""
                               << shown.substr(0, 100) << "\"";
    EXPECT_EQ(ControlText(window, ids::LabelLicense), "Please read the licence agreement:");
    EXPECT_EQ(ControlText(window, ids::BtnLicenseYes), "I &accept");
    EXPECT_EQ(ControlText(window, ids::BtnLicenseNo), "I &decline");
    EXPECT_EQ(FocusedControlId(window), ids::MemoLicense);
  }

  // Ends in a backslash, so file names are appended directly.
  std::string Folder;
  vantroit::TPackageWriter Writer;
  TProcess Setup;
};

TEST_F(LicensePageTest, ATextOrRichTextReadmeShowsInTheWindowAndBackReturnsToTheMainPage) {
  const struct {
    const char* name;
    const char* content;
    const char* shown;
  } cases[] = {
      {"README.TXT", kReadme, kReadme},
      {"Notes.rtf", kRichReadme, "Bold notes\r\nSecond line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WithReadme(c.name, c.content);
    HWND window = StartAndWait();
    Click(window, ids::BtnReadme);
    ExpectReadmePage(window);
    EXPECT_EQ(ControlText(window, ids::MemoLicense), c.shown);
    ExpectBounds(window, ids::MemoLicense, {7, 7, 498, 238});
    ExpectBounds(window, ids::BtnBack, {49, 266, 106, 29});
    ExpectBounds(window, ids::BtnPrint, {182, 266, 43, 29});
    // Only the rich text pass saves a picture, so the two passes do not write over each other's.
    if (std::string(c.name) == "Notes.rtf") SaveScreenshot(BuildFile("readme-page.png"));
    Click(window, ids::BtnBack);
    EXPECT_TRUE(ReachesPage(window, TSetupPage::Main));
    EXPECT_TRUE(ShowsTheMainPage(window));
    ExitSetup(window);
  }
}

TEST_F(LicensePageTest, AnotherReadmeIsOpenedByTheShellMaximisedAndTheMainPageStays) {
  // A file type of the test prefix whose program writes down what it was asked to open.
  const std::string record = "C:\\shell-record.txt";
  SetStringValue(HKEY_CLASSES_ROOT, ".pdf", "", "VantroTest.Document");
  // The command has three quoted parts: the recorder, the file it writes to, and the path the
  // shell puts in for %1. The quotes keep a path with blanks as one argument.
  SetStringValue(
      HKEY_CLASSES_ROOT, "VantroTest.Document\\shell\\open\\command", "",
      "\"" + BuildFile("tests\\e2e\\shellrecorder.exe") + "\" \"" + record + "\" \"%1\"");
  WithReadme("Manual.pdf", "%PDF-1.4 not really");
  HWND window = StartAndWait();
  Click(window, ids::BtnReadme);
  ASSERT_TRUE(WaitUntil([&] { return FileExists(record); })) << "the shell opened nothing";
  const std::string opened = ReadWholeFile(record);
  const std::string expected = PrefixTempFile("Manual.pdf");
  // The first line of the record is the path that was opened. Case is ignored because Windows
  // paths do not depend on it.
  EXPECT_TRUE(_stricmp(opened.substr(0, opened.find("\r\n")).c_str(), expected.c_str()) == 0)
      << opened;
  // The second line is the show command as a number. The line break is part of the comparison, so
  // a longer number that merely begins with the same digit does not pass.
  EXPECT_TRUE(
      opened.substr(opened.find("\r\n") + 2).starts_with(std::to_string(SW_SHOWMAXIMIZED) + "\r\n"))
      << opened;
  EXPECT_TRUE(ShowsTheMainPage(window));
  ExitSetup(window);
}

TEST_F(LicensePageTest, InstallShowsTheLicenceAfreshAndAsksForItOnEveryEntry) {
  WithReadme("readme.txt", kReadme);
  WithLicense(kLicense);
  HWND window = StartAndWait();

  // After the readme, Install shows the licence, not the readme.
  Click(window, ids::BtnReadme);
  ExpectReadmePage(window);
  Click(window, ids::BtnBack);
  ASSERT_TRUE(ReachesPage(window, TSetupPage::Main));
  Click(window, ids::BtnInstall);
  // The memo has just held the readme, so the text check here proves that it was filled again for
  // the licence.
  ExpectLicensePage(window, kLicense);
  // The buttons end where the memo does: 252 + 120 leaves a gap of 13 before 385, and 385 + 120 =
  // 505 = 7 + 498.
  ExpectBounds(window, ids::BtnLicenseYes, {252, 266, 120, 29});
  ExpectBounds(window, ids::BtnLicenseNo, {385, 266, 120, 29});
  const TControl label = Control(window, ids::LabelLicense);
  EXPECT_EQ(label.Bounds.left, 7);
  EXPECT_EQ(label.Bounds.top, 247);
  SaveScreenshot(BuildFile("licence-page.png"));

  // Back, then Install again: the licence must be accepted again.
  Click(window, ids::BtnBack);
  ASSERT_TRUE(ReachesPage(window, TSetupPage::Main));
  EXPECT_TRUE(ShowsTheMainPage(window));
  Click(window, ids::BtnInstall);
  ExpectLicensePage(window, kLicense);

  // Accepted: on to the installation run, with no page control left.
  Click(window, ids::BtnLicenseYes);
  EXPECT_TRUE(ReachesPage(window, TSetupPage::Installation));
  std::vector<int> none = kMainButtons;
  for (int id :
       {ids::LabelHint, ids::MemoLicense, ids::LabelLicense, ids::BtnPrint, ids::BtnLicenseYes,
        ids::BtnLicenseNo, ids::BtnBack, ids::BtnProceed, ids::BtnAbort})
    none.push_back(id);
  // Exit is among the hidden controls now, so the test cannot finish through ExitSetup.
  EXPECT_TRUE(AllVisible(window, none, false));
}

TEST_F(LicensePageTest, WithoutALicenceInstallStartsTheRunAtOnce) {
  HWND window = StartAndWait();
  Click(window, ids::BtnInstall);
  EXPECT_TRUE(ReachesPage(window, TSetupPage::Installation));
  EXPECT_TRUE(AllVisible(window, kMainButtons, false));
  EXPECT_TRUE(AllVisible(window, {ids::MemoLicense, ids::BtnLicenseYes, ids::BtnBack}, false));
}

TEST_F(LicensePageTest, DecliningTheLicenceEndsTheSetupWithoutAQuestion) {
  WithLicense(kLicense);
  HWND window = StartAndWait();
  Click(window, ids::BtnInstall);
  ASSERT_TRUE(ReachesPage(window, TSetupPage::License));
  Click(window, ids::BtnLicenseNo);
  // A question would hold the process; it ends, and its files go with it.
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Left));
  // Checked only after the process has ended, because the file is there while the setup window is
  // open.
  EXPECT_FALSE(FileExists(PrefixTempFile("license.txt")));
}

TEST_F(LicensePageTest, ALargeAnEmptyAndARefusedRichTextLicenceAllShow) {
  std::string large;
  // Runs until the text reaches 1,048,576 bytes, so the last clause takes it just past that. The
  // clause numbers make every line different, so a lost or repeated piece shows up in the
  // comparison.
  for (int line = 1; large.size() < (1 << 20); ++line)
    large +=
        "Clause " + std::to_string(line) + ": the licensee keeps this text with the program.\r\n";
  // The last case leaves its groups unclosed. ExpectLicensePage is given the raw content, so the
  // memo must show the markup itself as plain text.
  const struct {
    const char* what;
    std::string content;
  } cases[] = {
      {"1 MB", large},
      {"empty", ""},
      {"refused rich text", "{\\rtf1\\ansi{\\fonttbl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WithLicense(c.content);
    HWND window = StartAndWait();
    Click(window, ids::BtnInstall);
    // Wine's rich edit takes its time over a megabyte.
    ASSERT_TRUE(ReachesPage(window, TSetupPage::License, milliseconds(120000)));
    // The long wait above has already seen the page, so the default timeout inside this check is
    // no limit for the large text.
    ExpectLicensePage(window, c.content);
    Click(window, ids::BtnBack);
    ASSERT_TRUE(ReachesPage(window, TSetupPage::Main));
    ExitSetup(window);
  }
}

TEST_F(LicensePageTest, ASupportFileGoneFromTheTemporaryFolderGivesOneErrorAndTheMainPageStays) {
  const struct {
    const char* file;
    int button;
  } cases[] = {
      {"readme.txt", ids::BtnReadme},
      {"license.txt", ids::BtnInstall},
  };
  WithReadme("readme.txt", kReadme);
  WithLicense(kLicense);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    HWND window = StartAndWait();
    const std::string path = PrefixTempFile(c.file);
    // The main page is up by now, so the file has been extracted; the ASSERT proves it was there
    // to delete.
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    Click(window, c.button);
    const TMessageBox box = Setup.WaitForMessageBox();
    EXPECT_EQ(box.Caption, "Quill Setup");
    EXPECT_EQ(box.Text, "Cannot open file \"" + path + "\"");
    EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
    Press(box, IDOK);
    // One window left means the box has closed and no second one has followed it.
    ASSERT_TRUE(WaitUntil([&] { return Setup.TopLevelWindows().size() == 1; }));
    EXPECT_TRUE(ShowsTheMainPage(window));
    ExitSetup(window);
  }
}

TEST_F(LicensePageTest, PrintingWithoutAPrinterSaysSoAndThePageStays) {
  WithReadme("readme.txt", kReadme);
  WithLicense(kLicense);
  HWND window = StartAndWait();
  // One run of the setup serves both pages, so this also shows that a failed print does not spoil
  // the next page.
  for (int button : {ids::BtnReadme, ids::BtnInstall}) {
    SCOPED_TRACE(button);
    Click(window, button);
    const TSetupPage page = button == ids::BtnReadme ? TSetupPage::Readme : TSetupPage::License;
    ASSERT_TRUE(ReachesPage(window, page));
    Click(window, ids::BtnPrint);
    const TMessageBox box = Setup.WaitForMessageBox();
    EXPECT_EQ(box.Text, "No printer found");
    EXPECT_EQ(box.Caption, "Quill Setup");
    Press(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return Setup.TopLevelWindows().size() == 1; }));
    EXPECT_EQ(PageOf(window), static_cast<int>(page));
    EXPECT_TRUE(AllVisible(window, {ids::MemoLicense, ids::BtnPrint, ids::BtnBack}, true));
    EXPECT_EQ(ControlText(window, ids::MemoLicense), button == ids::BtnReadme ? kReadme : kLicense);
    Click(window, ids::BtnBack);
    ASSERT_TRUE(ReachesPage(window, TSetupPage::Main));
  }
  ExitSetup(window);
}

TEST_F(LicensePageTest, PrintPrintsTheTextOnDisplayAndThePrintersOwnErrorReachesTheErrorBox) {
  WithReadme("readme.txt", kReadme);
  WithLicense("Licence line one\r\nLicence line two\r\n");
  const std::string output = "C:\\licence-job.ps";
  {
    // The prefix's printer writes its jobs into a file, which is whole once it ends the document.
    const vantro::testsupport::TFilePrinter printer(output, kPrinterDescription);
    HWND window = StartAndWait();
    Click(window, ids::BtnInstall);
    ASSERT_TRUE(ReachesPage(window, TSetupPage::License));
    Click(window, ids::BtnPrint);
    // %%EOF is the closing comment of a PostScript document. Waiting for it, not just for the
    // file, avoids going on with half a job.
    ASSERT_TRUE(WaitUntil([&] { return ReadWholeFile(output).find("%%EOF") != std::string::npos; }))
        << "no job written";
    // The setup window alone: printing that works brings up no message box.
    EXPECT_EQ(Setup.TopLevelWindows().size(), 1u);
    EXPECT_EQ(PageOf(window), static_cast<int>(TSetupPage::License));
    EXPECT_TRUE(AllVisible(window, {ids::MemoLicense, ids::BtnLicenseYes, ids::BtnPrint}, true));
    Click(window, ids::BtnBack);
    ASSERT_TRUE(ReachesPage(window, TSetupPage::Main));
    ExitSetup(window);
  }
  const vantro::testsupport::TPostScript job =
      vantro::testsupport::ReadPostScript(ReadWholeFile(output));
  EXPECT_EQ(job.Title, "Quill Setup - ");
  // Stops the test here if there is no page, since the next line reads the first one.
  ASSERT_EQ(job.Pages.size(), 1u);
  // Each line of the licence is one run of text, and the line break at its end adds no empty run.
  EXPECT_EQ(job.Pages[0].Runs, (std::vector<std::string>{"Licence line one", "Licence line two"}));

  // A port the printer cannot write: its error in the box, and the readme page as it was.
  const vantro::testsupport::TFilePrinter broken("C:\\no such folder\\job.ps", kPrinterDescription);
  // A second start, made while the broken printer is in place. The block above has ended the first
  // printer's lifetime, so the two do not overlap.
  HWND window = StartAndWait();
  Click(window, ids::BtnReadme);
  ASSERT_TRUE(ReachesPage(window, TSetupPage::Readme));
  Click(window, ids::BtnPrint);
  const TMessageBox box = Setup.WaitForMessageBox();
  EXPECT_EQ(box.Caption, "Quill Setup");
  // The wording comes from the printer's side, so the test asks only for some text that is not the
  // message for a missing printer.
  EXPECT_NE(box.Text, "");
  EXPECT_NE(box.Text, "No printer found");
  Press(box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return Setup.TopLevelWindows().size() == 1; }));
  EXPECT_EQ(PageOf(window), static_cast<int>(TSetupPage::Readme));
  EXPECT_TRUE(AllVisible(window, {ids::MemoLicense, ids::BtnPrint, ids::BtnBack}, true));
  EXPECT_EQ(ControlText(window, ids::MemoLicense), kReadme);
  Click(window, ids::BtnBack);
  ASSERT_TRUE(ReachesPage(window, TSetupPage::Main));
  ExitSetup(window);
}

}  // namespace
