// The readme page and the licence page, which share the memo that shows the text and the print
// button, and the licence step of the setup: entering the licence page from the main page, the
// components page or the identity page, or, when the package has no licence, going straight on as
// if it had been accepted.
#pragma once

#include "controls/win32/TxtPrint.h"
#include "package/UITexts.h"
#include "package/win32/Extraction.h"
#include "pages/win32/PageHost.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace vantro {

struct TLicensePageControls {
  ui::TRichEdit& MemoLicense;
  ui::TLabel& LabelLicense;
  ui::TButton& BtnLicenseYes;
  ui::TButton& BtnLicenseNo;
  ui::TBitBtn& BtnPrint;
};

class TLicensePage {
 public:
  // Everything must outlive the page; the readme and the licence are the extracted support files.
  TLicensePage(const TPageHost& host, TLicensePageControls controls, const TUITexts& texts,
               const TExtractor& extraction, TTextPrinter& printer)
      : Host(host), Controls(controls), Texts(texts), Extraction(extraction), Printer(printer) {}

  // The package has a licence, which the user must accept before the installation.
  bool HasLicense() const;

  // BtnReadme: a ".rtf" or ".txt" readme on the readme page, any other in the shell's viewer.
  void ShowReadme();
  void ReadmeBack(ui::TObject& sender);

  // The licence step from the page that is on (main, components or identity page): the licence
  // is read afresh and must be accepted again. A licence file that cannot be read raises before
  // anything on the window changes. Without a licence, the page that is on is left for the
  // identity step.
  void ShowLicensePage();
  // BtnLicenseYes: the licence page is left for the identity step.
  void LicenseAccepted();
  void LicenseBack(ui::TObject& sender);

  // BtnPrint: whatever the memo holds, readme or licence.
  void PrintText();

 private:
  const TPageHost& Host;
  TLicensePageControls Controls;
  const TUITexts& Texts;
  const TExtractor& Extraction;
  TTextPrinter& Printer;
};

}  // namespace vantro
