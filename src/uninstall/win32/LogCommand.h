// The log command: the product's own program that undoes what no table of the log can (stops a
// service, removes its data), started by the uninstaller before it removes anything.
#pragma once

#include "model/InstallLog.h"

namespace vantro {

enum class TLogCommandRun {
  None,                    // the log names no command
  Ran,                     // started and waited for; what it returned is not used
  NotTheInstalledProgram,  // the program is not the one the run installed: not started
  CouldNotStart,           // it is missing, or the system would not start it
};

// Starts the program the head's line 12 names with its parameters, from its own folder, and
// waits for it (at most five minutes). Only the program the run installed is started: its
// digest must be the one the run recorded (model/win32/LogDigest.h), and it is held against
// changes until it runs. hidden: started without showing a window (the uninstaller's /S). The
// caller has checked that the log is authentic.
TLogCommandRun RunLogCommand(const TLogHead& head, bool hidden);

}  // namespace vantro
