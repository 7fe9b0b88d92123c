// The moves between the setup window's pages on real windows: the main page's group with the
// labels of an earlier installation, one page's group replacing another's, the shared buttons
// bound afresh by each page, and the page the driver reads from the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/win32/PageSwitch.h"

namespace vantro {
namespace {

struct TPagesForm : ui::TForm {
  TPagesForm() : ui::TForm("TPageSwitchTestForm") {
    MainPage.PreviousInstallLabels.push_back(std::make_unique<ui::TLabel>(*this));
    MainPage.PreviousInstallLabels.push_back(std::make_unique<ui::TLabel>(*this));
    for (ui::TControl* control :
         {static_cast<ui::TControl*>(&Back), static_cast<ui::TControl*>(&Proceed),
          static_cast<ui::TControl*>(&Abort), static_cast<ui::TControl*>(&Memo),
          static_cast<ui::TControl*>(&Print), static_cast<ui::TControl*>(&Yes)})
      control->Hide();
  }
  std::vector<ui::TControl*> MainGroup() {
    std::vector<ui::TControl*> group{&Install, &Readme, &Components, &Advanced, &Exit, &Hint};
    for (const auto& label : MainPage.PreviousInstallLabels) group.push_back(label.get());
    return group;
  }
  TSetupPage PublishedPage() const {
    const auto value = reinterpret_cast<uintptr_t>(GetPropA(Handle(), ids::PageProperty));
    EXPECT_NE(value, 0u) << "no page published";
    return static_cast<TSetupPage>(value - 1);
  }

  ui::TButton Install{*this}, Readme{*this}, Components{*this}, Advanced{*this}, Exit{*this};
  ui::TLabel Hint{*this};
  ui::TButton Back{*this}, Proceed{*this}, Abort{*this};
  ui::TMemo Memo{*this};
  ui::TButton Print{*this}, Yes{*this};
  TMainPage MainPage{*this};
  TPageSwitch Pages{*this, MainPage, {&Install, &Readme, &Components, &Advanced, &Exit},
                    Hint,  Back,     Proceed,
                    Abort};
};

bool AllVisible(const std::vector<ui::TControl*>& controls, bool visible) {
  for (ui::TControl* control : controls)
    if (control->Visible() != visible) return false;
  return true;
}

TEST(PageSwitch, PagesReplaceEachOthersGroupAndReturnToTheWholeMainPage) {
  TPagesForm form;
  std::vector<std::string> clicks;
  form.Pages.ShowMainPage();
  EXPECT_EQ(form.PublishedPage(), TSetupPage::Main);

  form.Pages.HideMainPage();
  EXPECT_TRUE(AllVisible(form.MainGroup(), false));
  form.Pages.EnterPage(TSetupPage::Readme, {&form.Memo, &form.Print}, &form.Memo);
  form.Pages.ShowBack([&](ui::TObject&) { clicks.push_back("readme back"); });
  EXPECT_TRUE(AllVisible({&form.Memo, &form.Print, &form.Back}, true));
  EXPECT_FALSE(form.Yes.Visible());
  EXPECT_EQ(form.Pages.Current(), TSetupPage::Readme);
  EXPECT_EQ(form.PublishedPage(), TSetupPage::Readme);
  form.Back.Click();

  // A page entered from another hides the other's group, keeps the controls both show, and
  // rebinds the shared buttons: the earlier page's back operation is gone.
  form.Pages.EnterPage(TSetupPage::License, {&form.Yes, &form.Memo});
  form.Pages.ShowBack([&](ui::TObject&) { clicks.push_back("licence back"); });
  form.Pages.ShowProceed([&](ui::TObject&) { clicks.push_back("licence proceed"); });
  form.Pages.ShowAbort();
  EXPECT_FALSE(form.Print.Visible());
  EXPECT_TRUE(AllVisible({&form.Yes, &form.Memo, &form.Back, &form.Proceed, &form.Abort}, true));
  EXPECT_TRUE(AllVisible(form.MainGroup(), false));
  form.Back.Click();
  form.Proceed.Click();
  EXPECT_EQ(clicks, (std::vector<std::string>{"readme back", "licence back", "licence proceed"}));

  form.Pages.ReturnToMainPage();
  EXPECT_TRUE(AllVisible(form.MainGroup(), true));
  EXPECT_TRUE(AllVisible(
      {&form.Yes, &form.Memo, &form.Print, &form.Back, &form.Proceed, &form.Abort}, false));
  EXPECT_EQ(form.PublishedPage(), TSetupPage::Main);
}

TEST(PageSwitch, TheRunIsEnteredWithNoGroupOfItsOwn) {
  TPagesForm form;
  form.Pages.HideMainPage();
  form.Pages.EnterPage(TSetupPage::License, {&form.Memo, &form.Yes});
  form.Pages.ShowBack([](ui::TObject&) {});
  form.Pages.LeavePage();
  EXPECT_EQ(form.PublishedPage(), TSetupPage::License);
  form.Pages.HidePageButtons();
  form.Pages.EnterPage(TSetupPage::Installation, {});
  EXPECT_TRUE(AllVisible({&form.Memo, &form.Yes, &form.Back}, false));
  EXPECT_TRUE(AllVisible(form.MainGroup(), false));
  EXPECT_EQ(form.PublishedPage(), TSetupPage::Installation);
}

TEST(PageSwitch, LeavingForTheNextStepHidesWhatIsOn) {
  // From the main page: its group goes, the shared buttons are left alone.
  TPagesForm form;
  form.Pages.ShowMainPage();
  form.Abort.Show();
  form.Pages.LeaveCurrentPage();
  EXPECT_TRUE(AllVisible(form.MainGroup(), false));
  EXPECT_TRUE(form.Abort.Visible());

  // From a page: its group and the shared buttons go; the main page stays hidden.
  form.Pages.EnterPage(TSetupPage::Components, {&form.Memo});
  form.Pages.ShowBack([](ui::TObject&) {});
  form.Pages.ShowProceed([](ui::TObject&) {});
  form.Pages.LeaveCurrentPage();
  EXPECT_TRUE(AllVisible({&form.Memo, &form.Back, &form.Proceed, &form.Abort}, false));
  EXPECT_TRUE(AllVisible(form.MainGroup(), false));
  EXPECT_EQ(form.PublishedPage(), TSetupPage::Components);
}

}  // namespace
}  // namespace vantro
