#include <gtest/gtest.h>

#include "shared/AnsiText.h"
#include "shared/VantroTypes.h"
#include "support/DoubleByteRules.h"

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

TEST(ExtractFilePath, SplitsAtTheLastBackslashOrColon) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Temp\\readme.txt", "C:\\Temp\\"},
      {"C:\\Temp\\", "C:\\Temp\\"},
      {"C:readme.txt", "C:"},
      {"readme.txt", ""},
      {"", ""},
      {"\\\\server\\share\\x", "\\\\server\\share\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path) + ExtractFileName(c.path), c.path) << c.path;
  }
}

// In a double-byte code page the trail byte 0x5C of a character is not a folder separator.
TEST(ExtractFilePath, SkipsTrailBytesOfDoubleByteCharacters) {
  const testsupport::TDoubleByteRules doubleByte;
  SetAnsiRules(&doubleByte);
  EXPECT_EQ(ExtractFilePath("C:\\\x95\\.txt"), "C:\\");
  EXPECT_EQ(ExtractFileName("C:\\\x95\\.txt"), "\x95\\.txt");
  SetAnsiRules(nullptr);
  EXPECT_EQ(ExtractFilePath("C:\\\x95\\.txt"), "C:\\\x95\\");
}

}  // namespace
}  // namespace vantro
