// Types and small routines shared by every area of the engine.
#pragma once

#include <string>
#include <string_view>

namespace vantro {

// Removes one trailing "\" from a path, if it has one. Folder paths held in the model carry none.
std::string StripBackslash(std::string_view path);

}  // namespace vantro
