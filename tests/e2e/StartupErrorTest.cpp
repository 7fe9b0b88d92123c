// A start-up that fails shows its error box and nothing else: the setup window is never shown,
// not while the box is up and not after it until the program has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "E2E.h"
#include "SetupRun.h"
#include "shared/SetupExit.h"

using namespace vantro::e2e;

namespace {

// Whether a window of another process is ever visible while the watch lives. A thread of its
// own asks the window's state without pause, so that even a window shown only for the moment
// before its program ends is seen. (The system's window events would say it without asking, but
// Wine does not deliver them to other processes.)
class TVisibilityWatch {
 public:
  explicit TVisibilityWatch(HWND window)
      : Thread([this, window] {
          while (!Stop && IsWindow(window))
            if (IsWindowVisible(window)) Seen = true;
        }) {}
  ~TVisibilityWatch() {
    Stop = true;
    Thread.join();
  }
  bool SeenVisible() const { return Seen; }

 private:
  std::atomic<bool> Stop{false};
  std::atomic<bool> Seen{false};
  std::thread Thread;
};

struct TWindowSearch {
  DWORD Process = 0;
  HWND Found = nullptr;
};

BOOL CALLBACK FindSetupWindow(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<TWindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.Process || ClassName(window) != "TFormSetup") return TRUE;
  search.Found = window;
  return FALSE;
}

// The setup window of a process, shown or not.
HWND SetupWindowOf(const TProcess& process) {
  TWindowSearch search{process.Id()};
  EnumWindows(FindSetupWindow, reinterpret_cast<LPARAM>(&search));
  return search.Found;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(StartupError, TheErrorBoxIsTheOnlyWindowTheUserSees) {
  const std::string folder = "C:\\Vantro Packages\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  const std::string package = folder + "SETUP.PKG";
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      // Fails while the window is created: the header cannot be read.
      {"a package too short for its header", [&] { WriteAll(package, std::string(100, 'x')); }},
      // Fails while the main page is built, before the window is first shown.
      {"a release date that is no number",
       [&] {
         vantroit::TPackageWriter writer = SampleWriter();
         writer.Script.ReleaseDate = "soon";
         writer.Write(package);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    TProcess setup = StartSetup(package);
    const TMessageBox box = setup.WaitForMessageBox();
    EXPECT_TRUE(box.ErrorIcon);
    const HWND window = SetupWindowOf(setup);
    ASSERT_NE(window, nullptr);
    bool seen = false;
    {
      TVisibilityWatch watch(window);
      EXPECT_EQ(setup.TopLevelWindows(), std::vector<HWND>{box.Handle});
      Press(box, IDOK);
      // A package the setup cannot use ends it as a start refused.
      EXPECT_EQ(setup.WaitForExit(), DWORD(vantro::TSetupExit::NotStarted));
      seen = watch.SeenVisible();
    }
    EXPECT_FALSE(seen) << "the setup window showed after its error box";
  }
}

// The watch itself sees a setup window that shows.
TEST(StartupError, TheWatchSeesTheSetupWindowShown) {
  const std::string package = "C:\\SETUP.PKG";
  SampleWriter().Write(package);
  TProcess setup = StartSetup(package);
  const HWND window = WaitForSetupWindow(setup);
  TVisibilityWatch watch(window);
  EXPECT_TRUE(WaitUntil([&] { return watch.SeenVisible(); }));
  setup.Terminate();
}

}  // namespace
