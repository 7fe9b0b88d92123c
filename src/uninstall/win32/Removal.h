// Undoing an installation from its log, in an order that never leaves a registration pointing at
// something already gone: the file types put back, the registry lines removed, the files
// removed (shared ones only by their last user), the uninstall registration removed, then the log
// and, last, the running uninstaller's own file at the restart. What the log lists is all that is
// touched, and the rules of model/RemovalRules.h bound even that.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/InstallLogReader.h"

namespace vantro {

struct TRemovalReport {
  std::vector<std::string> Left;       // what was left in place, each with its reason
  std::vector<std::string> AtRestart;  // files that go at the next restart
  bool OwnFileAtRestart = false;       // the uninstaller's own file goes at the restart
  // Something was left: the log was rewritten with exactly that (and its digest recorded), and
  // the registration stays, so that the uninstaller can be run again.
  bool LogKept = false;
  bool AllRemoved() const { return Left.empty() && AtRestart.empty(); }
};

// The number of steps RemoveInstallation reports, for a gauge's maximum.
size_t RemovalSteps(const TInstallLogData& log);

// Removes what the log lists. logPath is the log the data was read from; ownPath the running
// uninstaller's file (removed at the restart when the log lists it, its count reaches zero and
// nothing else is left). The caller has checked that the log is authentic (its recorded
// digest); even so, a file goes only from the installation's folders (the log's head), the
// shell's shortcut folders, or as the uninstaller's or the log's own file or a file the run
// counted as shared, by its canonical path and never through a link.
// step is called after each step with the number done so far. Reports every failure in the
// result and raises nothing but a lack of memory.
TRemovalReport RemoveInstallation(const TInstallLogData& log, const std::string& logPath,
                                  const std::string& ownPath,
                                  const std::function<void(size_t done)>& step = {});

}  // namespace vantro
