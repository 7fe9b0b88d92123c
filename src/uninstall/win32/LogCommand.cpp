#include "uninstall/win32/LogCommand.h"

#include <windows.h>

#include "model/win32/LogDigest.h"
#include "model/win32/LoggedFiles.h"
#include "shared/AnsiText.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"
#include "uninstall/UninstallCommand.h"

namespace vantro {

namespace {

constexpr DWORD kCommandWait = 5 * 60 * 1000;

}  // namespace

TLogCommandRun RunLogCommand(const TLogHead& head, bool hidden) {
  const TLogCommand command = SplitLogCommand(head.CommandLine);
  if (command.Program.empty()) return TLogCommandRun::None;
  const TCanonicalPath program = CanonicalFilePath(command.Program);
  const std::optional<std::string> recorded = ReadCommandDigest(head.ProductName);
  if (program.Refusal != TRefusal::None || !recorded) return TLogCommandRun::NotTheInstalledProgram;
  // Held without leave to write, rename or delete it from the check until the program runs.
  const TFileHandle file(CreateFileA(program.Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return TLogCommandRun::CouldNotStart;
  // Reached through no link, and the bytes the run installed.
  const std::optional<std::string> final = FinalPathOf(file.Get());
  if (!final || !AnsiSameText(*final, program.Path)) return TLogCommandRun::NotTheInstalledProgram;
  const std::optional<std::string> digest = FileDigest(file.Get());
  if (!digest || !AnsiSameText(*digest, *recorded)) return TLogCommandRun::NotTheInstalledProgram;

  std::string line = "\"" + program.Path + "\"";
  if (!command.Params.empty()) line += " " + command.Params;
  const std::string folder = StripBackslash(ExtractFilePath(program.Path));
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  if (hidden) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
  }
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(program.Path.c_str(), line.data(), nullptr, nullptr, FALSE,
                      hidden ? CREATE_NO_WINDOW : 0, nullptr, folder.c_str(), &startup, &process))
    return TLogCommandRun::CouldNotStart;
  const TKernelHandle thread(process.hThread);
  const TKernelHandle running(process.hProcess);
  WaitForSingleObject(running.Get(), kCommandWait);
  return TLogCommandRun::Ran;
}

}  // namespace vantro
