// Self-registration of real DLLs in the Wine prefix: one that registers, one that faults, one
// that raises, one without the entry point, and files that are no library at all.
#include <windows.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "install/win32/RegisterServer.h"
#include "shared/win32/Handles.h"
#include "unit/TempFolder.h"

namespace vantro {
namespace {

constexpr const char* kMarkerKey = "Software\\Vantro Tests\\ComServer";

std::string ServerPath(const char* name) {
  return std::string(VANTRO_COM_SERVERS) + "\\" + name + ".dll";
}

std::optional<std::string> Marker(const char* name) {
  TRegistryKey key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kMarkerKey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
    return std::nullopt;
  char data[MAX_PATH + 1];
  DWORD size = sizeof data;
  if (RegQueryValueExA(key.Get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::string(data);
}

class RegisterServerTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeA(HKEY_CURRENT_USER, kMarkerKey); }
  void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, kMarkerKey); }
};

TEST_F(RegisterServerTest, CallsTheEntryPointAndUnloadsTheServer) {
  const std::string path = ServerPath("MarkerServer");
  const TRegisterServerOutcome outcome = RegisterServer(path);
  EXPECT_EQ(outcome.Result, TRegisterServerResult::Called);
  const std::optional<std::string> marker = Marker("MarkerServer");
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(lstrcmpiA(marker->c_str(), path.c_str()), 0) << *marker;
  EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
}

TEST_F(RegisterServerTest, TheServersOwnDllsBesideItAreFound) {
  // Neither this program's folder nor the current one: only the server's own.
  const std::string path = ServerPath("DependentServer");
  EXPECT_EQ(RegisterServer(path).Result, TRegisterServerResult::Called);
  EXPECT_TRUE(Marker("DependentServer").has_value());
  EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
}

TEST_F(RegisterServerTest, AnExceptionInTheServerEndsOnlyItsCall) {
  struct TCase {
    const char* Name;
    const char* Message;
  } cases[] = {
      {"FaultingServer", "Access violation at address"},
      {"RaisingServer", "External exception E0564E54"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = ServerPath(c.Name);
    const TRegisterServerOutcome outcome = RegisterServer(path);
    EXPECT_EQ(outcome.Result, TRegisterServerResult::Faulted);
    EXPECT_EQ(outcome.FaultMessage.rfind(c.Message, 0), 0u) << outcome.FaultMessage;
    EXPECT_TRUE(Marker(c.Name).has_value());  // it ran up to its fault
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
  }
  // The program goes on registering.
  EXPECT_EQ(RegisterServer(ServerPath("MarkerServer")).Result, TRegisterServerResult::Called);
  EXPECT_TRUE(Marker("MarkerServer").has_value());
}

TEST_F(RegisterServerTest, FilesThatCannotRegisterArePassedOver) {
  testing::TTempFolder folder;
  const std::string text = folder.File("readme.dll");
  testing::WriteFile(text, "This is not a library.\r\n");
  const std::string empty = folder.File("empty.ocx");
  testing::WriteFile(empty, "");

  struct TCase {
    std::string Path;
    TRegisterServerResult Result;
  } cases[] = {
      {ServerPath("NoEntryServer"), TRegisterServerResult::NoEntryPoint},
      {text, TRegisterServerResult::NotLoaded},
      {empty, TRegisterServerResult::NotLoaded},
      {folder.File("missing.dll"), TRegisterServerResult::NotLoaded},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(RegisterServer(c.Path).Result, c.Result) << c.Path;
    EXPECT_EQ(GetModuleHandleA(c.Path.c_str()), nullptr) << c.Path;
  }
  EXPECT_FALSE(Marker("NoEntryServer").has_value());
}

}  // namespace
}  // namespace vantro
