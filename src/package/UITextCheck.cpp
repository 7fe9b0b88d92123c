#include "package/UITextCheck.h"

#include <string>

#include "shared/Exceptions.h"
#include "shared/Format.h"

namespace vantro {

namespace {

// The texts the engine formats, with the values it passes: s = a string, d = an integer.
struct TFormattedText {
  int Line;
  const char* Values;
};

constexpr TFormattedText FormattedTexts[] = {
    {0, "s"},  {3, "s"},  {5, "s"},  {37, "sd"}, {40, "s"}, {41, "s"},  {45, "s"},  {50, "d"},
    {51, "s"}, {59, "s"}, {65, "s"}, {66, "s"}, {67, "s"}, {69, "s"}, {72, "ss"}, {73, "s"},
    {74, "s"},
};

// Formats with sample values of the right kinds; Format raises EConvertError when they do not
// fit the text.
void TryFormat(const std::string& text, const char* values) {
  const std::string_view sample = "x";
  switch (std::string_view(values).size()) {
    case 1:
      if (values[0] == 's')
        Format(text, {sample});
      else
        Format(text, {int64_t(1)});
      break;
    case 2:
      if (values[1] == 's')
        Format(text, {sample, sample});
      else
        Format(text, {sample, int64_t(1)});
      break;
  }
}

[[noreturn]] void Reject(int line, const std::string& text, const char* values) {
  const std::string_view kinds = values;
  std::string expected;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) expected += ", then ";
    expected += kinds[i] == 's' ? "a text (%s)" : "a number (%d)";
  }
  throw EPackageError("Line " + std::to_string(line) +
                      " of the setup package's text table does not fit its use: it may take " +
                      expected + " and no other placeholder, but reads \"" + text + "\"");
}

}  // namespace

void CheckUITexts(const TUITexts& texts) {
  if (texts.Count() < UITextCount)
    throw EPackageError("The setup package's text table holds " + std::to_string(texts.Count()) +
                        " lines; it must hold at least " + std::to_string(UITextCount));
  for (const TFormattedText& formatted : FormattedTexts) {
    const std::string& text = texts.UIText(formatted.Line);
    try {
      TryFormat(text, formatted.Values);
    } catch (const EConvertError&) {
      Reject(formatted.Line, text, formatted.Values);
    }
  }
}

}  // namespace vantro
