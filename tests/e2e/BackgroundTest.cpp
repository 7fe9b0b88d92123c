// The full-screen background behind the setup window, as the screen shows it: its gradient
// pixel by pixel against the bands it is made of, at two screen sizes and after the size
// changes; the picture's corner and its transparent colour; the captions' places and their
// shadows; the setup window on top with the focus, also after a click on the background; the
// background painted again where the setup window moved away and where another window covered
// it; no background for a package without one; none left once the setup ends; and packages
// whose background is damaged, which still show the setup without an error box.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/Background.h"
#include "pages/ControlIds.h"
#include "shared/SetupExit.h"
#include "vantroit/writer/SetupExe.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;
using vantro::TBackgroundRecord;

namespace {

// Colours as the screen copy holds them (0x00RRGGBB) from a stored colour (red in the low byte).
uint32_t Shown(uint32_t stored) {
  return (stored & 0xFF) << 16 | (stored & 0xFF00) | (stored >> 16 & 0xFF);
}

// Every component changes from the top to the bottom, by more than one step per band at these
// screen heights, so that a row painted in its neighbour band's colour shows.
constexpr uint32_t kTop = 0x4000FF;     // red 255, green 0, blue 64
constexpr uint32_t kBottom = 0xC8FF00;  // red 0, green 255, blue 200
// Caption and shadow colours the gradient never has: its blue is never 0.
constexpr uint32_t kTopText = 0xFFFFFF;
constexpr uint32_t kTopShade = 0x00A000;
constexpr uint32_t kBottomText = 0x00FFFF;
constexpr uint32_t kBottomShade = 0x000000;
// The picture: its top-left pixel, its others, and its lower-left pixel's colour, which a
// transparent picture leaves out.
constexpr uint32_t kCorner = 0x563412;
constexpr uint32_t kPicture = 0x00C8C8;
constexpr uint32_t kKey = 0xFF00FF;
constexpr int kPictureWidth = 40;
constexpr int kPictureHeight = 30;

// A 24-bit bitmap file, colours given per pixel from the top-left (red in the low byte).
std::string Bitmap(int width, int height, const std::function<uint32_t(int x, int y)>& colour) {
  const int stride = (width * 3 + 3) / 4 * 4;
  std::string pixels;
  for (int y = height - 1; y >= 0; --y) {
    std::string line;
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x, y);
      line += static_cast<char>(c >> 16 & 0xFF);  // blue, green, red
      line += static_cast<char>(c >> 8 & 0xFF);
      line += static_cast<char>(c & 0xFF);
    }
    line.resize(static_cast<size_t>(stride), '\0');
    pixels += line;
  }
  std::string file;
  auto put = [&file](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  file += "BM";
  put(static_cast<uint32_t>(54 + pixels.size()), 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(height), 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(static_cast<uint32_t>(pixels.size()), 4);
  put(2835, 4);
  put(2835, 4);
  put(0, 8);
  return file + pixels;
}

// The test picture: the corner colour at (0, 0), the key colour down its left column (which its
// lower-left pixel gives), the picture colour elsewhere.
std::string TestPicture() {
  return Bitmap(kPictureWidth, kPictureHeight, [](int x, int y) {
    if (x == 0 && y == 0) return kCorner;
    return x == 0 ? kKey : kPicture;
  });
}

TBackgroundRecord SampleRecord() {
  TBackgroundRecord record;
  record.BackColorTop = kTop;
  record.BackColorBottom = kBottom;
  record.TopShadowColor = kTopShade;
  record.BottomShadowColor = kBottomShade;
  record.ImageTransparent = 1;
  record.TopShadow = 1;
  record.BottomShadow = 1;
  record.TopFont = {"Arial", kTopText, 28, vantro::TFontDescription::Bold};
  record.BottomFont = {"Arial", kBottomText, 16, vantro::TFontDescription::Bold};
  return record;
}

const char kTopCaption[] = "Quill & Ink";
const char kBottomCaption[] = "Bexlow Writing Tools";

// The sample package with a background; picture empty: none.
vantroit::TPackageWriter BackgroundWriter(const TBackgroundRecord& record,
                                          const std::string& picture = TestPicture()) {
  vantroit::TPackageWriter writer = SampleWriter();
  writer.UseBackground = 1;
  writer.BackgroundRecord = record;
  if (!picture.empty()) {
    writer.Script.BackImageFile = "back.bmp";
    writer.SetSupportFile(vantro::TSupportFile::BackImage, picture);
  }
  writer.Script.TopCaption = kTopCaption;
  writer.Script.BottomCaption = kBottomCaption;
  return writer;
}

// The background window of a process, shown or not (TopLevelWindows lists the shown ones).
struct TWindowSearch {
  DWORD Process = 0;
  HWND Found = nullptr;
};

BOOL CALLBACK FindBackground(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TWindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->Process || ClassName(window) != "TFormBackground") return TRUE;
  search->Found = window;
  return FALSE;
}

HWND BackgroundWindow(const TProcess& process) {
  TWindowSearch search{process.Id()};
  EnumWindows(FindBackground, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

void SetScreenSize(int width, int height) {
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  ASSERT_EQ(ChangeDisplaySettingsA(&mode, 0), DISP_CHANGE_SUCCESSFUL);
  ASSERT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
  ASSERT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
}

struct TScreenNow {
  int Width = GetSystemMetrics(SM_CXSCREEN);
  int Height = GetSystemMetrics(SM_CYSCREEN);
};

// One copy of the whole screen, once every window has painted.
TScreenImage ScreenNow(const std::string& shot) {
  SaveShot(shot);  // waits for the painting first
  const TScreenNow screen;
  return CaptureScreen({0, 0, screen.Width, screen.Height});
}

// The gradient's colour at a row of a screen of this height, as the screen copy holds it.
uint32_t GradientAt(uint32_t top, uint32_t bottom, int height, int row) {
  const std::optional<uint32_t> colour = vantro::GradientColorAtRow(top, bottom, height, row);
  return colour ? Shown(*colour) : 0xFFFFFFFFu;
}

// Checks rows at the top, the middle and the bottom at a column nothing else covers.
void ExpectGradient(const TScreenImage& image, uint32_t top, uint32_t bottom, int x) {
  const int h = image.Height;
  for (int row : {0, 1, 3, 4, 5, h / 2 - 1, h / 2, h / 2 + 3, h - 5, h - 4, h - 1})
    EXPECT_EQ(image.At(x, row), GradientAt(top, bottom, h, row)) << "row " << row << " x " << x;
}

// The caption and its shadow in the screen copy: there are pixels of the shadow colour, and
// each has the caption colour 3 pixels up and left of it, where the caption covers its shadow.
void ExpectShadowed(const TScreenImage& image, const RECT& caption, uint32_t text, uint32_t shade) {
  int textPixels = 0, shadePixels = 0, misplaced = 0;
  for (int y = std::max<LONG>(caption.top, 0); y < std::min<LONG>(caption.bottom + 3, image.Height);
       ++y)
    for (int x = std::max<LONG>(caption.left, 0);
         x < std::min<LONG>(caption.right + 3, image.Width); ++x) {
      const uint32_t pixel = image.At(x, y);
      if (pixel == Shown(text)) ++textPixels;
      if (pixel != Shown(shade)) continue;
      ++shadePixels;
      if (x < 3 || y < 3 || image.At(x - 3, y - 3) != Shown(text)) ++misplaced;
    }
  EXPECT_GT(textPixels, 20);
  EXPECT_GT(shadePixels, 20);
  EXPECT_EQ(misplaced, 0) << "shadow pixels without the caption 3 pixels up and left";
}

int WidthOf(const RECT& r) { return r.right - r.left; }

// The setup window is what the user sees where it lies: none of a grid of its pixels has the
// background's colour for its row, and the system finds the setup window there.
void ExpectSetupOnTop(const TScreenImage& image, HWND setup, uint32_t top, uint32_t bottom) {
  RECT bounds{};
  GetWindowRect(setup, &bounds);
  int covered = 0;
  for (int i = 1; i < 8; ++i)
    for (int j = 1; j < 8; ++j) {
      const int x = bounds.left + WidthOf(bounds) * i / 8;
      const int y = bounds.top + (bounds.bottom - bounds.top) * j / 8;
      if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) continue;
      covered += image.At(x, y) == GradientAt(top, bottom, image.Height, y);
      EXPECT_EQ(GetAncestor(WindowFromPoint({x, y}), GA_ROOT), setup) << x << "," << y;
    }
  EXPECT_EQ(covered, 0) << "points of the setup window showing the background";
}

// The setup window is the foreground window and its Install button has the focus.
void ExpectSetupHasTheFocus(HWND setup) {
  EXPECT_EQ(GetForegroundWindow(), setup);
  EXPECT_EQ(FocusedControlId(setup), ids::BtnInstall);
}

RECT Bounds(HWND window, int id) { return Control(window, id).Bounds; }

// The message boxes of a process.
int MessageBoxes(const TProcess& process) {
  int boxes = 0;
  for (HWND window : process.TopLevelWindows()) boxes += ClassName(window) == "#32770";
  return boxes;
}

struct TStarted {
  TProcess Setup;
  HWND Window = nullptr;
  HWND Background = nullptr;
};

// Setup.exe on the package, once its message loop runs (the preparation, which shows the
// background, has ended).
TStarted StartWithBackground(vantroit::TPackageWriter& writer) {
  const std::string package = PrefixTempFile("QUILL.PKG");
  writer.Write(package);
  TStarted started;
  started.Setup = StartSetup(package);
  started.Window = WaitForSetupWindow(started.Setup);
  WindowText(started.Window);
  started.Background = BackgroundWindow(started.Setup);
  return started;
}

struct TScreenSize {
  int Width;
  int Height;
};

void PrintTo(const TScreenSize& size, std::ostream* out) {
  *out << size.Width << "x" << size.Height;
}

class BackgroundAtScreenSize : public testing::TestWithParam<TScreenSize> {};

TEST_P(BackgroundAtScreenSize, CoversTheScreenBehindTheSetupWindow) {
  const TScreenSize size = GetParam();
  if (GetSystemMetrics(SM_CXSCREEN) != size.Width) SetScreenSize(size.Width, size.Height);
  vantroit::TPackageWriter writer = BackgroundWriter(SampleRecord());
  TStarted run = StartWithBackground(writer);
  ASSERT_TRUE(run.Background);
  ASSERT_TRUE(IsWindowVisible(run.Background));
  RECT bounds{};
  GetWindowRect(run.Background, &bounds);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.right, size.Width);
  EXPECT_EQ(bounds.bottom, size.Height);

  const TScreenImage image =
      ScreenNow("background-" + std::to_string(size.Width) + "x" + std::to_string(size.Height));
  ASSERT_EQ(image.Width, size.Width);
  ExpectGradient(image, kTop, kBottom, size.Width - 1);
  ExpectGradient(image, kTop, kBottom, 0);

  // The picture in the corner, its left column (the lower-left pixel's colour) left out.
  EXPECT_EQ(image.At(21, 21), Shown(kCorner));
  EXPECT_EQ(image.At(22, 21), Shown(kPicture));
  EXPECT_EQ(image.At(21 + kPictureWidth - 1, 21 + kPictureHeight - 1), Shown(kPicture));
  for (int y : {22, 35, 21 + kPictureHeight - 1})
    EXPECT_EQ(image.At(21, y), GradientAt(kTop, kBottom, size.Height, y)) << "row " << y;
  EXPECT_EQ(image.At(20, 21), GradientAt(kTop, kBottom, size.Height, 21));

  // The top caption starts as far right of the picture as the picture is from the edge; the
  // bottom one is centred, its bottom edge 24 pixels above the screen's; the "&" is shown.
  const RECT top = Bounds(run.Background, ids::background::LabelTop);
  const RECT bottom = Bounds(run.Background, ids::background::LabelBottom);
  EXPECT_EQ(Control(run.Background, ids::background::LabelTop).Text, kTopCaption);
  EXPECT_EQ(top.left, 2 * 21 + kPictureWidth);
  EXPECT_EQ(top.top, 21);
  EXPECT_EQ(bottom.left, (size.Width - WidthOf(bottom)) / 2);
  EXPECT_EQ(bottom.bottom, size.Height - 24);
  const RECT topShadow = Bounds(run.Background, ids::background::LabelTopShadow);
  EXPECT_EQ(topShadow.left, top.left + 3);
  EXPECT_EQ(topShadow.top, top.top + 3);
  EXPECT_EQ(WidthOf(topShadow), WidthOf(top));
  ExpectShadowed(image, top, kTopText, kTopShade);
  ExpectShadowed(image, bottom, kBottomText, kBottomShade);

  ExpectSetupOnTop(image, run.Window, kTop, kBottom);
  ExpectSetupHasTheFocus(run.Window);
  EXPECT_EQ(MessageBoxes(run.Setup), 0);
  // One program on the taskbar: the setup window is an unowned window of its own, the
  // background a tool window, which the taskbar leaves out.
  EXPECT_FALSE(GetWindowLongA(run.Window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(GetWindow(run.Window, GW_OWNER), nullptr);
  EXPECT_TRUE(GetWindowLongA(run.Background, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(GetWindowLongA(run.Background, GWL_EXSTYLE) & WS_EX_APPWINDOW);
}

INSTANTIATE_TEST_SUITE_P(Screens, BackgroundAtScreenSize,
                         testing::Values(TScreenSize{1024, 768}, TScreenSize{640, 480}),
                         [](const testing::TestParamInfo<TScreenSize>& info) {
                           return std::to_string(info.param.Width) + "x" +
                                  std::to_string(info.param.Height);
                         });

TEST(Background, StaysBehindAndPaintsAgainWhereItWasCoveredAndWhenTheScreenChanges) {
  TBackgroundRecord record = SampleRecord();
  record.ImageTransparent = 0;
  vantroit::TPackageWriter writer = BackgroundWriter(record);
  TStarted run = StartWithBackground(writer);
  ASSERT_TRUE(run.Background);
  const TScreenNow screen;

  // A click on the background leaves the setup window in front, with the focus.
  ClickAt(run.Background, {screen.Width - 20, screen.Height / 2});
  WindowText(run.Window);
  TScreenImage image = ScreenNow("background-clicked");
  ExpectSetupOnTop(image, run.Window, kTop, kBottom);
  ExpectSetupHasTheFocus(run.Window);
  // Not transparent: the picture's left column keeps its own colour.
  EXPECT_EQ(image.At(21, 35), Shown(kKey));

  // Brought to the front by another program, it hands the focus back to the setup window.
  SetForegroundWindow(run.Background);
  EXPECT_TRUE(WaitFor(run.Window, [&] { return GetForegroundWindow() == run.Window; }));
  ExpectSetupOnTop(ScreenNow("background-activated"), run.Window, kTop, kBottom);
  ExpectSetupHasTheFocus(run.Window);

  // The setup window moves up, between the captions (and where it stays on the smaller screen
  // below): where it was, the gradient shows.
  RECT before{};
  GetWindowRect(run.Window, &before);
  ASSERT_TRUE(SetWindowPos(run.Window, nullptr, 270, 100, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  WindowText(run.Window);
  image = ScreenNow("background-setup-moved");
  RECT after{};
  GetWindowRect(run.Window, &after);
  int uncoveredPoints = 0;
  for (int y = before.top + 3; y < before.bottom; y += 17)
    for (int x = before.left + 3; x < before.right; x += 23) {
      if (PtInRect(&after, {x, y})) continue;
      ++uncoveredPoints;
      EXPECT_EQ(image.At(x, y), GradientAt(kTop, kBottom, screen.Height, y)) << x << "," << y;
    }
  EXPECT_GT(uncoveredPoints, 100);
  ExpectSetupOnTop(image, run.Window, kTop, kBottom);

  // A window of another program covers the top-left quarter and goes: all of it is painted
  // again, picture and caption included.
  const TScreenImage uncovered = CaptureScreen({0, 0, screen.Width / 2, screen.Height / 2});
  {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = "BackgroundCover";
    RegisterClassA(&windowClass);
    HWND cover = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "BackgroundCover", "", WS_POPUP,
                                 0, 0, screen.Width / 2, screen.Height / 2, nullptr, nullptr,
                                 windowClass.hInstance, nullptr);
    ASSERT_TRUE(cover);
    ShowWindow(cover, SW_SHOWNOACTIVATE);
    UpdateWindow(cover);
    ASSERT_TRUE(WaitUntil([&] {
      return ScreenPixel({screen.Width / 4, 0}) == RGB(255, 255, 255);
    }));
    DestroyWindow(cover);
  }
  WindowText(run.Window);
  image = ScreenNow("background-uncovered");
  int changed = 0;
  for (int y = 0; y < uncovered.Height; ++y)
    for (int x = 0; x < uncovered.Width; ++x) changed += image.At(x, y) != uncovered.At(x, y);
  EXPECT_EQ(changed, 0) << "pixels not painted back as they were";

  // A smaller screen: the background follows it and lays itself out for it.
  SetScreenSize(800, 600);
  WindowText(run.Window);
  ASSERT_TRUE(WaitFor(run.Window, [&] {
    RECT bounds{};
    GetWindowRect(run.Background, &bounds);
    return bounds.right == 800 && bounds.bottom == 600;
  }));
  image = ScreenNow("background-display-changed");
  ExpectGradient(image, kTop, kBottom, 0);
  const RECT bottom = Bounds(run.Background, ids::background::LabelBottom);
  EXPECT_EQ(bottom.left, (800 - WidthOf(bottom)) / 2);
  EXPECT_EQ(bottom.bottom, 600 - 24);
  ExpectShadowed(image, bottom, kBottomText, kBottomShade);
  ExpectSetupHasTheFocus(run.Window);
}

TEST(Background, APackageWithoutOneShowsNone) {
  vantroit::TPackageWriter writer = SampleWriter();
  const std::string package = PrefixTempFile("QUILL.PKG");
  writer.Write(package);
  TProcess setup = StartSetup(package);
  const HWND window = WaitForSetupWindow(setup);
  WindowText(window);
  // Made at start-up for every package, and never shown.
  const HWND background = BackgroundWindow(setup);
  ASSERT_TRUE(background);
  EXPECT_FALSE(IsWindowVisible(background));
  const TScreenImage image = ScreenNow("background-none");
  const TScreenNow screen;
  EXPECT_NE(GetAncestor(WindowFromPoint({5, 5}), GA_ROOT), background);
  EXPECT_NE(image.At(screen.Width - 1, 0), GradientAt(kTop, kBottom, screen.Height, 0));
  ExpectSetupHasTheFocus(window);
}

// The start-up ends with an error after the background was shown (the catalog is read after it):
// the error box is all that is left on the screen.
TEST(Background, GoesWithTheErrorThatEndsTheStartUp) {
  vantroit::TPackageWriter writer = BareSampleWriter();
  writer.AddCatalogSection(std::string("\x01", 1));
  writer.UseBackground = 1;
  writer.BackgroundRecord = SampleRecord();
  const std::string package = PrefixTempFile("QUILL.PKG");
  writer.Write(package);
  TProcess setup = StartSetup(package);
  const TMessageBox box = setup.WaitForMessageBox();
  EXPECT_TRUE(box.ErrorIcon);
  EXPECT_EQ(setup.TopLevelWindows(), std::vector<HWND>{box.Handle});
  const HWND background = BackgroundWindow(setup);
  EXPECT_FALSE(background && IsWindowVisible(background));
  SaveShot("background-startup-error");
  Press(box, IDOK);
  EXPECT_NO_THROW(setup.WaitForExit());
}

// A support DLL that refuses the installation ends the setup before the background is shown.
TEST(Background, IsNeverShownWhenTheSupportDllRefuses) {
  vantroit::TPackageWriter writer = BackgroundWriter(SampleRecord());
  writer.Script.SupportDllFile = "support.dll";
  writer.SetSupportFile(vantro::TSupportFile::SupportDll,
                        ReadWholeFile(BuildFile("tests/fixtures/supportdll/RefusingSupport.dll")));
  const std::string package = PrefixTempFile("QUILL.PKG");
  writer.Write(package);
  TProcess setup = StartSetup(package);
  int shown = 0;
  WaitUntil([&] {
    const HWND background = BackgroundWindow(setup);
    shown += background && IsWindowVisible(background);
    return !setup.Running();
  });
  EXPECT_EQ(setup.WaitForExit(), static_cast<DWORD>(vantro::TSetupExit::NotStarted));
  EXPECT_EQ(shown, 0);
}

// SETUP.EXE /S shows no window at all, the background included.
TEST(Background, IsNeverShownByASilentSetup) {
  vantroit::TPackageWriter writer = BackgroundWriter(SampleRecord());
  vantroit::MakeSetupExe(writer,
                         vantroit::LoadSetupPrograms(BuildFile("setup-programs\\SetupStub.exe"),
                                                     BuildFile("setup-programs\\Setup.exe")));
  CreateDirectoryA("C:\\Downloads", nullptr);
  const std::string setupExe = "C:\\Downloads\\SETUP.EXE";
  writer.Write(setupExe);
  // Started directly: the driver's start waits for a window to take input, which the stub never
  // has, and the silent setup would be over by then.
  std::string commandLine = "\"" + setupExe + "\" /S";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(setupExe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                             nullptr, nullptr, &startup, &info));
  CloseHandle(info.hThread);
  int looks = 0, shown = 0, made = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (WaitForSingleObject(info.hProcess, 5) == WAIT_TIMEOUT &&
         std::chrono::steady_clock::now() < end) {
    const HWND background = FindWindowA("TFormBackground", nullptr);
    ++looks;
    made += background != nullptr;
    shown += background && IsWindowVisible(background);
  }
  DWORD exitCode = 1;
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
  GetExitCodeProcess(info.hProcess, &exitCode);
  CloseHandle(info.hProcess);
  EXPECT_EQ(exitCode, static_cast<DWORD>(vantro::TSetupExit::Installed));
  // The engine made its background window while it was looked at, and never showed it.
  EXPECT_GT(made, 0) << looks << " looks";
  EXPECT_EQ(shown, 0);
}

// How the setup ends: through Exit on the main page, or Done after the installation.
enum class TWayOut { Exit, Done };

void PrintTo(TWayOut way, std::ostream* out) { *out << (way == TWayOut::Exit ? "Exit" : "Done"); }

class BackgroundWayOut : public testing::TestWithParam<TWayOut> {};

TEST_P(BackgroundWayOut, GoesNoLaterThanTheSetupWindow) {
  vantroit::TPackageWriter writer = BackgroundWriter(SampleRecord());
  TStarted run = StartWithBackground(writer);
  ASSERT_TRUE(run.Background && IsWindowVisible(run.Background));
  if (GetParam() == TWayOut::Done) {
    Click(run.Window, ids::BtnInstall);
    ASSERT_TRUE(WaitUntil([&] {
      const std::vector<TControl> kept = ControlsAsKept(run.Window);
      for (const TControl& control : kept)
        if (control.Id == ids::BtnDone) return control.Visible;
      return false;
    }));
    WindowText(run.Window);
    // The done page stands in front of the background like every page.
    ExpectSetupOnTop(ScreenNow("background-done-page"), run.Window, kTop, kBottom);
    EXPECT_TRUE(IsWindowVisible(run.Background));
    Click(run.Window, ids::BtnDone);
  } else {
    Click(run.Window, ids::BtnExit);
  }
  // Watched until the program has ended: never the background without the setup window.
  int backgroundAlone = 0;
  WaitUntil([&] {
    backgroundAlone += IsWindowVisible(run.Background) && !IsWindowVisible(run.Window);
    return !run.Setup.Running();
  });
  EXPECT_EQ(run.Setup.WaitForExit(),
            static_cast<DWORD>(GetParam() == TWayOut::Exit ? vantro::TSetupExit::Left
                                                           : vantro::TSetupExit::Installed));
  EXPECT_EQ(backgroundAlone, 0);
  EXPECT_FALSE(IsWindow(run.Background));
}

INSTANTIATE_TEST_SUITE_P(Ways, BackgroundWayOut, testing::Values(TWayOut::Exit, TWayOut::Done),
                         [](const testing::TestParamInfo<TWayOut>& info) {
                           return info.param == TWayOut::Exit ? std::string("Exit")
                                                              : std::string("Done");
                         });

// A background the package gets wrong: the setup still shows, in front and with the focus, the
// background with what can be drawn, and no error box.
struct TDamage {
  const char* Name;
  std::function<void(vantroit::TPackageWriter&)> Damage;
  // What the background then draws: its colours, the font colour of the top caption, and where
  // the top caption starts.
  uint32_t Top, Bottom, TopText;
  int TopLeft;
  // A screen the setup window covers whole shows nothing of the background.
  TScreenSize Screen{1024, 768};
  bool Seen = true;
};

void PrintTo(const TDamage& damage, std::ostream* out) { *out << damage.Name; }

class BackgroundDamaged : public testing::TestWithParam<TDamage> {};

TEST_P(BackgroundDamaged, StillShowsTheSetupWithoutAnErrorBox) {
  const TDamage& damage = GetParam();
  if (GetSystemMetrics(SM_CXSCREEN) != damage.Screen.Width)
    SetScreenSize(damage.Screen.Width, damage.Screen.Height);
  vantroit::TPackageWriter writer = BackgroundWriter(SampleRecord());
  damage.Damage(writer);
  TStarted run = StartWithBackground(writer);
  EXPECT_EQ(MessageBoxes(run.Setup), 0);
  ASSERT_TRUE(run.Background);
  EXPECT_TRUE(IsWindowVisible(run.Background));
  EXPECT_TRUE(IsWindowVisible(run.Window));
  ExpectSetupHasTheFocus(run.Window);
  const TScreenImage image = ScreenNow(std::string("background-damaged-") + damage.Name);
  const TScreenNow screen;
  RECT bounds{};
  GetWindowRect(run.Background, &bounds);
  EXPECT_EQ(bounds.right, screen.Width);
  EXPECT_EQ(bounds.bottom, screen.Height);
  ExpectSetupOnTop(image, run.Window, damage.Top, damage.Bottom);
  const RECT top = Bounds(run.Background, ids::background::LabelTop);
  EXPECT_EQ(top.left, damage.TopLeft);
  const RECT bottom = Bounds(run.Background, ids::background::LabelBottom);
  EXPECT_EQ(bottom.left, (screen.Width - WidthOf(bottom)) / 2);
  EXPECT_EQ(bottom.bottom, screen.Height - 24);
  if (!damage.Seen) return;
  ExpectGradient(image, damage.Top, damage.Bottom, screen.Width - 1);
  int textPixels = 0;
  for (int y = top.top; y < std::min<LONG>(top.bottom, image.Height); ++y)
    for (int x = top.left; x < std::min<LONG>(top.right, image.Width); ++x)
      textPixels += image.At(x, y) == Shown(damage.TopText);
  EXPECT_GT(textPixels, 5) << "the top caption is not drawn";
}

const TDamage kDamages[] = {
    // 6 bytes: the top colour and half the bottom one; the rest, fonts included, zeros: the
    // window's own font in black.
    {"ShortRecord",
     [](vantroit::TPackageWriter& w) {
       w.BackgroundBlock = std::string("\x40\x00\xFF\x00\x11\x22", 6);
     },
     0xFF0040, 0x002211, 0x000000, 2 * 21 + kPictureWidth},
    {"PictureThatDoesNotLoad",
     [](vantroit::TPackageWriter& w) {
       w.SetSupportFile(vantro::TSupportFile::BackImage, "BM but no bitmap at all");
     },
     kTop, kBottom, kTopText, 50},
    {"FontTheSystemDoesNotHave",
     [](vantroit::TPackageWriter& w) { w.BackgroundRecord.TopFont.Name = "No Such Font Here"; },
     kTop, kBottom, kTopText, 2 * 21 + kPictureWidth},
    // The gradient reads the colours' three low bytes only; a font colour with its high byte 1
    // is its low three bytes too.
    {"ColoursWithTheHighByteSet",
     [](vantroit::TPackageWriter& w) {
       w.BackgroundRecord.BackColorTop = 0xFF000000 | kTop;
       w.BackgroundRecord.BackColorBottom = 0x80000000 | kBottom;
       w.BackgroundRecord.TopFont.Color = 0x01000000 | kTopText;
     },
     kTop, kBottom, kTopText, 2 * 21 + kPictureWidth},
    {"ScreenSmallerThanTheSetupWindow", [](vantroit::TPackageWriter&) {}, kTop, kBottom, kTopText,
     2 * 21 + kPictureWidth, TScreenSize{320, 240}, false},
};

INSTANTIATE_TEST_SUITE_P(Packages, BackgroundDamaged, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<TDamage>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
