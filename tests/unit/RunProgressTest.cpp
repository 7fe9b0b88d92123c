#include <gtest/gtest.h>

#include <stdexcept>

#include "install/RunProgress.h"
#include "package/UITextCheck.h"
#include "shared/Exceptions.h"

namespace vantro {
namespace {

// Records what the run shows and answers its questions from a list.
class TRecordedProgress final : public TRunProgress {
 public:
  std::vector<std::string> Events;
  std::vector<bool> Answers;

  void AddRow(const std::string& caption, int64_t maximum) override {
    Events.push_back("row " + caption + " /" + std::to_string(maximum));
  }
  void SetRowCaption(int row, const std::string& caption) override {
    Events.push_back(std::to_string(row) + " caption " + caption);
  }
  void SetRowPosition(int row, int64_t position) override {
    Events.push_back(std::to_string(row) + " at " + std::to_string(position));
  }
  void DestroyRows() override { Events.push_back("destroy"); }
  bool AskYesNo(const std::string& text) override {
    Events.push_back("ask " + text);
    const bool answer = Answers.front();
    Answers.erase(Answers.begin());
    return answer;
  }
  void ShowError(const std::string& text) override { Events.push_back("error " + text); }
};

TUITexts RunTexts() {
  std::vector<std::string> lines(UITextCount, "-");
  lines[UITextInstallingFile.Index] = "Copying %s";
  lines[UITextInstallErrorFirst.Index] = "Setup of %s failed:";
  lines[UITextFailedFileQuestion.Index] = "Go on with %s?";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return TUITexts(text);
}

TEST(RunFeedbackTest, PutsAFailureToTheUserAndAbortsOnNo) {
  const TUITexts texts = RunTexts();
  TRecordedProgress progress;
  TRunFeedback feedback(progress, texts, "Bexlow Tools 100%");
  EXPECT_FALSE(feedback.ErrorsOccurred());
  progress.Answers = {true, false};
  feedback.ErrorPrompt("C:\\50% %s\\a.dll: Access denied");
  EXPECT_TRUE(feedback.ErrorsOccurred());
  EXPECT_THROW(feedback.ErrorPrompt("second"), EAbortInstallation);
  feedback.ShowRunError("Disk full");
  EXPECT_EQ(progress.Events,
            (std::vector<std::string>{
                "ask Setup of Bexlow Tools 100% failed:\r\rC:\\50% %s\\a.dll: Access denied\r\r"
                "Go on with Bexlow Tools 100%?",
                "ask Setup of Bexlow Tools 100% failed:\r\rsecond\r\rGo on with Bexlow Tools 100%?",
                "error Setup of Bexlow Tools 100% failed:\r\rDisk full"}));
  EXPECT_EQ(feedback.Text(UITextInstallingFile, "C:\\100%\\a"), "Copying C:\\100%\\a");
}

// The phase captions take no values: each is used as it is, whatever a translation holds, and
// the start-up check, which lets such lines hold any text, accepts the same table.
TEST(RunFeedbackTest, CaptionsWithoutPlaceholdersAreUsedAsTheyAre) {
  const TUITextLine<> phases[] = {UITextComponentPhase, UITextRegistryPhase, UITextFileTypePhase,
                                  UITextObsoleteFilesPhase};
  for (const std::string text :
       {"Registry 100% done", "100%% done", "%s files", "%d of them", "50%", "%", "Components"}) {
    SCOPED_TRACE(text);
    std::vector<std::string> lines = RunTexts().Strings();
    for (const TUITextLine<> phase : phases) lines[static_cast<size_t>(phase.Index)] = text;
    EXPECT_FALSE(FindUITextFault(lines).has_value());
    std::string table;
    for (const std::string& line : lines) table += line + "\r\n";
    const TUITexts texts(table);
    TRecordedProgress progress;
    const TRunFeedback feedback(progress, texts, "T");
    for (const TUITextLine<> phase : phases) EXPECT_EQ(feedback.Text(phase), text);
  }
}

TEST(RunFeedbackTest, KeepsAtMostSixRows) {
  const TUITexts texts = RunTexts();
  TRecordedProgress progress;
  TRunFeedback feedback(progress, texts, "T");
  for (int i = 0; i < TRunFeedback::MaxRows; ++i)
    EXPECT_EQ(feedback.AddProgressRow("r" + std::to_string(i), 10), i);
  EXPECT_THROW(feedback.AddProgressRow("seventh", 1), std::logic_error);
  feedback.SetPosition(5, 7);
  feedback.DestroyRows();
  EXPECT_EQ(feedback.RowCount(), 0);
  EXPECT_EQ(feedback.AddProgressRow("again", 1), 0);
  EXPECT_EQ(progress.Events.size(), 9u);
  EXPECT_EQ(progress.Events[6], "5 at 7");
}

}  // namespace
}  // namespace vantro
