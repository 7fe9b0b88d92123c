#include "app/SetupMain.h"

#include <windows.h>

#include "app/HandedSwitches.h"
#include "app/InstallRights.h"
#include "install/AccountedProgress.h"
#include "model/win32/EarlierInstallationSystem.h"
#include "model/win32/SystemFolderSource.h"
#include "package/UITextCheck.h"
#include "package/win32/FileOps.h"
#include "package/win32/VolumePrompt.h"
#include "pages/win32/PreviousInstall.h"
#include "shared/Exceptions.h"
#include "shared/Format.h"

namespace vantro {

namespace {

// Left edge of the header label, in line with the leftmost controls of DesignControls.
constexpr int kLeft = 7;

// The settings script's fields, read once: whoever uses one takes it by name.
TScriptFields ReadSettingsScript(const THeaderBlocks& header) {
  TSettingsScript script(header.Script);
  return ReadScriptFields(script, header.UseBackground != 0);
}

}  // namespace

TFormSetup::TFormSetup(std::string packagePath, TSetupExit& exitCode)
    : ui::TForm("TFormSetup"), PackagePath(std::move(packagePath)), ExitCode(exitCode) {
  ExitCode = TSetupExit::Left;
  DesignControls();
  ui::Application.OnHint = [this](const std::string& hint) { ShowApplicationHint(hint); };
  OnDestroy = ui::Bind(this, &TFormSetup::FormDestroy);
  OnPaint = ui::Bind(this, &TFormSetup::FormPaint);
}

TFormSetup::~TFormSetup() = default;

void TFormSetup::DesignControls() {
  SetBorderStyle(ui::TBorderStyle::bsSingle);
  SetPosition(ui::TPosition::poScreenCenter);
  SetClientSize(511, 302);
  Font().SetName("MS Sans Serif");
  Font().SetHeight(-11);

  ImageIconTop.SetBounds(473, 7, 32, 32);
  ImageIconTop.SetTransparent(true);
  ImageIconBottom.SetBounds(7, 265, 32, 32);
  ImageIconBottom.SetTransparent(true);

  LabelLicense.SetBounds(7, 247, 0, 0);
  LabelLicense.SetTransparent(true);
  LabelLicense.Hide();
  LabelIdentity.SetBounds(7, 70, 0, 0);
  LabelIdentity.SetTransparent(true);
  LabelHint.SetAutoSize(false);
  LabelHint.SetWordWrap(true);
  LabelHint.SetTransparent(true);
  LabelHint.SetBounds(259, 126, 246, 134);
  for (ui::TLabel* label : {&LabelDone, &LabelReboot}) {
    label->SetAutoSize(false);
    label->SetAlignment(ui::TAlignment::taCenter);
    label->SetTransparent(true);
    label->Hide();
  }
  LabelDone.SetBounds(7, 112, 498, 15);
  LabelReboot.SetBounds(7, 147, 498, 15);

  MemoLicense.SetBounds(7, 7, 498, 238);
  MemoLicense.SetReadOnly(true);
  MemoLicense.Hide();
  TreeComponents.SetBounds(7, 7, 498, 182);
  TreeComponents.SetReadOnly(true);
  TreeComponents.SetShowRoot(false);
  TreeComponents.SetIndent(19);
  LoadTreePictures();
  // On a screen of another scale the pictures made for it.
  OnDpiChanged = [this](ui::TObject&) { LoadTreePictures(); };
  TreeComponents.Hide();
  MemoComponent.SetBounds(7, 190, 498, 56);
  MemoComponent.SetReadOnly(true);
  MemoComponent.Hide();

  BtnInstall.SetBounds(49, 126, 200, 29);
  BtnInstall.SetDefault(true);
  BtnReadme.SetBounds(49, 161, 200, 29);
  BtnComponents.SetBounds(49, 196, 200, 29);
  BtnAdvanced.SetBounds(49, 231, 200, 29);
  BtnExit.SetBounds(49, 266, 200, 29);

  struct THidden {
    ui::TControl* Control;
    RECT Bounds;  // left, top, width, height
  };
  const THidden hidden[] = {
      {&BtnBack, {49, 266, 106, 29}},
      {&BtnPrint, {182, 266, 43, 29}},
      {&CheckComponentsDetail, {161, 273, 120, 17}},
      {&BtnLicenseYes, {252, 266, 120, 29}},
      {&BtnProceed, {287, 266, 106, 29}},
      {&BtnLicenseNo, {385, 266, 120, 29}},
      {&BtnAbort, {399, 266, 106, 29}},
      {&BtnDone, {196, 140, 120, 29}},
      {&BtnRebootNow, {129, 175, 120, 29}},
      {&BtnRebootLater, {262, 175, 120, 29}},
  };
  for (const THidden& control : hidden) {
    control.Control->SetBounds(control.Bounds.left, control.Bounds.top, control.Bounds.right,
                               control.Bounds.bottom);
    control.Control->Hide();
  }
  BtnPrint.LoadGlyphFromResource("PRINTER");
  BtnProceed.SetDefault(true);
  BtnDone.SetDefault(true);
  BtnRebootNow.SetDefault(true);
  BtnRebootLater.SetCancel(true);

  SetTabOrder({&BtnInstall, &BtnReadme, &BtnComponents, &BtnAdvanced, &BtnExit, &MemoLicense,
               &TreeComponents, &MemoComponent, &BtnBack, &BtnPrint, &BtnLicenseYes, &BtnLicenseNo,
               &CheckComponentsDetail, &BtnProceed, &BtnAbort, &BtnDone, &BtnRebootNow,
               &BtnRebootLater});

  for (ui::TButton* button : {&BtnExit, &BtnLicenseNo, &BtnAbort, &BtnRebootLater})
    button->OnClick = ui::Bind(this, &TFormSetup::BtnExitClick);
  BtnInstall.OnClick = ui::Bind(this, &TFormSetup::BtnInstallClick);
  BtnReadme.OnClick = ui::Bind(this, &TFormSetup::BtnReadmeClick);
  BtnComponents.OnClick = ui::Bind(this, &TFormSetup::BtnComponentsClick);
  BtnAdvanced.OnClick = ui::Bind(this, &TFormSetup::BtnAdvancedClick);
  CheckComponentsDetail.OnClick = ui::Bind(this, &TFormSetup::CheckComponentsDetailClick);
  BtnLicenseYes.OnClick = ui::Bind(this, &TFormSetup::BtnLicenseYesClick);
  BtnPrint.OnClick = ui::Bind(this, &TFormSetup::BtnPrintClick);
  InitSetupTextPrinter(TextPrinter);
  BtnDone.OnClick = ui::Bind(this, &TFormSetup::BtnDoneClick);
  BtnRebootNow.OnClick = ui::Bind(this, &TFormSetup::BtnRebootNowClick);
  SetMessageHandler(WM_CLOSESETUP, [this](WPARAM, LPARAM) { Close(); });
  SetMessageHandler(WM_RUNUNATTENDED, [this](WPARAM, LPARAM) { RunUnattended(); });
}

void TFormSetup::StartUp() {
  while (Step != TStartupStep::Running && Step != TStartupStep::Failed) {
    try {
      RunStartupStep(Step);
    } catch (const std::exception& error) {
      StartupError(error);
      return;
    }
    // A step may end the start-up on its own (the support DLL refusing the installation).
    if (Step == TStartupStep::Running || Step == TStartupStep::Failed || !Handle()) return;
    Step = NextStartupStep(Step);
  }
  if (!Switches.Unattended() || Step != TStartupStep::Running) return;
  if (!InstallAllowed) {
    Account.Line("Setup did not start: this user may not install software on this computer.");
    ExitCode = TSetupExit::NotStarted;
    ExitSetup();
  } else if (ExitCode == TSetupExit::Left) {
    // Neither refused by the support DLL nor ended by a wrong switch.
    PostMessage(WM_RUNUNATTENDED);
  }
}

void TFormSetup::RunStartupStep(TStartupStep step) {
  switch (step) {
    case TStartupStep::DetermineTempFolder:
      Package.Extraction.TempFolder = DetermineTempFolder();
      RestoreUserTempVariables();
      break;
    case TStartupStep::OpenPackage:
      Package.Reader.OpenPackage(PackagePath);
      break;
    case TStartupStep::ReadHeaderBlocks:
      Package.Header = ReadHeaderBlocks(Package.Reader);
      CheckUITexts(Package.UITexts());
      Package.Fields = ReadSettingsScript(Package.Header);
      if (Switches.Unattended()) {
        // Nobody can bring the volume: the run ends as Cancel would end it.
        Package.Reader.SetVolumePrompt(&Package.UITexts(), [this](const std::string& text) {
          Account.Line("Error: a volume is missing: " + OneLine(text));
          return false;
        });
      } else {
        Package.Reader.SetVolumePrompt(&Package.UITexts(), MessageBoxVolumePrompt(Handle()));
      }
      break;
    case TStartupStep::SetCaptions:
      SetCaptions();
      break;
    case TStartupStep::BuildMainPage:
      BuildMainPage();
      break;
    case TStartupStep::ReadAppFolders:
      ReadAppFolders();
      break;
    case TStartupStep::SetupBackground:
      SetupBackground();
      break;
    case TStartupStep::ShowWindow:
      // With /S the window is never shown; its pages are built all the same.
      if (Switches.Mode != TSetupMode::Silent) {
        Show();
        Repaint();
      }
      Pages.ShowMainPage();
      break;
    case TStartupStep::PrepareInstallation:
      PrepareInstallation();
      break;
    case TStartupStep::Running:
    case TStartupStep::Failed:
      break;
  }
}

TStartupStep TFormSetup::NextStartupStep(TStartupStep step) const {
  switch (step) {
    case TStartupStep::DetermineTempFolder:
      return TStartupStep::OpenPackage;
    case TStartupStep::OpenPackage:
      return TStartupStep::ReadHeaderBlocks;
    case TStartupStep::ReadHeaderBlocks:
      return TStartupStep::SetCaptions;
    case TStartupStep::SetCaptions:
      return TStartupStep::BuildMainPage;
    case TStartupStep::BuildMainPage:
      return TStartupStep::ReadAppFolders;
    case TStartupStep::ReadAppFolders:
      return Package.Header.UseBackground ? TStartupStep::SetupBackground
                                          : TStartupStep::ShowWindow;
    case TStartupStep::SetupBackground:
      return TStartupStep::ShowWindow;
    case TStartupStep::ShowWindow:
      // Without the right to install, the main page stays as it is and nothing is prepared.
      return InstallAllowed ? TStartupStep::PrepareInstallation : TStartupStep::Running;
    case TStartupStep::PrepareInstallation:
    case TStartupStep::Running:
      return TStartupStep::Running;
    case TStartupStep::Failed:
      break;
  }
  return TStartupStep::Failed;
}

void TFormSetup::SetCaptions() {
  const TUITexts& texts = Package.UITexts();
  BtnBack.SetCaption(texts.Text(UITextBackCaption));
  BtnProceed.SetCaption(texts.Text(UITextProceedCaption));
  BtnAbort.SetCaption(texts.Text(UITextAbortCaption));
  CheckComponentsDetail.SetCaption(texts.Text(UITextComponentsDetail));
}

void TFormSetup::BuildMainPage() {
  const TUITexts& texts = Package.UITexts();
  const TScriptFields& fields = Package.Fields;
  Identity = ReadProductIdentity(fields);
  Package.Extraction.PublisherLine = Identity.PublisherLine();

  int y = MainPage.AddHeaderLine(texts, Identity);
  const std::string caption = texts.Format(UITextCaption, Identity.ProductTitle());
  SetCaption(caption);
  ui::Application.SetTitle(caption);
  y = MainPage.AddDateLine(texts, Identity.ReleaseDate, y);
  y = MainPage.AddHeaderLabel(kLeft, y, fields.InfoLine).Bottom();

  BtnInstall.SetCaption(texts.Text(UITextInstallCaption));
  BtnInstall.SetHint(texts.Format(UITextInstallHint, Identity.ProductTitle()));
  BtnReadme.SetCaption(texts.Text(UITextReadmeCaption));
  BtnReadme.SetHint(texts.Text(UITextReadmeHint));
  BtnComponents.SetCaption(texts.Text(UITextComponentsCaption));
  BtnComponents.SetHint(texts.Text(UITextComponentsHint));
  BtnAdvanced.SetCaption(texts.Text(UITextAdvancedCaption));
  BtnAdvanced.SetHint(texts.Text(UITextAdvancedHint));
  BtnExit.SetCaption(texts.Text(UITextExitCaption));
  BtnExit.SetHint(texts.Text(UITextExitHint));
  BtnAbort.SetHint(texts.Text(UITextExitHint));

  // The support files lie in the package in the order of kSupportFiles; the background image
  // comes with the background's fields.
  TExtractor& extraction = Package.Extraction;
  for (const TSupportFileInfo& file : kSupportFiles)
    if (!file.BackgroundOnly && HoldsSupportFile(fields, file, false))
      extraction.ExtractSupportFile(file.Kind, fields.*file.ScriptField);
  if (const std::string* icon = extraction.ExtractedSupportFile(TSupportFile::Icon)) {
    ImageIconTop.LoadFromFile(*icon);
    ImageIconBottom.SetPicture(ImageIconTop.Picture());
    SetIcon(ImageIconTop.Picture());
  }
  if (!extraction.ExtractedSupportFile(TSupportFile::Readme)) BtnReadme.SetEnabled(false);

  CheckInstallRights();
  if (InstallAllowed) return;
  for (ui::TButton* button : {&BtnInstall, &BtnComponents, &BtnAdvanced}) button->SetEnabled(false);
  MainPage.AddNotAllowedLines(texts, y);
}

void TFormSetup::CheckInstallRights() {
  // The qualifier is needed: inside the class the plain name would find this member, which takes
  // no argument.
  InstallAllowed = vantro::CheckInstallRights(ProgramPath());
}

void TFormSetup::ReadAppFolders() {
  const TScriptFields& script = Package.Fields;
  const std::array<std::string, 3> fields = {script.AppFolder, script.AppCommonFolder,
                                             script.AppMenuFolder};
  const TUITexts& texts = Package.UITexts();
  const std::array<std::string, 3> captions = {texts.Text(UITextAppFolderName),
                                               texts.Text(UITextAppCommonFolderName),
                                               texts.Text(UITextAppMenuName)};
  Folders.ReadAppFolders(fields, captions);
}

void TFormSetup::SetupBackground() {
  for (const TSupportFileInfo& file : kSupportFiles)
    if (file.BackgroundOnly && HoldsSupportFile(Package.Fields, file, true))
      Package.Extraction.ExtractSupportFile(file.Kind, Package.Fields.*file.ScriptField);
  if (!FormBackground) return;
  FormBackground->Fill(Package.Header.BackgroundRecord,
                       Package.Extraction.ExtractedSupportFile(TSupportFile::BackImage),
                       Package.Fields.TopCaption, Package.Fields.BottomCaption);
}

void TFormSetup::PrepareInstallation() {
  if (PreparationDone) return;
  PreparationDone = true;
  LoadSupportDll();
  if (!SupportDll->AllowInstallation(Handle())) {
    // The program ends when the message loop sees it; nothing else is prepared.
    ExitCode = TSetupExit::NotStarted;
    PostMessage(WM_QUIT);
    return;
  }
  ShowBackground();
  Folders.System = DetermineSystemFolders(TWin32SystemFolderSource());
  GetDllFolders();
  Folders.ExpandSpecialFolders();
  IdentityPage.IdentityFlags = Package.Fields.IdentityFlags;
  ReadCatalog();
  ReadEarlierInstallation();
  GetComponentSelections();
  if (!ApplySwitches()) return;
  ComponentsPage.Tree.UpdateComponentStates();
  // The earlier installation may have moved folders that the component folders start with.
  Catalog.ReexpandComponentFolders(Folders);
  ComponentsPage.Tree.BuildComponentTree(true);
  ComponentsPage.Tree.BindTreeEvents(Package.UIText(UITextSpaceLine.Index),
                                     Folders.System.ProgramFilesFolder);
  if (TreeComponents.Count() == 0) BtnComponents.SetEnabled(false);
}

void TFormSetup::LoadSupportDll() {
  // The DLL learns how the setup runs, so that it shows no box of its own with /S. Set always:
  // a value from the user's environment must not stand.
  static constexpr const char* kModes[] = {"windowed", "passive", "silent"};
  SetEnvironmentVariableA("VANTRO_SETUP_MODE", kModes[static_cast<int>(Switches.Mode)]);
  // Its error boxes belong to the setup window, which takes no clicks while one is open; with
  // nobody at the screen they go to the account.
  SupportDll =
      std::make_unique<TSupportDll>([this](const std::string& caption, const std::string& text) {
        Account.Line("Error: " + caption + ": " + OneLine(text));
        if (!Switches.Unattended())
          MessageBoxA(Handle(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
      });
  // A file that does not load (no DLL, another architecture, a missing import) counts as no
  // support DLL: every routine is missing.
  if (const std::string* file = Package.Extraction.ExtractedSupportFile(TSupportFile::SupportDll))
    SupportDll->Load(*file);
}

void TFormSetup::ShowBackground() {
  // Only behind a setup window that is shown: with /S there is none, and no background either.
  if (FormBackground && Package.Header.UseBackground && Visible())
    FormBackground->ShowBehind(*this);
}

void TFormSetup::CloseBackground() {
  if (FormBackground) FormBackground->Close();
}

void TFormSetup::GetDllFolders() {
  Folders.DllSystemFolders = SupportDll->GetSystemFolders();
  Folders.AddInstallFolders(SupportDll->GetInstallFolders());
}

// Passes the number of support files extracted so far, so the steps that extract them must have
// run. A failed read is rethrown as EPackageError with the cause at the end, and StartUp treats it
// like any other failed step.
void TFormSetup::ReadCatalog() {
  try {
    Catalog.Read(Package.Reader, Package.Extraction.ExtractedPaths.size(), Folders);
  } catch (const std::exception& error) {
    throw EPackageError(
        "The setup package is damaged: the list of what it installs cannot be "
        "read.\r\r" +
        std::string(error.what()));
  }
  // Resets the run state from the catalog just read, before ReadEarlierInstallation is given both.
  RunState.Reset(Catalog);
}

void TFormSetup::ReadEarlierInstallation() {
  // The earlier installation's log carries its folders, selections and records forward, and
  // its release decides the lines above the main buttons.
  MainPage.PreviousInstallLabels = TakeOverEarlierInstallation(
      TWin32EarlierInstallationSystem(),
      {Identity.ProductName, Identity.ReleaseDate, Package.UITexts(), Folders.SpecialFolders,
       Catalog, RunState},
      *this, LabelIdentity.Top() - 7, {BtnInstall, BtnComponents, BtnExit});
}

// Asks the support DLL about each component in catalog order; without the routine the selections
// stay as they are. InstalledBefore is indexed like Catalog.Components, and at() throws if it is
// shorter, which would end the start-up.
void TFormSetup::GetComponentSelections() {
  if (!SupportDll->Has(TSupportRoutine::GetComponentSelection)) return;
  for (size_t i = 0; i < Catalog.Components.size(); ++i) {
    TComponentData& component = *Catalog.Components[i];
    SupportDll->GetComponentSelection(component.Name, component.Optional, component.Selected,
                                      RunState.InstalledBefore.at(i) != 0);
  }
}

void TFormSetup::StartupError(const std::exception& error) {
  Step = TStartupStep::Failed;
  ExitCode = TSetupExit::NotStarted;
  // The box is all the user sees: a window half built, or shown and then left empty, would only
  // stand behind it and, until the program ends, after it.
  CloseBackground();
  Hide();
  Account.Line(std::string("Setup did not start: ") + OneLine(error.what()));
  if (!Switches.Unattended()) ui::Application.ShowException(error);
  Close();
}

bool TFormSetup::ApplySwitches() {
  const std::string error = ApplySetupSwitches(Switches, Catalog, Folders);
  if (error.empty()) return true;
  SwitchError(error);
  return false;
}

void TFormSetup::SwitchError(const std::string& text) {
  Hide();
  Account.Line(text);
  ShowSwitchError(text, Switches.Mode);
  ExitCode = TSetupExit::BadArguments;
  // The program ends when the message loop sees it; nothing else is prepared.
  PostMessage(WM_QUIT);
}

void TFormSetup::RunUnattended() {
  Account.Line("Installing " + Identity.ProductName + " " + Identity.ProductVersion +
               (Switches.Mode == TSetupMode::Silent ? " with /S." : " with /PASSIVE."));
  if (const std::string error = IdentityPage.TakeUnattended(Switches.Fields); !error.empty()) {
    SwitchError(error);
    return;
  }
  // The licence is taken as accepted: giving /S or /PASSIVE says so (docs/setup-exe.md).
  InstallationRun();
}

void TFormSetup::ShowApplicationHint(const std::string& hint) { LabelHint.SetCaption(hint); }

void TFormSetup::LoadTreePictures() {
  ImagesComponents.Clear();
  ImagesComponents.AddResourceBitmap("IMAGESCOMPONENTS", PixelsPerInch());
  ImagesCheck.Clear();
  ImagesCheck.AddResourceBitmap("IMAGESCHECK", PixelsPerInch());
  TreeComponents.SetImages(&ImagesComponents);
  TreeComponents.SetStateImages(&ImagesCheck);
}

// Fills the window with horizontal bands four pixels high, running from the highlight colour at
// the top towards the shadow colour.
void TFormSetup::FormPaint(ui::TObject&, ui::TCanvas& canvas) {
  // On displays of 256 colours or fewer the plain window colour stays.
  if (!Package.Header.PaintGradient || ui::Screen.ColorDepth() <= 14) return;
  const COLORREF top = ui::ColorToRGB(ui::clBtnHighlight);
  const COLORREF bottom = ui::ColorToRGB(ui::clBtnShadow);
  // A height of 302 gives 75 bands, which cover rows 0 to 299; a height below 4 gives none.
  const int n = Height() / 4;
  if (n == 0) return;
  // Weighted mean of one colour channel in whole numbers. Band 0 is exactly the starting value;
  // with n = 75, from = 255 and to = 128, the last band gives (255 * 1 + 128 * 74) / 75 = 129,
  // just short of the end value.
  auto blend = [n](int from, int to, int i) { return (from * (n - i) + to * i) / n; };
  for (int i = 0; i < n; ++i) {
    canvas.BrushColor = RGB(blend(GetRValue(top), GetRValue(bottom), i),
                            blend(GetGValue(top), GetGValue(bottom), i),
                            blend(GetBValue(top), GetBValue(bottom), i));
    canvas.FillRect(RECT{0, 4 * i, Width(), 4 * i + 4});
  }
}

void TFormSetup::FormDestroy(ui::TObject&) {
  if (Destroyed) return;
  Destroyed = true;
  RemovePropA(Handle(), ids::PageProperty);
  CloseBackground();
  SupportDll.reset();  // so that its file can be deleted below
  Package.Reader.ClosePackage();
  Folders.SpecialFolders.Clear();
  Package.Extraction.DeleteExtractedFiles();
  DeleteAtRestart(ProgramPath(), Folders.System.WinInitPath);
}

}  // namespace vantro
