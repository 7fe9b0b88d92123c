// Shared by the end-to-end tests: where the programs under test are, and screenshots.
#pragma once

#include <string>

#include "driver/Driver.h"

namespace vantro::e2e {

// A file in the build folder, as a Windows path (the rig maps drive Z: to /).
std::string BuildFile(const std::string& relative);
// Saves a screenshot into the build folder's e2e-shots/ under the given name (".png" added);
// gives the path written.
std::string SaveShot(const std::string& name);

}  // namespace vantro::e2e
