#include <gtest/gtest.h>

#include "../TempFolder.h"
#include "model/InstallLog.h"
#include "model/win32/EarlierInstallationSystem.h"
#include "model/win32/LogFile.h"
#include "shared/Exceptions.h"
#include "shared/VantroTypes.h"
#include "shared/win32/Handles.h"

namespace vantro {
namespace {

// A value of its own under the builder's key, removed afterwards.
class TBuilderValue {
 public:
  TBuilderValue(const char* name, const std::string& data) : Name(name) {
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kBuilderKey, 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, Key.Receive(), nullptr),
              ERROR_SUCCESS);
    // Stored without its own NUL and followed by more: the text ends at the first NUL.
    RegSetValueExA(Key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
  }
  ~TBuilderValue() { RegDeleteValueA(Key.Get(), Name); }

 private:
  const char* Name;
  TRegistryKey Key;
};

TEST(EarlierInstallationSystemTest, ReadsTheValueTheFilesAndTheLog) {
  const testing::TTempFolder folder;
  const std::string log = folder.File("Vantro.log");
  testing::WriteFile(log, "; Quarvell Installation Log\r\n1\r\n");
  const TBuilderValue value("Earlier Test Product", log + std::string(1, '\0') + "junk");
  const TWin32EarlierInstallationSystem system;

  EXPECT_EQ(system.LogPathValue("Earlier Test Product"), log);
  EXPECT_EQ(system.LogPathValue("No Such Product"), std::nullopt);
  EXPECT_TRUE(system.FileExists(log));
  EXPECT_FALSE(system.FileExists(folder.Path.string()));
  EXPECT_FALSE(system.FileExists(folder.File("*.log")));
  EXPECT_EQ(system.ReadLog(log), "; Quarvell Installation Log\r\n1\r\n");
}

// A log held open by another program without sharing: one error that names the log.
TEST(EarlierInstallationSystemTest, ALockedLogIsOneErrorNamingIt) {
  const testing::TTempFolder folder;
  const std::string log = folder.File("Vantro.log");
  testing::WriteFile(log, "1\r\n");
  const TFileHandle lock(
      CreateFileA(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(lock);
  const TWin32EarlierInstallationSystem system;
  EXPECT_TRUE(system.FileExists(log));
  try {
    system.ReadLog(log);
    FAIL() << "the locked log was read";
  } catch (const EInOutError& error) {
    EXPECT_NE(error.Message().find(log), std::string::npos) << error.Message();
    EXPECT_EQ(error.Path, log);
  }
}

// A file far larger than any log (something else put in its place): the setup reads up to the
// bound and its stages end there; the uninstaller refuses it with a message naming it.
TEST(EarlierInstallationSystemTest, AHugeFileIsReadNoFurtherThanTheBound) {
  const testing::TTempFolder folder;
  const std::string log = folder.File("Vantro.log");
  {
    TFileHandle file(
        CreateFileA(log.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file);
    LARGE_INTEGER size;
    size.QuadPart = LONGLONG(kLogSizeLimit) + (LONGLONG(1) << 20);
    ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
  }
  EXPECT_EQ(TWin32EarlierInstallationSystem().ReadLog(log).size(), kLogSizeLimit);
  try {
    ReadLogText(log);
    FAIL() << "the huge file was read";
  } catch (const EInOutError& error) {
    EXPECT_NE(error.Message().find(log), std::string::npos) << error.Message();
  }
}

}  // namespace
}  // namespace vantro
