// Entry of the end-to-end test program: a failing test leaves a screenshot of the screen as it
// was at the failure, named after the test, in the build folder's e2e-shots/.
#include <gtest/gtest.h>

#include <cstdio>

#include "E2E.h"

namespace vantro::e2e {

std::string BuildFile(const std::string& relative) {
  std::string path = std::string(VANTRO_BUILD_DIR) + "\\" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string SaveShot(const std::string& name) {
  CreateDirectoryA(BuildFile("e2e-shots").c_str(), nullptr);
  const std::string path = BuildFile("e2e-shots\\" + name + ".png");
  SaveScreenshot(path);
  return path;
}

namespace {

class TShotOnFailure : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed() || Saved) return;
    Saved = true;  // the first failure shows the state that matters
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    try {
      // A parameterised test's name has "/" in it, which a file name cannot.
      std::string name = std::string(test->test_suite_name()) + "." + test->name();
      for (char& c : name)
        if (c == '/') c = '.';
      std::printf("screenshot: %s\n", SaveShot(name).c_str());
    } catch (const EDriverError& error) {
      std::printf("no screenshot: %s\n", error.what());
    }
  }
  void OnTestStart(const testing::TestInfo&) override { Saved = false; }
  bool Saved = false;
};

}  // namespace
}  // namespace vantro::e2e

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new vantro::e2e::TShotOnFailure);
  return RUN_ALL_TESTS();
}
