// Program entry of the setup engine. The self-extracting stub starts it with exactly one
// argument: the path of the setup package.
#include <windows.h>

#include "app/HandedSwitches.h"
#include "app/SetupMain.h"
#include "model/SetupSwitches.h"
#include "shared/SetupExit.h"
#include "shared/VantroTypes.h"
#include "shared/win32/ComObjects.h"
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

// Writes text to the console or file the setup's output goes to; false when it has none.
bool WriteToOutput(const std::string& text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE ||
      GetFileType(output) == FILE_TYPE_UNKNOWN) {
    // Started from a console: the stub has joined it, and the engine joins the stub's.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    output = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return false;
  }
  const std::string line = "\r\n" + text + "\r\n";
  DWORD written = 0;
  return WriteFile(output, line.data(), DWORD(line.size()), &written, nullptr) != 0;
}

// A wrong switch or /?: the reason and the usage, on the console when there is one, else in a
// box (never with /S).
int ShowUsage(const vantro::TSwitchParse& parse) {
  const std::string text =
      (parse.Ok() ? std::string() : parse.Error + "\r\n\r\n") + vantro::SetupSwitchesUsage();
  if (!WriteToOutput(text) && parse.Switches.Mode != vantro::TSetupMode::Silent)
    MessageBoxA(nullptr, text.c_str(), "Setup",
                MB_OK | (parse.Ok() ? MB_ICONINFORMATION : MB_ICONERROR));
  return static_cast<int>(vantro::TSetupExit::BadArguments);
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
  if (!switches.Ok() || switches.Switches.Usage) return ShowUsage(switches);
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
  formSetup.StartUp();
  vantro::ui::Application.Run();
  return static_cast<int>(exitCode);
}
