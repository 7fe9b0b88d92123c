// Program entry of the uninstaller: UnVantro.exe [/S] "installation log". A wrong start (no
// log, a log that cannot be read, is not ours or is of another format) is reported and nothing
// is removed: in a message box, or with /S by the exit code alone.
#include <windows.h>

#include <string>
#include <vector>

#include "model/InstallLogReader.h"
#include "model/win32/LogDigest.h"
#include "model/win32/LogFile.h"
#include "shared/Exceptions.h"
#include "shared/Format.h"
#include "shared/win32/SystemAnsiRules.h"
#include "ui/Forms.h"
#include "uninstall/UninstallCommand.h"
#include "uninstall/win32/FormUninstall.h"
#include "uninstall/win32/LogCommand.h"

namespace {

using vantro::TUninstallExit;

int Fail(bool silent, TUninstallExit exit, const std::string& message) {
  if (!silent)
    MessageBoxA(nullptr, message.c_str(), vantro::kUninstallerTitle, MB_OK | MB_ICONERROR);
  return int(exit);
}

int Uninstall() {
  const vantro::TUninstallCommand command =
      vantro::ParseUninstallCommand(std::vector<std::string>(__argv + 1, __argv + __argc));
  // A lone /S asks for no window even when it names no log.
  const bool silent = command.Silent || (__argc == 2 && lstrcmpiA(__argv[1], "/S") == 0);
  if (!command.Valid) return Fail(silent, TUninstallExit::BadCommandLine, vantro::kUsageMessage);

  std::string text;
  try {
    text = vantro::ReadLogText(command.LogPath);
  } catch (const vantro::Exception& error) {
    return Fail(
        silent, TUninstallExit::LogUnreadable,
        vantro::Format(vantro::kLogUnreadableMessage, {command.LogPath}) + "\r\r" + error.what());
  }
  const vantro::TInstallLogData log = vantro::ReadInstallLog(text);
  if (const vantro::TLogCheck check = vantro::CheckInstallLog(log, command.LogPath);
      !check.Message.empty())
    return Fail(silent, check.Exit, check.Message);
  // The log lies where users may write; the digest the run recorded lies where only
  // administrators may. A log that does not match is not acted on at all.
  if (!vantro::IsAuthenticLog(log.Head.ProductName, text))
    return Fail(silent, TUninstallExit::NotAuthentic,
                vantro::Format(vantro::kLogNotAuthenticMessage, {command.LogPath}));

  if (command.Silent) {
    vantro::RunLogCommand(log.Head, true);
    return int(vantro::RemoveSilently(log, command.LogPath));
  }
  vantro::ui::Application.SetTitle(
      vantro::UninstallText(log.Head, vantro::TUninstallText::Caption));
  auto& form = vantro::ui::Application.CreateForm<vantro::TFormUninstall>(log, command.LogPath);
  const TUninstallExit exit = form.Execute();
  vantro::ui::Application.Run();
  return int(exit);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  vantro::InstallSystemAnsiRules();
  try {
    return Uninstall();
  } catch (const std::exception& error) {
    // Only a lack of memory gets here; the removal reports everything else itself.
    MessageBoxA(nullptr, error.what(), vantro::kUninstallerTitle, MB_OK | MB_ICONERROR);
    return int(TUninstallExit::Left);
  }
}
