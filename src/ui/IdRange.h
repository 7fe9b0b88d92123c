// Control ids a form hands out to controls built at run time; named controls of a form take
// fixed ids below this range (declared where the form is declared).
#pragma once

namespace vantro::ui {

inline constexpr int kFirstRunTimeId = 5000;
inline constexpr int kLastRunTimeId = 9999;

}  // namespace vantro::ui
