// How the setup window switches between its pages. A page is not a window of its own: it is a
// group of the window's controls, shown while the page is on and hidden when it is left, and an
// object on the page host (PageHost.h) whose operations it binds at run time to the shared
// BtnBack and BtnProceed. The main page is the group of the five main buttons, the hint label and
// the labels of an earlier installation.
//
// A page is entered with EnterPage, which hides the group of the page that was on (the main page
// is hidden by HideMainPage before, as it is not a group of this kind) and shows the new one;
// the page then binds and shows the shared buttons it uses with ShowBack, ShowProceed and
// ShowAbort. The installation run is entered the same way, with an empty group, as it shows
// only rows of its own. ReturnToMainPage leaves any page: its group and the shared buttons are
// hidden and the main page is shown. Pages that build rows of controls at run time (identity,
// advanced) may put them in their group, and destroy them only after the page has been left.
#pragma once

#include <array>
#include <initializer_list>
#include <vector>

#include "pages/ControlIds.h"
#include "pages/win32/MainPage.h"
#include "ui/Forms.h"
#include "ui/StdCtrls.h"

namespace vantro {

class TPageSwitch {
 public:
  // mainButtons: BtnInstall, BtnReadme, BtnComponents, BtnAdvanced and BtnExit, in this order.
  TPageSwitch(ui::TForm& form, TMainPage& mainPage, std::array<ui::TButton*, 5> mainButtons,
              ui::TLabel& hint, ui::TButton& back, ui::TButton& proceed, ui::TButton& abort);

  TSetupPage Current() const { return FCurrent; }

  // Hides the five main buttons in their order, then the hint label, then each label of the
  // earlier installation in list order.
  void HideMainPage();
  // Shows them again; the main page is then the current page.
  void ShowMainPage();

  // Hides the group of the page that is on, then shows this page's controls in order and makes
  // focus (when given) the window's active control.
  void EnterPage(TSetupPage page, std::initializer_list<ui::TControl*> controls,
                 ui::TControl* focus = nullptr);
  // Hides the current page's group, for a step that goes on to another page or to the run
  // (which enters TSetupPage::Installation with no controls of this kind).
  void LeavePage();
  // Leaves the current page for the main page: its group, BtnBack, BtnProceed and BtnAbort are
  // hidden, the main page is shown.
  void ReturnToMainPage();
  // Leaves what is on for a step that shows no page of this kind yet: the main page is hidden
  // (HideMainPage) when it is the current page; otherwise the current page's group, BtnBack,
  // BtnProceed and BtnAbort are.
  void LeaveCurrentPage();

  // The shared buttons. The page's operation is bound before the button shows; BtnAbort keeps
  // the window's exit action throughout.
  void ShowBack(ui::TNotifyEvent back);
  void ShowProceed(ui::TNotifyEvent proceed);
  void ShowAbort();
  void HidePageButtons();

 private:
  void SetCurrent(TSetupPage page);
  ui::TForm& Form;
  TMainPage& MainPage;
  std::array<ui::TButton*, 5> MainButtons;
  ui::TLabel& Hint;
  ui::TButton& Back;
  ui::TButton& Proceed;
  ui::TButton& Abort;
  TSetupPage FCurrent = TSetupPage::Main;
  std::vector<ui::TControl*> Shown;  // the current page's group
};

}  // namespace vantro
