#include "model/CatalogEntries.h"

#include "shared/Exceptions.h"

namespace vantro {

namespace {

class TEntryBytes {
 public:
  explicit TEntryBytes(std::string_view bytes) : Bytes(bytes) {}
  bool AtEnd() const { return Pos >= Bytes.size(); }
  uint8_t Byte() {
    Need(1);
    return static_cast<uint8_t>(Bytes[Pos++]);
  }
  uint16_t Word() {
    Need(2);
    const uint16_t value = static_cast<uint16_t>(static_cast<uint8_t>(Bytes[Pos]) |
                                                 static_cast<uint8_t>(Bytes[Pos + 1]) << 8);
    Pos += 2;
    return value;
  }
  std::string Text() {
    const size_t length = Byte();
    Need(length);
    std::string text(Bytes.substr(Pos, length));
    Pos += length;
    return text;
  }

 private:
  void Need(size_t count) const {
    if (count > Bytes.size() - Pos)
      throw EPackageError("The package is damaged: a folder entry ends " +
                          std::to_string(Pos + count - Bytes.size()) +
                          " bytes short of its record.");
  }
  std::string_view Bytes;
  size_t Pos = 0;
};

}  // namespace

std::vector<TFolderEntry> DecodeEntries(std::string_view entries) {
  std::vector<TFolderEntry> result;
  TEntryBytes bytes(entries);
  while (!bytes.AtEnd()) {
    const uint8_t first = bytes.Byte();
    TFolderEntry entry;
    switch (first >> 4) {
      case 8:
        entry.Kind = TEntryKind::File;
        entry.Overwrite = first & 3;
        entry.SelfRegister = (first & 4) != 0;
        entry.FileNumber = bytes.Word();
        break;
      case 4:
        entry.Kind = TEntryKind::Shortcut;
        entry.Target = bytes.Word();
        entry.LinkName = bytes.Text();
        entry.Description = bytes.Text();
        entry.Arguments = bytes.Text();
        entry.IconIndex = bytes.Byte() & 0x0F;
        entry.IconFile = bytes.Word();
        break;
      case 2:
        entry.Kind = TEntryKind::Url;
        entry.URL = bytes.Text();
        entry.Name = bytes.Text();
        entry.IconIndex = bytes.Byte() & 0x0F;
        entry.IconFile = bytes.Word();
        break;
      default: {
        static const char hex[] = "0123456789ABCDEF";
        throw EPackageError(std::string("The package is damaged: a folder entry has the unknown "
                                        "kind byte ") +
                            hex[first >> 4] + hex[first & 15] + ".");
      }
    }
    result.push_back(std::move(entry));
  }
  return result;
}

}  // namespace vantro
