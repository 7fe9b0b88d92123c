#include "shared/AnsiText.h"

namespace vantro {

namespace {

// Windows-1252 pairs outside ASCII: the Latin-1 letters (but the multiplication and division
// signs) and the five letters in 0x8A..0x9F.
unsigned char UpperOf(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  switch (c) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

unsigned char LowerOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

class TWesternAnsiRules final : public TAnsiRules {
 public:
  std::string UpperCase(std::string_view text) const override {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(UpperOf(static_cast<unsigned char>(c)));
    return result;
  }
  std::string LowerCase(std::string_view text) const override {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(LowerOf(static_cast<unsigned char>(c)));
    return result;
  }
  int CompareText(std::string_view a, std::string_view b) const override {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
      const int x = UpperOf(static_cast<unsigned char>(a[i]));
      const int y = UpperOf(static_cast<unsigned char>(b[i]));
      if (x != y) return x - y;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  }
  bool HasLeadBytes() const override { return false; }
  bool IsLeadByte(unsigned char) const override { return false; }
};

const TAnsiRules* Active = nullptr;

}  // namespace

const TAnsiRules& WesternAnsiRules() {
  static const TWesternAnsiRules rules;
  return rules;
}

const TAnsiRules& AnsiRules() { return Active ? *Active : WesternAnsiRules(); }

void SetAnsiRules(const TAnsiRules* rules) { Active = rules; }

}  // namespace vantro
