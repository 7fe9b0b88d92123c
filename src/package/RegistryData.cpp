#include "package/RegistryData.h"

#include "shared/AnsiText.h"
#include "shared/ByteReader.h"
#include "shared/Exceptions.h"

namespace vantro {

namespace {

// A run of the bytes 32 to 254 from the reader's position; the byte that ends it is read next.
std::string TextRun(TByteReader& bytes) {
  const std::string_view rest = bytes.Remaining();
  size_t length = 0;
  while (length < rest.size() && static_cast<uint8_t>(rest[length]) >= kTextRunFirst &&
         static_cast<uint8_t>(rest[length]) != static_cast<uint8_t>(TRegistryCode::EndKey))
    ++length;
  return std::string(bytes.Bytes(length, "text"));
}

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
  TByteReader bytes(data, "the registry data");
  // A root record needs its marker and at least one more byte.
  while (bytes.Has(2)) {
    bytes.Skip(1, "root marker");
    TRegistryData::TKey root;
    root.Name = TextRun(bytes);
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
      const auto code = static_cast<TRegistryCode>(bytes.Byte("code"));
      TRegistryOperation operation;
      operation.Key = levels.back().Key;
      operation.ValueName = levels.back().ValueName;
      switch (code) {
        case TRegistryCode::EndKey:
          levels.pop_back();
          continue;
        case TRegistryCode::Subkey: {
          if (levels.size() > kMaxRegistryDepth)
            throw EPackageError("The package is damaged: its registry keys nest more than " +
                                std::to_string(kMaxRegistryDepth) + " levels deep.");
          // A name beyond the registry's limit is kept: opening the key fails when it is
          // written, as for any key the system refuses, and its line is still recorded.
          TRegistryData::TKey subkey;
          subkey.Parent = levels.back().Key;
          subkey.Name = TextRun(bytes);
          result.Keys.push_back(std::move(subkey));
          operation.Kind = TRegistryOperation::TKind::OpenKey;
          operation.Key = result.Keys.size() - 1;
          operation.ValueName = 0;
          levels.push_back({operation.Key, 0});
          break;
        }
        case TRegistryCode::ValueName:
          result.ValueNames.push_back(TextRun(bytes));
          levels.back().ValueName = result.ValueNames.size() - 1;
          continue;
        case TRegistryCode::RecordValue:
          operation.Kind = TRegistryOperation::TKind::RecordValue;
          break;
        case TRegistryCode::StringValue:
          operation.Kind = TRegistryOperation::TKind::StringValue;
          operation.Text = TextRun(bytes);
          break;
        case TRegistryCode::DwordValue:
          if (!bytes.Has(4)) return result;
          operation.Kind = TRegistryOperation::TKind::DwordValue;
          operation.Number = bytes.UInt32("DWORD value");
          break;
        case TRegistryCode::RecordKey:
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
