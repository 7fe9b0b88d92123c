/*
 * Compares the whole text that InternetShortcutText returns with a literal, so that line ends, key
 * order and bytes above 127 are all pinned down.
 */
#include <gtest/gtest.h>

#include "install/InternetShortcut.h"

namespace vantro {
namespace {

TEST(InternetShortcut, TextIsByteForByte) {
  struct TCase {
    const char* Url;
    const char* IconPath;
    // Matters only beside a path: with IconPath empty, index 7 leaves no trace, while index 0 with
    // a path is still written.
    int IconIndex;
    const char* Expected;
  } cases[] = {
      {"http://www.example.com/", "", 7, "[InternetShortcut]\r\nURL=http://www.example.com/\r\n"},
      {"http://h/a?b=c d", "C:\\Program Files\\P\\Web.ico", 12,
       "[InternetShortcut]\r\nURL=http://h/a?b=c d\r\n"
       "IconFile=C:\\Program Files\\P\\Web.ico\r\nIconIndex=12\r\n"},
      {"", "C:\\i.ico", 0, "[InternetShortcut]\r\nURL=\r\nIconFile=C:\\i.ico\r\nIconIndex=0\r\n"},
      {"mailto:\xE9t\xE9@x", "", 0, "[InternetShortcut]\r\nURL=mailto:\xE9t\xE9@x\r\n"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(InternetShortcutText(c.Url, c.IconPath, c.IconIndex), c.Expected) << c.Url;
}

}  // namespace
}  // namespace vantro
