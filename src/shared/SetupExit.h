// The exit codes of Setup.exe, which SETUP.EXE's stub passes through as its own, the same for
// every way a setup ends; documented for administrators in docs/setup-exe.md. Header only: the
// stub, which has no C runtime, takes its code for a start that failed from here too.
#pragma once

namespace vantro {

enum class TSetupExit : int {
  Installed = 0,
  // The setup did not start, or refused to: SETUP.EXE could not start its engine, the package
  // cannot be used, or the package's support DLL refused the installation.
  NotStarted = 1,
  ErrorsOccurred = 2,  // installed, but errors occurred (the done page says so)
  Left = 3,            // the user left before installing
  Aborted = 4,         // the installation was aborted part-way (the aborted page)
  // SETUP.EXE is damaged: cut short, or its content no longer matches its checksum. Nothing was
  // written (the code the system's own installers give for a package that cannot be opened).
  Damaged = 1620,
  // SETUP.EXE's switches are wrong, name what the package does not have, or ask for the usage;
  // nothing was installed (the code the system's own installers give for a bad command line).
  BadArguments = 1639,
  // Installed, and a restart finishes it (the code the system's own installers give).
  RestartNeeded = 3010,
};

// The code of a completed installation: errors occurred rules over a restart needed, since the
// administrator has to look at it either way.
constexpr TSetupExit InstalledExit(bool errorsOccurred, bool restartNeeded) {
  if (errorsOccurred) return TSetupExit::ErrorsOccurred;
  return restartNeeded ? TSetupExit::RestartNeeded : TSetupExit::Installed;
}

}  // namespace vantro
