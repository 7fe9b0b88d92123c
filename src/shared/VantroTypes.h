// Types and small routines shared by every area of the engine.
#pragma once

#include <string>
#include <string_view>

namespace vantro {

// The builder's key under HKEY_LOCAL_MACHINE: the value "Setup" tests the user's rights, and a
// value named after each product holds the path of its installation log.
inline constexpr char kBuilderKey[] = "Software\\Bexlow\\VantroIT";

// Removes one trailing "\" from a path, if it has one. Folder paths held in the model carry none.
std::string StripBackslash(std::string_view path);

// The folder part of a path, up to and including its last "\" or ":" (empty when it has none).
// Trail bytes of double-byte characters are never taken for a "\".
std::string ExtractFilePath(std::string_view path);
// The part after the folder part.
std::string ExtractFileName(std::string_view path);

}  // namespace vantro
