// The run's progress when nobody is at the screen (SETUP.EXE /S or /PASSIVE): the rows go to the
// window's progress rows with /PASSIVE and nowhere with /S; every question is answered No, so
// that a failure ends the run as the user's No would (aborted, its log closed), and every
// question and error box goes to the account of the run instead of the screen.
#pragma once

#include <functional>
#include <string>

#include "install/RunProgress.h"

namespace vantro {

class TUnattendedProgress final : public TRunProgress {
 public:
  using TAccount = std::function<void(const std::string& line)>;

  // shown: the window's rows, or null for none. account: takes one line per question or error.
  TUnattendedProgress(TRunProgress* shown, TAccount account)
      : Shown(shown), Account(std::move(account)) {}

  void AddRow(const std::string& caption, int64_t maximum) override;
  void SetRowCaption(int row, const std::string& caption) override;
  void SetRowPosition(int row, int64_t position) override;
  void DestroyRows() override;
  bool AskYesNo(const std::string& text) override;
  void ShowError(const std::string& text) override;

 private:
  TRunProgress* Shown;
  TAccount Account;
};

// A box's text on one line: each run of line breaks becomes " / ".
std::string OneLine(const std::string& text);

}  // namespace vantro
