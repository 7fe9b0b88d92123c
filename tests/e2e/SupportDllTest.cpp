// A support DLL whose routine raises or faults: the user sees the error box with the setup's
// caption, owned by the active window so that the window waits meanwhile, and after it is
// dismissed the engine goes on with the routine's fallback.
#include <gtest/gtest.h>

#include "E2E.h"

using namespace vantro::e2e;

namespace {

// Runs the host on one DLL and checks both boxes; GetSystemFolders gives what the routine wrote
// before it failed.
void ExpectErrorBoxesAndFallbacks(const std::string& dll, const std::string& folderText,
                                  const std::string& allowMessage) {
  TProcess host = TProcess::Start(BuildFile("tests/e2e/supporthost.exe"),
                                  {BuildFile("tests/fixtures/supportdll/" + dll), folderText});
  const HWND window = host.WaitForWindow("TFormSupportHost", "Support host");
  TMessageBox box = host.WaitForMessageBox();
  EXPECT_EQ(GetWindow(box.Handle, GW_OWNER), window);
  EXPECT_FALSE(IsWindowEnabled(window));  // no click reaches it while the box is open
  EXPECT_EQ(box.Caption, "Quarvell Setup");
  EXPECT_EQ(box.Text.rfind("An error occurred while calling the routine AllowInstallation() in "
                           "the support DLL: \r" +
                               allowMessage,
                           0),
            0u)
      << box.Text;
  EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
  EXPECT_TRUE(box.ErrorIcon);
  Press(box, IDOK);
  ASSERT_TRUE(WaitFor(box.Handle, [&] { return !IsWindow(box.Handle); }));

  box = host.WaitForMessageBox();
  EXPECT_EQ(box.Text.rfind("An error occurred while calling the routine GetSystemFolders() in "
                           "the support DLL: \r",
                           0),
            0u)
      << box.Text;
  EXPECT_EQ(GetWindow(box.Handle, GW_OWNER), window);
  EXPECT_FALSE(IsWindowEnabled(window));
  Press(box, IDOK);
  // Allowed despite the failure (11), and the folder text as written (+2).
  EXPECT_EQ(host.WaitForExit(), 13u);
}

TEST(SupportDllErrorBox, ARaisingRoutine) {
  ExpectErrorBoxesAndFallbacks("RaisingSupport.dll", "%A%C:\\A", "External exception E0001234");
}

TEST(SupportDllErrorBox, AFaultingRoutine) {
  ExpectErrorBoxesAndFallbacks("FaultingSupport.dll", "%B%C:\\B", "Access violation at address ");
}

}  // namespace
