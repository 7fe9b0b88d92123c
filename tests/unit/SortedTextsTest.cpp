#include <gtest/gtest.h>

#include "model/SortedTexts.h"

namespace vantro {
namespace {

TSortedTexts Of(std::initializer_list<const char*> texts) {
  TSortedTexts list;
  for (const char* text : texts) list.Add(text);
  return list;
}

TEST(SortedTextsTest, SortsWithoutRegardToCaseKeepingTheFirstSpelling) {
  const TSortedTexts list = Of({"C:\\b", "C:\\A", "c:\\B", "C:\\a\\x", "C:\\c"});
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"C:\\A", "C:\\a\\x", "C:\\b", "C:\\c"}));
  EXPECT_TRUE(list.Contains("c:\\A\\X"));
  EXPECT_FALSE(list.Contains("C:\\a\\"));
}

// The files an earlier installation left that this run did not install again.
TEST(SortedTextsTest, RemovesEveryTextTheOtherListHolds) {
  struct TCase {
    TSortedTexts obsolete, installed;
    std::vector<std::string> left;
  };
  const TCase cases[] = {
      {Of({"C:\\a", "C:\\b", "C:\\c"}), Of({"c:\\B"}), {"C:\\a", "C:\\c"}},
      {Of({"C:\\a", "C:\\b"}), Of({"C:\\a", "C:\\b", "C:\\z"}), {}},
      {Of({"C:\\b", "C:\\d"}), Of({"C:\\a", "C:\\c", "C:\\e"}), {"C:\\b", "C:\\d"}},
      {Of({"C:\\a", "C:\\z"}), Of({}), {"C:\\a", "C:\\z"}},
      {Of({}), Of({"C:\\a"}), {}},
  };
  for (TCase c : cases) {
    c.obsolete.RemoveAll(c.installed);
    EXPECT_EQ(c.obsolete.Lines(), c.left);
  }
}

// The paths a run plans come in its lists' order, with repeats; most are the very bytes of an
// obsolete path, some differ only in case.
TEST(SortedTextsTest, RemovesEveryTextOfAnUnsortedList) {
  struct TCase {
    TSortedTexts obsolete;
    std::vector<std::string> planned, left;
  };
  const TCase cases[] = {
      {Of({"C:\\a", "C:\\b", "C:\\c"}), {"C:\\c", "C:\\a", "C:\\b"}, {}},
      {Of({"C:\\a", "C:\\b", "C:\\c"}), {"C:\\z", "c:\\B", "C:\\a"}, {"C:\\c"}},
      {Of({"C:\\a", "C:\\b"}), {"C:\\a", "C:\\a", "c:\\A", "C:\\y"}, {"C:\\b"}},
      {Of({"C:\\b", "C:\\d"}), {"C:\\e", "C:\\a"}, {"C:\\b", "C:\\d"}},
      {Of({"C:\\a"}), {}, {"C:\\a"}},
      {Of({}), {"C:\\a"}, {}},
  };
  for (TCase c : cases) {
    c.obsolete.RemoveAll(c.planned);
    EXPECT_EQ(c.obsolete.Lines(), c.left);
  }
}

}  // namespace
}  // namespace vantro
