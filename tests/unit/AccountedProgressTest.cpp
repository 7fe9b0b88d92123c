// The run's questions and errors with an account of them, with and without someone at the screen.
#include <gtest/gtest.h>

#include <vector>

#include "install/AccountedProgress.h"

namespace vantro {
namespace {

class TShownRows final : public TRunProgress {
 public:
  std::vector<std::string> Calls;
  bool Answer = true;
  void AddRow(const std::string& caption, int64_t maximum) override {
    Calls.push_back("row " + caption + " " + std::to_string(maximum));
  }
  void SetRowCaption(int row, const std::string& caption) override {
    Calls.push_back("caption " + std::to_string(row) + " " + caption);
  }
  void SetRowPosition(int row, int64_t position) override {
    Calls.push_back("position " + std::to_string(row) + " " + std::to_string(position));
  }
  void DestroyRows() override { Calls.push_back("destroy"); }
  bool AskYesNo(const std::string& text) override {
    Calls.push_back("ask " + text);
    return Answer;
  }
  void ShowError(const std::string& text) override { Calls.push_back("error " + text); }
};

TEST(AccountedProgress, UnattendedRowsShowWhenPassiveAndQuestionsAreAnsweredNoIntoTheAccount) {
  TShownRows shown;
  std::vector<std::string> account;
  TAccountedProgress passive(&shown, true,
                             [&](const std::string& line) { account.push_back(line); });
  passive.AddRow("Files", 10);
  passive.SetRowCaption(0, "Files 50%");
  passive.SetRowPosition(0, 5);
  EXPECT_FALSE(passive.AskYesNo("Quill could not be installed.\r\rC:\\a.dll: denied\r\rGo on?"));
  passive.ShowError("Quill: the log\r\ncannot be written");
  passive.DestroyRows();
  // No question and no box reached the screen.
  EXPECT_EQ(shown.Calls, (std::vector<std::string>{"row Files 10", "caption 0 Files 50%",
                                                   "position 0 5", "destroy"}));
  EXPECT_EQ(account, (std::vector<std::string>{
                         "Error, answered No: Quill could not be installed. / C:\\a.dll: denied / "
                         "Go on?",
                         "Error: Quill: the log / cannot be written"}));

  TAccountedProgress silent(nullptr, true, nullptr);
  silent.AddRow("Files", 10);
  silent.SetRowPosition(0, 10);
  EXPECT_FALSE(silent.AskYesNo("?"));
  silent.ShowError("!");
  silent.DestroyRows();
}

TEST(AccountedProgress, WithSomeoneAtTheScreenTheUserAnswersAndTheAccountKeepsTheAnswer) {
  TShownRows shown;
  std::vector<std::string> account;
  TAccountedProgress windowed(&shown, false,
                              [&](const std::string& line) { account.push_back(line); });
  EXPECT_TRUE(windowed.AskYesNo("Go on?"));
  shown.Answer = false;
  EXPECT_FALSE(windowed.AskYesNo("Go on?"));
  windowed.ShowError("Failed.");
  EXPECT_EQ(shown.Calls, (std::vector<std::string>{"ask Go on?", "ask Go on?", "error Failed."}));
  EXPECT_EQ(account, (std::vector<std::string>{"Error, answered Yes: Go on?",
                                               "Error, answered No: Go on?", "Error: Failed."}));
}

}  // namespace
}  // namespace vantro
