// The setup window: one window whose controls are shown and hidden to form every page of the
// setup. Its state is held by a few cohesive objects: the package (reader, header blocks, the
// settings script's fields and the extracted files), the installation model, the support DLL,
// and the pages, each an object on the page host (pages/win32/PageHost.h) that the window
// provides: its shared buttons and labels, the page switch, and the moves from one step of the
// setup to the next. The window's click handlers forward to the pages.
#pragma once

#include <memory>
#include <string>

#include "controls/win32/TxtPrint.h"
#include "install/win32/SetupAccount.h"
#include "install/win32/ShellLink.h"
#include "model/Catalog.h"
#include "model/Folders.h"
#include "model/ProductIdentity.h"
#include "model/RunState.h"
#include "model/SetupSwitches.h"
#include "model/win32/SupportDll.h"
#include "package/HeaderBlocks.h"
#include "package/PackageFile.h"
#include "package/SettingsScript.h"
#include "package/win32/Extraction.h"
#include "package/win32/Win32FileSystem.h"
#include "pages/ControlIds.h"
#include "pages/win32/AdvancedPage.h"
#include "pages/win32/Background.h"
#include "pages/win32/CompletionPage.h"
#include "pages/win32/ComponentsPage.h"
#include "pages/win32/IdentityPage.h"
#include "pages/win32/LicensePage.h"
#include "pages/win32/MainPage.h"
#include "pages/win32/PageHost.h"
#include "pages/win32/PageSwitch.h"
#include "shared/SetupExit.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

// The private message that closes the setup window; every exit button posts it, so that its
// click handler has returned before the window goes.
inline constexpr UINT WM_CLOSESETUP = WM_USER + 1;
// The private message that starts an installation with nobody at the screen, once the start-up
// has handed over to the message loop.
inline constexpr UINT WM_RUNUNATTENDED = WM_USER + 2;

// The package as the setup reads it: the open file and its volumes, the header blocks, the
// settings script's fields, read once with the header blocks, and the files extracted from it.
struct TSetupPackage {
  TWin32FileSystem Files;
  TPackageReader Reader{Files};
  THeaderBlocks Header;
  TScriptFields Fields;
  TExtractor Extraction{Reader, Header.UITexts};

  const TUITexts& UITexts() const { return Header.UITexts; }
  const std::string& UIText(int n) const { return Header.UITexts.UIText(n); }
};

// The steps of the setup's start, in the order they run. A failure at any of them ends the
// start-up the same way: the window goes, the error box is all the user sees, the clean-up runs
// and the program ends.
enum class TStartupStep : uint8_t {
  // The window's create steps (FormCreate).
  DetermineTempFolder,  // the folder for extracted files
  OpenPackage,          // the package file and its header
  ReadHeaderBlocks,     // UI texts, settings script and its fields, flag bytes, background record
  SetCaptions,          // the captions of the shared page buttons
  // Its show steps (FormShow), while the window is still hidden.
  BuildMainPage,    // ends with the install-rights test
  ReadAppFolders,   // the application folder placeholders
  SetupBackground,  // only when the package uses the background
  ShowWindow,       // shown and painted at once
  // Only when installing is allowed.
  PrepareInstallation,
  // The message loop takes over, or the start-up has ended with an error.
  Running,
  Failed,
};

class TFormSetup : public ui::TForm, private TSetupSteps {
 public:
  // packagePath: the one command-line argument. exitCode, which must outlive the window, is kept
  // up to date with how the setup ends (the user leaving, until something else happens): the
  // program ends with it.
  TFormSetup(std::string packagePath, TSetupExit& exitCode);
  ~TFormSetup() override;

  // The controls of the window, with their fixed ids.
  ui::TImage ImageIconTop{*this, ids::ImageIconTop};
  ui::TImage ImageIconBottom{*this, ids::ImageIconBottom};
  ui::TLabel LabelLicense{*this, ids::LabelLicense};
  ui::TLabel LabelIdentity{*this, ids::LabelIdentity};
  ui::TLabel LabelHint{*this, ids::LabelHint};
  ui::TLabel LabelDone{*this, ids::LabelDone};
  ui::TLabel LabelReboot{*this, ids::LabelReboot};
  ui::TRichEdit MemoLicense{*this, ids::MemoLicense};
  ui::TTreeView TreeComponents{*this, ids::TreeComponents};
  ui::TMemo MemoComponent{*this, ids::MemoComponent};
  ui::TButton BtnInstall{*this, ids::BtnInstall};
  ui::TButton BtnReadme{*this, ids::BtnReadme};
  ui::TButton BtnComponents{*this, ids::BtnComponents};
  ui::TButton BtnAdvanced{*this, ids::BtnAdvanced};
  ui::TButton BtnExit{*this, ids::BtnExit};
  ui::TButton BtnBack{*this, ids::BtnBack};
  ui::TBitBtn BtnPrint{*this, ids::BtnPrint};
  ui::TCheckBox CheckComponentsDetail{*this, ids::CheckComponentsDetail};
  ui::TButton BtnLicenseYes{*this, ids::BtnLicenseYes};
  ui::TButton BtnProceed{*this, ids::BtnProceed};
  ui::TButton BtnLicenseNo{*this, ids::BtnLicenseNo};
  ui::TButton BtnAbort{*this, ids::BtnAbort};
  ui::TButton BtnDone{*this, ids::BtnDone};
  ui::TButton BtnRebootNow{*this, ids::BtnRebootNow};
  ui::TButton BtnRebootLater{*this, ids::BtnRebootLater};
  ui::TImageList ImagesComponents;
  ui::TImageList ImagesCheck;
  TTextPrinter TextPrinter;
  TShellLink ShellLink;

  // Runs the start-up steps from the current one on, up to the message loop. Called once by
  // the program entry, right after the window is made. After a failure the error has been
  // shown, the window is gone and the message loop ends at once.
  void StartUp();
  bool InstallAllowed = false;
  // The background window, which the program entry makes right after this window, before the
  // start-up; nullptr until then. Packages that use it fill it and show it behind this window;
  // every way out of the setup closes it.
  TFormBackground* FormBackground = nullptr;

  // The switches SETUP.EXE was given, and the account of the run that /LOG asks for; both set
  // before StartUp.
  TSetupSwitches Switches;
  TSetupAccount Account;

  // Event handlers. Those of the pages' buttons forward to the pages.
  void FormDestroy(ui::TObject& sender);
  // The components tree's pictures, made for the window's DPI.
  void LoadTreePictures();
  void FormPaint(ui::TObject& sender, ui::TCanvas& canvas);
  void ShowApplicationHint(const std::string& hint);
  void BtnExitClick(ui::TObject& sender);
  void BtnReadmeClick(ui::TObject& sender);
  void BtnInstallClick(ui::TObject& sender);
  void BtnLicenseYesClick(ui::TObject& sender);
  void BtnPrintClick(ui::TObject& sender);
  void BtnComponentsClick(ui::TObject& sender);
  void BtnAdvancedClick(ui::TObject& sender);
  void CheckComponentsDetailClick(ui::TObject& sender);
  void BtnDoneClick(ui::TObject& sender);
  void BtnRebootNowClick(ui::TObject& sender);

  // The installation run; the pages before it have hidden their controls and the shared page
  // buttons. Shows the progress rows, then the completion page, the restart page or the aborted
  // state.
  void InstallationRun();

  TSetupPackage Package;
  TMainPage MainPage{*this};
  // The moves between the pages, over the main page's group and the shared page buttons.
  TPageSwitch Pages{
      *this,     MainPage, {&BtnInstall, &BtnReadme, &BtnComponents, &BtnAdvanced, &BtnExit},
      LabelHint, BtnBack,  BtnProceed,
      BtnAbort};
  TProductIdentity Identity;
  TInstallFolders Folders;
  std::unique_ptr<TSupportDll> SupportDll;
  TCatalog Catalog;
  TRunState RunState;
  // The preparation has begun; it runs once.
  bool PreparationDone = false;
  // The log's path and what an earlier installation left for the run (its registry lines and
  // the paths it installed that still exist) are RunState's: LogPath, RegistryLog, ObsoleteFiles.
  // The last run put a failure to the user.
  bool ErrorsOccurred = false;

  // The layout cursor of the pages that build rows.
  TPageCursor PageCursor;
  // What the pages stand on.
  TPageHost Host{*this,         Pages,     BtnBack,    BtnProceed, BtnAbort,
                 LabelIdentity, LabelHint, PageCursor, *this};
  TLicensePage LicensePage{Host,
                           {MemoLicense, LabelLicense, BtnLicenseYes, BtnLicenseNo, BtnPrint},
                           Package.UITexts(),
                           Package.Extraction,
                           TextPrinter};
  TIdentityPage IdentityPage{Host, Package.UITexts(), Identity, SupportDll};
  TComponentsPage ComponentsPage{
      Host,
      {TreeComponents, MemoComponent, LabelLicense, CheckComponentsDetail},
      Catalog,
      RunState,
      Package.UITexts(),
      Folders,
      Package.Extraction.ExtractedNames};
  TAdvancedPage AdvancedPage{Host, ComponentsPage, Catalog, Folders, Package.UITexts()};
  TCompletionPage CompletionPage{
      Host,
      {LabelDone, LabelReboot, BtnDone, BtnRebootNow, BtnRebootLater},
      {Package.UITexts(), Catalog, Folders, RunState, Identity, SupportDll}};

 private:
  void DesignControls();
  // Runs one start-up step.
  void RunStartupStep(TStartupStep step);
  // The step that follows, skipping those that do not apply.
  TStartupStep NextStartupStep(TStartupStep step) const;
  void SetCaptions();
  void BuildMainPage();
  void CheckInstallRights();
  void ReadAppFolders();
  // Fills the background window from the background record and the script's background
  // fields, extracting its picture.
  void SetupBackground();
  // The preparation sequence, the start-up's last step when installing is allowed: builds the
  // whole installation model before the user can act. Ends early, with the quit message
  // posted, when the support DLL refuses the installation.
  void PrepareInstallation();
  void LoadSupportDll();
  // Shows the background window behind this one when the package uses it; closes it.
  void ShowBackground();
  void CloseBackground();
  void GetDllFolders();
  // The catalog's seven sections; a damaged one raises EPackageError saying so.
  void ReadCatalog();
  // Carries an earlier installation's folders, selections and records forward.
  void ReadEarlierInstallation();
  void GetComponentSelections();
  // Ends the start-up after a failed step: hides the window, shows the error and closes the
  // window, whose clean-up (FormDestroy) ends the program.
  void StartupError(const std::exception& error);
  // Puts the folders, components and file types the switches name into the model before the
  // pages are built from it. False when one is wrong: then the setup ends with BadArguments.
  bool ApplySwitches();
  // A switch the package cannot take: the account, the console or a box (never with /S), and
  // the window goes.
  void SwitchError(const std::string& text);
  // With nobody at the screen: the identity from the switches, then the run, then the end as
  // the switches say.
  void RunUnattended();

  // The steps of the setup that the pages hand over to.
  bool HasStep(TSetupStep step) const override;
  void EnterStep(TSetupStep step) override;
  void ExitSetup() override;

  std::string PackagePath;
  TSetupExit& ExitCode;
  TStartupStep Step = TStartupStep::DetermineTempFolder;
  bool Destroyed = false;
};

}  // namespace vantro
