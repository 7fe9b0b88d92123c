// The class library on the real Win32 of Wine, without a user: control windows and their ids,
// sizes taken from text, check boxes, buttons, gauges, tree nodes, edits and rich edits, the
// message pump and the focus tracker.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "shared/Exceptions.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

using namespace vantro::ui;

namespace {

class UiTest : public testing::Test {
 protected:
  TForm Form{"TUiTestForm"};

  static std::string TempFile(const std::string& name, const std::string& content) {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    const std::string path = std::string(folder) + "vantro-ui-" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
};

TEST_F(UiTest, ControlsOwnTheirWindowAndRunTimeControlsTakeTheLowestFreeReservedId) {
  TButton named(Form, 120);
  EXPECT_EQ(GetDlgCtrlID(named.Handle()), 120);
  EXPECT_EQ(GetParent(named.Handle()), Form.Handle());
  EXPECT_EQ(TControl::FromHandle(named.Handle()), &named);

  auto first = std::make_unique<TEdit>(Form);
  auto second = std::make_unique<TLabel>(Form);
  EXPECT_EQ(first->Id(), kFirstRunTimeId);
  EXPECT_EQ(second->Id(), kFirstRunTimeId + 1);
  HWND firstWindow = first->Handle();
  first.reset();
  EXPECT_FALSE(IsWindow(firstWindow));
  // A page built again takes the same ids.
  TCheckBox third(Form);
  EXPECT_EQ(third.Id(), kFirstRunTimeId);
  EXPECT_EQ(Form.Controls().size(), 3u);

  third.SetBounds(10, 20, 120, 17);
  RECT bounds{};
  GetWindowRect(third.Handle(), &bounds);
  MapWindowPoints(HWND_DESKTOP, Form.Handle(), reinterpret_cast<POINT*>(&bounds), 2);
  EXPECT_EQ(bounds.left, 10);
  EXPECT_EQ(bounds.top, 20);
  EXPECT_EQ(bounds.right - bounds.left, 120);
  EXPECT_EQ(third.Bottom(), 37);
  third.Hide();
  EXPECT_FALSE(third.Visible());
  third.SetEnabled(false);
  EXPECT_FALSE(IsWindowEnabled(third.Handle()));
}

TEST_F(UiTest, LabelsSizeThemselvesToTheirText) {
  TLabel label(Form);
  label.SetBounds(7, 70, 0, 0);
  const int lineHeight = label.Height();
  EXPECT_GT(lineHeight, 8);  // an empty label keeps one line
  EXPECT_GT(label.Width(), 0);

  label.SetCaption("Setup of a product");
  const int plainWidth = label.Width();
  EXPECT_GE(plainWidth, TextExtent(label.Font(), "Setup of a product").cx);
  EXPECT_EQ(label.Height(), lineHeight);
  EXPECT_EQ(label.Left(), 7);

  // A bold font makes it wider; the form's font brings the width back.
  label.Font().SetStyle(fsBold);
  EXPECT_FALSE(label.ParentFont());
  EXPECT_GT(label.Width(), plainWidth);
  label.SetParentFont(true);
  EXPECT_EQ(label.Width(), plainWidth);
  EXPECT_TRUE(label.ParentFont());

  // "&" marks an access key and takes no room; without access keys it is drawn.
  TLabel keyed(Form);
  keyed.SetCaption("&Name");
  TLabel literal(Form);
  literal.SetShowAccelChar(false);
  literal.SetCaption("&Name");
  EXPECT_LT(keyed.Width(), literal.Width());

  // Fixed size with word wrap keeps its bounds; auto-size with word wrap keeps the width.
  TLabel hint(Form);
  hint.SetAutoSize(false);
  hint.SetWordWrap(true);
  hint.SetBounds(259, 126, 246, 134);
  hint.SetCaption(std::string(400, 'x') + " and more words that wrap");
  EXPECT_EQ(hint.Width(), 246);
  EXPECT_EQ(hint.Height(), 134);
  TLabel wrapped(Form);
  wrapped.SetWordWrap(true);
  wrapped.SetBounds(0, 0, 80, 0);
  wrapped.SetCaption("several words that cannot fit on one line of eighty pixels");
  EXPECT_EQ(wrapped.Width(), 80);
  EXPECT_GT(wrapped.Height(), 2 * lineHeight);
}

TEST_F(UiTest, ButtonsAndCheckBoxesRunTheirHandlers) {
  TButton button(Form);
  button.SetBounds(0, 0, 80, 25);
  TCheckBox check(Form);
  check.SetBounds(0, 30, 80, 17);
  Form.Show();  // a click needs a window that can be seen
  int clicks = 0;
  button.OnClick = [&](TObject& sender) {
    EXPECT_EQ(&sender, &button);
    ++clicks;
  };
  SendMessageA(button.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  // Rebinding replaces the handler.
  button.OnClick = [&](TObject&) { clicks += 10; };
  button.Click();
  EXPECT_EQ(clicks, 11);
  button.SetModalResult(mrOk);
  button.Click();
  EXPECT_EQ(Form.ModalResult(), mrOk);

  int toggles = 0;
  check.OnClick = [&](TObject&) { ++toggles; };
  check.SetChecked(false);  // no change, no click
  EXPECT_EQ(toggles, 0);
  check.SetChecked(true);
  EXPECT_TRUE(check.Checked());
  EXPECT_EQ(toggles, 1);
  SendMessageA(check.Handle(), BM_CLICK, 0, 0);  // as the user would
  EXPECT_FALSE(check.Checked());
  EXPECT_EQ(toggles, 2);
}

TEST_F(UiTest, EditsLimitTypingAndTellChanges) {
  TEdit edit(Form);
  edit.SetMaxLength(5);
  int changes = 0;
  edit.OnChange = [&](TObject&) { ++changes; };
  for (char c : std::string("abcdefgh")) SendMessageA(edit.Handle(), WM_CHAR, c, 1);
  EXPECT_EQ(edit.Text(), "abcde");
  EXPECT_EQ(changes, 5);
  edit.SetText("set");
  EXPECT_EQ(changes, 6);

  TMemo memo(Form);
  memo.SetReadOnly(true);
  memo.SetText("one\r\ntwo\r\n\r\nfour");
  EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"one", "two", "", "four"}));
  EXPECT_EQ(GetWindowLongA(memo.Handle(), GWL_STYLE) & ES_READONLY, ES_READONLY);
  // A memo has a scroll bar only when it is made with one.
  EXPECT_EQ(GetWindowLongA(memo.Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), 0);
  TMemo scrolled(Form, 0, TScrollStyle::ssVertical);
  EXPECT_EQ(GetWindowLongA(scrolled.Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL), WS_VSCROLL);
}

TEST_F(UiTest, GaugesStayWithinTheirRange) {
  TGauge gauge(Form);
  gauge.SetMaxValue(1000);
  gauge.AddProgress(250);
  EXPECT_EQ(gauge.Progress(), 250);
  EXPECT_EQ(SendMessageA(gauge.Handle(), PBM_GETPOS, 0, 0), 250);
  gauge.AddProgress(5000);
  EXPECT_EQ(gauge.Progress(), 1000);
  gauge.SetProgress(-3);
  EXPECT_EQ(gauge.Progress(), 0);
  gauge.SetMaxValue(2000000000);  // byte counts of a whole installation
  gauge.SetProgress(1500000000);
  EXPECT_EQ(SendMessageA(gauge.Handle(), PBM_GETPOS, 0, 0), 1500000000);
}

TEST_F(UiTest, TreeNodesCarryTheirPicturesAndGoWithTheirItems) {
  TTreeView tree(Form);
  int data = 7;
  TTreeNode& a = tree.AddChild(nullptr, "A", &data);
  TTreeNode& b = tree.AddChild(nullptr, "B");
  TTreeNode& a1 = tree.AddChild(&a, "A1");
  TTreeNode& a2 = tree.AddChild(&a, "A2");
  TTreeNode& a11 = tree.AddChild(&a1, "A11");
  TTreeNode& first = tree.Insert(a, "first");
  EXPECT_EQ(tree.TopLevelNodes(), (std::vector<TTreeNode*>{&first, &a, &b}));
  EXPECT_EQ(a.Children(), (std::vector<TTreeNode*>{&a1, &a2}));
  EXPECT_EQ(a11.Level(), 2);
  EXPECT_EQ(a11.Parent(), &a1);
  EXPECT_EQ(a.Data(), &data);
  EXPECT_EQ(tree.Count(), 6);

  a.SetImageIndex(1);
  a.SetSelectedIndex(2);
  a.SetStateIndex(5);
  TVITEMA item{};
  item.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
  item.hItem = a.Handle();
  item.stateMask = TVIS_STATEIMAGEMASK;
  SendMessageA(tree.Handle(), TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, 1);
  EXPECT_EQ(item.iSelectedImage, 2);
  EXPECT_EQ((item.state & TVIS_STATEIMAGEMASK) >> 12, 5u);

  a.Expand(true);
  EXPECT_TRUE(a.Expanded());
  EXPECT_TRUE(a1.Expanded());
  a.Collapse(true);
  EXPECT_FALSE(a.Expanded());
  EXPECT_FALSE(a1.Expanded());

  TTreeNode* changed = nullptr;
  tree.OnChange = [&](TObject&, TTreeNode* node) { changed = node; };
  tree.SetSelected(&b);
  EXPECT_EQ(changed, &b);
  EXPECT_EQ(tree.Selected(), &b);

  a1.Delete();  // with its child
  EXPECT_EQ(tree.Count(), 4);
  EXPECT_EQ(a.Children(), (std::vector<TTreeNode*>{&a2}));
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
  EXPECT_TRUE(tree.TopLevelNodes().empty());
}

TEST_F(UiTest, RichEditsShowRichTextFormattedAndOtherTextPlain) {
  TRichEdit rich(Form);
  rich.SetBounds(0, 0, 400, 200);
  rich.SetReadOnly(true);
  rich.LoadFromFile(TempFile("rich.rtf", "{\\rtf1\\ansi {\\b Bold} words\\par Second line\\par}"));
  EXPECT_EQ(rich.Lines(), (std::vector<std::string>{"Bold words", "Second line"}));
  rich.LoadFromFile(TempFile("plain.txt", "{\\b not rich}\r\nline two\r\n"));
  EXPECT_EQ(rich.Lines(), (std::vector<std::string>{"{\\b not rich}", "line two"}));
  // Rich text the control cannot read shows as it is, not as an empty page.
  rich.LoadFromFile(TempFile("broken.rtf", "{\\rtf1\\ansi{\\fonttbl"));
  EXPECT_EQ(rich.Lines(), (std::vector<std::string>{"{\\rtf1\\ansi{\\fonttbl"}));
  // Line breaks wherever the control's reads of the file end (it reads 4 KB at a time).
  std::string lines = std::string(4095, 'w') + "\r\n";
  while (lines.size() < 20000) lines += std::string(lines.size() % 7 + 1, 'w') + "\r\n";
  rich.LoadFromFile(TempFile("lines.txt", lines));
  EXPECT_TRUE(rich.Text() == lines) << rich.Text().size() << " characters, not " << lines.size();
  rich.LoadFromFile(TempFile("empty.rtf", ""));
  EXPECT_EQ(rich.Lines(), std::vector<std::string>{});
  rich.LoadFromFile(TempFile("plain.txt", "{\\b not rich}\r\nline two\r\n"));
  try {
    rich.LoadFromFile("C:\\no such folder\\licence.rtf");
    FAIL() << "no error";
  } catch (const vantro::EInOutError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file \"C:\\no such folder\\licence.rtf\"");
    EXPECT_EQ(error.ErrorCode, ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(error.Path, "C:\\no such folder\\licence.rtf");
  }
  // The text stays as it was.
  EXPECT_EQ(rich.Lines().size(), 2u);
}

TEST_F(UiTest, ImagesTakeTheSizeOfTheirPicture) {
  // A 3 x 2 bitmap of 24 bits.
  std::string bmp = "BM";
  auto put32 = [&bmp](uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&bmp](uint16_t v) {
    bmp += static_cast<char>(v & 0xFF);
    bmp += static_cast<char>(v >> 8);
  };
  put32(54 + 24);
  put32(0);
  put32(54);
  put32(40);
  put32(3);
  put32(2);
  put16(1);
  put16(24);
  put32(0);
  put32(24);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  bmp += std::string(24, '\x40');
  TImage image(Form);
  image.SetBounds(21, 21, 8, 8);
  image.SetAutoSize(true);
  image.LoadFromFile(TempFile("picture.bmp", bmp));
  EXPECT_EQ(image.Width(), 3);
  EXPECT_EQ(image.Height(), 2);
  EXPECT_EQ(image.Left(), 21);
  EXPECT_THROW(image.LoadFromFile(TempFile("picture.ico", "not an icon")), vantro::Exception);
  EXPECT_EQ(image.Picture().Width(), 3);  // the old picture stays
}

TEST_F(UiTest, PostedPrivateMessagesReachTheirHandlerWhenMessagesRun) {
  std::vector<WPARAM> seen;
  Form.SetMessageHandler(WM_USER + 1, [&](WPARAM wParam, LPARAM) { seen.push_back(wParam); });
  Form.PostMessage(WM_USER + 1, 5);
  Form.PostMessage(WM_USER + 1, 6);
  EXPECT_TRUE(seen.empty());  // nothing runs until messages are handled
  Application.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<WPARAM>{5, 6}));
}

TEST_F(UiTest, TheQuitMessageEndsEveryLoopOfThePumpAlike) {
  // A handler that runs a loop of its own, as ShowModal does: the quit message taken there
  // ends it and the loop around it, keeps its code, and the pump takes nothing after it.
  std::vector<WPARAM> seen;
  TMessagePump pump([](MSG& message) { DispatchMessageA(&message); });
  Form.SetMessageHandler(WM_USER + 2, [&](WPARAM wParam, LPARAM) {
    seen.push_back(wParam);
    if (wParam == 1) pump.RunUntil([] { return false; });
  });
  Form.PostMessage(WM_USER + 2, 1);
  Form.PostMessage(WM_USER + 2, 2);
  PostQuitMessage(7);
  pump.RunUntil([] { return false; });
  EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2}));
  EXPECT_TRUE(pump.Terminated());
  EXPECT_EQ(pump.ExitCode(), 7);
  Form.PostMessage(WM_USER + 2, 3);
  pump.RunWaiting();
  pump.RunUntil([] { return false; });
  EXPECT_EQ(seen.size(), 2u);

  // Not the application's loop: its own goes on, and takes what is left.
  EXPECT_FALSE(Application.Terminated());
  Application.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<WPARAM>{1, 2, 3}));
}

TEST_F(UiTest, TheFocusTrackerForgetsHiddenControlsAndFindsTheUsableDefaultButton) {
  TEdit edit(Form);
  TButton ok(Form), cancel(Form);
  ok.SetDefault(true);
  cancel.SetCancel(true);
  EXPECT_EQ(Form.Focus().DefaultButton(), &ok);
  EXPECT_EQ(Form.Focus().CancelButton(), &cancel);
  EXPECT_EQ(GetWindowLongA(ok.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(GetWindowLongA(cancel.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  // A hidden or disabled button is no default and no cancel button; its frame goes.
  ok.Hide();
  cancel.SetEnabled(false);
  EXPECT_EQ(Form.Focus().DefaultButton(), nullptr);
  EXPECT_EQ(Form.Focus().CancelButton(), nullptr);
  EXPECT_EQ(GetWindowLongA(ok.Handle(), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);

  // The control to focus is forgotten once hidden, and stays so when shown again.
  Form.SetActiveControl(&edit);
  EXPECT_EQ(Form.ActiveControl(), &edit);
  edit.Hide();
  EXPECT_EQ(Form.ActiveControl(), nullptr);
  edit.Show();
  EXPECT_EQ(Form.ActiveControl(), nullptr);
  Form.SetActiveControl(&edit);
  {
    TEdit other(Form);
    Form.SetActiveControl(&other);
  }
  EXPECT_EQ(Form.ActiveControl(), nullptr);  // gone with its control, not dangling
}

// A form kept behind another: shown behind it although made after it (which puts a window on
// top), it shows only where the other does not, takes no activation from it, not even by a
// click, and as a tool window is no program of its own on the taskbar.
TEST_F(UiTest, AFormShownBehindAnotherStaysBehindItAndTakesNoActivation) {
  auto screenPixel = [](int x, int y) {
    TWindowDc screen(nullptr);
    return GetPixel(screen.Get(), x, y);
  };
  Form.SetColor(0x0000FF);
  Form.SetBounds(100, 100, 300, 200);
  Form.Show();
  Form.SetFocus();
  TForm behind("TUiTestBehind");
  behind.SetBorderStyle(TBorderStyle::bsNone);
  behind.SetNoActivate(true);
  behind.SetColor(0xFF0000);
  behind.SetBounds(0, 0, 640, 480);
  behind.ShowBehind(Form);
  Application.ProcessMessages();
  Form.Repaint();
  behind.Repaint();
  EXPECT_EQ(screenPixel(250, 200), 0x0000FFu);
  EXPECT_EQ(screenPixel(50, 50), 0xFF0000u);
  EXPECT_EQ(GetActiveWindow(), Form.Handle());
  const LONG style = GetWindowLongA(behind.Handle(), GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(style & WS_EX_APPWINDOW);
  EXPECT_EQ(GetWindow(behind.Handle(), GW_OWNER), nullptr);

  // A click on it, through the input queue as the mouse's.
  bool activated = false, released = false;
  behind.OnActivate = [&](TObject&) { activated = true; };
  behind.SetMessageHandler(WM_LBUTTONUP, [&](WPARAM, LPARAM) { released = true; });
  SetCursorPos(50, 50);
  INPUT clicks[2] = {};
  clicks[0].type = clicks[1].type = INPUT_MOUSE;
  clicks[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(SendInput(2, clicks, sizeof(INPUT)), 2u);
  // Until the release has arrived; a timer's messages end the wait should it never come.
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, nullptr);
  const DWORD start = GetTickCount();
  Application.MessagePump().RunUntil([&] { return released || GetTickCount() - start > 10000; });
  KillTimer(nullptr, timer);
  EXPECT_TRUE(released);
  EXPECT_FALSE(activated);
  EXPECT_EQ(GetActiveWindow(), Form.Handle());
  EXPECT_EQ(screenPixel(250, 200), 0x0000FFu);
}

}  // namespace

namespace {

// A tree that tells of its window's recreation.
class TRecreatedTree : public TTreeView {
 public:
  using TTreeView::TTreeView;
  std::vector<std::string> Calls;
  int Deleted = 0;

 protected:
  void Deletion(TTreeNode&) override { ++Deleted; }
  void DestroyWnd() override {
    Calls.push_back("destroy " + std::to_string(Count()));
    TTreeView::DestroyWnd();
  }
  void CreateWnd() override {
    Calls.push_back("create " + std::to_string(Count()));
    AddChild(nullptr, "again");
  }
};

TEST_F(UiTest, ATreeRecreatesItsWindowWithItsSettingsAndTellsWhatItHeld) {
  TImageList images;
  auto tree = std::make_unique<TRecreatedTree>(Form, 140);
  tree->SetBounds(5, 6, 100, 120);
  tree->SetImages(&images);
  tree->SetReadOnly(true);
  tree->SetIndent(23);
  TTreeNode& top = tree->AddChild(nullptr, "top");
  tree->AddChild(&top, "child");
  HWND old = tree->Handle();
  const LONG style = GetWindowLongA(old, GWL_STYLE);
  tree->RecreateWnd();
  EXPECT_FALSE(IsWindow(old));
  ASSERT_TRUE(IsWindow(tree->Handle()));
  EXPECT_EQ(GetDlgCtrlID(tree->Handle()), 140);
  EXPECT_EQ(TControl::FromHandle(tree->Handle()), tree.get());
  EXPECT_EQ(GetWindowLongA(tree->Handle(), GWL_STYLE), style);
  EXPECT_EQ(TreeView_GetImageList(tree->Handle(), TVSIL_NORMAL), images.Handle());
  EXPECT_EQ(TreeView_GetIndent(tree->Handle()), 23u);
  EXPECT_EQ(tree->Calls, (std::vector<std::string>{"destroy 2", "create 0"}));
  EXPECT_EQ(tree->Deleted, 2);
  ASSERT_EQ(tree->TopLevelNodes().size(), 1u);
  EXPECT_EQ(tree->TopLevelNodes()[0]->Text(), "again");
  tree->Clear();
  EXPECT_EQ(tree->Deleted, 3);
  tree.reset();
}

TEST_F(UiTest, WindowHooksSeeTheFormsMessagesFirstAndGoInAnyOrder) {
  std::vector<std::string> seen;
  Form.SetMessageHandler(WM_USER + 7, [&](WPARAM, LPARAM) { seen.push_back("form"); });
  const int first = Form.AddWindowHook([&](UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_USER + 7) return false;
    seen.push_back("first");
    result = 11;
    return wParam == 1;
  });
  const int second = Form.AddWindowHook([&](UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_USER + 7) seen.push_back("second");
    return false;
  });
  EXPECT_EQ(SendMessageA(Form.Handle(), WM_USER + 7, 1, 0), 11);
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "first"}));
  seen.clear();
  SendMessageA(Form.Handle(), WM_USER + 7, 0, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "first", "form"}));
  Form.RemoveWindowHook(first);
  seen.clear();
  SendMessageA(Form.Handle(), WM_USER + 7, 1, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"second", "form"}));
  Form.RemoveWindowHook(second);
  seen.clear();
  SendMessageA(Form.Handle(), WM_USER + 7, 1, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"form"}));
}

}  // namespace
