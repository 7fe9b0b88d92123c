#include "install/RunProgress.h"

#include <stdexcept>

#include "shared/Exceptions.h"

namespace vantro {

int TRunFeedback::AddProgressRow(const std::string& caption, int64_t maximum) {
  if (Rows >= MaxRows) throw std::logic_error("installation run: a seventh progress row");
  Progress.AddRow(caption, maximum);
  return Rows++;
}

void TRunFeedback::DestroyRows() {
  Progress.DestroyRows();
  Rows = 0;
}

std::string TRunFeedback::Text(TUITextLine<> line) const { return Texts.Text(line); }

std::string TRunFeedback::Text(TUITextLine<TText> line, std::string_view argument) const {
  return Texts.Format(line, argument);
}

void TRunFeedback::ErrorPrompt(const std::string& message) {
  Errors = true;
  const std::string text = Texts.Format(UITextInstallErrorFirst, ProductTitle) + "\r\r" + message +
                           "\r\r" + Texts.Format(UITextFailedFileQuestion, ProductTitle);
  if (!Progress.AskYesNo(text)) throw EAbortInstallation();
}

void TRunFeedback::ShowRunError(const std::string& message) {
  Progress.ShowError(Texts.Format(UITextInstallErrorFirst, ProductTitle) + "\r\r" + message);
}

}  // namespace vantro
