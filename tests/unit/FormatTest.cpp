#include <gtest/gtest.h>

#include "shared/Exceptions.h"
#include "shared/Format.h"

namespace vantro {
namespace {

TEST(Format, FillsPlaceholdersInOrder) {
  EXPECT_EQ(Format("Insert disk %d", {int64_t{2}}), "Insert disk 2");
  EXPECT_EQ(Format("%s of %s", {"Setup", "Bexlow"}), "Setup of Bexlow");
  EXPECT_EQ(Format("%s uses %d%% of %s", {"12 MB", int64_t{40}, "C:"}), "12 MB uses 40% of C:");
  EXPECT_EQ(Format("no placeholders", {}), "no placeholders");
  EXPECT_EQ(Format("%s", {"%d is not read again"}), "%d is not read again");
  EXPECT_EQ(Format("negative %d", {int64_t{-5}}), "negative -5");
  // A translation may leave a value out.
  EXPECT_EQ(Format("Insert the next disk", {int64_t{2}}), "Insert the next disk");
}

TEST(Format, RejectsPlaceholdersThatDoNotMatch) {
  const struct {
    const char* pattern;
    std::initializer_list<TFormatArg> args;
  } cases[] = {
      {"%s", {}},             // too few
      {"%d", {"text"}},       // wrong kind
      {"%s", {int64_t{1}}},   // wrong kind
      {"%x", {int64_t{1}}},   // unknown placeholder
      {"100%", {}},           // lone percent sign at the end
      {"%5d", {int64_t{1}}},  // widths are not supported
  };
  for (const auto& c : cases) EXPECT_THROW(Format(c.pattern, c.args), EConvertError) << c.pattern;
}

TEST(Format, CountsPlaceholders) {
  EXPECT_EQ(CountPlaceholders("plain"), 0);
  EXPECT_EQ(CountPlaceholders("%s and %d, 100%%"), 2);
  EXPECT_EQ(CountPlaceholders("%q"), -1);
  EXPECT_EQ(CountPlaceholders("ends in %"), -1);
}

}  // namespace
}  // namespace vantro
