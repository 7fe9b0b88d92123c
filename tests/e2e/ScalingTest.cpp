// Setup.exe at the screen's other scales (the prefix's LogPixels): the main page's, the
// licence page's and the components page's controls lie at their 96-DPI bounds scaled by the
// rule of the class library, the fonts are made at the DPI, labels hold their text, and the
// pages are saved as screenshots at 144 DPI to be looked at beside those at 96 DPI.
#include <gtest/gtest.h>

#include <string>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"
#include "shared/DpiScale.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;
using vantro::ScaleToDpi;

namespace {

// The RECT's right and bottom hold a width and a height here, so it must not go to code that
// expects edges; ExpectScaled adds them to left and top first.
struct TDesignBounds {
  int id;
  RECT bounds;  // left, top, width, height at 96 DPI
};

// Compares edges, not sizes: the far edge is scaled from left plus width. BtnProceed at 120 DPI
// runs from 287 to 393, which is 358.75 to 491.25 before rounding. As each edge becomes a whole
// pixel by itself, the placed width may differ by a pixel from its 106 scaled alone.
void ExpectScaled(HWND window, const TDesignBounds& c, int dpi) {
  const RECT placed = Control(window, c.id).Bounds;
  const RECT& b = c.bounds;
  const std::string what = std::to_string(c.id) + " at " + std::to_string(dpi);
  EXPECT_EQ(placed.left, ScaleToDpi(b.left, dpi)) << what;
  EXPECT_EQ(placed.top, ScaleToDpi(b.top, dpi)) << what;
  EXPECT_EQ(placed.right, ScaleToDpi(b.left + b.right, dpi)) << what;
  EXPECT_EQ(placed.bottom, ScaleToDpi(b.top + b.bottom, dpi)) << what;
}

// The cell height of the pages' font made at the DPI.
int FontCellHeight(int dpi) {
  HDC dc = GetDC(nullptr);
  // A negative height asks for the character height without internal leading, for instance -22 at
  // 192 DPI, so the cell height has to be read from the metrics of the font made.
  HFONT font = CreateFontA(ScaleToDpi(-11, dpi), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
                           0, 0, "MS Sans Serif");
  HGDIOBJ previous = SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // The font has to leave the device context before it is deleted, as GDI does not delete a
  // selected one properly.
  SelectObject(dc, previous);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

// Holds the controls of the components and licence pages too. The whole table is checked on each
// page, whether a control shows or not, so controls of different pages may share a place, as
// BtnExit and BtnBack do at 49, 266.
const TDesignBounds kMainPage[] = {
    {ids::BtnInstall, {49, 126, 200, 29}},    {ids::BtnReadme, {49, 161, 200, 29}},
    {ids::BtnComponents, {49, 196, 200, 29}}, {ids::BtnAdvanced, {49, 231, 200, 29}},
    {ids::BtnExit, {49, 266, 200, 29}},       {ids::LabelHint, {259, 126, 246, 134}},
    {ids::BtnBack, {49, 266, 106, 29}},       {ids::BtnProceed, {287, 266, 106, 29}},
    {ids::BtnAbort, {399, 266, 106, 29}},     {ids::CheckComponentsDetail, {161, 273, 120, 17}},
    {ids::BtnPrint, {182, 266, 43, 29}},      {ids::BtnLicenseYes, {252, 266, 120, 29}},
    {ids::BtnLicenseNo, {385, 266, 120, 29}}, {ids::MemoLicense, {7, 7, 498, 238}},
    {ids::TreeComponents, {7, 7, 498, 182}},  {ids::MemoComponent, {7, 190, 498, 56}},
    {ids::ImageIconTop, {473, 7, 32, 32}},    {ids::ImageIconBottom, {7, 265, 32, 32}},
};

class ScalingTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA("C:\\Vantro Packages", nullptr);
    TSampleCatalog catalog;
    // Both components are optional, which keeps the Components button enabled for the test to
    // click.
    catalog.Def.Components = {{false, true, "Program", "The program itself.", {}},
                              {false, true, "Help", "The manual.", {}}};
    // Gives each component a folder entry; the count must follow the list above.
    catalog.Def.Folders.resize(catalog.Def.Components.size());
    Writer = SampleWriter(catalog);
    Writer.Script.AppFolder = "C:\\Program Files\\Quill";
    Writer.Script.LicenseFile = "license.txt";
    Writer.SetSupportFile(vantroit::TSupportFileRole::License, "You may use it.");
    Writer.Script.IconFile = "quill.ico";
    Writer.SetSupportFile(vantroit::TSupportFileRole::Icon, SampleIcon());
    Writer.Write("C:\\Vantro Packages\\SETUP.PKG");
  }
  // The DPI belongs to the prefix and outlasts the setup process. Resetting it here also covers a
  // test that an ASSERT ended halfway, so later tests start at 96.
  void TearDown() override { SetPrefixDpi(96); }

  vantroit::TPackageWriter Writer;
  TPerMonitorThread Aware;
};

TEST_F(ScalingTest, ThePagesLieAtTheirDesignBoundsScaledWithFontsMadeAtTheDpi) {
  for (int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(dpi);
    // Set before the start, so that the program comes up at this scale instead of meeting a change
    // while it runs.
    SetPrefixDpi(dpi);
    TProcess setup = StartSetup("C:\\Vantro Packages\\SETUP.PKG");
    HWND window = WaitForSetupWindow(setup);
    WindowText(window);  // the preparation has ended
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its size: 511 by 302 at 96 DPI,
    // 1022 by 604 at 192.
    EXPECT_EQ(client.right, ScaleToDpi(511, dpi));
    EXPECT_EQ(client.bottom, ScaleToDpi(302, dpi));
    for (const auto& c : kMainPage) ExpectScaled(window, c, dpi);

    // The header lines: one line of the font at the DPI each, wide enough for their text.
    const std::vector<TControl> labels = RunTimeLabels(window);
    // Stops the test here if there are no labels, since labels[0] is read below.
    ASSERT_FALSE(labels.empty());
    for (const TControl& label : labels) {
      EXPECT_GE(label.Bounds.bottom - label.Bounds.top, FontCellHeight(dpi)) << label.Text;
      // A label that wrapped onto a second line would be at least two cells high.
      EXPECT_LT(label.Bounds.bottom - label.Bounds.top, 2 * FontCellHeight(dpi)) << label.Text;
    }
    EXPECT_EQ(labels[0].Bounds.left, ScaleToDpi(7, dpi));
    EXPECT_EQ(labels[0].Bounds.top, ScaleToDpi(7, dpi));
    if (dpi == 144) SaveShot("scaled-144-main-page");

    Click(window, ids::BtnComponents);
    // The click is handled in another process, so the page change is waited for before any bounds
    // are read.
    ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::TreeComponents).Visible; }));
    for (const auto& c : kMainPage) ExpectScaled(window, c, dpi);
    // The rows hold the pictures made for the scale: 16 pixels to 143 DPI, then 24, then 32.
    const int pictures = dpi >= 192 ? 32 : dpi >= 144 ? 24 : 16;
    const auto rowHeight =
        SendMessageA(Control(window, ids::TreeComponents).Handle, TVM_GETITEMHEIGHT, 0, 0);
    EXPECT_GE(rowHeight, pictures);
    // The upper limit tells the picture sizes apart: at 120 DPI a row is 16 to 23 pixels high,
    // which leaves no room for the 24-pixel pictures.
    EXPECT_LT(rowHeight, pictures + 8);
    if (dpi == 144) SaveShot("scaled-144-components-page");
    Click(window, ids::BtnProceed);
    ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnLicenseYes).Visible; }));
    for (const auto& c : kMainPage) ExpectScaled(window, c, dpi);
    const TControl line = Control(window, ids::LabelLicense);
    EXPECT_EQ(line.Bounds.left, ScaleToDpi(7, dpi));
    EXPECT_EQ(line.Bounds.top, ScaleToDpi(247, dpi));
    if (dpi == 144) SaveShot("scaled-144-licence-page");
    Click(window, ids::BtnLicenseNo);
    // This round's setup must be gone before the next one changes the DPI and starts another.
    setup.WaitForExit();
  }
}

// What the system reads from a program's manifest: its DPI awareness settings and whether its
// activation context takes the version 6 common controls.
struct TManifestSettings {
  std::wstring DpiAware, DpiAwareness;
  bool CommonControls6 = false;
};

// Reads the manifest out of the file through an activation context, without running the program.
// It throws if no context can be made; a setting that cannot be read comes back empty.
TManifestSettings ReadManifest(const std::string& program) {
  ACTCTXA description{};
  description.cbSize = sizeof description;
  // Without this flag the resource name set below would be ignored.
  description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  description.lpSource = program.c_str();
  // Resource 1 is where a program, as opposed to a DLL, carries its manifest.
  description.lpResourceName = MAKEINTRESOURCEA(1);
  HANDLE context = CreateActCtxA(&description);
  if (context == INVALID_HANDLE_VALUE)
    throw EDriverError("no manifest read from " + program + ": " + std::to_string(GetLastError()));
  TManifestSettings settings;
  using TQuery =
      BOOL(WINAPI*)(DWORD, HANDLE, const wchar_t*, const wchar_t*, wchar_t*, SIZE_T, SIZE_T*);
  // Looked up at run time, so the pointer may be null; read checks it before the call.
  const auto query = reinterpret_cast<TQuery>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "QueryActCtxSettingsW")));
  auto read = [&](const wchar_t* ns, const wchar_t* name) {
    wchar_t value[128] = {};
    SIZE_T written = 0;
    // The size counts characters, not bytes. A failed query gives an empty string, which the
    // manifest test then reports as a mismatch.
    if (query && query(0, context, ns, name, value, 128, &written)) return std::wstring(value);
    return std::wstring();
  };
  settings.DpiAware = read(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware");
  settings.DpiAwareness =
      read(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness");
  ULONG_PTR cookie = 0;
  // The search below looks in the thread's active context, so this one has to be active while it
  // runs.
  if (ActivateActCtx(context, &cookie)) {
    ACTCTX_SECTION_KEYED_DATA data{};
    data.cbSize = sizeof data;
    settings.CommonControls6 =
        FindActCtxSectionStringA(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                 "comctl32.dll", &data) != FALSE;
    // Deactivated before the release, so that the thread is back on its earlier context when this
    // one goes.
    DeactivateActCtx(0, cookie);
  }
  ReleaseActCtx(context);
  return settings;
}

// Reads the built files themselves, so a manifest lost or replaced in the build shows up here even
// if the pages still look right.
TEST(ProgramManifests, DeclarePerMonitorAwarenessWithTheOlderFlagAndTheVisualStyles) {
  for (const char* program : {"Setup.exe", "UnVantro.exe", "SetupStub.exe"}) {
    SCOPED_TRACE(program);
    const TManifestSettings settings = ReadManifest(BuildFile(program));
    EXPECT_EQ(settings.DpiAwareness, L"PerMonitorV2, PerMonitor");
    EXPECT_EQ(settings.DpiAware, L"true/pm");
    EXPECT_TRUE(settings.CommonControls6);
  }
}

}  // namespace
