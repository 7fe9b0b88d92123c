// The advanced pages as a user walks them: the folder page's rows with the folder dialog behind
// "...", the file types page's ticks and the components page's advanced flow with its detail
// view; a folder typed there is where the run installs, and only the ticked types are
// registered. Back loses what the page had not stored, and leads back to the main page also when
// a page had nothing to show.
#include <gtest/gtest.h>

#include <algorithm>

#include "E2E.h"
#include "SetupRun.h"
#include "controls/DirSelIds.h"
#include "pages/ControlIds.h"
#include "shared/SetupExit.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;
namespace dirsel = vantro::ids::dirsel;
using vantro::TSetupPage;

namespace {

const char* const kPackage = "C:\\Vantro Packages\\SETUP.PKG";
const char* const kDefaultApp = "C:\\Program Files\\Quill";
const char* const kDefaultMenu = "C:\\Quill Menu";

int PageOf(HWND window) {
  return static_cast<int>(reinterpret_cast<uintptr_t>(GetPropA(window, ids::PageProperty))) - 1;
}

// What a package offers on the advanced pages.
struct TOffer {
  bool Folders = true;
  bool FileTypes = true;
  std::string ManualName = "manual.txt";  // the file in the program folder's Docs
};

class AdvancedPagesTest : public testing::Test {
 protected:
  // Program (optional: quill.exe in the application folder, its Docs\manual.txt, a shortcut to
  // quill.exe and an Internet shortcut in the menu folder) and Core (fixed, core.dll). Without
  // folders everything goes below %PROGRAMFILES%\Quill NF.
  void Start(TOffer offer) {
    CreateDirectoryA("C:\\Vantro Packages", nullptr);
    TSampleCatalog catalog;
    auto& def = catalog.Def;
    def.Components = {{true, true, "Program", "The program itself.", {}},
                      {true, false, "Core", "Always there.", {}}};
    def.FileNames = {"quill.exe", offer.ManualName, "core.dll"};
    def.CompletionFlags = vantro::cfKeepPage;  // the done page stays until Done
    const std::string app = offer.Folders ? "%APPFOLDER%" : "%PROGRAMFILES%\\Quill NF";
    const std::string menu = offer.Folders ? "%APPMENU%" : "%PROGRAMFILES%\\Quill NF\\Menu";
    auto file = [](uint16_t number) {
      vantro::TFolderEntry entry;
      entry.FileNumber = number;
      return entry;
    };
    vantro::TFolderEntry link;
    link.Kind = vantro::TEntryKind::Shortcut;
    link.Target = 0;
    link.LinkName = "Quill";
    vantro::TFolderEntry url;
    url.Kind = vantro::TEntryKind::Url;
    url.URL = "https://example.org/quill";
    url.Name = "Quill on the web";
    def.Folders.resize(2);
    def.Folders[0].Folders = {{app, {{"Docs", {}, {file(1)}}}, {file(0)}}, {menu, {}, {link, url}}};
    def.Folders[1].Folders = {{app, {}, {file(2)}}};
    if (offer.FileTypes) {
      def.RegisterFileTypes = true;
      def.FileTypes = {{"Quill note", ".qnote", vantro::kNoFile, 0, {{"open", 0, "\"%1\""}}},
                       {"Quill sketch", ".qsketch", vantro::kNoFile, 0, {{"open", 0, "\"%1\""}}}};
    }
    vantroit::TPackageWriter writer = SampleWriter(catalog);
    if (offer.Folders) {
      writer.Script.AppFolder = kDefaultApp;
      writer.Script.AppMenuFolder = kDefaultMenu;
    }
    writer.Write(kPackage);
    Setup = StartSetup(kPackage);
    Window = WaitForSetupWindow(Setup);
    WindowText(Window);  // the preparation has ended
  }

  // Clicks a button and waits until the window shows the page and has handled the click.
  ::testing::AssertionResult ClickTo(int id, TSetupPage page) {
    Click(Window, id);
    if (!WaitUntil([&] { return PageOf(Window) == static_cast<int>(page); }))
      return ::testing::AssertionFailure() << "page " << PageOf(Window) << " " << SaveShot("adv");
    WindowText(Window);
    return ::testing::AssertionSuccess();
  }
  bool Shown(int id) const { return Control(Window, id).Visible; }
  // The run works inside the click's handler, making and destroying its rows: the done page is
  // waited for by what the system keeps of the button, without a message to the busy window.
  bool WaitForDone() const {
    if (!WaitUntil([&] { return IsWindowVisible(GetDlgItem(Window, ids::BtnDone)) != 0; }))
      return false;
    WindowText(Window);
    return true;
  }
  // The heading shows, with a caption.
  bool HeadingShown() const {
    const TControl heading = Control(Window, ids::LabelIdentity);
    return heading.Visible && !heading.Text.empty();
  }

  // The controls the page built at run time, top to bottom and left to right.
  std::vector<TControl> RunTime(const std::string& className) const {
    std::vector<TControl> found;
    for (const TControl& control : Controls(Window))
      if (control.Id >= ids::FirstRunTimeId && control.Id <= ids::LastRunTimeId &&
          control.Class == className && control.Visible)
        found.push_back(control);
    std::sort(found.begin(), found.end(), [](const TControl& a, const TControl& b) {
      return std::make_pair(a.Bounds.top, a.Bounds.left) <
             std::make_pair(b.Bounds.top, b.Bounds.left);
    });
    return found;
  }
  std::vector<std::string> EditTexts() const {
    std::vector<std::string> texts;
    for (const TControl& edit : RunTime("Edit")) texts.push_back(edit.Text);
    return texts;
  }
  // Replaces a row edit's text as the keyboard would.
  static void TypeInto(HWND window, const TControl& edit, const std::string& text) {
    // Backspace takes the whole text once it is selected.
    SendMessageA(edit.Handle, EM_SETSEL, 0, -1);
    Type(window, edit.Id, "\b" + text);
    ASSERT_TRUE(WaitFor(window, [&] { return Control(window, edit.Id).Text == text; }));
  }
  void TypeInto(const TControl& edit, const std::string& text) { TypeInto(Window, edit, text); }
  // The check boxes of the file types page: caption and tick.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> boxes;
    for (const TControl& box : RunTime("Button"))
      if (box.Text != "...")
        boxes.push_back(box.Text + (SendMessageA(box.Handle, BM_GETCHECK, 0, 0) ? " [x]" : " [ ]"));
    return boxes;
  }
  std::string TreeText() const {
    std::string text;
    for (const TTreeItem& item : TreeItems(Control(Window, ids::TreeComponents).Handle))
      text += (text.empty() ? "" : " ") + std::string(static_cast<size_t>(item.Level), '.') +
              item.Text + std::to_string(item.Image);
    return text;
  }

  TProcess Setup;
  HWND Window = nullptr;
};

TEST_F(AdvancedPagesTest, BackLeadsThroughThePagesShownAndEndsOnTheMainPage) {
  // Per offer: the pages Advanced and each Proceed lead through, ending on the components page;
  // Back walks them in reverse, and once more reaches the main page.
  struct TCase {
    TOffer Offer;
    std::vector<const char*> Pages;  // "folders", "types", before the components page
  };
  const TCase cases[] = {{{true, true}, {"folders", "types"}},
                         {{true, false}, {"folders"}},
                         {{false, true}, {"types"}},
                         {{false, false}, {}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string("folders ") + (c.Offer.Folders ? "yes" : "no") + ", file types " +
                 (c.Offer.FileTypes ? "yes" : "no"));
    Start(c.Offer);
    const auto expectPage = [&](const std::string& page) {
      EXPECT_EQ(RunTime("Edit").size(), page == "folders" ? 2u : 0u) << page;
      EXPECT_EQ(Boxes().size(), page == "types" ? 2u : 0u) << page;
      EXPECT_EQ(HeadingShown(), page == "types") << page;
      EXPECT_EQ(Shown(ids::TreeComponents), page == "components") << page;
      EXPECT_EQ(Shown(ids::CheckComponentsDetail), page == "components") << page;
    };
    ASSERT_TRUE(
        ClickTo(ids::BtnAdvanced, c.Pages.empty() ? TSetupPage::Components : TSetupPage::Advanced));
    for (size_t i = 0; i < c.Pages.size(); ++i) {
      expectPage(c.Pages[i]);
      ASSERT_TRUE(ClickTo(ids::BtnProceed,
                          i + 1 < c.Pages.size() ? TSetupPage::Advanced : TSetupPage::Components));
    }
    expectPage("components");
    // Every component, the fixed one too.
    EXPECT_EQ(TreeText(), "Program0 Core0");
    for (size_t i = c.Pages.size(); i-- > 0;) {
      ASSERT_TRUE(ClickTo(ids::BtnBack, TSetupPage::Advanced));
      expectPage(c.Pages[i]);
    }
    ASSERT_TRUE(ClickTo(ids::BtnBack, TSetupPage::Main));
    expectPage("main");
    EXPECT_TRUE(Shown(ids::BtnInstall));
    EXPECT_FALSE(Shown(ids::BtnBack));
    // The simple flow lists only the optional components again.
    ASSERT_TRUE(ClickTo(ids::BtnComponents, TSetupPage::Components));
    EXPECT_EQ(TreeText(), "Program0");
    EXPECT_FALSE(Shown(ids::CheckComponentsDetail));
    Click(Window, ids::BtnAbort);
    EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Left));
  }
}

TEST_F(AdvancedPagesTest, AFolderChosenAndTheTypesTickedThereAreWhatTheRunInstalls) {
  Start({});
  ASSERT_TRUE(ClickTo(ids::BtnAdvanced, TSetupPage::Advanced));
  // The rows: label right-aligned before an edit of 334 - 35 pixels from x 170, at the heading's
  // top, and "..." 35 wide one pixel right of it, as high as the edit.
  std::vector<TControl> edits = RunTime("Edit");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(EditTexts(), (std::vector<std::string>{kDefaultApp, kDefaultMenu}));
  std::vector<TControl> labels;
  for (const TControl& label : RunTime("Static"))
    if (label.Bounds.top >= edits[0].Bounds.top) labels.push_back(label);
  ASSERT_EQ(labels.size(), 2u);
  std::vector<TControl> dots;
  for (const TControl& button : RunTime("Button"))
    if (button.Text == "...") dots.push_back(button);
  ASSERT_EQ(dots.size(), 2u);
  const RECT heading = Control(Window, ids::LabelIdentity).Bounds;
  for (size_t i = 0; i < 2; ++i) {
    const RECT e = edits[i].Bounds, b = dots[i].Bounds, l = labels[i].Bounds;
    EXPECT_EQ(e.left, 170);
    EXPECT_EQ(e.right - e.left, 334 - 35);
    EXPECT_EQ(l.right, 170 - 7);
    EXPECT_EQ(b.left, e.right + 1);
    EXPECT_EQ(b.right - b.left, 35);
    EXPECT_EQ(b.top, e.top);
    EXPECT_EQ(b.bottom, e.bottom);
    EXPECT_EQ(SendMessageA(edits[i].Handle, EM_GETLIMITTEXT, 0, 0), 127);
  }
  EXPECT_EQ(edits[0].Bounds.top, heading.top);
  EXPECT_EQ(edits[1].Bounds.top, edits[0].Bounds.bottom + 7);
  EXPECT_EQ(labels[0].Text, "Program folder");
  EXPECT_EQ(labels[1].Text, "Program menu folder");
  SaveShot("AdvancedFolderPage");

  // Back loses what was typed; the page shows the stored paths again.
  TypeInto(edits[0], "C:\\Lost");
  ASSERT_TRUE(ClickTo(ids::BtnBack, TSetupPage::Main));
  ASSERT_TRUE(ClickTo(ids::BtnAdvanced, TSetupPage::Advanced));
  EXPECT_EQ(EditTexts(), (std::vector<std::string>{kDefaultApp, kDefaultMenu}));
  edits = RunTime("Edit");
  dots.clear();
  for (const TControl& button : RunTime("Button"))
    if (button.Text == "...") dots.push_back(button);

  // The dialog starts from the row's text as typed, not yet stored; Cancel leaves the row.
  TypeInto(edits[1], "C:\\Typed Menu");
  Click(Window, dots[1].Id);
  HWND dialog = Setup.WaitForWindow("TFormDirSel", "Program menu folder");
  EXPECT_EQ(Control(dialog, dirsel::Edit).Text, "C:\\Typed Menu");
  EXPECT_EQ(Control(dialog, dirsel::BtnOK).Text, "OK");
  Click(dialog, dirsel::BtnCancel);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  EXPECT_EQ(EditTexts(), (std::vector<std::string>{kDefaultApp, "C:\\Typed Menu"}));
  // OK puts the dialog's path, as it gives it with its closing "\", into the row.
  Click(Window, dots[0].Id);
  dialog = Setup.WaitForWindow("TFormDirSel", "Program folder");
  EXPECT_EQ(Control(dialog, dirsel::Edit).Text, kDefaultApp);
  TypeInto(dialog, Control(dialog, dirsel::Edit), "C:\\Chosen\\Quill\\");
  SaveShot("AdvancedFolderDialog");
  Click(dialog, dirsel::BtnOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(dialog); }));
  ASSERT_TRUE(WaitFor(Window, [&] { return EditTexts()[0] == "C:\\Chosen\\Quill\\"; }));

  // The file types page: ticked from the package, at x 28 below the heading.
  ASSERT_TRUE(ClickTo(ids::BtnProceed, TSetupPage::Advanced));
  EXPECT_EQ(ControlText(Window, ids::LabelIdentity), "File types to register:");
  const std::vector<std::string> offered = {".qnote -> Quill note (open) [x]",
                                            ".qsketch -> Quill sketch (open) [x]"};
  EXPECT_EQ(Boxes(), offered);
  std::vector<TControl> boxes = RunTime("Button");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Bounds.left, 28);
  EXPECT_EQ(boxes[0].Bounds.right - boxes[0].Bounds.left, 334);
  EXPECT_EQ(boxes[0].Bounds.top, heading.bottom + 7);
  // Ticks are lost by Back, and the folder page shows what Proceed stored: no trailing "\".
  Click(Window, boxes[1].Id);
  ASSERT_TRUE(WaitFor(Window, [&] { return Boxes()[1].ends_with("[ ]"); }));
  ASSERT_TRUE(ClickTo(ids::BtnBack, TSetupPage::Advanced));
  EXPECT_EQ(EditTexts(), (std::vector<std::string>{"C:\\Chosen\\Quill", "C:\\Typed Menu"}));
  ASSERT_TRUE(ClickTo(ids::BtnProceed, TSetupPage::Advanced));
  EXPECT_EQ(Boxes(), offered);
  boxes = RunTime("Button");
  Click(Window, boxes[1].Id);
  ASSERT_TRUE(WaitFor(Window, [&] { return Boxes()[1].ends_with("[ ]"); }));
  SaveShot("AdvancedFileTypesPage");

  // The components page with every component; the detail view lists what each holds, once.
  ASSERT_TRUE(ClickTo(ids::BtnProceed, TSetupPage::Components));
  EXPECT_FALSE(SendMessageA(Control(Window, ids::CheckComponentsDetail).Handle, BM_GETCHECK, 0, 0));
  EXPECT_EQ(Control(Window, ids::CheckComponentsDetail).Text, "Show &details");
  const std::string detail =
      "Program0 .C:\\Chosen\\Quill1 ..Docs1 ...manual.txt3 ..quill.exe3 .C:\\Typed Menu1 "
      "..quill.exe4 ..Quill on the web5 Core0 .C:\\Chosen\\Quill1 ..core.dll3";
  for (int round = 0; round < 2; ++round) {
    Click(Window, ids::CheckComponentsDetail);
    ASSERT_TRUE(WaitFor(Window, [&] { return TreeText() == detail; })) << TreeText();
    const std::vector<TTreeItem> items = TreeItems(Control(Window, ids::TreeComponents).Handle);
    EXPECT_TRUE(std::all_of(items.begin(), items.end(), [](const TTreeItem& item) {
      return item.Expanded || !item.HasChildren;
    }));
    if (round == 0) SaveShot("AdvancedComponentsDetail");
    Click(Window, ids::CheckComponentsDetail);
    ASSERT_TRUE(WaitFor(Window, [&] {
      return !TreeItems(Control(Window, ids::TreeComponents).Handle)[0].Expanded;
    }));
    EXPECT_EQ(TreeText(), detail);  // collapsed, the nodes kept
  }
  // Space on a detail node changes nothing; on the fixed component neither.
  const HWND tree = Control(Window, ids::TreeComponents).Handle;
  SelectTreeItem(tree, TreeItem(tree, "Docs").Handle);
  PressKeys(tree, {VK_SPACE});
  SelectTreeItem(tree, TreeItem(tree, "Core").Handle);
  PressKeys(tree, {VK_SPACE});
  WindowText(Window);
  EXPECT_EQ(TreeItem(tree, "Program").StateImage, 2);
  EXPECT_EQ(TreeItem(tree, "Core").StateImage, 4);

  // Without a licence or identity, Proceed installs.
  Click(Window, ids::BtnProceed);
  ASSERT_TRUE(WaitForDone()) << SaveShot("adv-no-done");
  const std::string app = "C:\\Chosen\\Quill";
  for (const char* name : {"\\quill.exe", "\\Docs\\manual.txt", "\\core.dll", "\\Vantro.log"})
    EXPECT_TRUE(FileExists(app + name)) << name;
  EXPECT_FALSE(FileExists(std::string(kDefaultApp) + "\\quill.exe"));
  EXPECT_TRUE(FileExists("C:\\Typed Menu\\quill.lnk"));
  EXPECT_TRUE(FileExists("C:\\Typed Menu\\Quill on the web.url"));
  // The log is found under the chosen folder, and names it in its folder block, never with a
  // doubled "\".
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", "Quill"),
            app + "\\Vantro.log");
  const std::string log = ReadWholeFile(app + "\\Vantro.log");
  EXPECT_NE(log.find("\r\n" + app + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(app + "\\Docs\\manual.txt\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\\\\"), std::string::npos) << log;
  // Exactly the ticked type is registered and has its record.
  EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, ".qnote"));
  EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, ".qsketch"));
  EXPECT_NE(log.find("\r\n.qnote\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find(".qsketch"), std::string::npos) << log;
  const std::string command = StringValue(HKEY_CLASSES_ROOT, "qnotefile\\shell\\open\\command", "");
  EXPECT_NE(command.find(app + "\\quill.exe"), std::string::npos) << command;
  Click(Window, ids::BtnDone);
  Setup.WaitForExit();
}

TEST_F(AdvancedPagesTest, AFolderThatIsNotAFullPathIsRefusedNamingItsRow) {
  Start({true, false});
  ASSERT_TRUE(ClickTo(ids::BtnAdvanced, TSetupPage::Advanced));
  const std::vector<TControl> edits = RunTime("Edit");
  for (const char* text : {"", "Quill", "%NOWHERE%\\Quill"}) {
    SCOPED_TRACE(text);
    TypeInto(edits[0], text);
    Click(Window, ids::BtnProceed);
    const TMessageBox box = Setup.WaitForMessageBox();
    EXPECT_EQ(box.Caption, WindowText(Window));
    EXPECT_EQ(
        box.Text,
        "The folder \"Program folder\" needs a full path, such as C:\\Program Files\\Product.");
    Press(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box.Handle); }));
    WindowText(Window);
    EXPECT_EQ(PageOf(Window), static_cast<int>(TSetupPage::Advanced));
    EXPECT_EQ(EditTexts()[0], text);
  }
  // A placeholder typed is kept as typed and expanded where the folder is used.
  TypeInto(edits[0], "%PROGRAMFILES%\\Typed Quill");
  ASSERT_TRUE(ClickTo(ids::BtnProceed, TSetupPage::Components));
  ASSERT_TRUE(ClickTo(ids::BtnBack, TSetupPage::Advanced));
  EXPECT_EQ(EditTexts()[0], "%PROGRAMFILES%\\Typed Quill");
  ASSERT_TRUE(ClickTo(ids::BtnProceed, TSetupPage::Components));
  Click(Window, ids::BtnProceed);
  ASSERT_TRUE(WaitForDone()) << SaveShot("adv-typed-no-done");
  const std::string app = "C:\\Program Files\\Typed Quill";
  EXPECT_TRUE(FileExists(app + "\\quill.exe"));
  EXPECT_TRUE(FileExists(app + "\\Vantro.log"));
  EXPECT_EQ(StringValue(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", "Quill"),
            app + "\\Vantro.log");
  EXPECT_NE(ReadWholeFile(app + "\\Vantro.log").find("\r\n" + app + "\r\n"), std::string::npos);
  Click(Window, ids::BtnDone);
  Setup.WaitForExit();
}

TEST_F(AdvancedPagesTest, AFolderOnADriveThatIsNotThereStopsTheRunWithItsError) {
  Start({true, false});
  ASSERT_TRUE(ClickTo(ids::BtnAdvanced, TSetupPage::Advanced));
  ASSERT_EQ(GetDriveTypeA("Q:\\"), UINT(DRIVE_NO_ROOT_DIR));
  TypeInto(RunTime("Edit")[0], "Q:\\Nowhere\\Quill");
  ASSERT_TRUE(ClickTo(ids::BtnProceed, TSetupPage::Components));
  Click(Window, ids::BtnProceed);
  const TMessageBox box = Setup.WaitForMessageBox();
  EXPECT_NE(box.Text.find("Q:\\Nowhere"), std::string::npos) << box.Text;
  SaveShot("AdvancedMissingDrive");
  Press(box, box.Buttons.back());
  ASSERT_TRUE(WaitForDone()) << SaveShot("adv-missing-drive-no-done");
  // Nothing was written anywhere else instead: not in the package's default folder, not in the
  // folder Setup.exe started in.
  EXPECT_FALSE(FileExists(std::string(kDefaultApp) + "\\quill.exe"));
  EXPECT_FALSE(FileExists(PrefixTempFile("Vantro.log")));
  EXPECT_FALSE(FileExists("C:\\Vantro.log"));
  EXPECT_NE(StringValue(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", "Quill").rfind("(no ", 0),
            std::string::npos);
  Click(Window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Aborted));
}

TEST_F(AdvancedPagesTest, AFileWhosePathRunsPastMaxPathIsPutToTheUserByName) {
  // A folder of the edit's 127 characters and a manual of 140: its path holds 273 characters,
  // which no restart could create either.
  const std::string manual = std::string(136, 'm') + ".txt";
  Start({true, false, manual});
  ASSERT_TRUE(ClickTo(ids::BtnAdvanced, TSetupPage::Advanced));
  const std::string folder = "C:\\" + std::string(60, 'a') + "\\" + std::string(63, 'b');
  ASSERT_EQ(folder.size(), 127u);
  TypeInto(RunTime("Edit")[0], folder);
  ASSERT_TRUE(ClickTo(ids::BtnProceed, TSetupPage::Components));
  Click(Window, ids::BtnProceed);
  const TMessageBox box = Setup.WaitForMessageBox();
  EXPECT_NE(box.Text.find(manual), std::string::npos) << box.Text;
  Press(box, IDYES);
  ASSERT_TRUE(WaitForDone()) << SaveShot("adv-max-path-no-done");
  // No restart waits for it: the done page, not the restart page.
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(Window, ids::BtnRebootNow)));
  EXPECT_TRUE(FileExists(folder + "\\quill.exe"));
  EXPECT_EQ(FilesIn(folder + "\\Docs\\"), std::vector<std::string>{});
  Click(Window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::ErrorsOccurred));
}

}  // namespace
