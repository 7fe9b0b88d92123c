// The install-rights test against the Wine prefix's real registry.
#include <windows.h>
#include <gtest/gtest.h>

#include "app/InstallRights.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

namespace vantro {
namespace {

TEST(CheckInstallRights, WritesTheSetupValueWithItsTerminatingZero) {
  ASSERT_TRUE(CheckInstallRights("C:\\Temp\\Setup.exe"));
  TRegistryKey key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kBuilderKey, 0, KEY_QUERY_VALUE, key.Receive()),
            ERROR_SUCCESS);
  char data[64] = {};
  DWORD size = sizeof data, type = 0;
  ASSERT_EQ(
      RegQueryValueExA(key.Get(), "Setup", nullptr, &type, reinterpret_cast<BYTE*>(data), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(size, sizeof "C:\\Temp\\Setup.exe");
  EXPECT_STREQ(data, "C:\\Temp\\Setup.exe");
}

}  // namespace
}  // namespace vantro
