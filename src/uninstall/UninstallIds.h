// Control ids of the uninstaller's window, for the end-to-end driver.
#pragma once

namespace vantro::uninstall_ids {

inline constexpr int LabelAction = 1001;
inline constexpr int GaugeProgress = 1002;

}  // namespace vantro::uninstall_ids
