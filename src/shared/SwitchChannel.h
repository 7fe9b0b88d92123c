// How SETUP.EXE hands its switches to the engine. The engine's own command line holds exactly
// the package's path, so the switches travel on the engine's standard input: a pipe that the stub
// fills and closes before it starts the engine, holding the marker, the text's length (32-bit
// little-endian) and the text after SETUP.EXE's own name, as the system gave it. Only the process
// that starts the engine sets its standard input; a variable in the environment, which a standard
// user can set for an elevated setup too, is never read.
#pragma once

#include <cstdint>

namespace vantro {

inline constexpr char kSwitchChannelMarker[12] = {'V', 't', 'r', 'S', 'w', 'i',
                                                  't', 'c', 'h', 'e', 's', '1'};
inline constexpr uint32_t kSwitchChannelHeader = sizeof kSwitchChannelMarker + 4;
// A command line holds at most 32,767 characters.
inline constexpr uint32_t kSwitchChannelLimit = 32768;

}  // namespace vantro
