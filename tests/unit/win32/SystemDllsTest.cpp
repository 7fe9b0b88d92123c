// The system DLLs outside the known ones, loaded from the system folder by one loader each: what
// they give, and the clear error when a DLL or a function is not there.
#include <gtest/gtest.h>

#include <string>

#include "shared/win32/SystemDlls.h"

namespace vantro {
namespace {

std::string ModulePath(HMODULE module) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  return std::string(path, length);
}

std::string SystemFolder() {
  char folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  return std::string(folder, length);
}

TEST(SystemDlls, ComeFromTheSystemFolder) {
  for (const char* name : {"version.dll", "msimg32.dll", "winspool.drv", "riched20.dll"}) {
    SCOPED_TRACE(name);
    const TModule module = LoadSystemDll(name);
    ASSERT_TRUE(module);
    const std::string expected = SystemFolder() + "\\" + name;
    EXPECT_EQ(lstrcmpiA(ModulePath(module.Get()).c_str(), expected.c_str()), 0)
        << ModulePath(module.Get());
  }
  // The loaders' functions work: the version resource of a DLL of the system folder.
  DWORD ignored = 0;
  EXPECT_GT(sys::GetFileVersionInfoSizeA((SystemFolder() + "\\kernel32.dll").c_str(), &ignored),
            0u);
}

TEST(SystemDlls, AMissingDllOrFunctionRaisesAClearErrorAtEachUse) {
  using TFunction = BOOL(WINAPI*)();
  const TSystemDll missing("no-such-library.dll");
  const TSystemDll version("version.dll");
  const struct {
    const TSystemDll& dll;
    const char* function;
    std::string message;
  } cases[] = {
      {missing, "GetFileVersionInfoA",
       "The system DLL no-such-library.dll cannot be loaded from the system folder: "},
      {version, "NoSuchFunction", "The system DLL version.dll has no function NoSuchFunction."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    for (int use = 0; use < 2; ++use) {
      try {
        c.dll.Function<TFunction>(c.function);
        ADD_FAILURE() << "no error";
      } catch (const Exception& error) {
        EXPECT_EQ(error.Message().substr(0, c.message.size()), c.message) << error.Message();
      }
    }
  }
  try {
    missing.Function<TFunction>("GetFileVersionInfoA");
  } catch (const Exception& error) {
    EXPECT_NE(error.Message().find("(error 126)"), std::string::npos) << error.Message();
  }
}

}  // namespace
}  // namespace vantro
