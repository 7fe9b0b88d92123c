#include <gtest/gtest.h>

#include "shared/VantroTypes.h"

namespace vantro {
namespace {

TEST(StripBackslash, RemovesExactlyOneTrailingBackslash) {
  const struct {
    const char* path;
    const char* stripped;
  } cases[] = {
      {"", ""},
      {"\\", ""},
      {"C:\\", "C:"},
      {"C:\\Program Files\\", "C:\\Program Files"},
      {"C:\\Program Files", "C:\\Program Files"},
      {"C:\\Tools\\\\", "C:\\Tools\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(StripBackslash(c.path), c.stripped) << c.path;
}

}  // namespace
}  // namespace vantro
