// The routines a support DLL may export, under the names the engine looks up: the engine's
// binding (model/win32/SupportDll.h) and vantroit's check of a project's DLL share them.
#pragma once

#include <array>
#include <cstddef>

namespace vantro {

// In the order of TSupportRoutine.
inline constexpr std::array<const char*, 9> kSupportRoutineNames = {
    "AllowInstallation",     "GetSystemFolders", "GetInstallFolders",
    "GetComponentSelection", "InitIdentity",     "LoadIdentity",
    "ValidIdentity",         "SaveIdentity",     "FinishVantroment",
};
// The identity page uses these only when all four are exported.
inline constexpr std::array<const char*, 4> kIdentityRoutineNames = {
    "InitIdentity", "LoadIdentity", "ValidIdentity", "SaveIdentity"};

}  // namespace vantro
