// The setup window's main page for packages with and without publisher, version and web
// addresses; its hints and link labels; the support files it extracts and the clean-up at exit;
// the install-rights test; and the way a damaged package or support file ends the setup.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <fstream>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"
#include "shared/SetupExit.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;

namespace {

constexpr int kHeaderTop = 7;

int WidthOf(const RECT& r) { return r.right - r.left; }
int HeightOf(const RECT& r) { return r.bottom - r.top; }

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The width of one blank in the window's font, measured the way the window measures it.
int BlankWidth(HWND window) {
  HDC dc = GetDC(window);
  HFONT font =
      CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, " ", 1, &size);
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(window, dc);
  return size.cx;
}

std::string LongDate(WORD year, WORD month, WORD day) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  char buffer[128];
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_LONGDATE, &time, nullptr, buffer, sizeof buffer);
  return buffer;
}

// Pixels of the screen inside a control that have exactly this colour.
int PixelsOfColour(HWND control, COLORREF colour) {
  const uint32_t wanted = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
  int count = 0;
  for (uint32_t pixel : ScreenPixels(control)) count += (pixel & 0xFFFFFF) == wanted;
  return count;
}

// The colour on the screen at a point of a window's client area.
COLORREF ClientPixel(HWND window, int x, int y) {
  POINT point{x, y};
  ClientToScreen(window, &point);
  return ScreenPixel(point);
}

// The gradient's colour at a row of the client area: bands of 4 rows, as many as the window's
// outer height holds, from the button highlight colour down to the button shadow colour.
COLORREF GradientAt(HWND window, int y) {
  RECT outer{};
  GetWindowRect(window, &outer);
  const int n = (outer.bottom - outer.top) / 4, band = y / 4;
  const COLORREF top = GetSysColor(COLOR_BTNHIGHLIGHT), bottom = GetSysColor(COLOR_BTNSHADOW);
  auto blend = [&](int from, int to) { return (from * (n - band) + to * band) / n; };
  return RGB(blend(GetRValue(top), GetRValue(bottom)), blend(GetGValue(top), GetGValue(bottom)),
             blend(GetBValue(top), GetBValue(bottom)));
}

constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// The label's text is drawn in this colour (and not in the other one).
bool DrawnIn(HWND label, COLORREF colour) {
  const COLORREF other = colour == kBlue ? kRed : kBlue;
  return PixelsOfColour(label, colour) > 5 && PixelsOfColour(label, other) == 0;
}

// Takes the right to write the builder key from everyone: its DACL grants reading only.
void DenyBuilderKey() {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(
      "D:P(A;;KR;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
  EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor), ERROR_SUCCESS);
  LocalFree(descriptor);
  RegCloseKey(key);
}

std::string SetupValue() {
  char data[MAX_PATH] = {};
  DWORD size = sizeof data;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", "Setup", RRF_RT_REG_SZ,
                   nullptr, data, &size) != ERROR_SUCCESS)
    return {};
  return data;
}

class MainPageTest : public testing::Test {
 protected:
  void SetUp() override {
    Folder = "C:\\Vantro Packages\\";
    CreateDirectoryA(Folder.c_str(), nullptr);
    Writer = SampleWriter();
  }

  // Writes the package and starts Setup.exe on it.
  void Start() {
    Writer.Write(Folder + "SETUP.PKG");
    Setup = StartSetup(Folder + "SETUP.PKG");
  }
  HWND StartAndWait() {
    Start();
    return WaitForSetupWindow(Setup);
  }

  std::string Folder;
  vantroit::TPackageWriter Writer;
  TProcess Setup;
};

TEST_F(MainPageTest, ShowsTheProductWithLinksAndExtractsItsSupportFiles) {
  Writer.Script.PublisherName = "Bexlow";
  Writer.Script.PublisherURL = "http://bexlow.example/";
  Writer.Script.ProductURL = "http://quill.example/";
  Writer.Script.ProductVersion = "2.1";
  Writer.Script.IconFile = "quill.ico";
  Writer.Script.ReadmeFile = "readme.txt";
  Writer.Script.LicenseFile = "license.txt";
  Writer.SetSupportFile(vantroit::TSupportFileRole::Icon, SampleIcon());
  Writer.SetSupportFile(vantroit::TSupportFileRole::Readme, "Read me first.");
  Writer.SetSupportFile(vantroit::TSupportFileRole::License, "You may use it.");
  Writer.PaintGradient = 1;
  HWND window = StartAndWait();

  EXPECT_EQ(WindowText(window), "Bexlow Quill 2.1 Setup");
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(WidthOf(client), 511);
  EXPECT_EQ(HeightOf(client), 302);

  const struct {
    int id;
    const char* text;
    RECT bounds;  // left, top, width, height
    bool visible, enabled;
  } controls[] = {
      {ids::BtnInstall, "&Install", {49, 126, 200, 29}, true, true},
      {ids::BtnReadme, "&Read me", {49, 161, 200, 29}, true, true},
      {ids::BtnComponents, "&Components", {49, 196, 200, 29}, true, true},
      {ids::BtnAdvanced, "&Advanced", {49, 231, 200, 29}, true, true},
      {ids::BtnExit, "E&xit", {49, 266, 200, 29}, true, true},
      {ids::LabelHint, "", {259, 126, 246, 134}, true, true},
      {ids::ImageIconTop, "", {473, 7, 32, 32}, true, true},
      {ids::ImageIconBottom, "", {7, 265, 32, 32}, true, true},
      {ids::BtnBack, "< &Back", {49, 266, 106, 29}, false, true},
      {ids::BtnProceed, "&Next >", {287, 266, 106, 29}, false, true},
      {ids::BtnAbort, "&Cancel", {399, 266, 106, 29}, false, true},
      {ids::CheckComponentsDetail, "Show &details", {161, 273, 120, 17}, false, true},
      {ids::BtnPrint, "", {182, 266, 43, 29}, false, true},
      {ids::BtnLicenseYes, "", {252, 266, 120, 29}, false, true},
      {ids::BtnLicenseNo, "", {385, 266, 120, 29}, false, true},
      {ids::BtnDone, "", {196, 140, 120, 29}, false, true},
      {ids::BtnRebootNow, "", {129, 175, 120, 29}, false, true},
      {ids::BtnRebootLater, "", {262, 175, 120, 29}, false, true},
      {ids::MemoLicense, "", {7, 7, 498, 238}, false, true},
      {ids::TreeComponents, "", {7, 7, 498, 182}, false, true},
      {ids::MemoComponent, "", {7, 190, 498, 56}, false, true},
      {ids::LabelDone, "", {7, 112, 498, 15}, false, true},
      {ids::LabelReboot, "", {7, 147, 498, 15}, false, true},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.id);
    const TControl control = Control(window, c.id);
    EXPECT_EQ(control.Text, c.text);
    EXPECT_EQ(control.Bounds.left, c.bounds.left);
    EXPECT_EQ(control.Bounds.top, c.bounds.top);
    EXPECT_EQ(WidthOf(control.Bounds), c.bounds.right);
    EXPECT_EQ(HeightOf(control.Bounds), c.bounds.bottom);
    EXPECT_EQ(control.Visible, c.visible);
    EXPECT_EQ(control.Enabled, c.enabled);
  }
  // The tab order walks the visible buttons from Install to Exit and round again.
  EXPECT_EQ(FocusedControlId(window), ids::BtnInstall);
  for (int id :
       {ids::BtnReadme, ids::BtnComponents, ids::BtnAdvanced, ids::BtnExit, ids::BtnInstall}) {
    PressKeys(window, {VK_TAB});
    EXPECT_TRUE(WaitFor(window, [&] { return FocusedControlId(window) == id; }))
        << "expected " << id << ", focus on " << FocusedControlId(window);
  }
  EXPECT_FALSE(Control(window, ids::LabelLicense).Visible);
  EXPECT_TRUE(Control(window, ids::LabelIdentity).Visible);
  EXPECT_EQ(Control(window, ids::LabelIdentity).Text, "");

  // The header line, the date line and the information line, in this order and place.
  const std::vector<TControl> labels = RunTimeLabels(window);
  ASSERT_EQ(labels.size(), 6u);
  const char* texts[] = {"This will install ", "Bexlow", "Quill 2.1", " on your computer."};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(labels[i].Text, texts[i]);
    EXPECT_EQ(labels[i].Bounds.top, kHeaderTop);
  }
  EXPECT_EQ(labels[0].Bounds.left, 7);
  EXPECT_EQ(labels[1].Bounds.left, labels[0].Bounds.right);
  EXPECT_EQ(labels[2].Bounds.left, labels[1].Bounds.right + BlankWidth(window));
  EXPECT_EQ(labels[3].Bounds.left, labels[2].Bounds.right);
  EXPECT_EQ(labels[4].Text, "Released on " + LongDate(2026, 12, 20) + " ");
  EXPECT_NE(labels[4].Text.find("2026"), std::string::npos);
  EXPECT_EQ(labels[4].Bounds.left, 7);
  EXPECT_EQ(labels[4].Bounds.top, labels[3].Bounds.bottom);
  EXPECT_EQ(labels[5].Text, "Quill writes with you.");
  EXPECT_EQ(labels[5].Bounds.left, 7);
  EXPECT_EQ(labels[5].Bounds.top, labels[4].Bounds.bottom);

  // Hints reach the hint area; a link label's hint is its caption and address.
  EXPECT_TRUE(ShowsHint(window, Control(window, ids::BtnInstall).Handle,
                        "Installs Bexlow Quill 2.1 with its usual components"));
  EXPECT_TRUE(ShowsHint(window, Control(window, ids::BtnExit).Handle,
                        "Leaves the setup without installing anything"));
  EXPECT_TRUE(ShowsHint(window, labels[1].Handle, "Bexlow\rhttp://bexlow.example/"));
  EXPECT_TRUE(ShowsHint(window, labels[2].Handle, "Quill 2.1\rhttp://quill.example/"));
  EXPECT_TRUE(DrawnIn(labels[1].Handle, kBlue));
  // The package asks for the gradient, and the screen has more than 256 colours.
  EXPECT_EQ(ClientPixel(window, 300, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(ClientPixel(window, 480, 298), GradientAt(window, 298));
  EXPECT_NE(ClientPixel(window, 480, 298), ClientPixel(window, 300, 1));
  SaveShot("MainPage");

  // Installing is allowed: the test value is written with the program's path.
  const std::string setup = PrefixTempFile("Setup.exe");
  EXPECT_EQ(SetupValue(), setup);

  // The support files wait in the temporary folder while the window is open...
  const std::string temp = PrefixTempFolder();
  EXPECT_EQ(ReadWholeFile(temp + "quill.ico"), SampleIcon());
  EXPECT_EQ(ReadWholeFile(temp + "readme.txt"), "Read me first.");
  EXPECT_EQ(ReadWholeFile(temp + "license.txt"), "You may use it.");

  // ...and are gone after Exit, with the program's own file deleted or waiting for the restart.
  Click(window, ids::BtnExit);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Left));
  for (const char* name : {"quill.ico", "readme.txt", "license.txt"})
    EXPECT_FALSE(FileExists(temp + name)) << name;
  EXPECT_TRUE(!FileExists(setup) || PendingAtRestart(setup));
  RestartSystem();
  EXPECT_FALSE(FileExists(setup));
}

TEST_F(MainPageTest, LeavesOutWhatThePackageDoesNotName) {
  const struct {
    const char *publisher, *product, *productURL, *version;
    std::vector<std::string> header;
    const char *caption, *installHint, *productHint;
  } cases[] = {
      {"",
       "Quill",
       "",
       "",
       {"This will install ", "Quill", " on your computer."},
       "Quill Setup",
       "Installs Quill with its usual components",
       ""},
      {"Bexlow",
       "Quill",
       "http://quill.example/",
       "",
       {"This will install ", "Bexlow", "Quill", " on your computer."},
       "Bexlow Quill Setup",
       "Installs Bexlow Quill with its usual components",
       "Quill\rhttp://quill.example/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    Writer.Script.PublisherName = c.publisher;
    Writer.Script.ProductName = c.product;
    Writer.Script.ProductURL = c.productURL;
    Writer.Script.ProductVersion = c.version;
    HWND window = StartAndWait();
    EXPECT_EQ(WindowText(window), c.caption);
    const std::vector<TControl> labels = RunTimeLabels(window);
    ASSERT_EQ(labels.size(), c.header.size() + 2);
    for (size_t i = 0; i < c.header.size(); ++i) EXPECT_EQ(labels[i].Text, c.header[i]);
    // No publisher: the product follows the first text at once.
    if (!*c.publisher) {
      EXPECT_EQ(labels[1].Bounds.left, labels[0].Bounds.right);
    }
    EXPECT_TRUE(ShowsHint(window, Control(window, ids::BtnInstall).Handle, c.installHint));
    // A plain label has no hint of its own: the area shows nothing for it.
    const HWND product = labels[c.header.size() - 2].Handle;
    EXPECT_TRUE(ShowsHint(window, product, c.productHint));
    if (*c.publisher) {
      EXPECT_TRUE(ShowsHint(window, labels[1].Handle, ""));
    }
    // No gradient asked for: the plain window colour.
    EXPECT_EQ(ClientPixel(window, 300, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(ClientPixel(window, 480, 298), GetSysColor(COLOR_BTNFACE));
    // No readme: its button is disabled.
    EXPECT_FALSE(Control(window, ids::BtnReadme).Enabled);
    EXPECT_TRUE(Control(window, ids::BtnInstall).Enabled);
    Click(window, ids::BtnExit);
    Setup.WaitForExit();
  }
}

TEST_F(MainPageTest, ALinkLabelChangesColourAndOpensItsAddressOnARelease) {
  // The address is a batch file that leaves a mark, so that the test sees the shell open it.
  const std::string mark = Folder + "opened.txt";
  WriteAll(Folder + "open.bat", "@echo opened> \"" + mark + "\"\r\n");
  Writer.Script.ProductURL = Folder + "open.bat";
  HWND window = StartAndWait();
  const TControl link = RunTimeLabels(window)[1];
  ASSERT_EQ(link.Text, "Quill");
  const POINT inside{WidthOf(link.Bounds) / 2, HeightOf(link.Bounds) / 2};
  const POINT outside{inside.x, -20};
  auto drawnIn = [&](COLORREF colour) {
    return WaitFor(link.Handle, [&] { return DrawnIn(link.Handle, colour); });
  };
  // The driver's mouse goes through the system's input queue, so each step reaches the label in
  // order; the checks wait for the label to show the step's colour.
  EXPECT_TRUE(drawnIn(kBlue));
  MoveMouse(link.Handle, inside);
  EXPECT_TRUE(drawnIn(kBlue)) << "pointed at";

  // Released outside: nothing is opened. The label has handled the release once it has let go
  // of the mouse and its thread has come back for a message; an opening would have started a
  // process by then.
  const DWORD processes = Setup.ProcessesStarted();
  MouseDown(link.Handle, inside);
  EXPECT_TRUE(drawnIn(kRed)) << "pressed";
  EXPECT_TRUE(WaitFor(link.Handle, [&] { return MouseCapture(link.Handle) != nullptr; }));
  MoveMouse(link.Handle, outside);
  MouseUp(link.Handle, outside);
  EXPECT_TRUE(drawnIn(kBlue)) << "released outside";
  EXPECT_TRUE(WaitFor(link.Handle, [&] { return MouseCapture(link.Handle) == nullptr; }));
  EXPECT_TRUE(RoundTrip(link.Handle));
  EXPECT_EQ(Setup.ProcessesStarted(), processes) << "opened on a release outside";
  EXPECT_FALSE(FileExists(mark)) << "opened on a release outside";

  MouseDown(link.Handle, inside);
  EXPECT_TRUE(drawnIn(kRed)) << "pressed";
  MoveMouse(link.Handle, outside);
  EXPECT_TRUE(drawnIn(kBlue)) << "left while pressed";
  MoveMouse(link.Handle, inside);
  EXPECT_TRUE(drawnIn(kRed)) << "back while pressed";
  MouseUp(link.Handle, inside);
  EXPECT_TRUE(drawnIn(kBlue)) << "released";
  EXPECT_TRUE(WaitUntil([&] { return FileExists(mark); })) << "the address was not opened";
  EXPECT_GT(Setup.ProcessesStarted(), processes) << "the opening was not counted";
}

TEST_F(MainPageTest, WithoutTheRightToWriteTheMachineKeyInstallingIsNotOffered) {
  DenyBuilderKey();
  Writer.Script.ReadmeFile = "readme.txt";
  Writer.SetSupportFile(vantroit::TSupportFileRole::Readme, "Read me first.");
  HWND window = StartAndWait();
  for (int id : {ids::BtnInstall, ids::BtnComponents, ids::BtnAdvanced})
    EXPECT_FALSE(Control(window, id).Enabled) << id;
  for (int id : {ids::BtnReadme, ids::BtnExit}) EXPECT_TRUE(Control(window, id).Enabled) << id;
  const std::vector<TControl> labels = RunTimeLabels(window);
  ASSERT_EQ(labels.size(), 7u);
  const TControl& info = labels[4];
  EXPECT_EQ(labels[5].Text, "You may not install software on this computer.");
  EXPECT_EQ(labels[5].Bounds.left, 7);
  EXPECT_EQ(labels[5].Bounds.top, info.Bounds.bottom + 14);
  EXPECT_EQ(labels[6].Text, "Please ask your administrator to install it for you.");
  EXPECT_EQ(labels[6].Bounds.left, 7);
  EXPECT_EQ(labels[6].Bounds.top, labels[5].Bounds.bottom);
  EXPECT_EQ(SetupValue(), "");
  SaveShot("MainPageNotAllowed");
  Click(window, ids::BtnExit);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Left));
}

// Replaces the bytes of a block inside a package file with damaged ones.
void DamageBlock(const std::string& path, const std::string& block) {
  std::string bytes = ReadWholeFile(path);
  const size_t at = bytes.find(block);
  ASSERT_NE(at, std::string::npos);
  for (size_t i = at + 6; i < at + block.size() - 4; ++i) bytes[i] = static_cast<char>(~bytes[i]);
  WriteAll(path, bytes);
}

TEST_F(MainPageTest, ADamagedPackageShowsOneErrorAndEndsTheSetup) {
  std::vector<std::string> shortTable = SampleUITextLines();
  shortTable.pop_back();
  std::vector<std::string> badCaption = SampleUITextLines();
  badCaption[0] = "Setup of %d";
  const struct {
    const char* what;
    std::function<void(const std::string& path)> make;
    std::string message;
  } cases[] = {
      {"too short to hold its data",
       [](const std::string& path) { WriteAll(path, std::string(100, 'x')); },
       "Read beyond end of file"},
      {"damaged text table",
       [&](const std::string& path) {
         Writer.Write(path);
         DamageBlock(path, vantro::CompressedString(SampleUITexts()));
       },
       "error"},
      {"a text table one line short",
       [&](const std::string& path) {
         std::string table;
         for (const auto& line : shortTable) table += line + "\r\n";
         Writer.UITexts = table;
         Writer.Write(path);
       },
       "The setup package's text table holds 74 lines; it must hold at least 75"},
      {"a caption that takes a number",
       [&](const std::string& path) {
         std::string table;
         for (const auto& line : badCaption) table += line + "\r\n";
         Writer.UITexts = table;
         Writer.Write(path);
       },
       "Line 0 of the setup package's text table does not fit its use: it may take a text (%s) "
       "and no other placeholder, but reads \"Setup of %d\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Writer = SampleWriter();
    c.make(Folder + "SETUP.PKG");
    Setup = StartSetup(Folder + "SETUP.PKG");
    const TMessageBox box = Setup.WaitForMessageBox();
    EXPECT_EQ(box.Text, c.message);
    EXPECT_EQ(box.Caption, "Setup");
    EXPECT_TRUE(box.ErrorIcon);
    EXPECT_EQ(Setup.TopLevelWindows(), std::vector<HWND>{box.Handle});
    Press(box, IDOK);
    EXPECT_NO_THROW(Setup.WaitForExit());
    const std::string setup = PrefixTempFile("Setup.exe");
    EXPECT_TRUE(!FileExists(setup) || PendingAtRestart(setup));
  }
}

TEST_F(MainPageTest, ASupportFileThatCannotBeExtractedEndsTheSetupAndLeavesNothingBehind) {
  Writer.Script.IconFile = "quill.ico";
  Writer.Script.ReadmeFile = "readme.txt";
  Writer.SetSupportFile(vantroit::TSupportFileRole::Icon, SampleIcon());
  const std::string readme(3000, 'r');
  Writer.SetSupportFile(vantroit::TSupportFileRole::Readme, readme);
  Writer.Write(Folder + "SETUP.PKG");
  DamageBlock(Folder + "SETUP.PKG", vantro::CompressedBlock(readme));
  Setup = StartSetup(Folder + "SETUP.PKG");
  const TMessageBox box = Setup.WaitForMessageBox();
  const std::string temp = PrefixTempFolder();
  EXPECT_EQ(box.Text, "An error occurred while trying to extract " + temp +
                          "readme.txt from the setup package:\rerror");
  EXPECT_EQ(box.Caption, "Quill Setup");
  Press(box, IDOK);
  EXPECT_NO_THROW(Setup.WaitForExit());
  EXPECT_FALSE(FileExists(temp + "quill.ico"));
  EXPECT_FALSE(FileExists(temp + "readme.txt"));
}

TEST_F(MainPageTest, AReleaseDateThatIsNoNumberEndsTheSetupWithOneError) {
  Writer.Script.ReleaseDate = "soon";
  Start();
  const TMessageBox box = Setup.WaitForMessageBox();
  EXPECT_EQ(box.Text, "'soon' is not a valid integer value");
  EXPECT_TRUE(box.ErrorIcon);
  Press(box, IDOK);
  EXPECT_NO_THROW(Setup.WaitForExit());
}

}  // namespace
