#include "install/RegistryData.h"

#include "shared/AnsiText.h"
#include "shared/Exceptions.h"

namespace vantro {

namespace {

class TRegistryBytes {
 public:
  explicit TRegistryBytes(std::string_view data) : Data(data) {}
  bool AtEnd() const { return Pos >= Data.size(); }
  bool Has(size_t count) const { return count <= Data.size() - Pos; }
  uint8_t Next() { return static_cast<uint8_t>(Data[Pos++]); }
  void Skip(size_t count) { Pos += count; }
  size_t Position() const { return Pos; }
  std::string TextRun() {
    const size_t start = Pos;
    while (!AtEnd() && static_cast<uint8_t>(Data[Pos]) >= 32 &&
           static_cast<uint8_t>(Data[Pos]) != 255)
      ++Pos;
    return std::string(Data.substr(start, Pos - start));
  }
  uint32_t Dword() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(Next()) << (8 * i);
    return value;
  }

 private:
  std::string_view Data;
  size_t Pos = 0;
};

}  // namespace

std::string TRegistryData::KeyPath(size_t key) const {
  std::vector<const std::string*> names;
  for (size_t at = key; at != TKey::NoParent; at = Keys.at(at).Parent)
    names.push_back(&Keys[at].Name);
  std::string path;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (name != names.rbegin()) path += "\\";
    path += **name;
  }
  return path;
}

const TRegistryData::TKey& TRegistryData::Root(size_t key) const {
  while (Keys.at(key).Parent != TKey::NoParent) key = Keys[key].Parent;
  return Keys[key];
}

TRegistryData DecodeRegistryData(std::string_view data) {
  TRegistryData result;
  TRegistryBytes bytes(data);
  // A root record needs its marker and at least one more byte.
  while (bytes.Has(2)) {
    bytes.Skip(1);
    TRegistryData::TKey root;
    root.Name = bytes.TextRun();
    root.CurrentUser = AnsiSameText(root.Name, "HKEY_CURRENT_USER");
    root.KnownRoot = root.CurrentUser || AnsiSameText(root.Name, "HKEY_LOCAL_MACHINE");
    result.Keys.push_back(std::move(root));

    // The open keys, innermost last, each with its own current value name; an explicit stack
    // keeps nesting off the call stack.
    struct TLevel {
      size_t Key;
      size_t ValueName;
    };
    std::vector<TLevel> levels{{result.Keys.size() - 1, 0}};
    while (!levels.empty() && !bytes.AtEnd()) {
      const uint8_t code = bytes.Next();
      TRegistryOperation operation;
      operation.Key = levels.back().Key;
      operation.ValueName = levels.back().ValueName;
      switch (code) {
        case 255:
          levels.pop_back();
          continue;
        case 1: {
          if (levels.size() > kMaxRegistryDepth)
            throw EPackageError("The package is damaged: its registry keys nest more than " +
                                std::to_string(kMaxRegistryDepth) + " levels deep.");
          TRegistryData::TKey subkey;
          subkey.Parent = levels.back().Key;
          subkey.Name = bytes.TextRun();
          if (subkey.Name.size() > kMaxRegistryKeyName)
            throw EPackageError("The package is damaged: a registry key name is longer than " +
                                std::to_string(kMaxRegistryKeyName) + " characters.");
          result.Keys.push_back(std::move(subkey));
          operation.Kind = TRegistryOperation::TKind::OpenKey;
          operation.Key = result.Keys.size() - 1;
          operation.ValueName = 0;
          levels.push_back({operation.Key, 0});
          break;
        }
        case 2:
          result.ValueNames.push_back(bytes.TextRun());
          levels.back().ValueName = result.ValueNames.size() - 1;
          continue;
        case 3:
          operation.Kind = TRegistryOperation::TKind::RecordValue;
          break;
        case 4:
          operation.Kind = TRegistryOperation::TKind::StringValue;
          operation.Text = bytes.TextRun();
          break;
        case 5:
          if (!bytes.Has(4)) return result;
          operation.Kind = TRegistryOperation::TKind::DwordValue;
          operation.Number = bytes.Dword();
          break;
        case 31:
          operation.Kind = TRegistryOperation::TKind::RecordKey;
          break;
        default:
          continue;
      }
      operation.EndPosition = bytes.Position();
      result.Operations.push_back(std::move(operation));
    }
  }
  return result;
}

}  // namespace vantro
