#include <gtest/gtest.h>

#include "package/UITextCheck.h"
#include "shared/Exceptions.h"

namespace vantro {
namespace {

std::vector<std::string> SoundLines() {
  std::vector<std::string> lines(75, "plain");
  for (int n : {0, 3, 5, 40, 41, 45, 51, 59, 65, 66, 67, 69, 73, 74}) lines[n] = "with %s";
  lines[37] = "%s is %d%% of the space";
  lines[50] = "Insert disk %d";
  lines[72] = "%s could not be read; ask %s";
  return lines;
}

TUITexts Table(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return TUITexts(text);
}

std::string RejectionOf(const std::vector<std::string>& lines) {
  try {
    CheckUITexts(Table(lines));
  } catch (const EPackageError& error) {
    return error.Message();
  }
  return {};
}

TEST(CheckUITexts, AcceptsATableWhoseTextsFitTheirUse) {
  EXPECT_EQ(RejectionOf(SoundLines()), "");
  // Fewer values than given is fine (a translation may leave one out), and texts that are not
  // formatted may hold any "%".
  std::vector<std::string> lines = SoundLines();
  lines[0] = "Setup";
  lines[72] = "A file could not be read";
  lines[1] = "100% sure %x";
  EXPECT_EQ(RejectionOf(lines), "");
}

TEST(CheckUITexts, RejectsAShortTableOrAMisfittingText) {
  std::vector<std::string> shortTable = SoundLines();
  shortTable.resize(74);
  EXPECT_EQ(RejectionOf(shortTable),
            "The setup package's text table holds 74 lines; it must hold at least 75");

  const struct {
    int line;
    const char* text;
  } cases[] = {{0, "Setup of %d"}, {50, "Insert disk %s"}, {37, "%d of %s"},
               {72, "%s %s %s"},    {5, "Install %s%"},    {67, "Go on with %x?"}};
  for (const auto& c : cases) {
    std::vector<std::string> lines = SoundLines();
    lines[c.line] = c.text;
    const std::string message = RejectionOf(lines);
    EXPECT_EQ(message.rfind("Line " + std::to_string(c.line) + " of the setup package's text table "
                            "does not fit its use", 0), 0u) << message;
    EXPECT_NE(message.find(c.text), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace vantro
