#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "model/InstallLog.h"
#include "model/InstallLogReader.h"
#include "model/ProductIdentity.h"
#include "shared/Exceptions.h"

namespace vantro {
namespace {

using namespace std::string_literals;

// 45,000 is 15 March 2023.
TLogHead SampleHead() {
  TLogHead head;
  head.ProductTitle = "Bexlow Tools 100% 2.0";
  head.ReleaseDate = 45000;
  head.PublisherName = "Bexlow";
  head.ProductName = "Tools";
  head.ProductVersion = "2.0";
  head.UninstallerTexts = {"Remove %s?", "Removing", "Done", "Error", "Go on?", "At restart"};
  head.CommandLine = LogCommandLine("C:\\Program Files\\Tools\\reg.exe", "/log");
  head.Folders = {{"%APPFOLDER%", "Program folder", "C:\\Program Files\\Tools", false},
                  {"%COMMONFILES%", "Shared files", "C:\\Common", true}};
  head.Components = {{"Core", true, true},
                     {"Docs", true, false},
                     {"Extra", false, true},
                     {"Samples", false, false}};
  return head;
}

const char kSampleHeadText[] =
    "; Quarvell Installation Log\r\n"
    "; Please do not delete or alter this file.\r\n"
    "; It is needed whenever you want to update or uninstall Bexlow Tools 100% 2.0\r\n"
    "; A later setup of the product reads it to carry your choices forward,\r\n"
    "; and the uninstaller reads it to remove what was installed.\r\n"
    "1\r\n"
    "Bexlow Tools 100% 2.0\r\n"
    "2023\r\n3\r\n15\r\n"
    "Bexlow\r\nTools\r\n2.0\r\n"
    "Remove %s?\r\nRemoving\r\nDone\r\nError\r\nGo on?\r\nAt restart\r\n"
    "\"C:\\Program Files\\Tools\\reg.exe\" /log\r\n"
    "2\r\n"
    "%APPFOLDER%\r\nProgram folder\r\nC:\\Program Files\\Tools\r\n"
    "%COMMONFILES%\r\nShared files\r\n*C:\\Common\r\n"
    "4\r\n"
    "Core\r\nSR\r\nDocs\r\nS\r\nExtra\r\nR\r\nSamples\r\n\r\n";

TEST(InstallLogWriterTest, WritesTheHeadByteForByte) {
  TStringLogSink sink;
  TInstallLogWriter log(sink);
  log.WriteHead(SampleHead());
  log.Close();
  EXPECT_EQ(sink.Text, std::string(kSampleHeadText) + "%%%\r\n%%%\r\n%%%\r\n");
  EXPECT_TRUE(sink.Closed);
}

TEST(InstallLogWriterTest, WritesTheSectionsInOrder) {
  TStringLogSink sink;
  TInstallLogWriter log(sink);
  log.WriteHead(SampleHead());
  log.AppendPath("C:\\UnVantro.exe");
  log.AppendPath("C:\\Tools\\Guide.HLP");  // the help system's index file goes with it
  log.AppendPath("C:\\Tools.hlp\\readme");
  log.AppendPath("C:\\Menu\\Tools.lnk");
  TRegistryLog registry;
  for (const char* line :
       {"HKEY_LOCAL_MACHINE\\Software\\B\tx", "HKEY_CURRENT_USER\\A\t*",
        "hkey_local_machine\\software\\b\tX", "HKEY_LOCAL_MACHINE\\Software\\A\t"})
    registry.Add(line);
  log.WriteRegistrySection(registry);
  log.WriteFileTypeLine(".abc");
  for (const char* line : {"", "Abc file", "", "C:\\Tools\\abc.exe,0", "open", "", "\"C:\\x\" %1"})
    log.WriteFileTypeLine(line);
  log.EndFileTypeRecord();
  log.WriteFileTypeLines(".old\r\nOld\r\nOld file\r\n\r\n");
  log.WriteFileTypeLines("print\r\nprev\r\nnew");
  log.EndFileTypeRecord();
  log.Close();
  EXPECT_EQ(sink.Text.substr(sizeof kSampleHeadText - 1),
            "C:\\UnVantro.exe\r\nC:\\Tools\\Guide.HLP\r\nC:\\Tools\\Guide.gid\r\n"
            "C:\\Tools.hlp\\readme\r\nC:\\Menu\\Tools.lnk\r\n%%%\r\n"
            "HKEY_CURRENT_USER\\A\t*\r\nHKEY_LOCAL_MACHINE\\Software\\A\t\r\n"
            "HKEY_LOCAL_MACHINE\\Software\\B\tx\r\n%%%\r\n"
            ".abc\r\n\r\nAbc file\r\n\r\nC:\\Tools\\abc.exe,0\r\nopen\r\n\r\n\"C:\\x\" %1\r\n%\r\n"
            ".old\r\nOld\r\nOld file\r\n\r\n\r\nprint\r\nprev\r\nnew\r\n%\r\n%%%\r\n");
}

// However a run ends, every section is closed once, in order, after what was written into it.
TEST(InstallLogWriterTest, ClosesEverySectionWhateverWayTheRunEnds) {
  struct TCase {
    const char* name;
    void (*run)(TInstallLogWriter&);
    const char* sections;  // the text after the head
  };
  const TCase cases[] = {
      {"files phase cut short, then closed",
       [](TInstallLogWriter& log) {
         log.AppendPath("C:\\a");
         log.EndSection(TLogSection::Files);
         log.EndSection(TLogSection::Files);
         log.Close();
       },
       "C:\\a\r\n%%%\r\n%%%\r\n%%%\r\n"},
      {"registry phase cut short",
       [](TInstallLogWriter& log) {
         log.EndSection(TLogSection::Registry);
         log.WriteFileTypeLine(".x");
         log.EndSection(TLogSection::FileTypes);
         log.Close();
       },
       "%%%\r\n%%%\r\n.x\r\n%%%\r\n"},
      {"aborted inside the files phase, never closed",
       [](TInstallLogWriter& log) { log.AppendPath("C:\\a"); }, "C:\\a\r\n%%%\r\n%%%\r\n%%%\r\n"},
      {"a file type record cut short by an error",
       [](TInstallLogWriter& log) {
         log.WriteRegistrySection(TRegistryLog());
         log.WriteFileTypeLine(".x");
         log.WriteFileTypeLine("before");
       },
       "%%%\r\n%%%\r\n.x\r\nbefore\r\n%%%\r\n"},
  };
  for (const TCase& c : cases) {
    TStringLogSink sink;
    {
      TInstallLogWriter log(sink);
      log.WriteHead(SampleHead());
      c.run(log);
    }
    EXPECT_EQ(sink.Text.substr(sizeof kSampleHeadText - 1), c.sections) << c.name;
    EXPECT_TRUE(sink.Closed) << c.name;
  }
}

TEST(InstallLogWriterTest, KeepsTheLayoutWhateverTheTexts) {
  TStringLogSink sink;
  TInstallLogWriter log(sink);
  TLogHead head = SampleHead();
  head.ProductTitle = "Two\r\nlines";
  head.Folders.clear();
  head.Components.clear();
  log.WriteHead(head);
  log.AppendPath(std::string("C:\\a\nb\0c", 8));
  EXPECT_THROW(log.AppendPath("%%%"), EConvertError);
  log.EndSection(TLogSection::Registry);
  log.WriteFileTypeLine("%%");
  EXPECT_THROW(log.WriteFileTypeLine("%"), EConvertError);
  EXPECT_THROW(log.WriteFileTypeLines(".x\r\n%%%"), EConvertError);
  log.Close();
  EXPECT_NE(sink.Text.find("uninstall Two  lines\r\n"), std::string::npos);
  EXPECT_NE(sink.Text.find("\r\n1\r\nTwo  lines\r\n2023\r\n"), std::string::npos);
  EXPECT_NE(sink.Text.find("\r\n0\r\n0\r\nC:\\a b c\r\n%%%\r\n%%%\r\n%%\r\n%%%\r\n"),
            std::string::npos);
  const TInstallLogData data = ReadInstallLog(sink.Text);
  EXPECT_EQ(data.RecordsReadTo, TLogPart::FileTypes);
  EXPECT_EQ(data.Files, std::vector<std::string>{"C:\\a b c"});
}

TEST(InstallLogWriterTest, RejectsCallsOutOfOrder) {
  TStringLogSink sink;
  TInstallLogWriter log(sink);
  EXPECT_THROW(log.AppendPath("C:\\a"), std::logic_error);
  TLogHead head = SampleHead();
  head.ReleaseDate = -700000;  // before the year 1601
  EXPECT_THROW(log.WriteHead(head), EConvertError);
  EXPECT_EQ(sink.Text, "");
  log.WriteHead(SampleHead());
  EXPECT_THROW(log.WriteHead(SampleHead()), std::logic_error);
  log.EndSection(TLogSection::Registry);
  EXPECT_THROW(log.AppendPath("C:\\a"), std::logic_error);
  EXPECT_TRUE(log.SectionEnded(TLogSection::Files));
  EXPECT_FALSE(log.SectionEnded(TLogSection::FileTypes));
  log.Close();
  EXPECT_THROW(log.EndSection(TLogSection::Files), std::logic_error);
}

// A sink that fails from its nth write on.
class TFailingSink final : public TLogSink {
 public:
  explicit TFailingSink(int failFrom) : FailFrom(failFrom) {}
  void Write(std::string_view bytes) override {
    if (++Writes >= FailFrom) throw EInOutError(112);
    Text.append(bytes);
  }
  void Close() override { ++Closes; }
  int FailFrom;
  int Writes = 0;
  int Closes = 0;
  std::string Text;
};

TEST(InstallLogWriterTest, ReportsASinkErrorOnEveryLaterCall) {
  TFailingSink sink(2);
  {
    TInstallLogWriter log(sink);
    log.WriteHead(SampleHead());  // the first write
    log.AppendPath("C:\\a");      // collected, not yet written
    try {
      log.EndSection(TLogSection::Files);
      FAIL() << "the failed write was not reported";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode, 112);
    }
    EXPECT_THROW(log.WriteRegistrySection(TRegistryLog()), EInOutError);
    EXPECT_THROW(log.Close(), EInOutError);
  }
  EXPECT_EQ(sink.Text, kSampleHeadText);
  EXPECT_EQ(sink.Writes, 2);
}

TEST(InstallLogWriterTest, HandsLongSectionsOverInLargePieces) {
  TFailingSink sink(1000000);
  TInstallLogWriter log(sink);
  log.WriteHead(SampleHead());
  for (int i = 0; i < 10000; ++i)
    log.AppendPath("C:\\Program Files\\Tools\\file" + std::to_string(i));
  log.Close();
  EXPECT_LT(sink.Writes, 10);
  EXPECT_EQ(ReadInstallLog(sink.Text).Files.size(), 10000u);
}

TEST(LogCommandLineTest, QuotesAPathWithABlank) {
  EXPECT_EQ(LogCommandLine("C:\\Tools\\reg.exe", "/a b"), "C:\\Tools\\reg.exe /a b");
  EXPECT_EQ(LogCommandLine("C:\\My Tools\\reg.exe", ""), "\"C:\\My Tools\\reg.exe\"");
  EXPECT_EQ(LogCommandLine("", "/a"), "");
}

TEST(ChooseLogPathTest, TakesTheFirstFreeNameOrKeepsTheEarlierLog) {
  struct TCase {
    const char* appFolder;
    const char* earlier;
    std::set<std::string> existing;
    const char* logPath;
    const char* obsolete;
  };
  const TCase cases[] = {
      {"C:\\App", "", {}, "C:\\App\\Vantro.log", ""},
      {"C:\\App", "", {"C:\\App\\Vantro.log", "C:\\App\\Vantro2.log"}, "C:\\App\\Vantro3.log", ""},
      {"C:\\App", "", {"C:\\App\\Vantro2.log"}, "C:\\App\\Vantro.log", ""},
      {"%APPFOLDER%", "", {}, "C:\\Windows\\Vantro.log", ""},
      {"C:\\App", "c:\\app\\Vantro7.log", {"C:\\App\\Vantro.log"}, "c:\\app\\Vantro7.log", ""},
      {"C:\\App",
       "C:\\Old\\Vantro.log",
       {"C:\\App\\Vantro.log"},
       "C:\\App\\Vantro2.log",
       "C:\\Old\\Vantro.log"},
      {"C:\\App",
       "C:\\App\\Sub\\Vantro.log",
       {},
       "C:\\App\\Vantro.log",
       "C:\\App\\Sub\\Vantro.log"},
  };
  for (const TCase& c : cases) {
    const TLogPlace place =
        ChooseLogPath(c.appFolder, "C:\\Windows", c.earlier,
                      [&](const std::string& path) { return c.existing.count(path) != 0; });
    EXPECT_EQ(place.LogPath, c.logPath) << c.appFolder << " " << c.earlier;
    EXPECT_EQ(place.ObsoleteLog, c.obsolete) << c.appFolder << " " << c.earlier;
  }
}

TEST(ChooseLogPathTest, GivesUpWhenEveryNameIsTaken) {
  int asked = 0;
  EXPECT_THROW(
      ChooseLogPath("C:\\App", "C:\\Windows", "", [&](const std::string&) { return ++asked > 0; }),
      Exception);
  EXPECT_EQ(asked, 99999);
}

TEST(UninstallRegistrationTest, NamesTheLogAndTheUninstaller) {
  const TUninstallRegistration r =
      UninstallRegistration("Tools", "C:\\Windows\\UnVantro.exe", "C:\\My App\\Vantro.log");
  EXPECT_EQ(r.UninstallKey, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tools");
  EXPECT_EQ(r.UninstallString, "C:\\Windows\\UnVantro.exe \"C:\\My App\\Vantro.log\"");
  EXPECT_EQ(r.RegistryLines[0], "HKEY_LOCAL_MACHINE\\Software\\Bexlow\\VantroIT\tTools");
  EXPECT_EQ(r.RegistryLines[1], "HKEY_LOCAL_MACHINE\\" + r.UninstallKey + "\tDisplayName");
  EXPECT_EQ(r.RegistryLines[2], "HKEY_LOCAL_MACHINE\\" + r.UninstallKey + "\tUninstallString");
}

// A whole log as the writer leaves it, for the reader.
std::string SampleLog() {
  TStringLogSink sink;
  TInstallLogWriter log(sink);
  log.WriteHead(SampleHead());
  log.AppendPath("C:\\Windows\\UnVantro.exe");
  log.AppendPath("C:\\Tools\\help.hlp");
  TRegistryLog registry;
  registry.Add("HKEY_CURRENT_USER\\Software\\Tools\t*");
  registry.Add("HKEY_CURRENT_USER\\Software\\Tools\tName");
  log.WriteRegistrySection(registry);
  log.WriteFileTypeLines(
      ".abc\r\n\r\nAbc file\r\nold.ico,1\r\nnew.ico,0\r\n"
      "open\r\n\r\n\"C:\\t.exe\" %1\r\nprint\r\nold\r\nnew");
  log.EndFileTypeRecord();
  log.WriteFileTypeLines(".def\r\nD\r\nD2\r\n\r\n");
  log.EndFileTypeRecord();
  log.Close();
  return sink.Text;
}

TEST(InstallLogReaderTest, ReadsBackWhatTheWriterWrote) {
  const TInstallLogData data = ReadInstallLog(SampleLog());
  EXPECT_TRUE(data.OwnFirstLine);
  EXPECT_EQ(data.FormatNumber, 1);
  EXPECT_EQ(data.HeadReadTo, TLogPart::Head);
  EXPECT_EQ(data.RecordsReadTo, TLogPart::FileTypes);
  EXPECT_EQ(data.Head, SampleHead());
  EXPECT_EQ(data.Files, (std::vector<std::string>{"C:\\Windows\\UnVantro.exe",
                                                  "C:\\Tools\\help.hlp", "C:\\Tools\\help.gid"}));
  EXPECT_EQ(data.RegistryLines,
            (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Tools\t*",
                                      "HKEY_CURRENT_USER\\Software\\Tools\tName"}));
  ASSERT_EQ(data.FileTypes.size(), 2u);
  const TLogFileType& abc = data.FileTypes[0];
  EXPECT_TRUE(abc.Complete);
  EXPECT_EQ(abc.EarlierLines(), ".abc\r\n\r\nAbc file\r\nold.ico,1\r\nnew.ico,0");
  ASSERT_EQ(abc.Verbs.size(), 2u);
  EXPECT_EQ(abc.Verbs[0], (TLogVerb{"open", "", "\"C:\\t.exe\" %1"}));
  EXPECT_EQ(abc.Verbs[1].EarlierLines(), "print\r\nold\r\nnew");
  EXPECT_TRUE(data.FileTypes[1].Complete);
  EXPECT_TRUE(data.FileTypes[1].Verbs.empty());
  EXPECT_EQ(data.FileTypes[1].Icon, "");
}

// The log a run leaves is read back the same whatever line ends an editor gave it.
TEST(InstallLogReaderTest, TakesAnyLineEnd) {
  const std::string log = SampleLog();
  for (const char* end : {"\n", "\r"}) {
    std::string changed;
    for (size_t i = 0; i < log.size(); ++i) {
      if (log.compare(i, 2, "\r\n") == 0) {
        changed += end;
        ++i;
      } else {
        changed += log[i];
      }
    }
    const TInstallLogData data = ReadInstallLog(changed);
    EXPECT_EQ(data.RecordsReadTo, TLogPart::FileTypes);
    EXPECT_EQ(data.Head, SampleHead());
    EXPECT_EQ(data.FileTypes.size(), 2u);
  }
}

// Cut anywhere, the log gives what lies wholly before the cut and never more.
TEST(InstallLogReaderTest, ReadsACutLogAsFarAsItGoes) {
  const std::string log = SampleLog();
  const TInstallLogData whole = ReadInstallLog(log);
  TLogPart lastHead = TLogPart::None, lastRecords = TLogPart::None;
  for (size_t length = 0; length < log.size(); ++length) {
    const TInstallLogData data = ReadInstallLog(std::string_view(log).substr(0, length));
    ASSERT_GE(data.HeadReadTo, lastHead) << length;
    if (data.HeadReadTo == TLogPart::Head) {
      ASSERT_GE(data.RecordsReadTo, lastRecords) << length;
    }
    lastHead = data.HeadReadTo;
    lastRecords = data.RecordsReadTo;
    // The last "%%%" is whole without its line end.
    if (length + 2 < log.size()) {
      ASSERT_NE(data.RecordsReadTo, TLogPart::FileTypes) << length;
    }
    if (data.HeadReadTo == TLogPart::Head) {
      ASSERT_LE(data.Files.size(), whole.Files.size());
      for (size_t i = 0; i < data.Files.size(); ++i) ASSERT_EQ(data.Files[i], whole.Files[i]);
      ASSERT_LE(data.Head.Folders.size(), whole.Head.Folders.size());
      for (size_t i = 0; i < data.Head.Folders.size(); ++i)
        ASSERT_EQ(data.Head.Folders[i], whole.Head.Folders[i]);
      for (const TLogFileType& type : data.FileTypes) {
        if (type.Complete) continue;
        ASSERT_EQ(&type, &data.FileTypes.back()) << "only the last record may be cut";
      }
    }
  }
}

std::string HeadLines() {
  return "; Quarvell Installation Log\r\n;\r\n;\r\n;\r\n;\r\n1\r\nT\r\n2020\r\n2\r\n29\r\n"
         "P\r\nN\r\nV\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n";
}

// Small logs, each with how far it reads and what it gives.
TEST(InstallLogReaderTest, EndsEachStageAtTheFirstLineItCannotUse) {
  struct TCase {
    const char* name;
    std::string text;
    TLogPart head, records;
    size_t folders, components, files, registry, types;
  };
  const std::string h = HeadLines();
  const std::string folders = "1\r\n%APPFOLDER%\r\nApp\r\nC:\\App\\\r\n";
  const std::string components = "1\r\nCore\r\nsr\r\n";
  const std::string rest = folders + components;
  using P = TLogPart;
  const TCase cases[] = {
      {"empty", "", P::None, P::None, 0, 0, 0, 0, 0},
      {"not a log", "MZ\x90\0\x03", P::None, P::None, 0, 0, 0, 0, 0},
      {"a first line that is no number", "x\r\n1\r\n%A%\r\nA\r\nB\r\n0\r\n%%%\r\n%%%\r\n%%%\r\n",
       P::None, P::FileTypes, 1, 0, 0, 0, 0},
      {"an invalid date", "1\r\nT\r\n2021\r\n2\r\n29\r\n0\r\n0\r\n%%%\r\n%%%\r\n%%%\r\n",
       P::FormatNumber, P::FileTypes, 0, 0, 0, 0, 0},
      // The records are read on from the line after the month: two folders asked, one there.
      {"a date that is no number", "1\r\nT\r\n2021\r\nMarch\r\n2\r\n0\r\n%%%\r\nx\r\n%%%\r\n",
       P::FormatNumber, P::None, 1, 0, 0, 0, 0},
      {"cut inside the head", h.substr(0, h.size() - 8), P::Product, P::None, 0, 0, 0, 0, 0},
      {"cut before its version", h.substr(0, h.find("V\r\n")), P::Release, P::None, 0, 0, 0, 0, 0},
      {"a negative folder count", h + "-5\r\n" + components + "%%%\r\n%%%\r\n%%%\r\n", P::Head,
       P::FileTypes, 0, 1, 0, 0, 0},
      {"an absurd folder count", h + "2000000000\r\n" + components + "%%%\r\n", P::Head, P::None, 1,
       0, 0, 0, 0},
      {"a count that is no number", h + "1x\r\n", P::Head, P::None, 0, 0, 0, 0, 0},
      {"cut inside a folder", h + "2\r\n%A%\r\nA\r\nC:\\A\r\n%B%\r\nB\r\n", P::Head, P::None, 1, 0,
       0, 0, 0},
      {"cut inside the files section", h + rest + "C:\\a\r\nC:\\b\r\nC:\\c", P::Head, P::Components,
       1, 1, 2, 0, 0},
      {"cut after a whole line of the files section", h + rest + "C:\\a\r\nC:\\b\r\n", P::Head,
       P::Components, 1, 1, 1, 0, 0},
      {"the files section ended by the text's end", h + rest + "%%%", P::Head, P::Files, 1, 1, 0, 0,
       0},
      {"no file types section", h + rest + "%%%\r\nK\tv\r\n%%%\r\n", P::Head, P::Registry, 1, 1, 0,
       1, 0},
      {"a NUL byte in the files section", h + rest + "C:\\a\r\nC:\\b\0x\r\nC:\\c\r\n%%%\r\n"s,
       P::Head, P::Components, 1, 1, 1, 0, 0},
      {"a record without its verbs' end", h + rest + "%%%\r\n%%%\r\n.a\r\n1\r\n2\r\n3\r\n4\r\nopen",
       P::Head, P::Registry, 1, 1, 0, 0, 1},
      {"a record ended by the section's end", h + rest + "%%%\r\n%%%\r\n.a\r\n1\r\n%%%\r\n",
       P::Head, P::FileTypes, 1, 1, 0, 0, 1},
      {"a huge line", h + rest + std::string(1 << 20, 'x') + "\r\n%%%\r\n%%%\r\n%%%\r\n", P::Head,
       P::FileTypes, 1, 1, 1, 0, 0},
  };
  for (const TCase& c : cases) {
    const TInstallLogData data = ReadInstallLog(c.text);
    EXPECT_EQ(data.HeadReadTo, c.head) << c.name;
    EXPECT_EQ(data.RecordsReadTo, c.records) << c.name;
    EXPECT_EQ(data.Head.Folders.size(), c.folders) << c.name;
    EXPECT_EQ(data.Head.Components.size(), c.components) << c.name;
    EXPECT_EQ(data.Files.size(), c.files) << c.name;
    EXPECT_EQ(data.RegistryLines.size(), c.registry) << c.name;
    EXPECT_EQ(data.FileTypes.size(), c.types) << c.name;
  }
}

TEST(InstallLogReaderTest, GivesPathsNamesAndMarksAsWritten) {
  const TInstallLogData data =
      ReadInstallLog(HeadLines() +
                     "3\r\n%app%\r\nApp\r\nC:\\App\\\r\n%B%\r\nB\r\n\r\n%C%\r\nC\r\n*\r\n"
                     "2\r\nCore\r\nsr\r\nDocs\r\nR\r\n%%%\r\n%%%\r\n"
                     ".a\r\n1\r\n2\r\n%\r\n%%%\r\n");
  EXPECT_EQ(data.Head.ProductTitle, "T");
  EXPECT_EQ(data.Head.ReleaseDate, 43890);  // 29 February 2020
  EXPECT_EQ(data.Head.Folders, (std::vector<TLogFolder>{{"%app%", "App", "C:\\App\\", false},
                                                        {"%B%", "B", "", false},
                                                        {"%C%", "C", "", true}}));
  EXPECT_EQ(data.Head.Components,
            (std::vector<TLogComponent>{{"Core", true, true}, {"Docs", false, true}}));
  // A "%" among a record's five head lines is a value; "%%%" ends the record and the section.
  ASSERT_EQ(data.RecordsReadTo, TLogPart::FileTypes);
  ASSERT_EQ(data.FileTypes.size(), 1u);
  EXPECT_FALSE(data.FileTypes[0].Complete);
  EXPECT_EQ(data.FileTypes[0].HeadLines, 4);
  EXPECT_EQ(data.FileTypes[0].PriorIcon, "%");
}

TEST(InstallLogReaderTest, KeepsTheWholeLinesOfACutRecord) {
  const TInstallLogData data =
      ReadInstallLog(HeadLines() + "0\r\n0\r\n%%%\r\n%%%\r\n.a\r\nP\r\nD\r\n%%%\r\n");
  ASSERT_EQ(data.FileTypes.size(), 1u);
  const TLogFileType& type = data.FileTypes[0];
  EXPECT_FALSE(type.Complete);
  EXPECT_EQ(type.HeadLines, 3);
  EXPECT_EQ(type.PriorDescription, "P");
  EXPECT_EQ(type.Description, "D");
  EXPECT_EQ(type.PriorIcon, "");
  EXPECT_EQ(data.RecordsReadTo, TLogPart::FileTypes);
}

TEST(SplitRegistryLineTest, TakesALineApartAtItsFirstTab) {
  EXPECT_EQ(SplitRegistryLine("HKEY_CURRENT_USER\\Software\\A B\tName\tx"),
            (TRegistryLineParts{"HKEY_CURRENT_USER", "Software\\A B", "Name\tx"}));
  EXPECT_TRUE(SplitRegistryLine("HKEY_LOCAL_MACHINE\\Software\t*")->WholeKey());
  EXPECT_EQ(SplitRegistryLine("HKEY_LOCAL_MACHINE\t"),
            (TRegistryLineParts{"HKEY_LOCAL_MACHINE", "", ""}));
  EXPECT_FALSE(SplitRegistryLine("HKEY_LOCAL_MACHINE\\Software").has_value());
}

TEST(DayNumberOfDateTest, IsTheInverseOfTheCalendarDate) {
  for (int32_t day : {-109205, -1, 0, 1, 2, 59, 60, 61, 36525, 43890, 45000, 2958465}) {
    const TCalendarDate date = DateOfDayNumber(day);
    EXPECT_EQ(DayNumberOfDate(date.Year, date.Month, date.Day), day) << day;
  }
  EXPECT_EQ(DayNumberOfDate(1899, 12, 30), 0);
  EXPECT_EQ(DayNumberOfDate(1, 1, 1), -693593);
  for (auto [y, m, d] : std::initializer_list<std::array<int32_t, 3>>{{2021, 2, 29},
                                                                      {1900, 2, 29},
                                                                      {2020, 13, 1},
                                                                      {2020, 4, 31},
                                                                      {0, 1, 1},
                                                                      {10000, 1, 1},
                                                                      {2020, 1, 0}})
    EXPECT_THROW(DayNumberOfDate(y, m, d), EConvertError) << y << "-" << m << "-" << d;
  EXPECT_NO_THROW(DayNumberOfDate(2000, 2, 29));
}

}  // namespace
}  // namespace vantro
