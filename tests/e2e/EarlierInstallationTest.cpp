// An earlier installation of the product, found through the builder key's value and its log:
// the main page's lines for a newer, the same and an older release with the default button
// each asks for, and a log that cannot be opened ending the setup with one error that names it.
#include <gtest/gtest.h>

#include <fstream>

#include "E2E.h"
#include "SetupRun.h"
#include "model/InstallLog.h"
#include "pages/ControlIds.h"
#include "shared/Format.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;

namespace {

constexpr char kLogPath[] = "C:\\Quill\\Vantro.log";

// The log an earlier run of Quill would have left, released on the given day.
void WriteEarlierLog(int32_t releaseDate) {
  vantro::TLogHead head;
  head.ProductTitle = "Quill 0.9";
  head.ReleaseDate = releaseDate;
  head.ProductName = "Quill";
  head.ProductVersion = "0.9";
  head.Components = {{"Quill", true, false}};
  vantro::TStringLogSink sink;
  vantro::TInstallLogWriter log(sink);
  log.WriteHead(head);
  log.Close();
  CreateDirectoryA("C:\\Quill", nullptr);
  std::ofstream(kLogPath, std::ios::binary) << sink.Text;
}

void SetBuilderValue(const std::string& data) {
  SetStringValue(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", "Quill", data);
}

bool IsDefault(HWND window, int id) {
  return (GetWindowLongA(Control(window, id).Handle, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

class EarlierInstallationTest : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(Folder.c_str(), nullptr);
    SampleWriter().Write(Folder + "SETUP.PKG");
  }
  std::string Folder = "C:\\Vantro Packages\\";
  TProcess Setup;
};

// The package is released on day 46376; the earlier release a day before, on it, a day after.
TEST_F(EarlierInstallationTest, TheMainPageSaysHowThisReleaseComparesAndPicksTheDefaultButton) {
  const std::vector<std::string> texts = SampleUITextLines();
  const struct {
    int32_t earlier;
    std::vector<int> lines;
    int defaultButton;
  } cases[] = {
      {46375, {52, 53}, ids::BtnInstall},
      {46376, {54, 55, 56}, ids::BtnComponents},
      {46377, {57, 58}, ids::BtnExit},
  };
  SetBuilderValue(kLogPath);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.earlier);
    WriteEarlierLog(c.earlier);
    Setup = StartSetup(Folder + "SETUP.PKG");
    const HWND window = WaitForSetupWindow(Setup);
    std::vector<std::string> expected = {vantro::Format(texts[51], {"Quill 0.9"})};
    for (const int line : c.lines) expected.push_back(texts[line]);
    // The page's own labels come first; the earlier installation's are the last ones made.
    const std::vector<TControl> labels = RunTimeLabels(window);
    ASSERT_GE(labels.size(), expected.size());
    const std::vector<TControl> earlier(labels.end() - static_cast<long>(expected.size()),
                                        labels.end());
    int top = Control(window, ids::LabelIdentity).Bounds.top - 7;
    for (size_t i = 0; i < earlier.size(); ++i) {
      EXPECT_EQ(earlier[i].Text, expected[i]);
      EXPECT_TRUE(earlier[i].Visible);
      EXPECT_EQ(earlier[i].Bounds.left, 7);
      EXPECT_EQ(earlier[i].Bounds.top, top);
      top = earlier[i].Bounds.bottom;
    }
    for (const int id : {ids::BtnInstall, ids::BtnComponents, ids::BtnExit})
      EXPECT_EQ(IsDefault(window, id), id == c.defaultButton) << id;
    if (c.defaultButton != ids::BtnInstall) {
      EXPECT_TRUE(WaitUntil([&] { return FocusedControlId(window) == c.defaultButton; }));
    }
    Click(window, ids::BtnExit);
    Setup.WaitForExit();
  }
}

TEST_F(EarlierInstallationTest, ALogThatCannotBeOpenedEndsTheSetupWithOneErrorNamingIt) {
  WriteEarlierLog(46376);
  SetBuilderValue(kLogPath);
  // Held open without sharing, as by a program that has it open.
  const HANDLE lock = CreateFileA(kLogPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Setup = StartSetup(Folder + "SETUP.PKG");
  const TMessageBox box = Setup.WaitForMessageBox();
  EXPECT_NE(box.Text.find(kLogPath), std::string::npos) << box.Text;
  EXPECT_TRUE(box.ErrorIcon);
  EXPECT_EQ(Setup.TopLevelWindows(), std::vector<HWND>{box.Handle});
  Press(box, IDOK);
  EXPECT_NO_THROW(Setup.WaitForExit());
  CloseHandle(lock);
}

// A value that names no file: no earlier installation, nothing said about one.
TEST_F(EarlierInstallationTest, AValueNamingAMissingLogShowsNothing) {
  SetBuilderValue("C:\\Quill\\Gone.log");
  Setup = StartSetup(Folder + "SETUP.PKG");
  const HWND window = WaitForSetupWindow(Setup);
  for (const TControl& label : RunTimeLabels(window))
    EXPECT_EQ(label.Text.find("Quill 0.9"), std::string::npos) << label.Text;
  EXPECT_TRUE(IsDefault(window, ids::BtnInstall));
  Click(window, ids::BtnExit);
  Setup.WaitForExit();
}

}  // namespace
