#include "package/UITexts.h"

#include "shared/Exceptions.h"
#include "shared/Format.h"
#include "shared/TextLines.h"

namespace vantro {

void TUITexts::SetText(std::string_view text) { Lines = SplitTextLines(text); }

std::string TUITexts::Text() const {
  std::string text;
  for (const std::string& line : Lines) text += line + "\r\n";
  return text;
}

const std::string& TUITexts::UIText(int n) const {
  if (n < 0 || n >= Count())
    throw EListError(vantro::Format("List index out of bounds (%d)", {int64_t(n)}));
  return Lines[static_cast<size_t>(n)];
}

}  // namespace vantro
