// The installation run of Setup.exe as a user meets it: Install clicked on the main page, the
// files at their expanded paths, the uninstaller in the Windows folder, the log and the
// uninstall registration, and the done page, which waits for Done or leaves at once.
#include <gtest/gtest.h>

#include "E2E.h"
#include "SetupRun.h"
#include "app/ControlIds.h"

using namespace vantro::e2e;
namespace ids = vantro::ids;

namespace {

constexpr char kAppFolder[] = "C:\\Program Files\\Quill Run";

std::string StringValue(const std::string& keyPath, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return "(no key)";
  char data[1024] = {};
  DWORD size = sizeof data;
  const LONG result =
      RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return "(no value)";
  return std::string(data, size ? size - 1 : 0);
}

std::string WindowsFolder() {
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, MAX_PATH);
  return folder;
}

class InstallationTest : public testing::Test {
 protected:
  void SetUp() override {
    Folder = "C:\\Vantro Packages\\";
    CreateDirectoryA(Folder.c_str(), nullptr);
  }

  // One selected component with a program and a help file in the program folder, a note in a
  // subfolder.
  static TSampleCatalog QuillCatalog(uint8_t completionFlags) {
    TSampleCatalog catalog;
    vantroit::TCatalogDef& def = catalog.Def;
    def.Components.push_back({true, true, "Quill", "The writing program.", {}});
    def.FileNames = {"Quill.exe", "Quill.HLP", "Notes.txt"};
    catalog.Contents = {"the program", "the help", "the notes"};
    auto file = [](uint16_t number) {
      vantro::TFolderEntry entry;
      entry.Kind = vantro::TEntryKind::File;
      entry.FileNumber = number;
      return entry;
    };
    def.Folders = {vantroit::TFolderDef{
        "", {{"%APPFOLDER%", {{"Docs", {}, {file(2)}}}, {file(0), file(1)}}}, {}}};
    def.CompletionFlags = completionFlags;
    return catalog;
  }

  HWND StartAndInstall(uint8_t completionFlags) {
    vantroit::TPackageWriter writer = SampleWriter(QuillCatalog(completionFlags));
    writer.Script.PublisherName = "Bexlow";
    writer.Script.ProductVersion = "2.0";
    writer.Script.AppFolder = kAppFolder;
    writer.Write(Folder + "SETUP.PKG");
    Setup = StartSetup(Folder + "SETUP.PKG");
    const HWND window = WaitForSetupWindow(Setup);
    WindowText(window);  // answered once the message loop runs
    Click(window, ids::BtnInstall);
    return window;
  }

  std::string Folder;
  TProcess Setup;
};

TEST_F(InstallationTest, InstallsTheFilesLogsAndRegistersThemAndWaitsOnTheDonePage) {
  const HWND window = StartAndInstall(vantro::cfKeepPage);
  ASSERT_TRUE(WaitUntil([&] { return Control(window, ids::BtnDone).Visible; }))
      << SaveShot("installation-no-done-page");
  WindowText(window);  // answered once the run's click handler has returned
  SaveShot("installation-done-page");
  EXPECT_EQ(Control(window, ids::LabelDone).Text, "Quill 2.0 has been installed.");
  EXPECT_TRUE(Control(window, ids::LabelDone).Visible);
  EXPECT_EQ(Control(window, ids::BtnDone).Text, "&Done");
  EXPECT_FALSE(Control(window, ids::BtnRebootNow).Visible);
  EXPECT_TRUE(Setup.TopLevelWindows().size() >= 1);

  const std::string app = std::string(kAppFolder) + "\\";
  EXPECT_EQ(ReadWholeFile(app + "Quill.exe"), "the program");
  EXPECT_EQ(ReadWholeFile(app + "Quill.HLP"), "the help");
  EXPECT_EQ(ReadWholeFile(app + "Docs\\Notes.txt"), "the notes");
  const std::string uninstaller = WindowsFolder() + "\\UnVantro.exe";
  EXPECT_EQ(ReadWholeFile(uninstaller), "the uninstaller");

  const std::string logPath = app + "Vantro.log";
  const std::string log = ReadWholeFile(logPath);
  const std::string title = "Bexlow Quill 2.0";
  EXPECT_TRUE(
      log.starts_with("; Quarvell Installation Log\r\n"
                      "; Please do not delete or alter this file.\r\n"
                      "; It is needed whenever you want to update or uninstall " +
                      title + "\r\n"))
      << log;
  const std::string uninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quill";
  EXPECT_TRUE(
      log.ends_with("Quill\r\nS\r\n" + uninstaller + "\r\n" + app + "Quill.exe\r\n" + app +
                    "Quill.HLP\r\n" + app + "Quill.gid\r\n" + app + "Docs\\Notes.txt\r\n%%%\r\n" +
                    "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\tQuill\r\n" +
                    "HKEY_LOCAL_MACHINE\\" + uninstallKey + "\tDisplayName\r\n" +
                    "HKEY_LOCAL_MACHINE\\" + uninstallKey + "\tUninstallString\r\n%%%\r\n%%%\r\n"))
      << log;
  EXPECT_EQ(StringValue("Software\\Bexlow\\VantroIT", "Quill"), logPath);
  EXPECT_EQ(StringValue(uninstallKey, "DisplayName"), title);
  EXPECT_EQ(StringValue(uninstallKey, "UninstallString"), uninstaller + " \"" + logPath + "\"");

  Click(window, ids::BtnDone);
  EXPECT_EQ(Setup.WaitForExit(), 0u);
}

TEST_F(InstallationTest, WithoutTheWaitFlagSetupLeavesAsSoonAsTheFilesAreIn) {
  StartAndInstall(0);
  EXPECT_EQ(Setup.WaitForExit(), 0u);
  EXPECT_EQ(ReadWholeFile(std::string(kAppFolder) + "\\Quill.exe"), "the program");
}

}  // namespace
