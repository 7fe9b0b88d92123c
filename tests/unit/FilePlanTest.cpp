// The run's plan for one file: every combination of what is at the target, where the package's
// copy comes from and the system's answer, for a file installed and for one kept.
#include <gtest/gtest.h>

#include "install/FilePlan.h"

namespace vantro {
namespace {

using TKind = TTargetKind;
using TStep = TFileStep;

TEST(FilePlanTest, EachFactsGiveTheirStep) {
  struct TCase {
    TCopyAction action;
    bool extracted;
    TKind target;
    bool inUse;
    TStep step;
  };
  const TCase cases[] = {
      // A stored file: streamed to a missing target, beside a file there; after a refusal at
      // the restart, the file beside as written.
      {TCopyAction::Install, false, TKind::Missing, false, TStep::Write},
      {TCopyAction::Install, false, TKind::Missing, true, TStep::WriteAtRestart},
      {TCopyAction::Install, false, TKind::File, false, TStep::WriteBeside},
      {TCopyAction::Install, false, TKind::File, true, TStep::MoveAtRestart},
      // A support file already extracted: copied over whatever file is there, or not.
      {TCopyAction::Install, true, TKind::Missing, false, TStep::Copy},
      {TCopyAction::Install, true, TKind::File, false, TStep::Copy},
      {TCopyAction::Install, true, TKind::Missing, true, TStep::CopyAtRestart},
      {TCopyAction::Install, true, TKind::File, true, TStep::CopyAtRestart},
      // A folder in the way is refused whatever the source, also at a restart.
      {TCopyAction::Install, false, TKind::Folder, false, TStep::Refuse},
      {TCopyAction::Install, true, TKind::Folder, false, TStep::Refuse},
      {TCopyAction::Install, false, TKind::Folder, true, TStep::Refuse},
      {TCopyAction::Install, true, TKind::Folder, true, TStep::Refuse},
      // A file the decision keeps is skipped, whatever stands there.
      {TCopyAction::KeepIdentical, false, TKind::File, false, TStep::Skip},
      {TCopyAction::KeepNewer, false, TKind::File, false, TStep::Skip},
      {TCopyAction::KeepExisting, true, TKind::File, false, TStep::Skip},
      {TCopyAction::KeepExisting, false, TKind::Folder, false, TStep::Skip},
      {TCopyAction::KeepIdentical, true, TKind::Missing, true, TStep::Skip},
  };
  for (const TCase& c : cases) {
    TFileFacts facts;
    facts.Decision.Action = c.action;
    facts.Extracted = c.extracted;
    facts.Target = c.target;
    facts.InUse = c.inUse;
    EXPECT_EQ(PlanFile(facts), c.step)
        << "action " << int(c.action) << ", extracted " << c.extracted << ", target "
        << int(c.target) << ", in use " << c.inUse;
  }
}

// Only the steps taken after a refusal leave the new file for the restart (the run's restart flag,
// no self-registration); a refusal never leads to a step that tries the target now again.
TEST(FilePlanTest, ARefusalLeadsToTheRestartAndOnlyThere) {
  for (const bool extracted : {false, true})
    for (const TKind target : {TKind::Missing, TKind::File}) {
      TFileFacts facts;
      facts.Extracted = extracted;
      facts.Target = target;
      const TStep now = PlanFile(facts);
      facts.InUse = true;
      const TStep later = PlanFile(facts);
      EXPECT_FALSE(AtRestart(now)) << int(now);
      EXPECT_TRUE(AtRestart(later)) << int(later);
    }
}

}  // namespace
}  // namespace vantro
