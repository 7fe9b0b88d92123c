#include "install/FilePlan.h"

namespace vantro {

TFileStep PlanFile(const TFileFacts& facts) {
  if (facts.Decision.Skipped()) return TFileStep::Skip;
  // A folder is no file in use: a rename at the restart could not replace it.
  if (facts.Target == TTargetKind::Folder) return TFileStep::Refuse;
  if (facts.Extracted) return facts.InUse ? TFileStep::CopyAtRestart : TFileStep::Copy;
  if (facts.Target == TTargetKind::File)
    return facts.InUse ? TFileStep::MoveAtRestart : TFileStep::WriteBeside;
  return facts.InUse ? TFileStep::WriteAtRestart : TFileStep::Write;
}

bool AtRestart(TFileStep step) {
  return step == TFileStep::WriteAtRestart || step == TFileStep::MoveAtRestart ||
         step == TFileStep::CopyAtRestart;
}

}  // namespace vantro
