#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/EarlierInstallation.h"
#include "model/InstallLog.h"
#include "package/PackageFormat.h"
#include "shared/AnsiText.h"
#include "shared/Exceptions.h"
#include "shared/Sha256.h"

namespace vantro {
namespace {

using namespace std::string_literals;

// The machine as the reader sees it: one registry value, the files that exist, the logs.
class TFakeSystem final : public TEarlierInstallationSystem {
 public:
  std::map<std::string, std::string> Values;  // product name to log path
  std::set<std::string> Files;
  std::map<std::string, std::string> Logs;     // path to text; a file without one cannot be opened
  std::map<std::string, std::string> Digests;  // product name to the digest recorded
  mutable std::vector<std::string> Asked;      // paths FileExists was asked about

  std::optional<std::string> LogPathValue(const std::string& productName) const override {
    const auto found = Values.find(productName);
    if (found == Values.end()) return std::nullopt;
    return found->second;
  }
  bool FileExists(const std::string& path) const override {
    Asked.push_back(path);
    return Files.count(path) != 0;
  }
  std::string ReadLog(const std::string& path) const override {
    const auto found = Logs.find(path);
    if (found == Logs.end()) throw EInOutError("File access denied (" + path + ")", 5, path);
    return found->second;
  }
  std::optional<std::string> LogDigestValue(const std::string& productName) const override {
    const auto found = Digests.find(productName);
    if (found == Digests.end()) return std::nullopt;
    return found->second;
  }
};

TUITexts SampleTexts(int count = UITextCount) {
  std::string table;
  for (int i = 0; i < count; ++i)
    table += (i == 51 ? "Found %s"s : "t" + std::to_string(i)) + "\r\n";
  return TUITexts(table);
}

// The package: Core fixed and selected, Docs and Extra optional, two components named alike,
// file types .abc (open, Print) and .def.
struct TModelFixture {
  TUITexts Texts = SampleTexts();
  TSpecialFolderList Folders;
  TCatalog Catalog;
  TRunState State;

  TModelFixture() {
    Folders.Add("%APPFOLDER%", {"Program folder", "C:\\Program Files\\Tools", false});
    Folders.Add("%APPMENU%", {"Menu", "C:\\Menu", true});
    Folders.Add("%DOCS%", {"Docs", "C:\\Docs", false});
    auto component = [&](const char* name, bool optional, bool selected) {
      auto data = std::make_unique<TComponentData>();
      data->Name = name;
      data->Optional = optional;
      data->Selected = selected;
      Catalog.Components.push_back(std::move(data));
    };
    component("Core", false, true);
    component("Docs", true, false);
    component("Extra", true, true);
    component("Twin", true, false);
    component("TWIN", true, false);
    auto type = [&](const char* extension, std::vector<const char*> verbs) {
      auto data = std::make_unique<TFileType>();
      data->Extension = extension;
      data->Description = "New description";
      for (const char* verb : verbs) {
        auto action = std::make_unique<TFileTypeAction>();
        action->Verb = verb;
        data->Actions.push_back({AnsiLowerCase(verb), std::move(action)});
      }
      Catalog.FileTypes.push_back({data->DisplayText(), std::move(data)});
    };
    type(".abc", {"open", "Print"});
    type(".def", {});
    State.Reset(Catalog);
  }

  TEarlierInstallationModel Model() { return {"Tools", 45000, Texts, Folders, Catalog, State}; }
  TFileType& Type(size_t index) { return *Catalog.FileTypes.at(index).Type; }
};

TLogHead EarlierHead() {
  TLogHead head;
  head.ProductTitle = "Bexlow Tools 1.0";
  head.ReleaseDate = 45000;
  head.PublisherName = "Bexlow";
  head.ProductName = "Tools";
  head.ProductVersion = "1.0";
  head.Folders = {{"%appfolder%", "Old caption", "D:\\Tools\\", false},
                  {"%APPMENU%", "Menu", "D:\\Menu", false},
                  {"%DOCS%", "Docs", "", false},
                  {"%DATA%", "Data folder", "E:\\Data", true},
                  {"%SYSTEM%", "System", "C:\\Users\\Public", false}};
  head.Components = {
      {"core", false, false}, {"Docs", true, false}, {"Extra", false, true},
      {"Gone", true, true},   {"twin", true, false},
  };
  return head;
}

// A whole earlier log, written the way a run writes it.
std::string EarlierLog() {
  TStringLogSink sink;
  TInstallLogWriter log(sink);
  log.WriteHead(EarlierHead());
  for (const char* path :
       {"C:\\Windows\\UnVantro.exe", "D:\\Tools\\kept.exe", "D:\\Tools\\gone.dll",
        "D:\\TOOLS\\KEPT.EXE", "D:\\Tools", "D:\\Tools\\*.exe", "kept.exe",
        "D:\\Tools\\..\\Other\\up.txt", "D:\\Tools\\sub\\"})
    log.AppendPath(path);
  TRegistryLog registry;
  registry.Add("HKEY_LOCAL_MACHINE\\Software\\Tools\t*");
  registry.Add("HKEY_CURRENT_USER\\Software\\Tools\tName");
  log.WriteRegistrySection(registry);
  for (const char* line : {".ABC", "Before", "Abc file", "old.ico,1", "new.ico,0", "OPEN",
                           "old open", "new open", "edit", "old edit", "new edit"})
    log.WriteFileTypeLine(line);
  log.EndFileTypeRecord();
  for (const char* line : {".xyz", "", "Xyz file", "", ""}) log.WriteFileTypeLine(line);
  log.EndFileTypeRecord();
  log.Close();
  return sink.Text;
}

TFakeSystem EarlierMachine() {
  TFakeSystem system;
  system.Values["Tools"] = "D:\\Tools\\Vantro.log";
  system.Files = {
      "D:\\Tools\\Vantro.log",        "C:\\Windows\\UnVantro.exe", "D:\\Tools\\kept.exe",
      "D:\\TOOLS\\KEPT.EXE",          "D:\\Tools\\*.exe",          "kept.exe",
      "D:\\Tools\\..\\Other\\up.txt", "D:\\Tools\\sub\\"};
  system.Logs["D:\\Tools\\Vantro.log"] = EarlierLog();
  system.Digests["Tools"] = Sha256Hex(EarlierLog());
  return system;
}

TEST(EarlierInstallationTest, CarriesAWholeLogForward) {
  TModelFixture fixture;
  const TFakeSystem system = EarlierMachine();
  const TPreviousInstallHead head = ReadEarlierInstallation(system, fixture.Model());
  EXPECT_EQ(fixture.State.LogPath, "D:\\Tools\\Vantro.log");
  EXPECT_EQ(head.Labels, (std::vector<std::string>{"Found Bexlow Tools 1.0", "t54", "t55", "t56"}));

  // Folders: the package's caption stays, a trailing backslash goes, a path without "*" keeps
  // the shared mark, an empty path keeps the package's folder; a folder only the log knows is
  // not taken, nor a system folder's path.
  ASSERT_EQ(fixture.Folders.Count(), 3u);
  EXPECT_EQ(fixture.Folders.Folder(0).Caption, "Program folder");
  EXPECT_EQ(fixture.Folders.Folder(0).Path, "D:\\Tools");
  EXPECT_FALSE(fixture.Folders.Folder(0).Shared);
  EXPECT_EQ(fixture.Folders.Folder(1).Path, "D:\\Menu");
  EXPECT_TRUE(fixture.Folders.Folder(1).Shared);
  EXPECT_EQ(fixture.Folders.Folder(2).Path, "C:\\Docs");
  EXPECT_EQ(fixture.Folders.Find("%SYSTEM%"), nullptr);

  // Components: a fixed one keeps its selection, "R" alone selects nothing, the last of two
  // equal names is the one updated, an unknown name is ignored.
  const auto& c = fixture.Catalog.Components;
  EXPECT_TRUE(c[0]->Selected);
  EXPECT_TRUE(c[1]->Selected);
  EXPECT_FALSE(c[2]->Selected);
  EXPECT_FALSE(c[3]->Selected);
  EXPECT_TRUE(c[4]->Selected);
  EXPECT_EQ(fixture.State.InstalledBefore, (std::vector<uint8_t>{0, 1, 1, 0, 1}));

  // Files that exist, once each, that the uninstaller would remove: a full path without
  // wildcards or "..", never a folder.
  ASSERT_TRUE(fixture.State.ObsoleteFiles);
  EXPECT_EQ(fixture.State.ObsoleteFiles->Lines(),
            (std::vector<std::string>{"C:\\Windows\\UnVantro.exe", "D:\\Tools\\kept.exe"}));
  for (const std::string& asked : system.Asked) {
    EXPECT_EQ(asked.find('*'), std::string::npos) << asked;
    EXPECT_NE(asked, "kept.exe");
  }

  ASSERT_TRUE(fixture.State.RegistryLog);
  EXPECT_EQ(fixture.State.RegistryLog->Lines(),
            (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Tools\tName",
                                      "HKEY_LOCAL_MACHINE\\Software\\Tools\t*"}));

  // File types: the package's .abc offered ticked with its values from before; the verb it
  // lacks and the type it lacks carried over as they were.
  EXPECT_TRUE(fixture.Type(0).Register);
  EXPECT_FALSE(fixture.Type(1).Register);
  const auto& types = fixture.State.EarlierFileTypes;
  ASSERT_EQ(types.size(), 2u);
  const TEarlierFileType* abc = fixture.State.EarlierFileType(fixture.Type(0));
  ASSERT_EQ(abc, &types[0]);
  EXPECT_FALSE(abc->EarlierOnly());
  EXPECT_TRUE(abc->EarlierRegistered);
  EXPECT_EQ(abc->PriorDescription, "Before");
  EXPECT_EQ(abc->PriorIcon, "old.ico,1");
  EXPECT_EQ(abc->EarlierLines, ".abc\r\nBefore\r\nAbc file\r\nold.ico,1\r\nnew.ico,0");
  ASSERT_EQ(abc->Actions.size(), 2u);
  const TEarlierFileTypeAction* open = abc->FindAction("Open");
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->EarlierOnly);
  EXPECT_TRUE(open->EarlierRegistered);
  EXPECT_EQ(open->PriorCommand, "old open");
  EXPECT_EQ(open->EarlierLines, "open\r\nold open\r\nnew open");
  const TEarlierFileTypeAction* edit = abc->FindAction("edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->EarlierOnly);
  EXPECT_EQ(edit->EarlierLines, "edit\r\nold edit\r\nnew edit");
  EXPECT_EQ(abc->FindAction("print"), nullptr);
  EXPECT_TRUE(types[1].EarlierOnly());
  EXPECT_EQ(types[1].EarlierLines, ".xyz\r\n\r\nXyz file\r\n\r\n");
  EXPECT_TRUE(types[1].Actions.empty());
}

// The head: what the main page says, by how this package's release date compares.
TEST(EarlierInstallationTest, TellsHowThisReleaseComparesWithTheEarlierOne) {
  const TInstallLogData log = ReadInstallLog(EarlierLog());
  const TUITexts texts = SampleTexts();
  struct TCase {
    int32_t releaseDate;
    TReleaseOrder order;
    std::vector<std::string> labels;
    std::string installTail, componentsTail;
    TEarlierDefaultButton button;
  };
  const TCase cases[] = {
      {45001,
       TReleaseOrder::Newer,
       {"Found Bexlow Tools 1.0", "t52", "t53"},
       " t53",
       " t56",
       TEarlierDefaultButton::Install},
      {45000,
       TReleaseOrder::Same,
       {"Found Bexlow Tools 1.0", "t54", "t55", "t56"},
       "",
       " t56",
       TEarlierDefaultButton::Components},
      {44999,
       TReleaseOrder::Older,
       {"Found Bexlow Tools 1.0", "t57", "t58"},
       "",
       "",
       TEarlierDefaultButton::Exit},
  };
  for (const TCase& c : cases) {
    const TPreviousInstallHead head = TakeEarlierHead(log, c.releaseDate, texts);
    EXPECT_TRUE(head.Compared);
    EXPECT_EQ(head.Order, c.order) << c.releaseDate;
    EXPECT_EQ(head.Labels, c.labels) << c.releaseDate;
    EXPECT_EQ(head.InstallHintTail, c.installTail) << c.releaseDate;
    EXPECT_EQ(head.ComponentsHintTail, c.componentsTail) << c.releaseDate;
    EXPECT_EQ(head.DefaultButton, c.button) << c.releaseDate;
  }

  // A text that cannot be made ends the head there; the records are taken all the same.
  const TPreviousInstallHead shortTable = TakeEarlierHead(log, 45001, SampleTexts(53));
  EXPECT_EQ(shortTable.Labels, (std::vector<std::string>{"Found Bexlow Tools 1.0", "t52"}));
  EXPECT_EQ(shortTable.InstallHintTail, "");
  EXPECT_EQ(shortTable.DefaultButton, TEarlierDefaultButton::Install);
  TModelFixture fixture;
  fixture.Texts = TUITexts(std::string(51, '\n') + "Found %d\r\n");
  const TFakeSystem system = EarlierMachine();
  EXPECT_TRUE(ReadEarlierInstallation(system, fixture.Model()).Empty());
  EXPECT_EQ(fixture.Folders.Folder(0).Path, "D:\\Tools");
  EXPECT_TRUE(fixture.State.RegistryLog);
}

std::string Head(const char* date = "2023\r\n3\r\n15\r\n") {
  return "; Quarvell Installation Log\r\n;\r\n;\r\n;\r\n;\r\n1\r\nOld title\r\n"s + date +
         "P\r\nTools\r\nV\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n\r\n";
}

// Small damaged logs: each stage ends at the first line it cannot use and keeps what it did.
TEST(EarlierInstallationTest, EndsEachStageQuietlyAndKeepsWhatItDid) {
  const std::string folder = "1\r\n%APPFOLDER%\r\nApp\r\nD:\\New\\\r\n";
  const std::string component = "1\r\nDocs\r\nS\r\n";
  const std::string records = folder + component;
  struct TCase {
    const char* name;
    std::string text;
    size_t labels;
    const char* appFolder;
    bool docs;
    int obsolete;  // -1: ObsoleteFiles absent
    int registry;  // -1: RegistryLog absent
    size_t types;
  };
  const char* pkg = "C:\\Program Files\\Tools";
  const TCase cases[] = {
      {"whole", Head() + records + "D:\\a.exe\r\n%%%\r\nK\tV\r\n%%%\r\n%%%\r\n", 4, "D:\\New", true,
       1, 1, 0},
      {"not a log", "MZ\x90\0\x03"s, 0, pkg, false, -1, -1, 0},
      {"a first line that is no number",
       "x\r\n1\r\n%APPFOLDER%\r\nApp\r\nD:\\New\r\n0\r\n%%%\r\n%%%\r\n%%%\r\n", 0, "D:\\New", false,
       0, 0, 0},
      {"a non-numeric date", Head("2023\r\nMarch\r\n15\r\n") + records, 0, pkg, false, -1, -1, 0},
      {"a date that does not exist", Head("2023\r\n2\r\n29\r\n") + records, 0, pkg, false, -1, -1,
       0},
      {"cut just after its date", Head().substr(0, Head().find("P\r\n")), 0, pkg, false, -1, -1, 0},
      {"cut after its version", Head().substr(0, Head().find("1\r\n2\r\n3")), 4, pkg, false, -1, -1,
       0},
      {"garbage for the folder count", Head() + "lots\r\n" + component + "%%%\r\n", 4, pkg, false,
       -1, -1, 0},
      {"a negative folder count", Head() + "-3\r\n" + component + "%%%\r\n%%%\r\n%%%\r\n", 4, pkg,
       true, 0, 0, 0},
      {"an absurd folder count", Head() + "2000000000\r\n%APPFOLDER%\r\nApp\r\nD:\\New\r\n", 4,
       "D:\\New", false, -1, -1, 0},
      {"an absurd component count", Head() + folder + "99999999\r\nDocs\r\nS\r\n", 4, "D:\\New",
       true, -1, -1, 0},
      {"cut inside the files section", Head() + records + "D:\\a.exe\r\nD:\\b.exe\r\nD:\\a.e", 4,
       "D:\\New", true, 2, -1, 0},
      {"cut inside the registry section", Head() + records + "%%%\r\nK\tV\r\nK\tW", 4, "D:\\New",
       true, 0, 1, 0},
      {"garbage lines in the files section",
       Head() + records + "???\r\n\r\n;x\r\n%%\r\nD:\\a.exe\r\n%%%\r\n%%%\r\n%%%\r\n", 4, "D:\\New",
       true, 1, 0, 0},
      {"a file type record cut in its head",
       Head() + records + "%%%\r\n%%%\r\n.abc\r\nP\r\nD\r\n%%%\r\n", 4, "D:\\New", true, 0, 0, 0},
      {"a file type record cut in its verbs",
       Head() + records + "%%%\r\n%%%\r\n.abc\r\nP\r\nD\r\nI\r\nJ\r\nopen\r\nx\r\ny\r\nedit\r\n", 4,
       "D:\\New", true, 0, 0, 1},
  };
  for (const TCase& c : cases) {
    TModelFixture fixture;
    TFakeSystem system;
    system.Values["Tools"] = "D:\\Vantro.log";
    system.Files = {"D:\\Vantro.log", "D:\\a.exe", "D:\\b.exe", "???", "%%"};
    system.Logs["D:\\Vantro.log"] = c.text;
    system.Digests["Tools"] = Sha256Hex(c.text);
    const TPreviousInstallHead head = ReadEarlierInstallation(system, fixture.Model());
    EXPECT_EQ(head.Labels.size(), c.labels) << c.name;
    EXPECT_EQ(fixture.Folders.Folder(0).Path, c.appFolder) << c.name;
    EXPECT_EQ(fixture.Catalog.Components[1]->Selected, c.docs) << c.name;
    EXPECT_EQ(fixture.State.ObsoleteFiles ? int(fixture.State.ObsoleteFiles->Count()) : -1,
              c.obsolete)
        << c.name;
    EXPECT_EQ(fixture.State.RegistryLog ? int(fixture.State.RegistryLog->Count()) : -1, c.registry)
        << c.name;
    EXPECT_EQ(fixture.State.EarlierFileTypes.size(), c.types) << c.name;
    EXPECT_EQ(fixture.Type(0).Register, c.types != 0) << c.name;
  }
}

size_t LineBreaks(std::string_view text) {
  size_t count = 0;
  for (size_t at = 0; (at = text.find("\r\n", at)) != std::string_view::npos; at += 2) ++count;
  return count;
}

// Cut anywhere, the log changes the model only by what lies wholly before the cut: no obsolete
// file the whole log would not give, no carried-over record that a new log could not hold.
TEST(EarlierInstallationTest, TakesALogCutAnywhereAsFarAsItGoes) {
  const std::string log = EarlierLog();
  TModelFixture whole;
  TFakeSystem system = EarlierMachine();
  ReadEarlierInstallation(system, whole.Model());
  for (size_t length = 0; length <= log.size(); ++length) {
    TModelFixture fixture;
    // An aborted run records the digest of the log it closed early, so a cut log is authentic.
    system.Logs["D:\\Tools\\Vantro.log"] = log.substr(0, length);
    system.Digests["Tools"] = Sha256Hex(log.substr(0, length));
    ReadEarlierInstallation(system, fixture.Model());
    if (fixture.State.ObsoleteFiles) {
      for (const std::string& path : fixture.State.ObsoleteFiles->Lines())
        ASSERT_TRUE(whole.State.ObsoleteFiles->Contains(path)) << length << " " << path;
    } else {
      ASSERT_FALSE(fixture.State.RegistryLog) << length;
    }
    if (fixture.State.RegistryLog) {
      for (const std::string& line : fixture.State.RegistryLog->Lines())
        ASSERT_TRUE(whole.State.RegistryLog->Contains(line)) << length;
    }
    for (const TEarlierFileType& type : fixture.State.EarlierFileTypes) {
      ASSERT_EQ(LineBreaks(type.EarlierLines), 4u) << length;
      for (const TEarlierFileTypeAction& action : type.Actions)
        ASSERT_EQ(LineBreaks(action.EarlierLines), 2u) << length;
    }
    const TModelFixture untouched;
    for (size_t i = 0; i < untouched.Folders.Count(); ++i) {
      const std::string& path = fixture.Folders.Folder(i).Path;
      ASSERT_TRUE(path == whole.Folders.Folder(i).Path || path == untouched.Folders.Folder(i).Path)
          << length;
    }
  }
}

TEST(EarlierInstallationTest, ALogWithoutItsRecordedDigestGivesTheMainPageItsLinesAndNothingElse) {
  const std::string edited = [] {
    std::string text = EarlierLog();
    const size_t at = text.find("D:\\Tools\\gone.dll");
    return text.replace(at, 18, "C:\\Windows\\w.dll");
  }();
  const struct {
    const char* what;
    std::optional<std::string> digest;
    std::string text;
  } cases[] = {
      {"no digest", std::nullopt, EarlierLog()},
      {"one line changed", Sha256Hex(EarlierLog()), edited},
      {"another product's digest", Sha256Hex("other"), EarlierLog()},
  };
  for (const auto& c : cases) {
    TModelFixture fixture;
    TFakeSystem system = EarlierMachine();
    system.Digests.clear();
    if (c.digest) system.Digests["Tools"] = *c.digest;
    system.Logs["D:\\Tools\\Vantro.log"] = c.text;
    const TPreviousInstallHead head = ReadEarlierInstallation(system, fixture.Model());
    EXPECT_EQ(head.Labels.size(), 4u) << c.what;
    EXPECT_EQ(fixture.State.LogPath, "") << c.what;
    EXPECT_EQ(fixture.Folders.Folder(0).Path, "C:\\Program Files\\Tools") << c.what;
    EXPECT_FALSE(fixture.Catalog.Components[1]->Selected) << c.what;
    EXPECT_FALSE(fixture.State.ObsoleteFiles) << c.what;
    EXPECT_FALSE(fixture.State.RegistryLog) << c.what;
    EXPECT_TRUE(fixture.State.EarlierFileTypes.empty()) << c.what;
    EXPECT_FALSE(fixture.Type(0).Register) << c.what;
  }
}

TEST(EarlierInstallationTest, FindsTheLogThroughTheRegistryValue) {
  // No value, or a value naming a missing file: no earlier installation, LogPath cleared.
  for (const bool withValue : {false, true}) {
    TModelFixture fixture;
    fixture.State.LogPath = "C:\\stale.log";
    TFakeSystem system;
    if (withValue) system.Values["Tools"] = "D:\\Missing\\Vantro.log";
    EXPECT_TRUE(ReadEarlierInstallation(system, fixture.Model()).Empty());
    EXPECT_EQ(fixture.State.LogPath, "");
    EXPECT_FALSE(fixture.State.ObsoleteFiles);
    EXPECT_EQ(fixture.Folders.Folder(0).Path, "C:\\Program Files\\Tools");
  }
  // A log that exists but cannot be opened: one error that names it.
  TModelFixture fixture;
  TFakeSystem system = EarlierMachine();
  system.Logs.clear();
  try {
    ReadEarlierInstallation(system, fixture.Model());
    FAIL() << "no error";
  } catch (const EInOutError& error) {
    EXPECT_NE(error.Message().find("D:\\Tools\\Vantro.log"), std::string::npos);
  }
  EXPECT_FALSE(fixture.State.ObsoleteFiles);
}

}  // namespace
}  // namespace vantro
