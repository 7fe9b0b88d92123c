// The engine's one test of the user's rights, made once on start-up: whether the builder key
// under HKEY_LOCAL_MACHINE can be written. Nothing is reported: a failure only means that
// installing is not offered.
#pragma once

#include <string>

namespace vantro {

// Creates or opens the builder key for reading and writing and writes the value "Setup" holding
// programPath. True exactly when both succeeded.
bool CheckInstallRights(const std::string& programPath);

}  // namespace vantro
