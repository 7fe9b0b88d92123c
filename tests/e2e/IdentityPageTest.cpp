// The identity page with the test support DLL that has every routine: the rows of the wanted
// fields, rejection keeping the user on the page with what the DLL left in the buffers, Back and
// forth keeping the texts, and acceptance going on to the installation run.
#include <gtest/gtest.h>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;
using vantro::TSetupPage;

namespace {

int PageOf(HWND window) {
  return static_cast<int>(reinterpret_cast<uintptr_t>(GetPropA(window, ids::PageProperty))) - 1;
}

// The window says it shows the page, and the click that led there has been handled.
bool ReachesPage(HWND window, TSetupPage page) {
  if (!WaitUntil([&] { return PageOf(window) == static_cast<int>(page); })) return false;
  WindowText(window);
  return true;
}

class IdentityPageTest : public testing::Test {
 protected:
  void Start(uint8_t flags, bool license) {
    CreateDirectoryA("C:\\Vantro Packages", nullptr);
    vantroit::TPackageWriter writer = SampleWriter();
    writer.Script.IdentityFlags = flags;
    if (license) {
      writer.Script.LicenseFile = "license.txt";
      writer.SetSupportFile(vantroit::TSupportFileRole::License, "You may use it.");
    }
    writer.Script.SupportDllFile = "support.dll";
    writer.SetSupportFile(vantroit::TSupportFileRole::SupportDll,
                          ReadWholeFile(BuildFile("tests/fixtures/supportdll/FullSupport.dll")));
    writer.Write("C:\\Vantro Packages\\SETUP.PKG");
    Setup = StartSetup("C:\\Vantro Packages\\SETUP.PKG");
    Window = WaitForSetupWindow(Setup);
    WindowText(Window);  // the preparation has ended
  }

  // The edits the page made, top to bottom.
  std::vector<TControl> Edits() const {
    std::vector<TControl> edits;
    for (const TControl& control : Controls(Window))
      if (control.Id >= ids::FirstRunTimeId && control.Id <= ids::LastRunTimeId &&
          control.Class == "Edit")
        edits.push_back(control);
    std::sort(edits.begin(), edits.end(),
              [](const TControl& a, const TControl& b) { return a.Bounds.top < b.Bounds.top; });
    return edits;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const TControl& edit : Edits()) texts.push_back(edit.Text);
    return texts;
  }
  void SetText(const TControl& edit, const std::string& text) {
    DWORD_PTR result = 0;
    ASSERT_TRUE(SendMessageTimeoutA(edit.Handle, WM_SETTEXT, 0,
                                    reinterpret_cast<LPARAM>(text.c_str()), SMTO_NORMAL, 10000,
                                    &result));
  }

  TProcess Setup;
  HWND Window = nullptr;
};

TEST_F(IdentityPageTest, OneFieldRejectedThenAccepted) {
  Start(1, false);
  Click(Window, ids::BtnInstall);
  ASSERT_TRUE(ReachesPage(Window, TSetupPage::Identity));
  EXPECT_EQ(ControlText(Window, ids::LabelIdentity), "Please enter your details:");
  ASSERT_EQ(Edits().size(), 1u);
  EXPECT_EQ(Texts(), std::vector<std::string>{"Ada"});
  for (int id : {ids::BtnBack, ids::BtnProceed, ids::BtnAbort, ids::LabelHint})
    EXPECT_TRUE(Control(Window, id).Visible) << id;
  SaveShot("IdentityPage");

  Click(Window, ids::BtnProceed);
  WindowText(Window);
  EXPECT_EQ(PageOf(Window), static_cast<int>(TSetupPage::Identity));
  SetText(Edits()[0], "ok");
  Click(Window, ids::BtnProceed);
  ASSERT_TRUE(ReachesPage(Window, TSetupPage::Installation));
  EXPECT_TRUE(Edits().empty());
  for (int id : {ids::BtnBack, ids::BtnProceed, ids::BtnAbort, ids::LabelHint, ids::LabelIdentity})
    EXPECT_FALSE(Control(Window, id).Visible) << id;
}

TEST_F(IdentityPageTest, FourFieldsKeepTheirTextsThroughBackAndTheLicence) {
  Start(15, true);
  Click(Window, ids::BtnInstall);
  ASSERT_TRUE(ReachesPage(Window, TSetupPage::License));
  Click(Window, ids::BtnLicenseYes);
  ASSERT_TRUE(ReachesPage(Window, TSetupPage::Identity));
  ASSERT_EQ(Edits().size(), 4u);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Ada", "", std::string(128, 'S'), ""}));
  Type(Window, Edits()[1].Id, "Acme");
  // Rejected: the buffers hold what was typed, and the DLL left them so.
  Click(Window, ids::BtnProceed);
  WindowText(Window);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Ada", "Acme", std::string(127, 'S'), ""}));

  // Back leads to the licence, which must be accepted again; the rows come back with the texts.
  Click(Window, ids::BtnBack);
  ASSERT_TRUE(ReachesPage(Window, TSetupPage::License));
  EXPECT_TRUE(Edits().empty());
  EXPECT_FALSE(Control(Window, ids::LabelIdentity).Visible);
  Click(Window, ids::BtnLicenseYes);
  ASSERT_TRUE(ReachesPage(Window, TSetupPage::Identity));
  EXPECT_EQ(Texts()[1], "Acme");
  SetText(Edits()[0], "ok");
  Click(Window, ids::BtnProceed);
  ASSERT_TRUE(ReachesPage(Window, TSetupPage::Installation));
  EXPECT_TRUE(Edits().empty());
}

}  // namespace
