// The UI text table: every caption, hint and message the user sees, one per line, addressed by
// line number (UI text N is line N, counted from 0). Texts with "%s" and "%d" are format strings
// for the engine's own Format, never for printf. The lines and their placeholders are named in
// package/PackageFormat.h; the engine reaches a line through its name, so that a text is formatted
// with exactly the values its line takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "package/PackageFormat.h"
#include "shared/Format.h"

namespace vantro {

class TUITexts {
 public:
  TUITexts() = default;
  explicit TUITexts(std::string_view text) { SetText(text); }

  // Splits the text into lines: CR, LF or CR LF end a line, a zero byte ends the text.
  void SetText(std::string_view text);
  // The table as it goes into a package: every line ended by CR LF. SetText gives the same
  // lines back.
  std::string Text() const;
  int Count() const { return static_cast<int>(Lines.size()); }
  const std::vector<std::string>& Strings() const { return Lines; }

  // Line n; beyond the table raises EListError "List index out of bounds (n)".
  const std::string& UIText(int n) const;

  bool operator==(const TUITexts&) const = default;

  // A line used as it is.
  const std::string& Text(TUITextLine<> line) const { return UIText(line.Index); }
  // A line formatted with the values it takes (a mismatch in the text raises EConvertError).
  template <typename... Places>
  requires(sizeof...(Places) > 0) std::string
      Format(TUITextLine<Places...> line, typename Places::Arg... values)
  const { return vantro::Format(UIText(line.Index), {TFormatArg(values)...}); }

 private:
  std::vector<std::string> Lines;
};

}  // namespace vantro
