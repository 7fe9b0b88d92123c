// File name parts the run and its log need beyond the shared path routines: the extension of a
// path and a path with its extension replaced.
#pragma once

#include <string>
#include <string_view>

namespace vantro {

// The extension of the file name part, with its dot ("C:\A.B\Help.HLP" gives ".HLP"); empty when
// the name has no dot.
std::string ExtractFileExt(std::string_view path);

// The path with the extension of its file name part replaced by extension (given with its dot);
// a name without a dot gets the extension appended.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

}  // namespace vantro
