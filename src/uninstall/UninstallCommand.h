// The uninstaller's command line, its check of the log before anything is removed, and its exit
// codes. UnVantro.exe "LOG" asks, removes and reports in a window; UnVantro.exe /S "LOG" removes
// without any window and says how it went by its exit code alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/InstallLogReader.h"

namespace vantro {

// The exit codes, documented for package authors in docs/uninstaller.md.
enum class TUninstallExit : int {
  Removed = 0,          // everything the log lists is gone (the uninstaller's own file may wait
                        // for the restart)
  AtRestart = 3010,     // removed, but files in use go only at the next restart (the code the
                        // system's own installers give for "restart needed")
  Left = 2,             // some items were left in place: refused lines, or removal failed
  Declined = 3,         // the user answered No; nothing was removed
  BadCommandLine = 10,  // no log named, or arguments we do not know
  LogUnreadable = 11,   // the log is missing or cannot be read
  NotALog = 12,         // its first lines are not those of an installation log of ours
  UnknownFormat = 13,   // an installation log of a format number we do not know
  NotAuthentic = 14,    // not the log the installation wrote: changed since, or no digest
};

struct TUninstallCommand {
  bool Silent = false;
  std::string LogPath;
  bool Valid = false;
};
// args without the program's own name. "/S" (any case) before the log path.
TUninstallCommand ParseUninstallCommand(const std::vector<std::string>& args);

// Whether the log may be undone; the fixed message for a log that may not (the log's own texts
// cannot be trusted then). "%s" in the messages is the log path.
struct TLogCheck {
  TUninstallExit Exit = TUninstallExit::Removed;
  std::string Message;  // empty when the log may be undone
};
TLogCheck CheckInstallLog(const TInstallLogData& log, std::string_view logPath);

// The log command (the head's line 12, install/InstallLog.h's LogCommandLine): the program, in
// double quotes when its path holds a blank, then one blank and its parameters. An empty line,
// or an opening quote that is never closed, gives an empty Program.
struct TLogCommand {
  std::string Program;
  std::string Params;
  bool operator==(const TLogCommand&) const = default;
};
TLogCommand SplitLogCommand(std::string_view line);

// The six texts the log carries for the uninstaller (UI texts 59 to 64), in their order.
enum class TUninstallText {
  Caption = 0,    // the window's and every box's title; "%s" = the product title
  Question = 1,   // asks whether to remove the product
  Progress = 2,   // shown while removing
  AtRestart = 3,  // added when files in use go at the next restart
  Done = 4,       // the product was removed
  LeftHead = 5,   // heads the list of what was left in place
};
std::string UninstallText(const TLogHead& head, TUninstallText which);

// The message of the done box: Done, then AtRestart when files wait for the restart, then
// LeftHead and the items left (at most maxItems of them, then "..."), parts joined by "\r\r".
std::string DoneMessage(const TLogHead& head, bool atRestart, const std::vector<std::string>& left,
                        size_t maxItems = 12);

// The fixed messages of a wrong start (no log texts to take them from).
inline constexpr char kUninstallerTitle[] = "UnVantro";
inline constexpr char kUsageMessage[] =
    "This program removes an installed product. It is started with the path of the product's "
    "installation log:\r\rUnVantro.exe [/S] \"installation log\"";
inline constexpr char kLogUnreadableMessage[] = "The installation log \"%s\" could not be read.";
inline constexpr char kLogNotAuthenticMessage[] =
    "The installation log \"%s\" is not the one the installation wrote: it was changed since, or "
    "no record of it was kept. Nothing was removed.";

}  // namespace vantro
