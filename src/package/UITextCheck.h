// The check of a package's UI text table before the engine uses it: every line the engine reads
// must be there, and every text it formats must take the values it is given. A table that fails
// raises EPackageError saying which line is wrong and why, so that a damaged or badly translated
// package stops at start-up with a clear message rather than part-way through a page.
#pragma once

#include "package/UITexts.h"

namespace vantro {

void CheckUITexts(const TUITexts& texts);

}  // namespace vantro
