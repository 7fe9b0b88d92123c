// The ANSI text rules of the running system, through the Win32 API.
#pragma once

#include "shared/AnsiText.h"

namespace vantro {

const TAnsiRules& SystemAnsiRules();
// Makes the system's rules the active ones (called once at program start).
void InstallSystemAnsiRules();

}  // namespace vantro
