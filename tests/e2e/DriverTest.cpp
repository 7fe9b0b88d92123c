// The driver against its own test program: windows, controls, typing, tree items, message boxes,
// exit codes and screenshots, all through the real Win32 of the Wine prefix.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "E2E.h"
#include "testapp/TestAppIds.h"

using namespace vantro::e2e;

namespace {

// Runs the driver against a small companion program, started anew for each test, so no test sees
// the typing, answers or selection another left behind. SetUp waits for the main window before a
// test body runs, and the handle it stores is what the tests pass to the driver calls. Since the
// program is a separate process, effects that may lag behind an action are polled with WaitFor,
// and its end is awaited through WaitForExit.
class DriverTest : public testing::Test {
 protected:
  void SetUp() override {
    App = TProcess::Start(BuildFile("tests/e2e/testapp.exe"), {});
    Window = App.WaitForWindow("VantroTestApp", "Driver test");
  }
  TProcess App;
  HWND Window = nullptr;
};

TEST_F(DriverTest, ListsControlsWithTheirState) {
  const auto controls = Controls(Window);
  // EXPECT_NE does not stop the test, so a missing id yields an empty TControl instead of
  // dereferencing end().
  auto find = [&](int id) {
    auto it = std::find_if(controls.begin(), controls.end(),
                           [id](const TControl& c) { return c.Id == id; });
    EXPECT_NE(it, controls.end()) << "control " << id;
    return it == controls.end() ? TControl{} : *it;
  };
  const TControl ask = find(ID_TEST_ASK);
  EXPECT_EQ(ask.Class, "Button");
  EXPECT_EQ(ask.Text, "&Ask");
  EXPECT_TRUE(ask.Visible);
  EXPECT_TRUE(ask.Enabled);
  EXPECT_EQ(ask.Bounds.left, 10);
  EXPECT_EQ(ask.Bounds.top, 10);
  EXPECT_EQ(ask.Bounds.right - ask.Bounds.left, 80);
  EXPECT_EQ(ask.Bounds.bottom - ask.Bounds.top, 24);

  const TControl hidden = find(ID_TEST_HIDDEN);
  EXPECT_FALSE(hidden.Visible);
  EXPECT_FALSE(hidden.Enabled);
  EXPECT_THROW(Click(Window, ID_TEST_HIDDEN), EDriverError);
  EXPECT_THROW(Control(Window, 999), EDriverError);
}

TEST_F(DriverTest, TypesIntoAnEditAndSeesTheChangeEvent) {
  Type(Window, ID_TEST_EDIT, "Hello, Wine");
  EXPECT_EQ(Control(Window, ID_TEST_EDIT).Text, "Hello, Wine");
  EXPECT_EQ(Control(Window, ID_TEST_ECHO).Text, "Hello, Wine");
}

TEST_F(DriverTest, AnswersAMessageBox) {
  Click(Window, ID_TEST_ASK);
  const TMessageBox box = App.WaitForMessageBox();
  EXPECT_EQ(box.Caption, "Driver test");
  EXPECT_EQ(box.Text, "Do you like it?");
  EXPECT_EQ(box.Buttons, (std::vector<int>{IDYES, IDNO}));
  Press(box, IDNO);
  EXPECT_TRUE(WaitFor(Window, [&] { return Control(Window, ID_TEST_ANSWER).Text == "No"; }));

  // The second round must replace "No" with "Yes", so a label left over from the first cannot
  // satisfy it.
  Click(Window, ID_TEST_ASK);
  Press(App.WaitForMessageBox(), IDYES);
  EXPECT_TRUE(WaitFor(Window, [&] { return Control(Window, ID_TEST_ANSWER).Text == "Yes"; }));
}

TEST_F(DriverTest, ReadsAndSelectsTreeItems) {
  HWND tree = Control(Window, ID_TEST_TREE).Handle;
  const auto items = TreeItems(tree);
  // Must be an ASSERT: the lines below index items 0 to 2.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].Text, "Root");
  EXPECT_EQ(items[0].Level, 0);
  EXPECT_TRUE(items[0].Expanded);
  EXPECT_TRUE(items[0].HasChildren);
  EXPECT_EQ(items[1].Text, "Child");
  EXPECT_EQ(items[1].Level, 1);
  EXPECT_EQ(items[1].StateImage, 2);
  EXPECT_EQ(items[2].StateImage, 1);

  SelectTreeItem(tree, items[2].Handle);
  EXPECT_TRUE(TreeItem(tree, "Second child").Selected);
  EXPECT_FALSE(TreeItem(tree, "Root").Selected);

  // A click on the state picture, left of the label, toggles the check box.
  const RECT label = TreeItemLabelBounds(tree, items[2].Handle);
  ClickAt(tree, {label.left - 8, (label.top + label.bottom) / 2});
  // The item is read again on each poll, as items holds the state from before the click, when this
  // picture was 1.
  EXPECT_TRUE(WaitFor(tree, [&] { return TreeItem(tree, "Second child").StateImage == 2; }));
}

TEST_F(DriverTest, GivesTheExitCode) {
  Click(Window, ID_TEST_QUIT);
  // Differs from the 7 that WM_CLOSE gives below, so the two ways out cannot be confused.
  EXPECT_EQ(App.WaitForExit(), 42u);
  EXPECT_FALSE(App.Running());
}

TEST_F(DriverTest, ClosingTheWindowEndsTheProgram) {
  PostMessageA(Window, WM_CLOSE, 0, 0);
  EXPECT_EQ(App.WaitForExit(), 7u);
  EXPECT_THROW(App.WaitForWindow("VantroTestApp", {}, std::chrono::milliseconds(200)),
               EDriverError);
}

TEST_F(DriverTest, SavesAPngOfTheScreen) {
  const std::string path = SaveShot("DriverTest");
  std::ifstream file(path, std::ios::binary);
  // A PNG opens with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type,
  // which puts the width at byte 16 and the height at 20, ending at 24.
  std::string head(24, '\0');
  ASSERT_TRUE(file.read(head.data(), head.size()));
  EXPECT_EQ(head.substr(0, 8), "\x89PNG\r\n\x1a\n");
  auto be32 = [&](size_t at) {
    // Going through uint8_t keeps a byte of 0x80 or more from sign-extending where char is signed.
    // Bytes 00 00 04 00 give 4 << 8 = 1024.
    return (unsigned(uint8_t(head[at])) << 24) | (unsigned(uint8_t(head[at + 1])) << 16) |
           (unsigned(uint8_t(head[at + 2])) << 8) | unsigned(uint8_t(head[at + 3]));
  };
  EXPECT_EQ(be32(16), unsigned(GetSystemMetrics(SM_CXSCREEN)));
  EXPECT_EQ(be32(20), unsigned(GetSystemMetrics(SM_CYSCREEN)));
}

}  // namespace
