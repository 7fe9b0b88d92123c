#include "shared/win32/SystemAnsiRules.h"

#include <windows.h>

namespace vantro {

namespace {

class TSystemAnsiRules final : public TAnsiRules {
 public:
  std::string UpperCase(std::string_view text) const override {
    std::string result(text);
    if (!result.empty()) CharUpperBuffA(result.data(), static_cast<DWORD>(result.size()));
    return result;
  }
  std::string LowerCase(std::string_view text) const override {
    std::string result(text);
    if (!result.empty()) CharLowerBuffA(result.data(), static_cast<DWORD>(result.size()));
    return result;
  }
  int CompareText(std::string_view a, std::string_view b) const override {
    const int result =
        CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                       b.data(), static_cast<int>(b.size()));
    return result - CSTR_EQUAL;
  }
  bool HasLeadBytes() const override { return GetSystemMetrics(SM_DBCSENABLED) != 0; }
  bool IsLeadByte(unsigned char byte) const override { return IsDBCSLeadByte(byte) != 0; }
};

}  // namespace

const TAnsiRules& SystemAnsiRules() {
  static const TSystemAnsiRules rules;
  return rules;
}

void InstallSystemAnsiRules() { SetAnsiRules(&SystemAnsiRules()); }

}  // namespace vantro
