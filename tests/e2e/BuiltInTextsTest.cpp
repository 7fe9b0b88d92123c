// A project that names no UI text table, built by the package writer as `vantroit build` builds
// it: Setup.exe speaks the built-in English texts from the first window to the done page, and
// installs.
#include <gtest/gtest.h>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"
#include "vantroit/writer/Project.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;

namespace {

TEST(BuiltInTexts, AProjectWithoutUITextsInstallsInEnglish) {
  const std::string folder = "C:\\Vantro Packages\\";
  WriteWithFolders(folder + "tiny.txt", "tiny");
  WriteWithFolders(folder + "tiny.toml",
                   "[product]\n"
                   "name = 'Tiny'\n"
                   "version = '1.0'\n"
                   "release_date = 2026-12-20\n"
                   "[folders]\n"
                   "app = '%PROGRAMFILES%\\Tiny'\n"
                   "[catalog]\n"
                   "[[files]]\n"
                   "source = 'tiny.txt'\n"
                   "[[components]]\n"
                   "name = 'Tiny'\n"
                   "folders = [{ path = '%APPFOLDER%', files = ['tiny.txt'] }]\n"
                   "[finish]\n"
                   "keep_page = true\n");
  vantroit::TPackageWriter writer;
  vantroit::ApplyProject(
      vantroit::LoadProject(folder + "tiny.toml", BuildFile("setup-programs\\UnVantro.exe")),
      writer);
  writer.Write(folder + "tiny.pkg");

  TProcess setup = StartSetup(folder + "tiny.pkg");
  const HWND window = WaitForSetupWindow(setup);
  EXPECT_EQ(WindowText(window), "Tiny 1.0 Setup");
  EXPECT_EQ(Control(window, ids::BtnInstall).Text, "&Install");
  EXPECT_EQ(Control(window, ids::BtnExit).Text, "E&xit");
  Click(window, ids::BtnInstall);
  ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnDone).Visible; }))
      << SaveShot("built-in-texts-no-done-page");
  EXPECT_EQ(Control(window, ids::LabelDone).Text, "Tiny 1.0 has been installed successfully.");
  EXPECT_EQ(Control(window, ids::BtnDone).Text, "&Done");
  EXPECT_EQ(ReadWholeFile("C:\\Program Files\\Tiny\\tiny.txt"), "tiny");
  Click(window, ids::BtnDone);
  EXPECT_EQ(setup.WaitForExit(), 0u);
}

}  // namespace
