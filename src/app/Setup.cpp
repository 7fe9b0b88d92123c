// Program entry of the setup engine. The self-extracting stub starts it with exactly one
// argument: the path of the setup package.
#include <windows.h>

#include "app/HandedSwitches.h"
#include "app/SetupMain.h"
#include "model/SetupSwitches.h"
#include "pages/win32/Background.h"
#include "shared/SetupExit.h"
#include "shared/VantroTypes.h"
#include "shared/win32/ComObjects.h"
#include "shared/win32/LastError.h"
#include "shared/win32/SystemAnsiRules.h"
#include "ui/Forms.h"

namespace {

const char kNoPurposeCaption[] = "Bexlow Quarvell";
const char kNoPurposeText[] =
    "This executable is part of an installation program and serves no purpose on its own.\r"
    "It will be automatically deleted the next time you start your computer.";

bool CommandLineNamesPackage() {
  if (__argc != 2) return false;
  const DWORD attributes = GetFileAttributesA(__argv[1]);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The program's file name without its extension: the application's title until the package
// names the product.
std::string ProgramTitle() {
  char path[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name = vantro::ExtractFileName(path);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
  return name;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // A wrong command line shows the fixed message and touches nothing else.
  if (!CommandLineNamesPackage()) {
    MessageBoxA(nullptr, kNoPurposeText, kNoPurposeCaption, MB_OK | MB_ICONERROR);
    return static_cast<int>(vantro::TSetupExit::NotStarted);
  }
  vantro::InstallSystemAnsiRules();
  const vantro::TSwitchParse switches = vantro::ParseSetupSwitches(vantro::ReadHandedSwitches());
  if (!switches.Ok() || switches.Switches.Usage) {
    vantro::ShowSwitchError((switches.Ok() ? std::string() : switches.Error + "\r\n\r\n") +
                                vantro::SetupSwitchesUsage(),
                            switches.Switches.Mode, !switches.Ok());
    return static_cast<int>(vantro::TSetupExit::BadArguments);
  }
  // The shell link object of the shortcuts needs COM on this, the program's one thread.
  const vantro::TComInitialization com;
  vantro::ui::Application.SetTitle(ProgramTitle());

  // The start-up opens the package, builds and shows the main page and prepares the
  // installation; a failure on the way has been shown and has closed the window, which ends
  // the message loop at once.
  // How the setup ended, the same whichever way the window went (a button, closing it, the
  // reboot).
  vantro::TSetupExit exitCode = vantro::TSetupExit::Left;
  auto& formSetup = vantro::ui::Application.CreateForm<vantro::TFormSetup>(__argv[1], exitCode);
  formSetup.Switches = switches.Switches;
  // With /S no window of the setup's is ever shown.
  vantro::ui::Application.ShowMainForm = switches.Switches.Mode != vantro::TSetupMode::Silent;
  if (const std::optional<std::string>& log = switches.Switches.LogFile) {
    DWORD error = ERROR_SUCCESS;
    if (!formSetup.Account.Open(*log, error)) {
      vantro::ShowSwitchError(
          "/LOG: the file " + *log + " cannot be created: " + vantro::SystemMessage(error),
          switches.Switches.Mode, true);
      return static_cast<int>(vantro::TSetupExit::BadArguments);
    }
  }
  // Made for every package, hidden; only a package that uses it shows it.
  formSetup.FormBackground = &vantro::ui::Application.CreateForm<vantro::TFormBackground>();
  formSetup.StartUp();
  vantro::ui::Application.Run();
  return static_cast<int>(exitCode);
}
