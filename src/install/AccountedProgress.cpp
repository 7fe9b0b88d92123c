#include "install/AccountedProgress.h"

namespace vantro {

void TAccountedProgress::AddRow(const std::string& caption, int64_t maximum) {
  if (Shown) Shown->AddRow(caption, maximum);
}

void TAccountedProgress::SetRowCaption(int row, const std::string& caption) {
  if (Shown) Shown->SetRowCaption(row, caption);
}

void TAccountedProgress::SetRowPosition(int row, int64_t position) {
  if (Shown) Shown->SetRowPosition(row, position);
}

void TAccountedProgress::DestroyRows() {
  if (Shown) Shown->DestroyRows();
}

bool TAccountedProgress::AskYesNo(const std::string& text) {
  const bool yes = !Unattended && Shown && Shown->AskYesNo(text);
  Write(std::string(yes ? "Error, answered Yes: " : "Error, answered No: ") + OneLine(text));
  return yes;
}

void TAccountedProgress::ShowError(const std::string& text) {
  Write("Error: " + OneLine(text));
  if (!Unattended && Shown) Shown->ShowError(text);
}

std::string OneLine(const std::string& text) {
  std::string line;
  bool inBreak = false;
  for (const char c : text) {
    if (c == '\r' || c == '\n') {
      inBreak = true;
      continue;
    }
    if (inBreak && !line.empty()) line += " / ";
    inBreak = false;
    line += c;
  }
  return line;
}

}  // namespace vantro
