// The run's progress with an account of its questions and errors (SETUP.EXE /LOG=FILE), and the
// run with nobody at the screen (/S or /PASSIVE). With someone at the screen every question and
// error box goes to the window's rows as always, and the account gets its text and the answer.
// With nobody there the rows go to the window's rows with /PASSIVE and nowhere with /S; every
// question is answered No, so that a failure ends the run as the user's No would (aborted, its
// log closed), and no box is shown: the account has what it would have said.
#pragma once

#include <functional>
#include <string>

#include "install/RunProgress.h"

namespace vantro {

class TAccountedProgress final : public TRunProgress {
 public:
  using TAccount = std::function<void(const std::string& line)>;

  // shown: the window's rows, or null for none (only with nobody at the screen). account: takes
  // one line per question or error; may be empty.
  TAccountedProgress(TRunProgress* shown, bool unattended, TAccount account)
      : Shown(shown), Unattended(unattended), Account(std::move(account)) {}

  void AddRow(const std::string& caption, int64_t maximum) override;
  void SetRowCaption(int row, const std::string& caption) override;
  void SetRowPosition(int row, int64_t position) override;
  void DestroyRows() override;
  bool AskYesNo(const std::string& text) override;
  void ShowError(const std::string& text) override;

 private:
  void Write(const std::string& line) const {
    if (Account) Account(line);
  }

  TRunProgress* Shown;
  bool Unattended;
  TAccount Account;
};

// A box's text on one line: each run of line breaks becomes " / ".
std::string OneLine(const std::string& text);

}  // namespace vantro
