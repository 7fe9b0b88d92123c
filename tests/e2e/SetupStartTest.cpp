// Setup.exe's start: the command line it accepts, and what it does with one it does not.
#include <gtest/gtest.h>

#include <fstream>

#include "E2E.h"
#include "SetupRun.h"
#include "shared/SetupExit.h"

using namespace vantro::e2e;

namespace {

TEST(SetupStart, AWrongCommandLineGivesTheFixedMessageAndNoWindow) {
  const std::string setup = PlaceSetupCopy();
  const std::string existing = PrefixTempFile("present.pkg");
  std::ofstream(existing) << "not looked at";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"no argument", {}},
      {"two arguments", {existing, existing}},
      {"a missing file", {PrefixTempFile("missing.pkg")}},
      {"a folder", {PrefixTempFolder()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TProcess process = TProcess::Start(setup, c.arguments);
    const TMessageBox box = process.WaitForMessageBox();
    EXPECT_EQ(box.Caption, "Bexlow Quarvell");
    EXPECT_EQ(box.Text,
              "This executable is part of an installation program and serves no purpose on its "
              "own.\rIt will be automatically deleted the next time you start your computer.");
    EXPECT_TRUE(box.ErrorIcon);
    EXPECT_EQ(box.Buttons, std::vector<int>{IDOK});
    EXPECT_EQ(process.TopLevelWindows(), std::vector<HWND>{box.Handle});
    Press(box, IDOK);
    EXPECT_EQ(process.WaitForExit(), DWORD(vantro::TSetupExit::NotStarted));
  }
  // Nothing else happened: no registry key written, the program's own file still in place.
  EXPECT_FALSE(BuilderKeyExists());
  EXPECT_TRUE(FileExists(setup));
}

}  // namespace
