#include <gtest/gtest.h>

#include "shared/win32/SystemAnsiRules.h"

namespace vantro {
namespace {

// The system's rules agree with the western ones on a western system (the Wine prefix runs in
// code page 1252).
TEST(SystemAnsiRules, AgreeWithTheWesternRulesOnAWesternSystem) {
  const TAnsiRules& system = SystemAnsiRules();
  const std::string text =
      "%appmenu%\\M\xFC"
      "ller \xE9t\xE9";
  EXPECT_EQ(system.UpperCase(text), WesternAnsiRules().UpperCase(text));
  EXPECT_EQ(system.LowerCase("C:\\\xC4RGER"), "c:\\\xE4rger");
  EXPECT_EQ(system.CompareText("c:\\windows", "C:\\WINDOWS"), 0);
  EXPECT_NE(system.CompareText("c:\\windows", "C:\\WINDOW"), 0);
  EXPECT_FALSE(system.HasLeadBytes());
}

}  // namespace
}  // namespace vantro
