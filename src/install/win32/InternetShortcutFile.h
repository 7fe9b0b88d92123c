// Writes an Internet shortcut file. Its errors are silent by design: a shortcut that cannot be
// written is simply missing, and the run goes on.
#pragma once

#include <string>

namespace vantro {

// Creates (or truncates) the file linkPath and writes text into it; the file's folder is not
// created. True when the file could be created, also when writing into it then failed: the run
// lists every created file, so that the uninstaller removes it. Raises nothing.
bool WriteInternetShortcut(const std::string& linkPath, const std::string& text) noexcept;

}  // namespace vantro
