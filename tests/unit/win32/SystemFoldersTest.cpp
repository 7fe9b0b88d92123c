#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "model/win32/SystemFolderSource.h"
#include "shared/win32/Handles.h"

namespace vantro {
namespace {

const char* const kShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Replaces string values of a real key for one test and puts the old ones back afterwards.
class TValueSwap {
 public:
  TValueSwap(HKEY root, const char* path,
             std::map<std::string, std::optional<std::string>> values) {
    EXPECT_EQ(
        RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, Key.Receive(), nullptr),
        ERROR_SUCCESS);
    for (const auto& [name, value] : values) {
      char buffer[1024];
      DWORD size = sizeof buffer, type = 0;
      if (RegQueryValueExA(Key.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                           &size) == ERROR_SUCCESS)
        Saved[name] = {type, std::string(buffer, size)};
      else
        Saved[name] = std::nullopt;
      Set(name, value);
    }
  }
  ~TValueSwap() {
    for (const auto& [name, saved] : Saved) {
      if (saved)
        RegSetValueExA(Key.Get(), name.c_str(), 0, saved->first,
                       reinterpret_cast<const BYTE*>(saved->second.data()), saved->second.size());
      else
        RegDeleteValueA(Key.Get(), name.c_str());
    }
  }

 private:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      RegSetValueExA(Key.Get(), name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value->c_str()), value->size() + 1);
    else
      RegDeleteValueA(Key.Get(), name.c_str());
  }
  TRegistryKey Key;
  std::map<std::string, std::optional<std::pair<DWORD, std::string>>> Saved;
};

TEST(DetermineSystemFolders, ReadsTheFoldersOfThePrefix) {
  const TSystemFolders folders = DetermineSystemFolders(TWin32SystemFolderSource());
  char windows[MAX_PATH + 1];
  GetWindowsDirectoryA(windows, sizeof windows);
  EXPECT_EQ(folders.WindowsFolder, windows);
  EXPECT_EQ(folders.WinInitPath, std::string(windows) + "\\WININIT.INI");
  EXPECT_EQ(folders.SystemFolder.rfind(windows, 0), 0u) << folders.SystemFolder;
  EXPECT_NE(folders.ProgramFilesFolder.find("Program Files"), std::string::npos);
  EXPECT_NE(folders.ProgramFilesFolder.back(), '\\');
  EXPECT_NE(folders.CommonFilesFolder.find("Common Files"), std::string::npos);
  EXPECT_NE(folders.DesktopFolder.find("Desktop"), std::string::npos) << folders.DesktopFolder;
}

TEST(DetermineSystemFolders, FoldersMissingFromShellFoldersFollowTheOnesBeforeThem) {
  TValueSwap machine(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                     {{"ProgramFilesDir", "D:\\Programs\\"}, {"CommonFilesDir", std::nullopt}});
  TValueSwap user(HKEY_CURRENT_USER, kShellFolders,
                  {{"Start Menu", "D:\\Menu\\"},
                   {"Programs", std::nullopt},
                   {"Startup", std::nullopt},
                   {"Desktop", std::nullopt},
                   {"SendTo", ""}});
  const TSystemFolders folders = DetermineSystemFolders(TWin32SystemFolderSource());
  EXPECT_EQ(folders.ProgramFilesFolder, "D:\\Programs");
  EXPECT_EQ(folders.CommonFilesFolder, "D:\\Programs\\Common Files");
  EXPECT_EQ(folders.StartMenuFolder, "D:\\Menu");
  EXPECT_EQ(folders.ProgramsFolder, "D:\\Menu\\Programs");
  EXPECT_EQ(folders.StartUpFolder, "D:\\Menu\\Programs\\StartUp");
  EXPECT_EQ(folders.DesktopFolder, folders.WindowsFolder + "\\Desktop");
  EXPECT_EQ(folders.SendToFolder, folders.WindowsFolder + "\\SendTo");
}

}  // namespace
}  // namespace vantro
