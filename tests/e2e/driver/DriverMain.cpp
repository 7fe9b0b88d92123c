// driver.exe: the end-to-end driver from the command line, for scripts and for poking at a
// running program by hand under the Wine rig.
//
//   driver screenshot FILE.png
//   driver shoot FILE.png PROGRAM [ARGS...]   start PROGRAM, wait for its window, save the screen,
//                                             close the window and wait for the program to end
//   driver show PROGRAM [ARGS...]             start PROGRAM and list the controls of its window
//   driver install SHOTS SETUP [PACKAGE] [--folder PATH] [--identity TEXTS]...
//                                             install with Setup.exe as a user who takes the
//                                             defaults: Install, the licence accepted, on to the
//                                             done page and Done; screenshots SHOTS*.png. Without
//                                             PACKAGE, SETUP is a SETUP.EXE that starts the engine.
//                                             Each --identity is one try on the identity page:
//                                             the fields' texts, top to bottom, joined by "|".
//                                             With --folder, Advanced instead of Install: PATH
//                                             typed into the first folder row, then on through
//                                             each page
//   driver identity FILE.png SETUP PACKAGE    start Setup, go through the licence to the identity
//                                             page, save the screen, and leave with Cancel
//   driver uninstall SHOTS UNVANTRO ARGS...   start the uninstaller, answer Yes, then OK on its
//                                             done message; screenshots SHOTS*.png
//   driver close CLASS [FILE.png]             wait for a window of that class (any program), save
//                                             the screen, close it and wait for its program to end
//   driver measure SETUP PACKAGE              start SETUP on PACKAGE (which keeps its done page),
//                                             click Install, wait for the done page, print
//                                             "install SECONDS PEAK_WORKING_SET_BYTES", click
//                                             Done and wait for SETUP to end
// install and uninstall print what the windows said and end with the program's exit code.
#include "Driver.h"
// After <windows.h>, which Driver.h brings.
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "pages/ControlIds.h"

using namespace vantro::e2e;

namespace {

int Usage() {
  std::fputs(
      "usage: driver screenshot FILE.png | shoot FILE.png PROGRAM [ARGS...] | "
      "show PROGRAM [ARGS...] | install SHOTS SETUP [PACKAGE] [--folder PATH] "
      "[--identity TEXTS]... | "
      "identity FILE.png SETUP PACKAGE | uninstall SHOTS UNVANTRO ARGS... | "
      "close CLASS [FILE.png] | measure SETUP PACKAGE\n",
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

bool HasButton(const TMessageBox& box, int id) {
  for (int button : box.Buttons)
    if (button == id) return true;
  return false;
}

bool Shown(HWND window, int id) {
  try {
    const TControl control = Control(window, id);
    return control.Visible && control.Enabled;
  } catch (const EDriverError&) {
    return false;
  }
}

// A message box the program shows, if any.
bool HasMessageBox(const TProcess& process) {
  for (HWND window : process.TopLevelWindows())
    if (ClassName(window) == "#32770") return true;
  return false;
}

constexpr milliseconds kRunTimeout{120000};

bool OnIdentityPage(HWND window) {
  const auto page = reinterpret_cast<uintptr_t>(GetPropA(window, vantro::ids::PageProperty));
  return page == static_cast<uintptr_t>(vantro::TSetupPage::Identity) + 1;
}

// The edits the identity page made, top to bottom.
std::vector<TControl> IdentityEdits(HWND window) {
  std::vector<TControl> edits;
  for (const TControl& control : Controls(window))
    if (control.Id >= vantro::ids::FirstRunTimeId && control.Id <= vantro::ids::LastRunTimeId &&
        control.Class == "Edit" && control.Visible)
      edits.push_back(control);
  std::sort(edits.begin(), edits.end(),
            [](const TControl& a, const TControl& b) { return a.Bounds.top < b.Bounds.top; });
  return edits;
}

// Enters one try's texts ("Ada|Acme|1234-5678") into the identity page's fields.
void EnterIdentity(HWND window, const std::string& texts) {
  size_t start = 0;
  for (const TControl& edit : IdentityEdits(window)) {
    const size_t end = std::min(texts.find('|', start), texts.size());
    SetText(window, edit.Id, start <= texts.size() ? texts.substr(start, end - start) : "");
    start = end + 1;
  }
}

// The engine that a SETUP.EXE started: its window belongs to that process, not to the stub.
TProcess EngineOf(const TProcess& stub) {
  HWND window = nullptr;
  if (!WaitUntil([&] {
        window = FindWindowA("TFormSetup", nullptr);
        return window != nullptr || !stub.Running();
      }) ||
      !window)
    throw EDriverError("the SETUP.EXE showed no setup window");
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  return TProcess::Open(processId);
}

// The folder page behind Advanced, PATH typed into its first row as the keyboard would, and on.
void TypeFirstFolder(HWND window, const std::string& shots, const std::string& folder) {
  Click(window, vantro::ids::BtnAdvanced);
  const auto advanced = static_cast<uintptr_t>(vantro::TSetupPage::Advanced) + 1;
  if (!WaitUntil([&] {
        return reinterpret_cast<uintptr_t>(GetPropA(window, vantro::ids::PageProperty)) == advanced;
      }))
    throw EDriverError("Advanced showed no folder page");
  const TControl* first = nullptr;
  const std::vector<TControl> controls = Controls(window);
  for (const TControl& control : controls)
    if (control.Class == "Edit" && control.Visible && control.Id >= vantro::ids::FirstRunTimeId &&
        (!first || control.Bounds.top < first->Bounds.top))
      first = &control;
  if (!first) throw EDriverError("the folder page has no row");
  std::printf("setup: folder %s changed to %s\n", first->Text.c_str(), folder.c_str());
  // Backspace takes the whole text once it is selected.
  SendMessageA(first->Handle, EM_SETSEL, 0, -1);
  Type(window, first->Id, "\b" + folder);
  const int id = first->Id;
  if (!WaitFor(window, [&] { return Control(window, id).Text == folder; }))
    throw EDriverError("the folder row did not take the text");
  SaveScreenshot(shots + "setup-folders.png");
  Click(window, vantro::ids::BtnProceed);
}

int Install(const std::string& shots, const std::string& setupPath, const std::string& package,
            const std::string& folder, const std::vector<std::string>& identities) {
  TProcess started = TProcess::Start(
      setupPath, package.empty() ? std::vector<std::string>{} : std::vector<std::string>{package});
  TProcess engine = package.empty() ? EngineOf(started) : TProcess();
  const TProcess& setup = package.empty() ? engine : started;
  const HWND window = setup.WaitForWindow("TFormSetup");
  std::printf("setup: %s\n", WindowText(window).c_str());
  SaveScreenshot(shots + "setup-main.png");
  if (folder.empty())
    Click(window, vantro::ids::BtnInstall);
  else
    TypeFirstFolder(window, shots, folder);
  bool licenseAccepted = false;
  size_t tries = 0;
  int messages = 0;
  // Each page shows after a click; the run itself answers no round trip until it is done.
  const bool done = WaitFor(
      window,
      [&] {
        if (!setup.Running()) return true;
        if (HasMessageBox(setup)) {
          const TMessageBox box = setup.WaitForMessageBox();
          std::printf("setup asks: %s\n  answered %s\n", box.Text.c_str(),
                      HasButton(box, IDNO) ? "No" : "OK");
          SaveScreenshot(shots + "setup-message-" + std::to_string(++messages) + ".png");
          Press(box, HasButton(box, IDNO) ? IDNO : IDOK);
          return false;
        }
        if (Shown(window, vantro::ids::BtnDone)) return true;
        if (!licenseAccepted && Shown(window, vantro::ids::BtnLicenseYes)) {
          std::printf("setup: licence accepted\n");
          SaveScreenshot(shots + "setup-license.png");
          Click(window, vantro::ids::BtnLicenseYes);
          licenseAccepted = true;
        } else if (OnIdentityPage(window) && Shown(window, vantro::ids::BtnProceed)) {
          if (tries == identities.size())
            throw EDriverError("the identity page did not take the texts given");
          std::printf("setup: identity page, entered %s\n", identities[tries].c_str());
          EnterIdentity(window, identities[tries]);
          SaveScreenshot(shots + "setup-identity-" + std::to_string(++tries) + ".png");
          Click(window, vantro::ids::BtnProceed);
          // The click is posted: wait until the support DLL answered, with a box or the run.
          WaitUntil(
              [&] { return !setup.Running() || HasMessageBox(setup) || !OnIdentityPage(window); });
        } else if (Shown(window, vantro::ids::BtnProceed)) {
          Click(window, vantro::ids::BtnProceed);
        }
        return false;
      },
      kRunTimeout);
  if (!done) throw EDriverError("the installation did not reach its done page");
  if (setup.Running()) {
    std::printf("setup: %s\n", Control(window, vantro::ids::LabelDone).Text.c_str());
    SaveScreenshot(shots + "setup-done.png");
    Click(window, vantro::ids::BtnDone);
  }
  setup.WaitForExit();
  return static_cast<int>(started.WaitForExit());
}

// Goes to the identity page as a user does, saves the screen there, and cancels.
int ShootIdentity(const std::string& shot, const std::string& setupPath,
                  const std::string& package) {
  TProcess setup = TProcess::Start(setupPath, {package});
  const HWND window = setup.WaitForWindow("TFormSetup");
  WindowText(window);  // answered once the message loop runs
  Click(window, vantro::ids::BtnInstall);
  if (WaitFor(window, [&] { return Shown(window, vantro::ids::BtnLicenseYes); }))
    Click(window, vantro::ids::BtnLicenseYes);
  if (!WaitFor(window, [&] { return OnIdentityPage(window); }))
    throw EDriverError("setup showed no identity page");
  SaveScreenshot(shot);
  Click(window, vantro::ids::BtnAbort);
  return static_cast<int>(setup.WaitForExit());
}

int Uninstall(const std::string& shots, const std::string& program,
              const std::vector<std::string>& arguments) {
  TProcess uninstaller = TProcess::Start(program, arguments);
  const TMessageBox question = uninstaller.WaitForMessageBox();
  std::printf("uninstaller asks: %s\n  answered Yes\n", question.Text.c_str());
  SaveScreenshot(shots + "uninstall-confirm.png");
  Press(question, IDYES);
  WaitUntil([&] { return !IsWindow(question.Handle); });
  const TMessageBox done = uninstaller.WaitForMessageBox(kRunTimeout);
  std::string said = done.Text;
  for (size_t at = said.find("\r\r"); at != std::string::npos; at = said.find("\r\r", at))
    said.replace(at, 2, "\n  ");
  std::printf("uninstaller says: %s\n", said.c_str());
  SaveScreenshot(shots + "uninstall-done.png");
  Press(done, IDOK);
  return static_cast<int>(uninstaller.WaitForExit());
}

int Close(const std::string& className, const std::string& shot) {
  HWND window = nullptr;
  if (!WaitUntil([&] { return (window = FindWindowA(className.c_str(), nullptr)) != nullptr; }))
    throw EDriverError("no window of class '" + className + "' appeared");
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  const TProcess process = TProcess::Open(processId);
  std::printf("closing '%s'\n", WindowText(window).c_str());
  if (!shot.empty()) {
    WaitFor(window, [&] { return IsWindowVisible(window) != FALSE; });
    SaveScreenshot(shot);
  }
  PostMessageA(window, WM_CLOSE, 0, 0);
  return static_cast<int>(process.WaitForExit());
}

// The time from the click on Install to the done page, and the peak working set of Setup.exe
// then: read while it still runs, since the system keeps no figures of an ended process.
int Measure(const char* setup, const char* package) {
  TProcess process = TProcess::Start(setup, {package});
  const HWND window = process.WaitForWindow("TFormSetup");
  WindowText(window);  // answered once the message loop runs
  // Looked up once: the run handles no messages, so only the button's own state is read while
  // it works, at a cost the run hardly feels.
  const HWND done = Control(window, vantro::ids::BtnDone).Handle;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  Click(window, vantro::ids::BtnInstall);
  const bool shown = WaitUntil([&] { return IsWindowVisible(done) || !process.Running(); },
                               std::chrono::minutes(30));
  QueryPerformanceCounter(&end);
  if (!shown || !IsWindowVisible(done))
    throw EDriverError("Setup ended or took 30 minutes without showing its done page");
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (!GetProcessMemoryInfo(process.Handle(), &memory, sizeof memory))
    throw EDriverError("cannot read the memory figures of Setup");
  std::printf("install %.3f %llu\n",
              double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart),
              static_cast<unsigned long long>(memory.PeakWorkingSetSize));
  std::fflush(stdout);
  Click(window, vantro::ids::BtnDone);
  return static_cast<int>(process.WaitForExit());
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
    if (argc >= 4 && std::strcmp(argv[1], "install") == 0) {
      int next = 4;
      const std::string package = next < argc && argv[next][0] != '-' ? argv[next++] : "";
      std::string folder;
      if (next + 1 < argc && std::strcmp(argv[next], "--folder") == 0) {
        folder = argv[next + 1];
        next += 2;
      }
      std::vector<std::string> identities;
      for (; next + 1 < argc && std::strcmp(argv[next], "--identity") == 0; next += 2)
        identities.push_back(argv[next + 1]);
      if (next != argc) return Usage();
      return Install(argv[2], argv[3], package, folder, identities);
    }
    if (argc == 5 && std::strcmp(argv[1], "identity") == 0)
      return ShootIdentity(argv[2], argv[3], argv[4]);
    if (argc >= 4 && std::strcmp(argv[1], "uninstall") == 0)
      return Uninstall(argv[2], argv[3], {argv + 4, argv + argc});
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "close") == 0)
      return Close(argv[2], argc == 4 ? argv[3] : "");
    if (argc == 4 && std::strcmp(argv[1], "measure") == 0) return Measure(argv[2], argv[3]);
  } catch (const EDriverError& error) {
    std::fprintf(stderr, "driver: %s\n", error.what());
    return 1;
  }
  return Usage();
}
