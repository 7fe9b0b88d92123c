#include "pages/win32/LicensePage.h"

#include <windows.h>
// shellapi.h builds on the types windows.h declares.
#include <shellapi.h>

#include "package/PackageFormat.h"
#include "shared/AnsiText.h"
#include "shared/PathText.h"

namespace vantro {

bool TLicensePage::HasLicense() const {
  return Extraction.ExtractedSupportFile(TSupportFile::License) != nullptr;
}

void TLicensePage::ShowReadme() {
  const std::string* readme = Extraction.ExtractedSupportFile(TSupportFile::Readme);
  if (!readme) return;
  const std::string& path = *readme;
  const std::string extension = AnsiLowerCase(ExtractFileExt(path));
  if (extension != ".rtf" && extension != ".txt") {
    // The shell's own viewer, in its own window; if there is none, nothing is said.
    ShellExecuteA(Host.Form.Handle(), "open", path.c_str(), nullptr, nullptr, SW_SHOWMAXIMIZED);
    return;
  }
  // Read before the main page goes: a readme that has gone from the temporary folder leaves the
  // user on the main page, with the error.
  Controls.MemoLicense.LoadFromFile(path);
  Host.Pages.HideMainPage();
  Host.Pages.EnterPage(TSetupPage::Readme, {&Controls.MemoLicense, &Controls.BtnPrint},
                       &Controls.MemoLicense);
  Host.Pages.ShowBack(ui::Bind(this, &TLicensePage::ReadmeBack));
}

void TLicensePage::ReadmeBack(ui::TObject&) { Host.Pages.ReturnToMainPage(); }

void TLicensePage::ShowLicensePage() {
  const std::string* license = Extraction.ExtractedSupportFile(TSupportFile::License);
  if (!license) {
    Host.Pages.LeaveCurrentPage();
    Host.Steps.EnterStep(TSetupStep::Identity);
    return;
  }
  // Read afresh on every entry (the readme may be on display), and before the page that is on
  // goes, so that a licence that has gone leaves that page as it was, with the error.
  Controls.MemoLicense.LoadFromFile(*license);
  Controls.LabelLicense.SetCaption(Texts.Text(UITextLicenseLabel));
  Controls.BtnLicenseYes.SetCaption(Texts.Text(UITextLicenseYes));
  Controls.BtnLicenseNo.SetCaption(Texts.Text(UITextLicenseNo));
  Host.Pages.HideMainPage();
  Host.Pages.HidePageButtons();
  Host.Pages.EnterPage(TSetupPage::License,
                       {&Controls.LabelLicense, &Controls.BtnLicenseYes, &Controls.BtnLicenseNo,
                        &Controls.MemoLicense, &Controls.BtnPrint},
                       &Controls.MemoLicense);
  Host.Pages.ShowBack(ui::Bind(this, &TLicensePage::LicenseBack));
}

void TLicensePage::LicenseAccepted() {
  Host.Pages.LeavePage();
  Host.Steps.EnterStep(TSetupStep::Identity);
}

void TLicensePage::LicenseBack(ui::TObject&) { Host.Pages.ReturnToMainPage(); }

void TLicensePage::PrintText() {
  // The errors reach the error box; the page stays.
  PrintPlainText(Printer, Controls.MemoLicense.Text());
}

}  // namespace vantro
