// The readme page and the licence page of the setup window, and the step after the licence.

#include <windows.h>
// shellapi.h builds on the types windows.h declares.
#include <shellapi.h>

#include "app/SetupMain.h"
#include "shared/AnsiText.h"
#include "shared/PathText.h"

namespace vantro {

void TFormSetup::BtnReadmeClick(ui::TObject&) {
  const std::string* readme = Package.Extraction.ExtractedSupportFile(TSupportFile::Readme);
  if (!readme) return;
  const std::string& path = *readme;
  const std::string extension = AnsiLowerCase(ExtractFileExt(path));
  if (extension != ".rtf" && extension != ".txt") {
    // The shell's own viewer, in its own window; if there is none, nothing is said.
    ShellExecuteA(Handle(), "open", path.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
    return;
  }
  // Read before the main page goes: a readme that has gone from the temporary folder leaves the
  // user on the main page, with the error.
  MemoLicense.LoadFromFile(path);
  Pages.HideMainPage();
  Pages.EnterPage(TSetupPage::Readme, {&MemoLicense, &BtnPrint}, &MemoLicense);
  Pages.ShowBack(ui::Bind(this, &TFormSetup::ReadmeBack));
}

void TFormSetup::ReadmeBack(ui::TObject&) { Pages.ReturnToMainPage(); }

void TFormSetup::BtnInstallClick(ui::TObject&) {
  if (HasLicense()) {
    ShowLicensePage();
    return;
  }
  Pages.HideMainPage();
  LicenseAccepted();
}

void TFormSetup::ShowLicensePage() {
  // Read afresh on every entry (the readme may be on display), and before the page that is on
  // goes, so that a licence that has gone leaves that page as it was, with the error.
  MemoLicense.LoadFromFile(*Package.Extraction.ExtractedSupportFile(TSupportFile::License));
  const TUITexts& texts = Package.UITexts();
  LabelLicense.SetCaption(texts.Text(UITextLicenseLabel));
  BtnLicenseYes.SetCaption(texts.Text(UITextLicenseYes));
  BtnLicenseNo.SetCaption(texts.Text(UITextLicenseNo));
  Pages.HideMainPage();
  Pages.HidePageButtons();
  Pages.EnterPage(TSetupPage::License,
                  {&LabelLicense, &BtnLicenseYes, &BtnLicenseNo, &MemoLicense, &BtnPrint},
                  &MemoLicense);
  Pages.ShowBack(ui::Bind(this, &TFormSetup::LicenseBack));
}

void TFormSetup::BtnLicenseYesClick(ui::TObject&) {
  Pages.LeavePage();
  LicenseAccepted();
}

void TFormSetup::LicenseBack(ui::TObject&) { Pages.ReturnToMainPage(); }

void TFormSetup::LicenseAccepted() {
  if (IdentityFlags != 0) {
    ShowIdentityPage();
    return;
  }
  BtnBack.Hide();
  InstallationRun();
}

void TFormSetup::BtnPrintClick(ui::TObject&) {
  // Whatever is on display, readme or licence; the errors reach the error box, the page stays.
  PrintPlainText(TextPrinter, MemoLicense.Text());
}

}  // namespace vantro
