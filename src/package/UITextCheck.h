// The check of a package's UI text table, made by the engine before it uses a table and by
// vantroit before it writes one, so that a table the tool accepts is one the engine accepts.
// Every line the engine reads must be there, and every line it formats must take the values its
// line in package/PackageFormat.h names, in that order. A text may leave values out (a
// translation may not need the product title, say), but may hold no placeholder beyond them, none
// of another kind and no stray "%". Lines that are used as they are may hold any text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/UITexts.h"

namespace vantro {

// What is wrong with a table: too few lines (Line is -1), or a line that does not fit its use.
struct TUITextFault {
  int Line = -1;
  int LineCount = 0;
  std::string Text;        // the line's text
  std::string_view Kinds;  // what the line takes: "s", "sd", ...
};

// True when text may be formatted with values of the given kinds.
bool UITextFits(std::string_view text, std::string_view kinds);

// The first fault of a table, or none.
std::optional<TUITextFault> FindUITextFault(const std::vector<std::string>& lines);

// What a line takes, in words: "a text (%s), then a number (%d)".
std::string DescribePlaceholders(std::string_view kinds);

// The engine's check: a fault raises EPackageError saying which line is wrong and why, so that a
// damaged or badly translated package stops at start-up rather than part-way through a page.
void CheckUITexts(const TUITexts& texts);

}  // namespace vantro
