// The switches SETUP.EXE was given, as the stub hands them over (shared/SwitchChannel.h).
#pragma once

#include <string>

#include "model/SetupSwitches.h"

namespace vantro {

// Reads the switch text from the standard input once, when it is the stub's pipe, and lets the
// handle go so that no program the setup starts inherits it. Empty when there is none: the
// engine started without the stub, or SETUP.EXE without switches. An input that is not the
// stub's (no marker, a length past the limit, fewer bytes than it says) is not read on.
std::string ReadHandedSwitches();

// Tells the administrator what is wrong with the switches (or the usage they asked for): on the
// setup's output when it is redirected, else on the console SETUP.EXE was started from, else in a
// message box titled "Setup" (with the error icon when error is set), but never with /S.
void ShowSwitchError(const std::string& text, TSetupMode mode, bool error = true);

}  // namespace vantro
