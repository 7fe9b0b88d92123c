// Package strings are Windows-1252; project files and vantroit's output are UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace vantroit {

// Every byte has a character (the five unassigned ones map to the control characters of the
// same number, as Windows maps them).
std::string Utf8FromWindows1252(std::string_view text);

// Raises vantro::EConvertError naming the first character that Windows-1252 cannot hold, or the
// position of a byte that is not UTF-8.
std::string Windows1252FromUtf8(std::string_view text);

}  // namespace vantroit
