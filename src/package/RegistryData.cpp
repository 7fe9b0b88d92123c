#include "package/RegistryData.h"

#include "package/unZLIB.h"
#include "shared/AnsiText.h"
#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"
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

void AppendCode(std::string& out, TRegistryCode code) {
  AppendByte(out, static_cast<uint8_t>(code));
}

void AppendTextRun(std::string& out, std::string_view text, std::string_view field) {
  for (const char c : text)
    if (static_cast<uint8_t>(c) < kTextRunFirst ||
        static_cast<uint8_t>(c) == static_cast<uint8_t>(TRegistryCode::EndKey))
      throw EConvertError("The registry " + std::string(field) + " \"" + std::string(text) +
                          "\" holds a control character or the character 255");
  out += text;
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

std::string EncodeRegistryData(const TRegistryData& data) {
  using TKind = TRegistryOperation::TKind;
  std::string out;
  // The open keys, innermost last; keys are made in the order decoding made them: a root where
  // its record starts, a subkey by its OpenKey operation.
  std::vector<size_t> open;
  size_t made = 0;
  const auto closeAll = [&] {
    for (; !open.empty(); open.pop_back()) AppendCode(out, TRegistryCode::EndKey);
  };
  // Starts the roots made before the key `upTo`.
  const auto startRoots = [&](size_t upTo) {
    for (; made < upTo; ++made) {
      const TRegistryData::TKey& key = data.Keys.at(made);
      if (key.Parent != TRegistryData::TKey::NoParent)
        throw EConvertError("The registry key " + key.Name + " is made by no operation");
      closeAll();
      AppendByte(out, 0);  // the root marker
      AppendTextRun(out, key.Name, "root name");
      open.push_back(made);
    }
  };
  // Closes the open keys inside `key`, which must be open.
  const auto closeTo = [&](size_t key) {
    while (!open.empty() && open.back() != key) {
      AppendCode(out, TRegistryCode::EndKey);
      open.pop_back();
    }
    if (open.empty()) throw EConvertError("A registry operation is outside the keys open for it");
  };
  for (const TRegistryOperation& operation : data.Operations) {
    if (operation.Kind == TKind::OpenKey) {
      startRoots(operation.Key);
      const TRegistryData::TKey& key = data.Keys.at(operation.Key);
      if (operation.Key != made || key.Parent == TRegistryData::TKey::NoParent)
        throw EConvertError("The registry key " + key.Name + " is opened out of its order");
      closeTo(key.Parent);
      AppendCode(out, TRegistryCode::Subkey);
      AppendTextRun(out, key.Name, "key name");
      open.push_back(made++);
      continue;
    }
    startRoots(operation.Key + 1);
    closeTo(operation.Key);
    if (operation.Kind == TKind::RecordKey) {
      AppendCode(out, TRegistryCode::RecordKey);
      continue;
    }
    AppendCode(out, TRegistryCode::ValueName);
    AppendTextRun(out, data.ValueNames.at(operation.ValueName), "value name");
    switch (operation.Kind) {
      case TKind::RecordValue:
        AppendCode(out, TRegistryCode::RecordValue);
        break;
      case TKind::StringValue:
        AppendCode(out, TRegistryCode::StringValue);
        AppendTextRun(out, operation.Text, "string value");
        break;
      case TKind::DwordValue:
        AppendCode(out, TRegistryCode::DwordValue);
        AppendUInt32(out, operation.Number);
        break;
      case TKind::OpenKey:
      case TKind::RecordKey:
        break;  // written above
    }
  }
  startRoots(data.Keys.size());
  closeAll();
  return out;
}

std::string DecodeRegistrySection(TPlainReader& package) {
  std::string data = ReadCompressedString(package, kCatalogBlock);
  DecodeRegistryData(data);
  return data;
}

std::string EncodeRegistrySection(std::string_view data) { return CompressedString(data); }

}  // namespace vantro
