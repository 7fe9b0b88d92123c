// The uninstaller's command line, its check of a log before anything is removed, and the texts
// it builds from the log.
#include <gtest/gtest.h>

#include "model/InstallLog.h"
#include "uninstall/UninstallCommand.h"

namespace vantro {
namespace {

TEST(UninstallCommand, TakesOneLogPathAfterAnOptionalSilentSwitch) {
  const struct {
    std::vector<std::string> args;
    bool valid, silent;
    const char* log;
  } cases[] = {
      {{"C:\\Demo\\Vantro.log"}, true, false, "C:\\Demo\\Vantro.log"},
      {{"/S", "C:\\Demo\\Vantro.log"}, true, true, "C:\\Demo\\Vantro.log"},
      {{"/s", "C:\\Demo\\Vantro.log"}, true, true, "C:\\Demo\\Vantro.log"},
      {{}, false, false, ""},
      {{"/S"}, false, true, ""},
      {{""}, false, false, ""},
      {{"a.log", "b.log"}, false, false, ""},
      {{"/S", "a.log", "b.log"}, false, true, ""},
  };
  for (const auto& c : cases) {
    const TUninstallCommand command = ParseUninstallCommand(c.args);
    EXPECT_EQ(command.Valid, c.valid) << ::testing::PrintToString(c.args);
    EXPECT_EQ(command.Silent, c.silent) << ::testing::PrintToString(c.args);
    EXPECT_EQ(command.LogPath, c.log);
  }
}

std::string SampleLog() {
  TLogHead head;
  head.ProductTitle = "Bexlow Demo 1.0";
  head.ReleaseDate = 46000;
  head.ProductName = "Demo";
  head.UninstallerTexts = {"Uninstall %s", "Remove?", "Removing", "At restart", "Done", "Left:"};
  TStringLogSink sink;
  TInstallLogWriter log(sink);
  log.WriteHead(head);
  log.AppendPath("C:\\Demo\\demo.exe");
  log.Close();
  return sink.Text;
}

TEST(UninstallCommand, OnlyALogOfOursInAKnownFormatIsUndone) {
  const std::string good = SampleLog();
  std::string otherFormat = good;
  otherFormat.replace(otherFormat.find("\r\n1\r\n"), 5, "\r\n2\r\n");
  const struct {
    const char* what;
    std::string text;
    TUninstallExit exit;
  } cases[] = {
      {"ours", good, TUninstallExit::Removed},
      {"empty", "", TUninstallExit::NotALog},
      {"another program's text", "[Setup]\r\nName=x\r\n", TUninstallExit::NotALog},
      {"our first line, no more", "; Quarvell Installation Log\r\n", TUninstallExit::NotALog},
      {"another format", otherFormat, TUninstallExit::UnknownFormat},
      {"cut inside the head", good.substr(0, good.find("Uninstall %s")), TUninstallExit::NotALog},
  };
  for (const auto& c : cases) {
    const TLogCheck check = CheckInstallLog(ReadInstallLog(c.text), "C:\\Demo\\Vantro.log");
    EXPECT_EQ(check.Exit, c.exit) << c.what;
    EXPECT_EQ(check.Message.empty(), c.exit == TUninstallExit::Removed) << c.what;
    if (!check.Message.empty()) {
      EXPECT_NE(check.Message.find("C:\\Demo\\Vantro.log"), std::string::npos) << c.what;
    }
  }
}

// The log command as the run writes it (LogCommandLine), taken apart again.
TEST(UninstallCommand, TheLogCommandIsTheProgramAndItsParameters) {
  const struct {
    const char* line;
    TLogCommand command;
  } cases[] = {
      {"", {"", ""}},
      {"C:\\Quill\\clean.exe", {"C:\\Quill\\clean.exe", ""}},
      {"C:\\Quill\\clean.exe /all /quiet", {"C:\\Quill\\clean.exe", "/all /quiet"}},
      {"\"C:\\Program Files\\Quill\\clean.exe\"", {"C:\\Program Files\\Quill\\clean.exe", ""}},
      {"\"C:\\Program Files\\Quill\\clean.exe\" /all \"x y\"",
       {"C:\\Program Files\\Quill\\clean.exe", "/all \"x y\""}},
      {"\"C:\\Program Files\\Quill\\clean.exe /all", {"", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLogCommand(c.line), c.command) << c.line;
  // Whatever the run writes comes back.
  for (const char* params : {"", "/all", "a \"b c\""})
    for (const char* path : {"C:\\Quill\\clean.exe", "C:\\Program Files\\Quill\\clean.exe"})
      EXPECT_EQ(SplitLogCommand(LogCommandLine(path, params)), (TLogCommand{path, params}));
}

TEST(UninstallCommand, TheDoneMessageSaysWhatWaitsAndWhatWasLeft) {
  const TLogHead head = ReadInstallLog(SampleLog()).Head;
  EXPECT_EQ(UninstallText(head, TUninstallText::Caption), "Uninstall Bexlow Demo 1.0");
  EXPECT_EQ(UninstallText(head, TUninstallText::Question), "Remove?");
  EXPECT_EQ(DoneMessage(head, false, {}), "Done");
  EXPECT_EQ(DoneMessage(head, true, {}), "Done\r\rAt restart");
  EXPECT_EQ(DoneMessage(head, true, {"a", "b", "c"}, 2), "Done\r\rAt restart\r\rLeft:\ra\rb\r...");
  // A caption with a placeholder the product title cannot fill still names the product.
  TLogHead wrong = head;
  wrong.UninstallerTexts[0] = "Uninstall %d";
  EXPECT_EQ(UninstallText(wrong, TUninstallText::Caption), "Bexlow Demo 1.0");
}

}  // namespace
}  // namespace vantro
