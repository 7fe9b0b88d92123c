#include <gtest/gtest.h>

#include "package/UITextCheck.h"
#include "shared/Exceptions.h"
#include "vantroit/writer/Project.h"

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
               {72, "%s %s %s"},   {5, "Install %s%"},     {67, "Go on with %x?"}};
  for (const auto& c : cases) {
    std::vector<std::string> lines = SoundLines();
    lines[c.line] = c.text;
    const std::string message = RejectionOf(lines);
    EXPECT_EQ(message.rfind("Line " + std::to_string(c.line) +
                                " of the setup package's text table "
                                "does not fit its use",
                            0),
              0u)
        << message;
    EXPECT_NE(message.find(c.text), std::string::npos) << message;
  }
}

// vantroit build checks a table with the engine's own rules: a table the tool accepts is one the
// engine accepts, and what the engine refuses the tool refuses before it writes a package.
TEST(CheckUITexts, TheToolAndTheEngineAgreeOnEveryTable) {
  const struct {
    int line;
    const char* text;
    bool sound;
  } cases[] = {
      {0, "Setup", true},             // a translation may leave the product title out
      {0, "Setup of %s", true},       //
      {0, "Setup of %d", false},      //
      {67, "Go on?", true},           // formatted with the product title, like line 66
      {67, "Go on with %s?", true},   //
      {67, "Go on with %d?", false},  //
      {67, "100%", false},            //
      {37, "%s", true},               //
      {37, "%d of %s", false},        //
      {37, "%s is %d%% of the space", true},
      {50, "Insert disk %d", true},   //
      {50, "Insert disk %s", false},  //
      {72, "%s %s %s", false},        //
      {59, "Remove %s", true},        // to the log as it is, and the shortcut's description
      {60, "100% %x", true},          // used as it is: anything goes
      {71, "%d", true},               // not used
      {74, "", true},                 //
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = SoundLines();
    lines[c.line] = c.text;
    const bool engine = RejectionOf(lines).empty();
    std::string table;
    for (const auto& line : lines) table += line + "\r\n";
    bool tool = true;
    try {
      vantroit::CheckUITexts("ui.txt", table);
    } catch (const vantroit::EProjectError& error) {
      tool = false;
      EXPECT_EQ(std::string(error.what()).rfind("ui.txt:" + std::to_string(c.line + 1) + ": ", 0),
                0u)
          << error.what();
    }
    EXPECT_EQ(engine, c.sound) << c.line << ": " << c.text;
    EXPECT_EQ(tool, engine) << c.line << ": " << c.text;
  }
}

// A line is formatted through its name with exactly the values it takes; other values do not
// compile.
template <typename Line, typename... Values>
constexpr bool Formats = requires(const TUITexts& texts, Line line, Values... values) {
  texts.Format(line, values...);
};
template <typename Line>
constexpr bool IsPlain = requires(const TUITexts& texts, Line line) {
  texts.Text(line);
};

static_assert(Formats<decltype(UITextMissingVolume), int>);
static_assert(!Formats<decltype(UITextMissingVolume), const char*>);
static_assert(!Formats<decltype(UITextMissingVolume)>);
static_assert(Formats<decltype(UITextSpaceLine), std::string, int64_t>);
static_assert(!Formats<decltype(UITextSpaceLine), int64_t, std::string>);
static_assert(!Formats<decltype(UITextSpaceLine), std::string>);
static_assert(Formats<decltype(UITextReadFailed), const char*, std::string_view>);
static_assert(!Formats<decltype(UITextBackCaption)>);
static_assert(IsPlain<decltype(UITextBackCaption)>);
static_assert(!IsPlain<decltype(UITextCaption)>);

TEST(UITextLines, FormatWithTheirOwnValues) {
  std::vector<std::string> lines = SoundLines();
  lines[37] = "%s is %d%% of the space";
  lines[50] = "Insert disk %d";
  TUITexts texts = Table(lines);
  EXPECT_EQ(texts.Format(UITextSpaceLine, "12 MB", 40), "12 MB is 40% of the space");
  EXPECT_EQ(texts.Format(UITextMissingVolume, 2), "Insert disk 2");
  EXPECT_EQ(texts.Text(UITextBackCaption), "plain");
  EXPECT_EQ(std::string_view(UITextSignatures[72].Kinds), "ss");
  EXPECT_EQ(UITextSignatures[67].Name, "FailedFileQuestion");
}

}  // namespace
}  // namespace vantro
