/*
 * Reads and writes default values of keys below HKEY_CLASSES_ROOT through the ANSI registry calls,
 * and runs the loop that registers file types. The registry class hands out key objects that each
 * own their handle, and further keys are created from those. Failures come back as null, nullopt
 * or false instead of being raised.
 */
#include "install/win32/FileTypeRegistry.h"

#include <shlobj.h>

#include "shared/win32/Handles.h"

namespace vantro {

namespace {

class TWin32ClassesKey : public TClassesKey {
 public:
  explicit TWin32ClassesKey(TRegistryKey key) : Key(std::move(key)) {}

  // Asks for the type and size first, then the data. An empty string means the value exists but
  // holds no text; nullopt means it is missing, unreadable or not a string. Variables in a
  // REG_EXPAND_SZ stay unexpanded.
  std::optional<std::string> DefaultValue(size_t maxBytes) override {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(Key.Get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
      return std::nullopt;
    std::string data(size, '\0');
    if (size > 0 && RegQueryValueExA(Key.Get(), nullptr, nullptr, &type,
                                     reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
      return std::nullopt;
    data.resize(size);
    if (maxBytes > 0 && data.size() > maxBytes) data.resize(maxBytes);
    // The size counts the stored terminator: "txtfile" arrives as 8 bytes and is cut to 7 here,
    // while a maxBytes of 4 has already left "txtf".
    if (const size_t zero = data.find('\0'); zero != std::string::npos) data.resize(zero);
    return data;
  }

  bool SetDefaultValue(const std::string& value) override {
    return RegSetValueExA(Key.Get(), nullptr, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }

  std::unique_ptr<TClassesKey> CreateSubKey(const std::string& path) override {
    return CreateBelow(Key.Get(), path);
  }

  // An existing key is opened, not emptied, and missing levels of the path are created too.
  static std::unique_ptr<TClassesKey> CreateBelow(HKEY parent, const std::string& path) {
    TRegistryKey key;
    if (RegCreateKeyExA(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, key.Receive(), nullptr) != ERROR_SUCCESS)
      return nullptr;
    return std::make_unique<TWin32ClassesKey>(std::move(key));
  }

 private:
  TRegistryKey Key;
};

// Tells the shell when it goes, however the phase ends.
struct TAssociationsNotice {
  ~TAssociationsNotice() { NotifyAssociationsChanged(); }
};

}  // namespace

std::unique_ptr<TClassesKey> TClassesRootRegistry::Open(const std::string& name) {
  TRegistryKey key;
  // Read access only, so SetDefaultValue fails on a key obtained here; writing needs one from
  // Create.
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, name.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<TWin32ClassesKey>(std::move(key));
}

std::unique_ptr<TClassesKey> TClassesRootRegistry::Create(const std::string& name) {
  return TWin32ClassesKey::CreateBelow(HKEY_CLASSES_ROOT, name);
}

void NotifyAssociationsChanged() {
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void RegisterFileTypes(const std::vector<TFileTypeRequest>& types,
                       const std::function<void(size_t, const TFileTypeOutcome&)>& onType) {
  // A local, so its destructor also runs when RegisterFileType or onType throws.
  const TAssociationsNotice notice;
  TClassesRootRegistry registry;
  for (size_t i = 0; i < types.size(); ++i) onType(i, RegisterFileType(types[i], registry));
}

}  // namespace vantro
