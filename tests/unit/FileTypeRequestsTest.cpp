#include <gtest/gtest.h>

#include <memory>

#include "install/FileTypes.h"

namespace vantro {
namespace {

TCatalog::TFileTypeLine Type(const std::string& extension, uint16_t icon,
                             std::vector<TFileTypeAction> actions) {
  auto type = std::make_unique<TFileType>();
  type->Register = true;
  type->Description = extension + " file";
  type->Extension = extension;
  type->IconFile = icon;
  type->IconIndex = 2;
  for (TFileTypeAction& action : actions) {
    std::string key = action.Verb;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    type->Actions.push_back({key, std::make_unique<TFileTypeAction>(action)});
  }
  return {extension, std::move(type)};
}

// A carried-over record must not reach the registry at all.
class TUntouchedRegistry : public TClassesRegistry {
 public:
  std::unique_ptr<TClassesKey> Open(const std::string& name) override {
    ADD_FAILURE() << "opened " << name;
    return nullptr;
  }
  std::unique_ptr<TClassesKey> Create(const std::string& name) override {
    ADD_FAILURE() << "created " << name;
    return nullptr;
  }
};

TEST(FileTypeRequests, CatalogTypesThenEarlierOnlyOnesWithTheirEarlierValues) {
  TCatalog catalog;
  catalog.FileTypes.push_back(Type(".abc", 1, {{"Open", 0, "%1"}, {"print", 3, "/p %1"}}));
  catalog.FileTypes.push_back(Type(".new", kNoFile, {{"open", 0, "%1"}}));
  TRunState state;
  state.InstalledPaths = {"C:\\P\\a.exe", "C:\\P\\a.ico", "", ""};

  TEarlierFileType abc;
  abc.Extension = ".ABC";
  abc.Type = catalog.FileTypes[0].Type.get();
  abc.EarlierRegistered = true;
  abc.PriorDescription = "before";
  abc.PriorIcon = "b.ico,0";
  abc.EarlierLines = ".abc\r\nbefore\r\nabc file\r\nb.ico,0\r\nC:\\P\\a.ico,2";
  abc.Actions = {{"open", false, true, "b.exe %1", "open\r\nb.exe %1\r\n\"C:\\P\\a.exe\" %1"},
                 {"edit", true, true, "", "edit\r\n\r\n\"C:\\P\\a.exe\" /e"}};
  TEarlierFileType gone;
  gone.Extension = ".old";
  gone.EarlierRegistered = true;
  gone.EarlierLines = ".old\r\n\r\nold\r\n\r\n";
  gone.Actions = {{"open", true, true, "", "open\r\n\r\nold.exe"}};
  state.EarlierFileTypes = {gone, abc};

  const std::vector<TFileTypeRequest> requests = FileTypeRequests(catalog, state);
  ASSERT_EQ(requests.size(), 3u);

  const TFileTypeRequest& first = requests[0];
  EXPECT_TRUE(first.Register);
  EXPECT_FALSE(first.EarlierOnly);
  EXPECT_EQ(first.Extension, ".abc");
  EXPECT_EQ(first.Description, ".abc file");
  EXPECT_EQ(first.IconPath, "C:\\P\\a.ico");
  EXPECT_EQ(first.IconIndex, 2);
  EXPECT_TRUE(first.EarlierRegistered);
  EXPECT_EQ(first.PriorDescription, "before");
  EXPECT_EQ(first.PriorIcon, "b.ico,0");
  EXPECT_EQ(first.EarlierLines, abc.EarlierLines);
  ASSERT_EQ(first.Verbs.size(), 3u);
  EXPECT_EQ(first.Verbs[0].Verb, "Open");  // as stored
  EXPECT_EQ(first.Verbs[0].ProgramPath, "C:\\P\\a.exe");
  EXPECT_EQ(first.Verbs[0].Arguments, "%1");
  EXPECT_TRUE(first.Verbs[0].EarlierRegistered);
  EXPECT_EQ(first.Verbs[0].PriorCommand, "b.exe %1");
  EXPECT_EQ(first.Verbs[1].Verb, "print");
  EXPECT_EQ(first.Verbs[1].ProgramPath, "");  // not installed in this run
  EXPECT_FALSE(first.Verbs[1].EarlierRegistered);
  EXPECT_TRUE(first.Verbs[2].EarlierOnly);
  EXPECT_EQ(first.Verbs[2].Verb, "edit");
  EXPECT_EQ(first.Verbs[2].EarlierLines, "edit\r\n\r\n\"C:\\P\\a.exe\" /e");

  const TFileTypeRequest& second = requests[1];
  EXPECT_EQ(second.Extension, ".new");
  EXPECT_EQ(second.IconPath, "");
  EXPECT_FALSE(second.EarlierRegistered);
  ASSERT_EQ(second.Verbs.size(), 1u);

  const TFileTypeRequest& last = requests[2];
  EXPECT_TRUE(last.EarlierOnly);
  EXPECT_EQ(last.Extension, ".old");
  EXPECT_EQ(last.EarlierLines, gone.EarlierLines);
  ASSERT_EQ(last.Verbs.size(), 1u);
  EXPECT_TRUE(last.Verbs[0].EarlierOnly);
  EXPECT_EQ(last.Verbs[0].EarlierLines, "open\r\n\r\nold.exe");

  // Carried over as the log had it.
  TUntouchedRegistry registry;
  EXPECT_EQ(RegisterFileType(last, registry).Record,
            (std::vector<std::string>{".old", "", "old", "", "", "open", "", "old.exe", "%"}));
}

// A ticked type whose programs this run does not install registers nothing; when the earlier
// installation registered it, its record (with the values from before) goes on unchanged, so
// that the uninstaller can still put them back.
TEST(FileTypeRequests, ATickedTypeWithoutAProgramKeepsTheEarlierRecord) {
  TCatalog catalog;
  catalog.FileTypes.push_back(Type(".abc", kNoFile, {{"open", 1, "%1"}}));
  TRunState state;
  state.InstalledPaths = {"C:\\P\\a.exe", ""};  // the verb's program is file 1: not installed
  TEarlierFileType abc;
  abc.Extension = ".abc";
  abc.Type = catalog.FileTypes[0].Type.get();
  abc.EarlierRegistered = true;
  abc.PriorDescription = "before";
  abc.EarlierLines = ".abc\r\nbefore\r\nabc file\r\n\r\n";
  abc.Actions = {{"open", false, true, "b.exe %1", "open\r\nb.exe %1\r\n\"C:\\P\\b.exe\" %1"}};
  state.EarlierFileTypes = {abc};
  const std::vector<TFileTypeRequest> requests = FileTypeRequests(catalog, state);
  ASSERT_EQ(requests.size(), 1u);
  ASSERT_TRUE(requests[0].Register);
  TUntouchedRegistry registry;
  EXPECT_EQ(RegisterFileType(requests[0], registry).Record,
            (std::vector<std::string>{".abc", "before", "abc file", "", "", "open", "b.exe %1",
                                      "\"C:\\P\\b.exe\" %1", "%"}));
  // Without an earlier record there is nothing to keep, and nothing is touched.
  state.EarlierFileTypes.clear();
  EXPECT_TRUE(RegisterFileType(FileTypeRequests(catalog, state)[0], registry).Record.empty());
}

TEST(FileTypeRequests, SplitLogLinesKeepsEmptyLines) {
  EXPECT_EQ(SplitLogLines(""), std::vector<std::string>{""});
  EXPECT_EQ(SplitLogLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(SplitLogLines("a\rb\nc"), std::vector<std::string>{"a\rb\nc"});
}

}  // namespace
}  // namespace vantro
