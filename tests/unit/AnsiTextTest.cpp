#include <gtest/gtest.h>

#include "shared/AnsiText.h"

namespace vantro {
namespace {

TEST(WesternAnsiRules, MapCaseOfWindows1252Letters) {
  const TAnsiRules& rules = WesternAnsiRules();
  EXPECT_EQ(rules.UpperCase("%appfolder%\\Stra\xDF"
                            "e \xE9t\xE9 \x9A\xFF \xF7"),
            "%APPFOLDER%\\STRA\xDF"
            "E \xC9T\xC9 \x8A\x9F \xF7");
  EXPECT_EQ(rules.LowerCase("C:\\PROGRAMME \xC4\xD7"), "c:\\programme \xE4\xD7");
  EXPECT_EQ(rules.CompareText("c:\\Program Files", "C:\\PROGRAM FILES"), 0);
  EXPECT_LT(rules.CompareText("abc", "ABD"), 0);
  EXPECT_GT(rules.CompareText("abcd", "ABC"), 0);
  EXPECT_FALSE(rules.HasLeadBytes());
}

TEST(AnsiRules, CanBeReplacedAndRestored) {
  class TShouting final : public TAnsiRules {
    std::string UpperCase(std::string_view) const override { return "UP"; }
    std::string LowerCase(std::string_view) const override { return "down"; }
    int CompareText(std::string_view, std::string_view) const override { return 0; }
    bool HasLeadBytes() const override { return true; }
    bool IsLeadByte(unsigned char byte) const override { return byte >= 0x81; }
  } shouting;
  SetAnsiRules(&shouting);
  EXPECT_EQ(AnsiUpperCase("x"), "UP");
  EXPECT_TRUE(AnsiSameText("a", "b"));
  SetAnsiRules(nullptr);
  EXPECT_EQ(AnsiUpperCase("x"), "X");
  EXPECT_FALSE(AnsiSameText("a", "b"));
}

}  // namespace
}  // namespace vantro
