/*
 * Tests a UI text table by trial formatting. Each line with declared kinds is formatted with dummy
 * values of those kinds, and a conversion error means the text asks for something its use does not
 * supply. FindUITextFault stops at the first misfit, which CheckUITexts turns into an exception
 * with the expected values put in words.
 */
#include "package/UITextCheck.h"

#include "shared/Exceptions.h"
#include "shared/Format.h"

namespace vantro {

bool UITextFits(std::string_view text, std::string_view kinds) {
  // One dummy value per kind, in order: "sd" gives the text "x", then the number 1. The formatted
  // result is dropped; only whether Format raises counts.
  std::vector<TFormatArg> samples;
  for (const char kind : kinds) {
    if (kind == TText::Kind)
      samples.emplace_back(std::string_view("x"));
    else
      samples.emplace_back(int64_t(1));
  }
  try {
    Format(text, samples);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

std::optional<TUITextFault> FindUITextFault(const std::vector<std::string>& lines) {
  const int count = static_cast<int>(lines.size());
  // Must come before the loop, which indexes lines without a check of its own.
  if (count < UITextCount) return TUITextFault{-1, count, {}, {}};
  for (const TUITextSignature& line : UITextSignatures) {
    const std::string& text = lines[static_cast<size_t>(line.Index)];
    if (!line.Kinds.empty() && !UITextFits(text, line.Kinds))
      return TUITextFault{line.Index, count, text, line.Kinds};
  }
  return std::nullopt;
}

std::string DescribePlaceholders(std::string_view kinds) {
  std::string words;
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (i > 0) words += ", then ";
    words += kinds[i] == TText::Kind ? "a text (%s)" : "a number (%d)";
  }
  return words;
}

void CheckUITexts(const TUITexts& texts) {
  const std::optional<TUITextFault> fault = FindUITextFault(texts.Strings());
  if (!fault) return;
  if (fault->Line < 0)
    throw EPackageError("The setup package's text table holds " + std::to_string(fault->LineCount) +
                        " lines; it must hold at least " + std::to_string(UITextCount));
  throw EPackageError("Line " + std::to_string(fault->Line) +
                      " of the setup package's text table does not fit its use: it may take " +
                      DescribePlaceholders(fault->Kinds) +
                      " and no other placeholder, but reads \"" + fault->Text + "\"");
}

}  // namespace vantro
