// The component gallery: one of every control of the class library on a form the size of the
// setup window, over the same painted gradient, wired so that the end-to-end tests can click,
// type, toggle, hover and answer through the driver.
#include <windows.h>

#include <map>
#include <string>

#include "GalleryIds.h"
#include "controls/win32/DirSel.h"
#include "controls/win32/DirTree.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

using namespace vantro::ui;
namespace ids = vantro::gallery;

namespace {

const std::string kFiles = GALLERY_FILES;

// A small modal dialog: an edit with OK and Cancel.
class TFormDialog : public TForm {
 public:
  TFormDialog() : TForm("TFormDialog") {
    SetBorderStyle(TBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(240, 96);
    SetCaption("Gallery dialog");
    EditValue.SetBounds(7, 7, 226, 21);
    EditValue.SetMaxLength(40);
    BtnOK.SetBounds(52, 64, 88, 25);
    BtnOK.SetCaption("OK");
    BtnOK.SetDefault(true);
    BtnOK.SetModalResult(mrOk);
    BtnCancel.SetBounds(146, 64, 88, 25);
    BtnCancel.SetCaption("Cancel");
    BtnCancel.SetCancel(true);
    BtnCancel.SetModalResult(mrCancel);
    SetActiveControl(&EditValue);
  }
  TEdit EditValue{*this, ids::EditValue};
  TButton BtnOK{*this, ids::BtnOK};
  TButton BtnCancel{*this, ids::BtnCancel};
};

class TFormGallery : public TForm {
 public:
  TFormGallery() : TForm("TFormGallery") {
    SetBorderStyle(TBorderStyle::bsSingle);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(511, 302);
    SetCaption("Vantro gallery");
    OnCreate = Bind(this, &TFormGallery::FormCreate);
    OnPaint = Bind(this, &TFormGallery::FormPaint);
  }

  TLabel LabelTitle{*this, ids::LabelTitle};
  TLabel LabelLink{*this, ids::LabelLink};
  int LinkClicks = 0;
  TImage ImageIcon{*this, ids::ImageIcon};
  TLabel LabelCentred{*this, ids::LabelCentred};
  TLabel LabelName{*this, ids::LabelName};
  TEdit EditName{*this, ids::EditName};
  TLabel LabelEcho{*this, ids::LabelEcho};
  TMemo MemoNotes{*this, ids::MemoNotes, TScrollStyle::ssVertical};
  TRichEdit RichText{*this, ids::RichText};
  TTreeView TreeGallery{*this, ids::TreeGallery};
  TLabel LabelHint{*this, ids::LabelHint};
  TCheckBox CheckDetail{*this, ids::CheckDetail};
  TCheckBox CheckDisabled{*this, ids::CheckDisabled};
  TGauge GaugeProgress{*this, ids::GaugeProgress};
  TButton BtnDialog{*this, ids::BtnDialog};
  TLabel LabelStatus{*this, ids::LabelStatus};
  TButton BtnAsk{*this, ids::BtnAsk};
  TBitBtn BtnStep{*this, ids::BtnStep};
  TButton BtnFail{*this, ids::BtnFail};
  TButton BtnQuiet{*this, ids::BtnQuiet};
  TButton BtnExit{*this, ids::BtnExit};
  TLabel LabelShadow{*this, ids::LabelShadow};
  TLabel LabelShadowed{*this, ids::LabelShadowed};
  TImageList ImagesComponents;
  TImageList ImagesCheck;
  TFormDialog* Dialog = nullptr;

 private:
  static TLabel& Transparent(TLabel& label) {
    label.SetTransparent(true);
    return label;
  }

  void FormCreate(TObject&) {
    Transparent(LabelTitle).SetBounds(7, 7, 0, 0);
    LabelTitle.SetCaption("Component gallery of ");
    Transparent(LabelLink).SetBounds(LabelTitle.Right(), 7, 0, 0);
    LabelLink.SetCaption("Bexlow Vantro");
    LabelLink.Font().SetColor(clBlue);
    LabelLink.Font().SetStyle(fsUnderline);
    LabelLink.SetCursor(TCursor::crHandPoint);
    LabelLink.SetHint("Bexlow Vantro\r\nhttp://vantro.example/");
    LabelLink.OnMouseEnter = [this](TObject&) { LabelLink.Font().SetColor(0x800080); };
    LabelLink.OnMouseLeave = [this](TObject&) { LabelLink.Font().SetColor(clBlue); };
    LabelLink.OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int, int) {
      LabelLink.Font().SetColor(clRed);
    };
    LabelLink.OnClick = [this](TObject&) {
      LabelStatus.SetCaption("Link clicked (" + std::to_string(++LinkClicks) + ")");
    };

    ImageIcon.SetBounds(473, 7, 32, 32);
    ImageIcon.SetTransparent(true);
    ImageIcon.SetAutoSize(true);
    ImageIcon.LoadFromFile(kFiles + "\\Sample.ico");
    SetIcon(ImageIcon.Picture());

    Transparent(LabelCentred).SetAutoSize(false);
    LabelCentred.SetBounds(7, 26, 460, 15);
    LabelCentred.SetAlignment(TAlignment::taCenter);
    LabelCentred.SetCaption("Centred, fixed size & transparent (no access key)");
    LabelCentred.SetShowAccelChar(false);

    EditName.SetBounds(60, 47, 190, 21);
    EditName.SetMaxLength(20);
    EditName.SetHint("Type a name (at most 20 characters)");
    EditName.OnChange = [this](TObject&) { LabelEcho.SetCaption("Echo: " + EditName.Text()); };
    Transparent(LabelName).SetCaption("&Name:");
    LabelName.SetBounds(EditName.Left() - LabelName.Width() - 7,
                        EditName.Bottom() - LabelName.Height() - 2, 0, 0);
    LabelName.SetFocusControl(&EditName);
    Transparent(LabelEcho).SetBounds(259, 51, 0, 0);
    LabelEcho.SetCaption("Echo: ");

    MemoNotes.SetBounds(7, 75, 243, 45);
    MemoNotes.SetReadOnly(true);
    MemoNotes.SetText("A read-only memo.\r\nEnter here clicks the default button.");
    MemoNotes.SetHint("Memo");

    RichText.SetBounds(259, 75, 246, 45);
    RichText.SetReadOnly(true);
    RichText.LoadFromFile(kFiles + "\\Sample.rtf");
    RichText.SetHint("Rich edit");

    ImagesComponents.AddResourceBitmap("IMAGESCOMPONENTS");
    ImagesCheck.AddResourceBitmap("IMAGESCHECK");
    TreeGallery.SetBounds(7, 126, 243, 110);
    TreeGallery.SetImages(&ImagesComponents);
    TreeGallery.SetStateImages(&ImagesCheck);
    TreeGallery.SetShowRoot(false);
    TreeGallery.SetReadOnly(true);
    TreeGallery.SetHideSelection(false);
    TreeGallery.SetHint("Click a check picture, or press Space");
    FillTree();
    TreeGallery.OnMouseDown = [this](TObject&, TMouseButton, TShiftState, int x, int y) {
      if (TreeGallery.GetHitTestInfoAt(x, y) & htOnStateIcon)
        if (TTreeNode* node = TreeGallery.GetNodeAt(x, y)) Toggle(*node);
    };
    TreeGallery.OnKeyDown = [this](TObject&, WORD& key, TShiftState) {
      if (key != VK_SPACE && key != VK_RETURN) return;
      if (TTreeNode* node = TreeGallery.Selected()) Toggle(*node);
      key = 0;
    };
    TreeGallery.OnChange = [this](TObject&, TTreeNode* node) {
      LabelStatus.SetCaption(node ? "Selected: " + node->Text() : "Selected: none");
    };

    Transparent(LabelHint).SetAutoSize(false);
    LabelHint.SetWordWrap(true);
    LabelHint.SetBounds(259, 126, 246, 60);
    LabelHint.SetCaption("Point at a control to see its hint here.");

    CheckDetail.SetBounds(259, 192, 120, 17);
    CheckDetail.SetCaption("&Details");
    CheckDetail.SetHint("Expands the whole tree");
    CheckDetail.OnClick = [this](TObject&) {
      TreeGallery.SetShowRoot(CheckDetail.Checked());
      for (TTreeNode* node : TreeGallery.TopLevelNodes())
        CheckDetail.Checked() ? node->Expand(true) : node->Collapse(true);
    };
    CheckDisabled.SetBounds(384, 192, 121, 17);
    CheckDisabled.SetCaption("Disabled");
    CheckDisabled.SetHint("A disabled control still has its hint");
    CheckDisabled.SetEnabled(false);

    GaugeProgress.SetBounds(259, 216, 180, 15);
    GaugeProgress.SetMaxValue(100);
    GaugeProgress.SetProgress(40);
    GaugeProgress.SetForeColor(clActiveCaption);
    GaugeProgress.SetBackColor(clWindow);
    BtnDialog.SetBounds(445, 211, 60, 25);
    BtnDialog.SetCaption("D&ialog...");
    BtnDialog.SetHint("Opens a modal dialog");
    BtnDialog.OnClick = [this](TObject&) {
      Dialog->EditValue.SetText("");
      const TModalResult result = Dialog->ShowModal();
      LabelStatus.SetCaption(result == mrOk ? "Dialog: OK, " + Dialog->EditValue.Text()
                                            : "Dialog: Cancel");
    };

    // A caption over its shadow: the upper label shows the lower one through its background.
    for (TLabel* label : {&LabelShadow, &LabelShadowed}) {
      Transparent(*label).SetCaption("Shadowed caption");
      label->Font().SetStyle(fsBold);
      label->Font().SetHeight(-16);
    }
    LabelShadow.Font().SetColor(clRed);
    LabelShadow.SetBounds(262, 243, 0, 0);
    LabelShadowed.Font().SetColor(clBlue);
    LabelShadowed.SetBounds(259, 240, 0, 0);

    Transparent(LabelStatus).SetBounds(7, 245, 0, 0);
    LabelStatus.SetCaption("Ready");

    BtnAsk.SetBounds(49, 266, 106, 29);
    BtnAsk.SetCaption("&Ask");
    BtnAsk.SetDefault(true);
    BtnAsk.SetHint("Asks a question\r\nin a message box");
    BtnAsk.OnClick = [this](TObject&) {
      const int answer = Application.MessageBox("Do you like it?", MB_YESNO | MB_ICONQUESTION);
      LabelStatus.SetCaption(answer == IDYES ? "Answer: Yes" : "Answer: No");
    };
    BtnStep.SetBounds(160, 266, 43, 29);
    BtnStep.LoadGlyphFromResource("PRINTER");
    BtnStep.SetHint("Advances the gauge, painting as it goes");
    BtnStep.OnClick = [this](TObject&) {
      // A long handler: no messages run, the controls paint at once.
      for (int step = 1; step <= 6; ++step) {
        GaugeProgress.AddProgress(10);
        LabelStatus.SetCaption("Step " + std::to_string(step));
        LabelStatus.Repaint();
        GaugeProgress.Repaint();
      }
      LabelStatus.SetCaption("Gauge at " + std::to_string(GaugeProgress.Progress()));
    };
    BtnFail.SetBounds(208, 266, 80, 29);
    BtnFail.SetCaption("&Fail");
    BtnFail.SetHint("Raises an error");
    BtnFail.OnClick = [](TObject&) { throw vantro::Exception("Something went wrong"); };
    BtnQuiet.SetBounds(293, 266, 80, 29);
    BtnQuiet.SetCaption("&Quiet");
    BtnQuiet.SetHint("Aborts silently");
    BtnQuiet.OnClick = [this](TObject&) {
      PostMessage(ids::MessagePosted);
      throw vantro::EAbort();
    };
    SetMessageHandler(ids::MessagePosted,
                      [this](WPARAM, LPARAM) { LabelStatus.SetCaption("Message arrived"); });
    BtnExit.SetBounds(399, 266, 106, 29);
    BtnExit.SetCaption("E&xit");
    BtnExit.SetCancel(true);
    BtnExit.SetHint("Ends the gallery");
    BtnExit.OnClick = [this](TObject&) { Close(); };

    SetTabOrder({&EditName, &MemoNotes, &RichText, &TreeGallery, &CheckDetail, &CheckDisabled,
                 &BtnDialog, &BtnAsk, &BtnStep, &BtnFail, &BtnQuiet, &BtnExit});
    SetActiveControl(&BtnAsk);
    Application.OnHint = [this](const std::string& hint) { LabelHint.SetCaption(hint); };
  }

  void FillTree() {
    TreeGallery.BeginUpdate();
    TTreeNode& program = TreeGallery.AddChild(nullptr, "Program files");
    program.SetStateIndex(2);
    TTreeNode& folder = TreeGallery.AddChild(&program, "Bin");
    folder.SetImageIndex(1);
    folder.SetSelectedIndex(2);
    TreeGallery.AddChild(&folder, "Gallery.exe").SetImageIndex(3);
    TTreeNode& link = TreeGallery.AddChild(&program, "Gallery shortcut");
    link.SetImageIndex(4);
    link.SetSelectedIndex(4);
    TTreeNode& help = TreeGallery.AddChild(nullptr, "Help");
    help.SetStateIndex(1);
    TreeGallery.AddChild(&help, "Web site").SetImageIndex(5);
    TreeGallery.AddChild(nullptr, "Required part").SetStateIndex(4);
    TreeGallery.AddChild(nullptr, "Removed part").SetStateIndex(5);
    TreeGallery.EndUpdate();
  }

  void Toggle(TTreeNode& node) {
    if (node.StateIndex() == 1 || node.StateIndex() == 2)
      node.SetStateIndex(node.StateIndex() == 1 ? 2 : 1);
  }

  void FormPaint(TObject&, TCanvas& canvas) {
    // A vertical gradient in bands of four rows, from the highlight to the shadow colour.
    const COLORREF top = ColorToRGB(clBtnHighlight), bottom = ColorToRGB(clBtnShadow);
    const int n = Height() / 4;
    if (n == 0) return;
    for (int i = 0; i < n; ++i) {
      auto mix = [&](int shift) {
        const int a = (top >> shift) & 0xFF, b = (bottom >> shift) & 0xFF;
        return static_cast<TColor>((a * (n - i) + b * i) / n) << shift;
      };
      canvas.BrushColor = mix(0) | mix(8) | mix(16);
      canvas.FillRect({0, 4 * i, ClientWidth() + 1, 4 * i + 5});
    }
  }
};

// The folder tree as a general component (every drive type, hidden folders, the share overlay,
// dropped files) with the reads of each folder below the start folder counted, and the folder
// dialog behind Browse.
class TFormFolders : public TForm {
 public:
  explicit TFormFolders(const std::string& start) : TForm("TFormFolders") {
    SetBorderStyle(TBorderStyle::bsSingle);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(460, 330);
    SetCaption("Vantro folders");
    StartPath = vantro::AnsiUpperCase(vantro::AddBackslash(start));

    DirTreeFolders.SetBounds(7, 7, 260, 316);
    DirTreeFolders.SetReadOnly(true);
    DirTreeFolders.SetShowShareOverlay(true);
    DirTreeFolders.SetAcceptDropFiles(true);
    if (!start.empty()) DirTreeFolders.SetInitialDirectory(start);
    DirTreeFolders.OnFindDir = Bind(this, &TFormFolders::FindDir);
    DirTreeFolders.OnChange = [this](TObject&, TTreeNode*) {
      LabelSelected.SetCaption("Selected: " + DirTreeFolders.SelectedPath());
    };
    DirTreeFolders.OnDropFiles = [this](TObject&, int, int, const std::string& folder,
                                        const std::vector<std::string>& files, TShiftState) {
      LabelChosen.SetCaption("Dropped " + std::to_string(files.size()) + " on " + folder);
    };

    LabelReads.SetAutoSize(false);
    LabelReads.SetWordWrap(true);
    LabelReads.SetBounds(274, 7, 179, 120);
    LabelSelected.SetAutoSize(false);
    LabelSelected.SetWordWrap(true);
    LabelSelected.SetBounds(274, 133, 179, 60);
    LabelChosen.SetAutoSize(false);
    LabelChosen.SetWordWrap(true);
    LabelChosen.SetBounds(274, 199, 179, 45);
    LabelChosen.SetCaption("Chosen: none yet");
    CheckHidden.SetBounds(274, 250, 179, 17);
    CheckHidden.SetCaption("Show &hidden and system");
    CheckHidden.SetChecked(true);
    CheckHidden.OnClick = [this](TObject&) {
      DirTreeFolders.SetDirTypes(CheckHidden.Checked() ? vantro::dtNormal | vantro::dtAll
                                                       : vantro::dtArchive | vantro::dtNormal);
    };
    BtnRefresh.SetBounds(274, 270, 88, 25);
    BtnRefresh.SetCaption("&Refresh");
    BtnRefresh.OnClick = [this](TObject&) {
      LabelRefresh.SetCaption(DirTreeFolders.RefreshDrives() ? "Drives changed"
                                                             : "Drives unchanged");
    };
    BtnBrowse.SetBounds(365, 270, 88, 25);
    BtnBrowse.SetCaption("&Browse...");
    BtnBrowse.SetDefault(true);
    BtnBrowse.OnClick = [this](TObject&) {
      const std::string folder = DirTreeFolders.SelectedPath();
      const auto chosen =
          vantro::FormDirSel().Execute("Choose a folder", folder == "?" ? "" : folder);
      LabelChosen.SetCaption(chosen ? "Chosen: " + *chosen : "Chosen: none");
    };
    LabelRefresh.SetBounds(274, 303, 0, 0);
    SetTabOrder({&DirTreeFolders, &CheckHidden, &BtnRefresh, &BtnBrowse});
    SetActiveControl(&DirTreeFolders);
    DirTreeFolders.Loaded();
    ShowReads();
  }

  vantro::TDirTree DirTreeFolders{*this, ids::DirTreeFolders};
  TLabel LabelReads{*this, ids::LabelReads};
  TLabel LabelSelected{*this, ids::LabelSelected};
  TLabel LabelChosen{*this, ids::LabelChosen};
  TCheckBox CheckHidden{*this, ids::CheckHidden};
  TButton BtnRefresh{*this, ids::BtnRefresh};
  TButton BtnBrowse{*this, ids::BtnBrowse};
  TLabel LabelRefresh{*this, ids::LabelRefresh};

 private:
  // Lists a folder through the file system as the tree itself would, counting the listings of
  // the folders below the start folder ("NAME\=count" each, in name order).
  void FindDir(TObject&, const std::string& path, vantro::TDirRec& rec, int& result, bool first) {
    if (first) {
      if (!StartPath.empty() && path.size() > StartPath.size() &&
          path.compare(0, StartPath.size(), StartPath) == 0) {
        ++Reads[path.substr(StartPath.size())];
        ShowReads();
      }
      rec.FindHandle = FindFirstFileA((path + "*.*").c_str(), &rec.FindData);
      result = rec.FindHandle == INVALID_HANDLE_VALUE ? 1 : 0;
    } else {
      result = FindNextFileA(rec.FindHandle, &rec.FindData) ? 0 : 1;
    }
    rec.Attr = rec.FindData.dwFileAttributes;
    rec.Name = rec.FindData.cFileName;
  }

  void ShowReads() {
    std::string text = "Reads:";
    for (const auto& [path, count] : Reads) text += " " + path + "=" + std::to_string(count);
    LabelReads.SetCaption(text);
  }

  std::string StartPath;
  std::map<std::string, int> Reads;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  Application.SetTitle("Gallery title");
  if (__argc >= 2 && std::string(__argv[1]) == "/folders") {
    Application.CreateForm<TFormFolders>(__argc >= 3 ? std::string(__argv[2]) : std::string());
    return Application.Run();
  }
  auto& gallery = Application.CreateForm<TFormGallery>();
  gallery.Dialog = &Application.CreateForm<TFormDialog>();
  return Application.Run();
}
