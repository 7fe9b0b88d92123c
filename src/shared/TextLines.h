// Splits a text into lines the way the framework's string lists take a text: a line ends at CR,
// at LF, or at CR LF (counted once); a zero byte ends the whole text; a final line break adds no
// empty line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantro {

std::vector<std::string> SplitTextLines(std::string_view text);

}  // namespace vantro
