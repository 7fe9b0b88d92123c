// The ANSI text rules of the system's code page: case mapping, case-insensitive comparison and
// double-byte lead bytes. Paths and names compare without regard to case in this sense.
//
// The portable core asks the active rules; they default to Windows-1252 (no lead bytes). The
// Windows programs install the system's own rules at start-up (InstallSystemAnsiRules, declared
// in shared/win32/SystemAnsiRules.h); a test may install rules of its own.
#pragma once

#include <string>
#include <string_view>

namespace vantro {

class TAnsiRules {
 public:
  virtual ~TAnsiRules() = default;
  virtual std::string UpperCase(std::string_view text) const = 0;
  virtual std::string LowerCase(std::string_view text) const = 0;
  // Compares without regard to case: negative, zero or positive.
  virtual int CompareText(std::string_view a, std::string_view b) const = 0;
  // True when the code page has double-byte characters at all.
  virtual bool HasLeadBytes() const = 0;
  virtual bool IsLeadByte(unsigned char byte) const = 0;
};

// Windows-1252, the rules of a western system.
const TAnsiRules& WesternAnsiRules();

// The active rules; SetAnsiRules(nullptr) returns to the western ones.
const TAnsiRules& AnsiRules();
void SetAnsiRules(const TAnsiRules* rules);

inline std::string AnsiUpperCase(std::string_view text) { return AnsiRules().UpperCase(text); }
inline std::string AnsiLowerCase(std::string_view text) { return AnsiRules().LowerCase(text); }
inline int AnsiCompareText(std::string_view a, std::string_view b) {
  return AnsiRules().CompareText(a, b);
}
inline bool AnsiSameText(std::string_view a, std::string_view b) {
  return AnsiRules().CompareText(a, b) == 0;
}

}  // namespace vantro
