// The component class library, seen from outside through the driver: the gallery's controls
// read back, clicked, typed into, toggled and hovered, its keyboard handling, and its message
// boxes answered.
#include <gtest/gtest.h>

#include <cstring>

#include "E2E.h"
#include "gallery/GalleryIds.h"

using namespace vantro::e2e;
namespace ids = vantro::gallery;

namespace {

class GalleryTest : public testing::Test {
 protected:
  void SetUp() override {
    App = TProcess::Start(BuildFile("tests/gallery/gallery.exe"), {});
    Window = App.WaitForWindow("TFormGallery", "Vantro gallery");
  }
  std::string TextOf(int id) const { return Control(Window, id).Text; }
  bool WaitForText(int id, const std::string& text) const {
    return WaitFor(Window, [&] { return TextOf(id) == text; });
  }
  HWND HandleOf(int id) const { return Control(Window, id).Handle; }
  POINT CentreOf(int id) const {
    const RECT bounds = Control(Window, id).Bounds;
    return {(bounds.right - bounds.left) / 2, (bounds.bottom - bounds.top) / 2};
  }
  // The screen under the gallery's client area; At(x, y) in client coordinates, as 0x00RRGGBB.
  struct TClientPixels {
    std::vector<uint32_t> Pixels;
    int Width = 0;
    POINT Offset{};  // of the client origin from the window's top-left corner
    uint32_t At(int x, int y) const {
      return Pixels.at(static_cast<size_t>((y + Offset.y) * Width + x + Offset.x));
    }
  };
  TClientPixels ClientPixels() const {
    RECT outer{};
    GetWindowRect(Window, &outer);
    POINT origin{0, 0};
    ClientToScreen(Window, &origin);
    return {ScreenPixels(Window),
            outer.right - outer.left,
            {origin.x - outer.left, origin.y - outer.top}};
  }
  static uint32_t Rgb(COLORREF colour) {
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  }
  bool HasMessageBox() const {
    for (HWND window : App.TopLevelWindows())
      if (ClassName(window) == "#32770") return true;
    return false;
  }
  TProcess App;
  HWND Window = nullptr;
};

struct TExpected {
  int Id;
  const char* Class;
  const char* Text;
  bool Enabled;
  RECT Bounds;  // left, top, right, bottom; an empty one is not checked (sized to its text)
};

TEST_F(GalleryTest, ReadsEveryControlBack) {
  const TExpected expected[] = {
      {ids::LabelTitle, "Static", "Component gallery of ", true, {}},
      {ids::LabelLink, "Static", "Bexlow Vantro", true, {}},
      {ids::ImageIcon, "Static", "", true, {473, 7, 505, 39}},
      {ids::LabelCentred,
       "Static",
       "Centred, fixed size & transparent (no access key)",
       true,
       {7, 26, 467, 41}},
      {ids::LabelName, "Static", "&Name:", true, {}},
      {ids::EditName, "Edit", "", true, {60, 47, 250, 68}},
      {ids::LabelEcho, "Static", "Echo: ", true, {}},
      {ids::MemoNotes,
       "Edit",
       "A read-only memo.\r\nEnter here clicks the default button.",
       true,
       {7, 75, 250, 120}},
      {ids::RichText, "RichEdit20A", nullptr, true, {259, 75, 505, 120}},
      {ids::TreeGallery, "SysTreeView32", "", true, {7, 126, 250, 236}},
      {ids::LabelHint,
       "Static",
       "Point at a control to see its hint here.",
       true,
       {259, 126, 505, 186}},
      {ids::CheckDetail, "Button", "&Details", true, {259, 192, 379, 209}},
      {ids::CheckDisabled, "Button", "Disabled", false, {384, 192, 505, 209}},
      {ids::GaugeProgress, "msctls_progress32", "", true, {259, 216, 439, 231}},
      {ids::BtnDialog, "Button", "D&ialog...", true, {445, 211, 505, 236}},
      {ids::LabelStatus, "Static", "Ready", true, {}},
      {ids::BtnAsk, "Button", "&Ask", true, {49, 266, 155, 295}},
      {ids::BtnStep, "Button", "", true, {160, 266, 203, 295}},
      {ids::BtnFail, "Button", "&Fail", true, {208, 266, 288, 295}},
      {ids::BtnQuiet, "Button", "&Quiet", true, {293, 266, 373, 295}},
      {ids::BtnExit, "Button", "E&xit", true, {399, 266, 505, 295}},
  };
  RECT client{};
  GetClientRect(Window, &client);
  EXPECT_EQ(client.right, 511);
  EXPECT_EQ(client.bottom, 302);
  for (const TExpected& want : expected) {
    SCOPED_TRACE("control " + std::to_string(want.Id));
    const TControl got = Control(Window, want.Id);
    EXPECT_EQ(_stricmp(got.Class.c_str(), want.Class), 0) << got.Class;
    if (want.Text) {
      EXPECT_EQ(got.Text, want.Text);
    }
    EXPECT_TRUE(got.Visible);
    EXPECT_EQ(got.Enabled, want.Enabled);
    if (!IsRectEmpty(&want.Bounds)) {
      EXPECT_EQ(got.Bounds.left, want.Bounds.left);
      EXPECT_EQ(got.Bounds.top, want.Bounds.top);
      EXPECT_EQ(got.Bounds.right, want.Bounds.right);
      EXPECT_EQ(got.Bounds.bottom, want.Bounds.bottom);
    } else {
      // Sized to its text: one line of the 8-point font, inside the window.
      EXPECT_GT(got.Bounds.right - got.Bounds.left, 10);
      EXPECT_GE(got.Bounds.bottom - got.Bounds.top, 12);
      EXPECT_LE(got.Bounds.bottom - got.Bounds.top, 16);
      EXPECT_LE(got.Bounds.right, 511);
    }
  }
  // Placed from each other's size: the link follows the title, the access-key label ends 7
  // pixels before its edit with its bottom 2 pixels above the edit's.
  EXPECT_EQ(Control(Window, ids::LabelLink).Bounds.left,
            Control(Window, ids::LabelTitle).Bounds.right);
  const RECT name = Control(Window, ids::LabelName).Bounds;
  EXPECT_EQ(name.right, 60 - 7);
  EXPECT_EQ(name.bottom, 68 - 2);
  // Controls built at run time, and none here, would take ids from 5000 up.
  for (const TControl& control : Controls(Window)) EXPECT_LT(control.Id, 5000);
  SaveShot("Gallery");
}

TEST_F(GalleryTest, TransparentLabelsShowThePaintedBackground) {
  // The gradient runs top to bottom, so a row has one colour: inside a label's empty part and
  // just beside the label the pixels match, and the top and bottom rows differ.
  const RECT hint = Control(Window, ids::LabelHint).Bounds;
  const TClientPixels screen = ClientPixels();
  const uint32_t inside = screen.At(hint.right - 3, hint.bottom - 3);
  EXPECT_EQ(inside, screen.At(hint.left - 3, hint.bottom - 3));
  EXPECT_NE(screen.At(500, 2), screen.At(500, 299));
  EXPECT_NE(inside, Rgb(GetSysColor(COLOR_BTNFACE)));
}

TEST_F(GalleryTest, AnUpperLabelShowsTheLabelUnderIt) {
  // The red shadow lies 3 pixels right of and below the blue caption: its pixels must show
  // inside the caption's bounds too, not be covered by the caption's background.
  const RECT upper = Control(Window, ids::LabelShadowed).Bounds;
  const RECT lower = Control(Window, ids::LabelShadow).Bounds;
  EXPECT_EQ(lower.left, upper.left + 3);
  EXPECT_EQ(lower.top, upper.top + 3);
  const TClientPixels screen = ClientPixels();
  int red = 0, blue = 0;
  for (int y = upper.top; y < upper.bottom; ++y)
    for (int x = upper.left; x < upper.right; ++x) {
      red += screen.At(x, y) == 0xFF0000;
      blue += screen.At(x, y) == 0x0000FF;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(blue, 20);
}

TEST_F(GalleryTest, AnEnabledEditPaintsWithTheWindowColour) {
  // The empty edit's inside, off its frame, shows nothing but its background: the window
  // colour, not the button-face grey of a static control.
  const HWND edit = HandleOf(ids::EditName);
  RECT outer{};
  GetWindowRect(edit, &outer);
  const int width = outer.right - outer.left;
  const std::vector<uint32_t> pixels = ScreenPixels(edit);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width * (outer.bottom - outer.top)));
  const uint32_t expected = Rgb(GetSysColor(COLOR_WINDOW));
  ASSERT_NE(expected, Rgb(GetSysColor(COLOR_BTNFACE)));
  int other = 0;
  for (int y = 6; y < outer.bottom - outer.top - 6; ++y)
    for (int x = 20; x < width - 6; ++x)
      other += pixels[static_cast<size_t>(y * width + x)] != expected;
  EXPECT_EQ(other, 0);
}

TEST_F(GalleryTest, TypesIntoAnEditUpToItsMaximumLength) {
  Type(Window, ids::EditName, "Hello, Wine");
  EXPECT_EQ(TextOf(ids::EditName), "Hello, Wine");
  EXPECT_TRUE(WaitForText(ids::LabelEcho, "Echo: Hello, Wine"));
  Type(Window, ids::EditName, " and more than twenty");
  EXPECT_EQ(TextOf(ids::EditName), "Hello, Wine and more");
}

TEST_F(GalleryTest, TogglesATreeItemsStatePictureByMouseAndKeyboard) {
  HWND tree = HandleOf(ids::TreeGallery);
  const auto items = TreeItems(tree);
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[0].Text, "Program files");
  EXPECT_EQ(items[0].StateImage, 2);
  EXPECT_EQ(items[1].Text, "Bin");
  EXPECT_EQ(items[1].Level, 1);
  EXPECT_EQ(items[1].Image, 1);
  EXPECT_EQ(items[1].SelectedImage, 2);
  EXPECT_FALSE(items[0].Expanded);

  // The state picture lies left of the node picture, which lies left of the label.
  const TTreeItem help = TreeItem(tree, "Help");
  EXPECT_EQ(help.StateImage, 1);
  const RECT label = TreeItemLabelBounds(tree, help.Handle);
  ClickAt(tree, {label.left - 16 - 8, (label.top + label.bottom) / 2});
  EXPECT_TRUE(WaitFor(tree, [&] { return TreeItem(tree, "Help").StateImage == 2; }));
  // A click on the label selects without toggling.
  ClickAt(tree, {label.left + 4, (label.top + label.bottom) / 2});
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Selected: Help"));
  EXPECT_EQ(TreeItem(tree, "Help").StateImage, 2);

  // Space toggles the selected node; the key goes no further.
  PressKeys(Window, {VK_SPACE});
  EXPECT_TRUE(WaitFor(tree, [&] { return TreeItem(tree, "Help").StateImage == 1; }));
  PressKeys(Window, {VK_RETURN});
  EXPECT_TRUE(WaitFor(tree, [&] { return TreeItem(tree, "Help").StateImage == 2; }));
  EXPECT_FALSE(HasMessageBox());  // Enter did not reach the default button
}

TEST_F(GalleryTest, ShowsTheHintOfTheControlUnderTheMouse) {
  MoveMouse(HandleOf(ids::BtnAsk), CentreOf(ids::BtnAsk));
  EXPECT_TRUE(WaitForText(ids::LabelHint, "Asks a question\r\nin a message box"));
  SaveShot("GalleryHint");
  MoveMouse(HandleOf(ids::CheckDisabled), CentreOf(ids::CheckDisabled));
  EXPECT_TRUE(WaitForText(ids::LabelHint, "A disabled control still has its hint"));
  MoveMouse(HandleOf(ids::LabelLink), CentreOf(ids::LabelLink));
  EXPECT_TRUE(WaitForText(ids::LabelHint, "Bexlow Vantro\r\nhttp://vantro.example/"));
  // Over the form itself there is no hint.
  MoveMouse(Window, {300, 250});
  EXPECT_TRUE(WaitForText(ids::LabelHint, ""));
}

TEST_F(GalleryTest, ALabelClickIsAPressAndReleaseOnIt) {
  HWND link = HandleOf(ids::LabelLink);
  const POINT centre = CentreOf(ids::LabelLink);
  // Released outside: no click.
  MouseDown(link, centre);
  MouseUp(link, {centre.x, centre.y + 40});
  Click(Window, ids::BtnAsk);
  Press(App.WaitForMessageBox(), IDNO);
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Answer: No"));
  ClickAt(link, centre);
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Link clicked (1)"));
  // A quick second click arrives as a double click; it is a click all the same.
  ClickAt(link, centre);
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Link clicked (2)"));
}

TEST_F(GalleryTest, AnswersAMessageBoxTitledWithTheWindowCaption) {
  Click(Window, ids::BtnAsk);
  const TMessageBox box = App.WaitForMessageBox();
  EXPECT_EQ(box.Caption, "Vantro gallery");
  EXPECT_EQ(box.Text, "Do you like it?");
  EXPECT_EQ(box.Buttons, (std::vector<int>{IDYES, IDNO}));
  EXPECT_FALSE(box.ErrorIcon);  // a question
  Press(box, IDYES);
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Answer: Yes"));
}

TEST_F(GalleryTest, AnErrorLeavingAHandlerShowsTheErrorBox) {
  Click(Window, ids::BtnFail);
  const TMessageBox box = App.WaitForMessageBox();
  EXPECT_EQ(box.Caption, "Gallery title");
  EXPECT_EQ(box.Text, "Something went wrong");
  EXPECT_TRUE(box.ErrorIcon);
  EXPECT_EQ(box.Buttons, (std::vector<int>{IDOK}));
  Press(box, IDOK);
  // The program goes on.
  Click(Window, ids::BtnAsk);
  Press(App.WaitForMessageBox(), IDYES);
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Answer: Yes"));
}

TEST_F(GalleryTest, ASilentAbortShowsNothing) {
  // The handler posts a private message, then aborts: an error box would open before the
  // message is handled.
  Click(Window, ids::BtnQuiet);
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Message arrived"));
  EXPECT_FALSE(HasMessageBox());
}

TEST_F(GalleryTest, PaintsAtOnceDuringALongHandler) {
  HWND gauge = HandleOf(ids::GaugeProgress);
  EXPECT_EQ(SendMessageA(gauge, PBM_GETPOS, 0, 0), 40);
  EXPECT_EQ(SendMessageA(gauge, PBM_GETRANGE, FALSE, 0), 100);
  Click(Window, ids::BtnStep);
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Gauge at 100"));
  EXPECT_EQ(SendMessageA(gauge, PBM_GETPOS, 0, 0), 100);
  Click(Window, ids::BtnStep);  // stays at its maximum
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Gauge at 100"));
}

TEST_F(GalleryTest, KeyboardWalksTabOrderAccessKeysDefaultAndCancel) {
  EXPECT_TRUE(WaitFor(Window, [&] { return FocusedControlId(Window) == ids::BtnAsk; }));
  // A label's access key focuses its edit; Tab and Shift+Tab walk the tab order.
  PressChord(Window, {VK_MENU, 'N'});
  EXPECT_TRUE(WaitFor(Window, [&] { return FocusedControlId(Window) == ids::EditName; }));
  PressKeys(Window, {'A', 'B'});
  EXPECT_TRUE(WaitForText(ids::EditName, "ab"));
  PressKeys(Window, {VK_TAB});
  EXPECT_TRUE(WaitFor(Window, [&] { return FocusedControlId(Window) == ids::MemoNotes; }));
  PressKeys(Window, {VK_TAB, VK_TAB});
  EXPECT_TRUE(WaitFor(Window, [&] { return FocusedControlId(Window) == ids::TreeGallery; }));
  PressChord(Window, {VK_SHIFT, VK_TAB});
  EXPECT_TRUE(WaitFor(Window, [&] { return FocusedControlId(Window) == ids::RichText; }));

  // Enter in the memo clicks the default button.
  PressChord(Window, {VK_SHIFT, VK_TAB});
  EXPECT_TRUE(WaitFor(Window, [&] { return FocusedControlId(Window) == ids::MemoNotes; }));
  PressKeys(Window, {VK_RETURN});
  Press(App.WaitForMessageBox(), IDNO);
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Answer: No"));

  // A button's access key clicks it: the check box expands the whole tree.
  PressChord(Window, {VK_MENU, 'D'});
  HWND tree = HandleOf(ids::TreeGallery);
  EXPECT_TRUE(WaitFor(tree, [&] { return TreeItem(tree, "Program files").Expanded; }));
  EXPECT_TRUE(TreeItem(tree, "Bin").Expanded);
  EXPECT_EQ(SendMessageA(HandleOf(ids::CheckDetail), BM_GETCHECK, 0, 0), BST_CHECKED);

  // Space presses the focused check box and the focused button.
  PressKeys(Window, {VK_SPACE});
  EXPECT_TRUE(WaitFor(tree, [&] { return !TreeItem(tree, "Program files").Expanded; }));
  EXPECT_EQ(SendMessageA(HandleOf(ids::CheckDetail), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  PressChord(Window, {VK_MENU, 'I'});  // Dialog..., the button after the check boxes
  HWND dialog = App.WaitForWindow("TFormDialog", "Gallery dialog");
  PressKeys(dialog, {VK_ESCAPE});
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Dialog: Cancel"));
  EXPECT_TRUE(WaitFor(Window, [&] { return FocusedControlId(Window) == ids::BtnDialog; }));
  PressKeys(Window, {VK_SPACE});
  PressKeys(App.WaitForWindow("TFormDialog", "Gallery dialog"), {VK_ESCAPE});
  EXPECT_TRUE(WaitFor(dialog, [&] { return !IsWindowVisible(dialog); }));

  // Escape clicks the cancel button, which closes the main form and ends the program.
  PressKeys(Window, {VK_ESCAPE});
  EXPECT_EQ(App.WaitForExit(), 0u);
}

TEST_F(GalleryTest, AModalDialogGivesItsResult) {
  Click(Window, ids::BtnDialog);
  HWND dialog = App.WaitForWindow("TFormDialog", "Gallery dialog");
  EXPECT_FALSE(IsWindowEnabled(Window));
  EXPECT_TRUE(WaitFor(dialog, [&] { return FocusedControlId(dialog) == ids::EditValue; }));
  Type(dialog, ids::EditValue, "C:\\Tools");
  SaveShot("GalleryDialog");
  PressKeys(dialog, {VK_RETURN});
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Dialog: OK, C:\\Tools"));
  EXPECT_TRUE(IsWindowEnabled(Window));
  EXPECT_FALSE(IsWindowVisible(dialog));

  Click(Window, ids::BtnDialog);
  dialog = App.WaitForWindow("TFormDialog", "Gallery dialog");
  PressKeys(dialog, {VK_ESCAPE});
  EXPECT_TRUE(WaitForText(ids::LabelStatus, "Dialog: Cancel"));
  EXPECT_TRUE(App.Running());
}

// The print glyph as Setup.exe and the gallery carry it: a 16 x 16 picture of 16 colours.
TEST(GalleryResources, ThePrintGlyphIsASixteenColourPicture) {
  for (const char* program : {"Setup.exe", "tests/gallery/gallery.exe"}) {
    SCOPED_TRACE(program);
    HMODULE module = LoadLibraryExA(BuildFile(program).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const HRSRC found = FindResourceA(module, "PRINTER", MAKEINTRESOURCEA(2));  // RT_BITMAP
    ASSERT_NE(found, nullptr);
    ASSERT_GE(SizeofResource(module, found), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, LockResource(LoadResource(module, found)), sizeof header);
    EXPECT_EQ(header.biWidth, 16);
    EXPECT_EQ(header.biHeight, 16);
    EXPECT_EQ(header.biBitCount, 4);
    FreeLibrary(module);
  }
}

TEST_F(GalleryTest, ClosingTheMainFormEndsTheProgram) {
  PostMessageA(Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(App.WaitForExit(), 0u);
}

TEST_F(GalleryTest, ClosingTheMainFormDuringAModalDialogEndsTheProgram) {
  // The quit message reaches the dialog's loop first; the program's loop ends with it.
  Click(Window, ids::BtnDialog);
  App.WaitForWindow("TFormDialog", "Gallery dialog");
  PostMessageA(Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(App.WaitForExit(), 0u);
}

}  // namespace
