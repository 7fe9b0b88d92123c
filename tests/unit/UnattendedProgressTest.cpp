// The run with nobody at the screen: no question waits, each is answered No and accounted for.
#include <gtest/gtest.h>

#include <vector>

#include "install/UnattendedProgress.h"

namespace vantro {
namespace {

class TShownRows final : public TRunProgress {
 public:
  std::vector<std::string> Calls;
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
  bool AskYesNo(const std::string&) override {
    ADD_FAILURE() << "a question reached the screen";
    return true;
  }
  void ShowError(const std::string&) override {
    ADD_FAILURE() << "an error box reached the screen";
  }
};

TEST(UnattendedProgress, RowsShowWhenPassiveAndQuestionsAreAnsweredNoIntoTheAccount) {
  TShownRows shown;
  std::vector<std::string> account;
  TUnattendedProgress passive(&shown, [&](const std::string& line) { account.push_back(line); });
  passive.AddRow("Files", 10);
  passive.SetRowCaption(0, "Files 50%");
  passive.SetRowPosition(0, 5);
  EXPECT_FALSE(passive.AskYesNo("Quill could not be installed.\r\rC:\\a.dll: denied\r\rGo on?"));
  passive.ShowError("Quill: the log\r\ncannot be written");
  passive.DestroyRows();
  EXPECT_EQ(shown.Calls, (std::vector<std::string>{"row Files 10", "caption 0 Files 50%",
                                                   "position 0 5", "destroy"}));
  EXPECT_EQ(account, (std::vector<std::string>{
                         "Error, answered No: Quill could not be installed. / C:\\a.dll: denied / "
                         "Go on?",
                         "Error: Quill: the log / cannot be written"}));

  TUnattendedProgress silent(nullptr, nullptr);
  silent.AddRow("Files", 10);
  silent.SetRowPosition(0, 10);
  EXPECT_FALSE(silent.AskYesNo("?"));
  silent.ShowError("!");
  silent.DestroyRows();
}

}  // namespace
}  // namespace vantro
