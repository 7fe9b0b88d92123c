// driver.exe: the end-to-end driver from the command line, for scripts and for poking at a
// running program by hand under the Wine rig.
//
//   driver screenshot FILE.png
//   driver shoot FILE.png PROGRAM [ARGS...]   start PROGRAM, wait for its window, save the screen,
//                                             close the window and wait for the program to end
//   driver show PROGRAM [ARGS...]             start PROGRAM and list the controls of its window
#include <cstdio>
#include <cstring>

#include "Driver.h"

using namespace vantro::e2e;

namespace {

int Usage() {
  std::fputs(
      "usage: driver screenshot FILE.png | shoot FILE.png PROGRAM [ARGS...] | "
      "show PROGRAM [ARGS...]\n",
      stderr);
  return 2;
}

void PrintControls(HWND window) {
  std::printf("window '%s' class %s\n", WindowText(window).c_str(), ClassName(window).c_str());
  for (const auto& control : Controls(window))
    std::printf("  %5d %-16s %s%s (%ld,%ld)-(%ld,%ld) '%s'\n", control.Id, control.Class.c_str(),
                control.Visible ? "visible" : "hidden", control.Enabled ? "" : " disabled",
                control.Bounds.left, control.Bounds.top, control.Bounds.right,
                control.Bounds.bottom, control.Text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "screenshot") == 0) {
      SaveScreenshot(argv[2]);
      return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "shoot") == 0) {
      TProcess process = TProcess::Start(argv[3], {argv + 4, argv + argc});
      // Handed over once the screen shows what the window has painted.
      HWND window = process.WaitForWindow({});
      SaveScreenshot(argv[2]);
      PostMessageA(window, WM_CLOSE, 0, 0);
      return static_cast<int>(process.WaitForExit());
    }
    if (argc >= 3 && std::strcmp(argv[1], "show") == 0) {
      TProcess process = TProcess::Start(argv[2], {argv + 3, argv + argc});
      for (HWND window : (process.WaitForWindow({}), process.TopLevelWindows()))
        PrintControls(window);
      process.Terminate(0);
      return 0;
    }
  } catch (const EDriverError& error) {
    std::fprintf(stderr, "driver: %s\n", error.what());
    return 1;
  }
  return Usage();
}
