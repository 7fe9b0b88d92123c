// ANSI rules of a double-byte code page for tests and fuzzers, which run on western systems:
// Shift-JIS-like, bytes 0x81..0x9F and 0xE0..0xFC lead a double-byte character. Case is left
// alone and comparison is by bytes.
#pragma once

#include <string>
#include <string_view>

#include "shared/AnsiText.h"

namespace vantro::testsupport {

class TDoubleByteRules final : public TAnsiRules {
 public:
  std::string UpperCase(std::string_view text) const override { return std::string(text); }
  std::string LowerCase(std::string_view text) const override { return std::string(text); }
  int CompareText(std::string_view a, std::string_view b) const override { return a.compare(b); }
  bool HasLeadBytes() const override { return true; }
  bool IsLeadByte(unsigned char b) const override {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
  }
};

}  // namespace vantro::testsupport
