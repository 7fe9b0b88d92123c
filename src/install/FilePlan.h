// What the run does with one file of its copy list, from the facts its Win32 side gathers: the
// decision about a file already at the target (install/FileDecision.h), what stands in the
// target's place, and whether the system let the target be replaced now. The writing itself is
// install/win32/FileWriter.h's, which asks again with the system's answer when it refuses.
#pragma once

#include "install/FileDecision.h"

namespace vantro {

// What is at a target path just before the file is written.
enum class TTargetKind { Missing, Folder, File };

struct TFileFacts {
  TCopyDecision Decision;
  // The package's copy is a support file already extracted into the temporary folder, copied from
  // there; otherwise a stored file, streamed from the package.
  bool Extracted = false;
  // Asked only of a file that the decision installs.
  TTargetKind Target = TTargetKind::Missing;
  // The system refused the step planned before: the target could not be created or copied over,
  // or the whole new file could not be moved over it (a file in use, or one that refuses to go).
  bool InUse = false;
};

enum class TFileStep {
  Skip,    // the decision keeps the file there
  Refuse,  // a folder has the target's name: no rename at the restart could replace it either
  Write,   // the stored file streamed to the target
  // Streamed to a "vtr" file beside the file there, which is moved over it once whole: a damaged
  // package never costs the user the file they had.
  WriteBeside,
  WriteAtRestart,  // streamed to a "vtr" file beside the target that replaces it at the restart
  MoveAtRestart,   // the whole "vtr" file written beside replaces the target at the restart
  Copy,            // the extracted copy copied over the target
  CopyAtRestart,   // copied to a "vtr" file beside the target that replaces it at the restart
};

// The step for the facts known: the first one with InUse false, the one after a refusal with it
// true.
TFileStep PlanFile(const TFileFacts& facts);

// Whether the step leaves the new file under a "vtr" name until the restart: the run then sets
// its restart flag and does not self-register the file.
bool AtRestart(TFileStep step);

}  // namespace vantro
