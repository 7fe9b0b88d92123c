#include "model/win32/SystemFolderSource.h"

#include "shared/win32/Handles.h"

namespace vantro {

namespace {

// Paths are read into buffers of MAX_PATH + 1 characters; a longer one counts as a failure.
constexpr DWORD kFolderBuffer = MAX_PATH + 1;

template <typename TCall>
std::string FolderFromCall(TCall call) {
  char buffer[kFolderBuffer];
  const UINT length = call(buffer, kFolderBuffer);
  if (length == 0 || length >= kFolderBuffer) return {};
  return std::string(buffer, length);
}

class TWin32Key : public TSystemFolderSource::TKey {
 public:
  explicit TWin32Key(TRegistryKey key) : Key(std::move(key)) {}

  std::optional<std::string> QueryString(const std::string& name) const override {
    char buffer[kFolderBuffer] = {};
    DWORD size = sizeof buffer;
    if (RegQueryValueExA(Key.Get(), name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                         &size) != ERROR_SUCCESS)
      return std::nullopt;
    // The text ends at its first NUL, whether or not the value stored one.
    size_t length = 0;
    while (length < size && length < sizeof buffer && buffer[length] != '\0') ++length;
    return std::string(buffer, length);
  }

 private:
  TRegistryKey Key;
};

}  // namespace

std::string TWin32SystemFolderSource::WindowsDirectory() const {
  return FolderFromCall([](char* buffer, UINT size) { return GetWindowsDirectoryA(buffer, size); });
}

std::string TWin32SystemFolderSource::SystemDirectory() const {
  return FolderFromCall([](char* buffer, UINT size) { return GetSystemDirectoryA(buffer, size); });
}

std::unique_ptr<TSystemFolderSource::TKey> TWin32SystemFolderSource::OpenKey(
    TRoot root, const std::string& path) const {
  TRegistryKey key;
  const HKEY rootKey = root == TRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  if (RegOpenKeyExA(rootKey, path.c_str(), 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<TWin32Key>(std::move(key));
}

}  // namespace vantro
