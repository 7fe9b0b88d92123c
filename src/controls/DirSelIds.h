// Control ids of TFormDirSel, the folder selection dialog, for the dialog and (through
// pages/ControlIds.h) the end-to-end driver.
#pragma once

namespace vantro::ids::dirsel {

inline constexpr int Edit = 301;
inline constexpr int DirTree = 302;
inline constexpr int BtnOK = 303;
inline constexpr int BtnCancel = 304;

}  // namespace vantro::ids::dirsel
