// The UI text table: every caption, hint and message the user sees, one per line, addressed by
// line number (UI text N is line N, counted from 0). Texts with "%s" and "%d" are format strings
// for the engine's own Format, never for printf.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantro {

class TUITexts {
 public:
  TUITexts() = default;
  explicit TUITexts(std::string_view text) { SetText(text); }

  // Splits the text into lines: CR, LF or CR LF end a line, a zero byte ends the text.
  void SetText(std::string_view text);
  int Count() const { return static_cast<int>(Lines.size()); }
  const std::vector<std::string>& Strings() const { return Lines; }

  // Line n; beyond the table raises EListError "List index out of bounds (n)".
  const std::string& UIText(int n) const;

 private:
  std::vector<std::string> Lines;
};

// The lines the engine uses: a table must hold at least this many.
inline constexpr int UITextCount = 75;

// The UI text of the prompt for a missing volume (%d = the volume number).
inline constexpr int UITextMissingVolume = 50;

}  // namespace vantro
