#include "install/UnattendedProgress.h"

namespace vantro {

void TUnattendedProgress::AddRow(const std::string& caption, int64_t maximum) {
  if (Shown) Shown->AddRow(caption, maximum);
}

void TUnattendedProgress::SetRowCaption(int row, const std::string& caption) {
  if (Shown) Shown->SetRowCaption(row, caption);
}

void TUnattendedProgress::SetRowPosition(int row, int64_t position) {
  if (Shown) Shown->SetRowPosition(row, position);
}

void TUnattendedProgress::DestroyRows() {
  if (Shown) Shown->DestroyRows();
}

bool TUnattendedProgress::AskYesNo(const std::string& text) {
  if (Account) Account("Error, answered No: " + OneLine(text));
  return false;
}

void TUnattendedProgress::ShowError(const std::string& text) {
  if (Account) Account("Error: " + OneLine(text));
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
