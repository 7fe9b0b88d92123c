#include "install/win32/RegistryValues.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "model/InstallLog.h"
#include "shared/AnsiText.h"
#include "shared/win32/Handles.h"

namespace vantro {

namespace {

using TKind = TRegistryOperation::TKind;

// The open keys of the current path, innermost last. A key whose creation failed is held as an
// empty handle, so that writes into it and its subkeys fail quietly.
class TOpenKeys {
 public:
  explicit TOpenKeys(const TRegistryData& data) : Data(data) {}

  // The handle of key (a root or a key opened earlier on the current path); keys that the
  // operations have left are closed first.
  HKEY Handle(size_t key) {
    const TRegistryData::TKey& record = Data.Keys[key];
    if (record.Parent == TRegistryData::TKey::NoParent) {
      Path.clear();
      return record.CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    }
    while (!Path.empty() && Path.back().first != key) Path.pop_back();
    return Path.empty() ? nullptr : Path.back().second.Get();
  }

  void Open(size_t key) {
    const HKEY parent = Handle(Data.Keys[key].Parent);
    TRegistryKey opened;
    if (parent &&
        RegCreateKeyExA(parent, Data.Keys[key].Name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, opened.Receive(), nullptr) != ERROR_SUCCESS)
      opened.Reset();
    Path.emplace_back(key, std::move(opened));
  }

 private:
  const TRegistryData& Data;
  std::vector<std::pair<size_t, TRegistryKey>> Path;
};

// "(Default)" in any letter case and the empty name both stand for the key's unnamed value.
const char* ValueNameArgument(const std::string& name) {
  return name.empty() || AnsiSameText(name, "(Default)") ? nullptr : name.c_str();
}

}  // namespace

void WriteRegistryData(const TRegistryData& data, const TRegistrySink& sink) {
  TOpenKeys keys(data);
  for (const TRegistryOperation& operation : data.Operations) {
    if (data.Root(operation.Key).KnownRoot) {
      const std::string& name = data.ValueNames[operation.ValueName];
      switch (operation.Kind) {
        case TKind::OpenKey:
          keys.Open(operation.Key);
          break;
        case TKind::RecordValue:
          sink.AddRegistryLine(RegistryLine(data.KeyPath(operation.Key), name));
          break;
        case TKind::StringValue: {
          const std::string text = sink.Expand(operation.Text);
          if (const HKEY key = keys.Handle(operation.Key))
            RegSetValueExA(key, ValueNameArgument(name), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>(text.size() + 1));
          sink.AddRegistryLine(RegistryLine(data.KeyPath(operation.Key), name));
          break;
        }
        case TKind::DwordValue: {
          const BYTE bytes[4] = {
              static_cast<BYTE>(operation.Number), static_cast<BYTE>(operation.Number >> 8),
              static_cast<BYTE>(operation.Number >> 16), static_cast<BYTE>(operation.Number >> 24)};
          if (const HKEY key = keys.Handle(operation.Key))
            RegSetValueExA(key, ValueNameArgument(name), 0, REG_DWORD, bytes, sizeof bytes);
          sink.AddRegistryLine(RegistryLine(data.KeyPath(operation.Key), name));
          break;
        }
        case TKind::RecordKey:
          sink.AddRegistryLine(RegistryLine(data.KeyPath(operation.Key), "*"));
          break;
      }
    }
    if (sink.Progress) sink.Progress(operation.EndPosition);
  }
}

}  // namespace vantro
