// The preparation before the main page takes input: the support DLL's permission and its say on
// the component selection, the catalog, and the Components button, which is offered only when
// the user has a component to choose.
#include <gtest/gtest.h>

#include "E2E.h"
#include "SetupRun.h"
#include "pages/ControlIds.h"
#include "shared/SetupExit.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;

namespace {

// The fixture keeps the package folder and the running setup for the tests. A test fills a package
// writer first, because Start writes the package to disk before it launches the program; whatever
// is added to the writer later does not reach that run. WaitForMainPage works on the process that
// Start stored, so it comes after it.
class PreparationTest : public testing::Test {
 protected:
  void SetUp() override {
    // The trailing backslash matters: Start appends the file name to this string as it stands.
    Folder = "C:\\Vantro Packages\\";
    // The result is ignored, since the call also fails when an earlier test has already made the
    // folder.
    CreateDirectoryA(Folder.c_str(), nullptr);
  }

  // Ships one of the test support DLLs in the package.
  static void AddSupportDll(vantroit::TPackageWriter& writer, const std::string& dll) {
    // Whichever fixture is shipped, the package calls it support.dll, so tests can look for that
    // one name in the temporary folder.
    writer.Script.SupportDllFile = "support.dll";
    writer.SetSupportFile(vantroit::TSupportFileRole::SupportDll,
                          ReadWholeFile(BuildFile("tests/fixtures/supportdll/" + dll)));
  }

  void Start(vantroit::TPackageWriter& writer) {
    writer.Write(Folder + "SETUP.PKG");
    Setup = StartSetup(Folder + "SETUP.PKG");
  }

  // The setup window once its message loop runs: the preparation has ended.
  HWND WaitForMainPage() {
    const HWND window = WaitForSetupWindow(Setup);
    WindowText(window);  // answered only by the message loop
    return window;
  }

  // Components of the given optionality, all selected.
  static TSampleCatalog Components(std::initializer_list<bool> optional) {
    TSampleCatalog catalog;
    // Names count from 1, as the size is read before the new entry goes in: {false, true, false}
    // gives a fixed Part 1, an optional Part 2 and a fixed Part 3.
    for (bool isOptional : optional)
      catalog.Def.Components.push_back(
          {true, isOptional, "Part " + std::to_string(catalog.Def.Components.size() + 1), "", {}});
    return catalog;
  }

  std::string Folder;
  TProcess Setup;
};

TEST_F(PreparationTest, ComponentsIsOfferedOnlyWhenTheUserHasAComponentToChoose) {
  const struct {
    const char* What;
    TSampleCatalog Catalog;
    // Null ships no support DLL and a name picks a fixture; the empty name takes the branch that
    // ships bytes which are no program.
    const char* Dll;
    bool Offered;
  } cases[] = {
      {"an optional component among fixed ones", Components({false, true, false}), nullptr, true},
      {"only fixed components", Components({false, false}), nullptr, false},
      {"no components", Components({}), nullptr, false},
      {"a support DLL that fixes every component", Components({true, true}), "FixingSupport.dll",
       false},
      // Counts as no support DLL: nothing fixes the component, no error shows.
      {"a support DLL that does not load", Components({true}), "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    vantroit::TPackageWriter writer = SampleWriter(c.Catalog);
    if (c.Dll && *c.Dll) AddSupportDll(writer, c.Dll);
    if (c.Dll && !*c.Dll) {
      writer.Script.SupportDllFile = "support.dll";
      writer.SetSupportFile(vantroit::TSupportFileRole::SupportDll, "MZ but no program");
    }
    Start(writer);
    const HWND window = WaitForMainPage();
    // An error box would be a second top-level window, so this also shows that the DLL that does
    // not load is passed over in silence.
    EXPECT_EQ(Setup.TopLevelWindows(), std::vector<HWND>{window});
    EXPECT_EQ(Control(window, ids::BtnComponents).Enabled, c.Offered);
    EXPECT_TRUE(Control(window, ids::BtnInstall).Enabled);
    Click(window, ids::BtnExit);
    // The wait also ends this run before the next case writes its package under the same name.
    EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Left));
  }
}

TEST_F(PreparationTest, ASupportDllThatRefusesEndsTheSetupBeforeTheCatalogIsRead) {
  // A catalog read would end in an error box, which would keep the program waiting.
  vantroit::TPackageWriter writer = BareSampleWriter();
  // The "cut short" case of the damaged catalog test shows that this same one-byte section cannot
  // be read.
  writer.AddCatalogSection(std::string("\x01", 1));
  writer.Script.ReadmeFile = "readme.txt";
  writer.SetSupportFile(vantroit::TSupportFileRole::Readme, "Read me first.");
  AddSupportDll(writer, "RefusingSupport.dll");
  Start(writer);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::NotStarted));
  // Looked for only after the exit, so this tells what the run leaves behind, not whether a file
  // was there in between.
  EXPECT_FALSE(FileExists(PrefixTempFile("support.dll")));
  EXPECT_FALSE(FileExists(PrefixTempFile("readme.txt")));
}

TEST_F(PreparationTest, ASupportDllThatRaisesShowsEachErrorAndTheSetupGoesOn) {
  vantroit::TPackageWriter writer = SampleWriter(Components({true, true}));
  AddSupportDll(writer, "RaisingSupport.dll");
  Start(writer);
  // The boxes come up while the preparation still runs, so the main page's message loop is waited
  // for only after the last of them.
  const HWND window = WaitForSetupWindow(Setup);
  // The selection routine makes its component fixed before it raises: that stays.
  for (const char* routine : {"AllowInstallation", "GetSystemFolders", "GetComponentSelection",
                              "GetComponentSelection"}) {
    SCOPED_TRACE(routine);
    const TMessageBox box = Setup.WaitForMessageBox();
    EXPECT_EQ(box.Caption, "Quarvell Setup");
    EXPECT_EQ(box.Text, std::string("An error occurred while calling the routine ") + routine +
                            "() in the support DLL: \rExternal exception E0001234");
    EXPECT_TRUE(box.ErrorIcon);
    // The box is owned by the setup window and keeps it disabled, so the user must answer before
    // going on.
    EXPECT_EQ(GetWindow(box.Handle, GW_OWNER), window);
    EXPECT_FALSE(IsWindowEnabled(window));
    Press(box, IDOK);
    // Without this wait the next round could find the box just answered and take it for the next
    // error.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box.Handle); }));
  }
  WindowText(window);
  EXPECT_EQ(Setup.TopLevelWindows(), std::vector<HWND>{window});
  EXPECT_TRUE(IsWindowEnabled(window));
  // The package ships both components as optional, so the button can be off only because the DLL's
  // changes outlasted its errors.
  EXPECT_FALSE(Control(window, ids::BtnComponents).Enabled);
  EXPECT_TRUE(Control(window, ids::BtnInstall).Enabled);
  Click(window, ids::BtnExit);
  EXPECT_EQ(Setup.WaitForExit(), DWORD(vantro::TSetupExit::Left));
}

TEST_F(PreparationTest, ADamagedCatalogShowsOneErrorAndEndsTheSetup) {
  const struct {
    const char* What;
    std::string Section;
    // The last part of the message, after the fixed sentence. In the second case the only
    // component has index 0, so a dependency on 3 points past the end.
    std::string Reason;
  } cases[] = {
      {"cut short", std::string("\x01", 1), "Read beyond end of file"},
      {"a dependency on a component it lacks",
       vantro::EncodeComponents({{true, true, "Quill", "", {3}}}),
       "The package is damaged: component 0 depends on component 3, but the package has 1 "
       "components."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    vantroit::TPackageWriter writer = BareSampleWriter();
    writer.Script.ReadmeFile = "readme.txt";
    writer.SetSupportFile(vantroit::TSupportFileRole::Readme, "Read me first.");
    writer.AddCatalogSection(c.Section);
    Start(writer);
    const TMessageBox box = Setup.WaitForMessageBox();
    EXPECT_EQ(box.Text,
              "The setup package is damaged: the list of what it installs cannot be read.\r\r" +
                  c.Reason);
    EXPECT_TRUE(box.ErrorIcon);
    // The box stands alone: no setup window is up when the catalog fails.
    EXPECT_EQ(Setup.TopLevelWindows(), std::vector<HWND>{box.Handle});
    Press(box, IDOK);
    // Only the end of the program is checked here; its exit code is left open.
    EXPECT_NO_THROW(Setup.WaitForExit());
    EXPECT_FALSE(FileExists(PrefixTempFile("readme.txt")));
  }
}

}  // namespace
