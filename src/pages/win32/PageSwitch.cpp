#include "pages/win32/PageSwitch.h"

#include <windows.h>

namespace vantro {

TPageSwitch::TPageSwitch(ui::TForm& form, TMainPage& mainPage,
                         std::array<ui::TButton*, 5> mainButtons, ui::TLabel& hint,
                         ui::TButton& back, ui::TButton& proceed, ui::TButton& abort)
    : Form(form),
      MainPage(mainPage),
      MainButtons(mainButtons),
      Hint(hint),
      Back(back),
      Proceed(proceed),
      Abort(abort) {}

void TPageSwitch::HideMainPage() {
  for (ui::TButton* button : MainButtons) button->Hide();
  Hint.Hide();
  for (const auto& label : MainPage.PreviousInstallLabels) label->Hide();
}

void TPageSwitch::ShowMainPage() {
  for (ui::TButton* button : MainButtons) button->Show();
  Hint.Show();
  for (const auto& label : MainPage.PreviousInstallLabels) label->Show();
  SetCurrent(TSetupPage::Main);
}

void TPageSwitch::EnterPage(TSetupPage page, std::initializer_list<ui::TControl*> controls,
                            ui::TControl* focus) {
  LeavePage();
  Shown.assign(controls);
  for (ui::TControl* control : Shown) control->Show();
  if (focus) Form.SetActiveControl(focus);
  SetCurrent(page);
}

void TPageSwitch::LeavePage() {
  for (ui::TControl* control : Shown) control->Hide();
  Shown.clear();
}

void TPageSwitch::ReturnToMainPage() {
  LeavePage();
  HidePageButtons();
  ShowMainPage();
}

void TPageSwitch::LeaveCurrentPage() {
  if (FCurrent == TSetupPage::Main) {
    HideMainPage();
    return;
  }
  LeavePage();
  HidePageButtons();
}

void TPageSwitch::ShowBack(ui::TNotifyEvent back) {
  Back.OnClick = std::move(back);
  Back.Show();
}

void TPageSwitch::ShowProceed(ui::TNotifyEvent proceed) {
  Proceed.OnClick = std::move(proceed);
  Proceed.Show();
}

void TPageSwitch::ShowAbort() { Abort.Show(); }

void TPageSwitch::HidePageButtons() {
  Back.Hide();
  Proceed.Hide();
  Abort.Hide();
}

void TPageSwitch::SetCurrent(TSetupPage page) {
  FCurrent = page;
  // The driver of the end-to-end tests reads the page from here.
  if (Form.Handle())
    SetPropA(Form.Handle(), ids::PageProperty,
             reinterpret_cast<HANDLE>(static_cast<uintptr_t>(page) + 1));
}

}  // namespace vantro
