#include "install/win32/ShellLink.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <vector>

#include "shared/Exceptions.h"
#include "shared/win32/ComObjects.h"

namespace vantro {

namespace {

// The shell's link class and the two interfaces it is driven through.
constexpr CLSID kShellLinkClass = {
    0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kShellLinkAnsi = {
    0x000214EE, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID kPersistFile = {
    0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The ANSI name in UTF-16, cut after kShellLinkMaxName characters and zero-terminated.
std::vector<wchar_t> SaveName(const std::string& fileName) {
  std::vector<wchar_t> wide(1, L'\0');
  if (!fileName.empty()) {
    const int length = MultiByteToWideChar(CP_ACP, 0, fileName.data(),
                                           static_cast<int>(fileName.size()), nullptr, 0);
    if (length > 0) {
      wide.assign(static_cast<size_t>(length) + 1, L'\0');
      MultiByteToWideChar(CP_ACP, 0, fileName.data(), static_cast<int>(fileName.size()),
                          wide.data(), length);
    }
  }
  if (wide.size() > kShellLinkMaxName + 1) {
    wide.resize(kShellLinkMaxName + 1);
    wide.back() = L'\0';
  }
  return wide;
}

}  // namespace

void TShellLink::SaveToFile(const std::string& fileName) const {
  TComInterface<IShellLinkA> link;
  if (FAILED(CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkAnsi,
                              link.Receive())) ||
      !link)
    throw Exception("Cannot create IShellLink");
  TComInterface<IPersistFile> file;
  if (FAILED(link->QueryInterface(kPersistFile, file.Receive())) || !file)
    throw Exception("Cannot create IPersistFile");

  // The setters' results are not checked: a property the shell refuses is left at its default.
  link->SetArguments(Arguments.c_str());
  link->SetDescription(Description.c_str());
  link->SetHotkey(HotKey);
  link->SetIconLocation(IconPath.c_str(), IconIndex);
  link->SetPath(Path.c_str());
  link->SetShowCmd(ShowCmd);
  link->SetWorkingDirectory(WorkingDirectory.c_str());

  const std::vector<wchar_t> name = SaveName(fileName);
  if (FAILED(file->Save(name.data(), TRUE))) throw Exception("Cannot save " + fileName);
}

}  // namespace vantro
