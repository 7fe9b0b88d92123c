// A ".lnk" file read back through the shell's link object, the way the shell reads it, for the
// unit tests of the shortcut writer and the end-to-end tests of the installation run.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>

#include <optional>
#include <string>

#include "shared/win32/ComObjects.h"

namespace vantro::testsupport {

// What the shell reads from a ".lnk" file, without resolving it.
struct TLoadedLink {
  std::string Path, Arguments, Description, WorkingDirectory, IconPath;
  int IconIndex = -1;
  WORD HotKey = 0xFFFF;
};

// None when the link object cannot be made or the file cannot be loaded. COM must be initialised
// on the calling thread.
inline std::optional<TLoadedLink> LoadLink(const std::string& fileName) {
  TComInterface<IShellLinkA> link;
  TComInterface<IPersistFile> file;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              link.Receive())) ||
      FAILED(link->QueryInterface(IID_IPersistFile, file.Receive())))
    return std::nullopt;
  const std::wstring wide(fileName.begin(), fileName.end());
  if (FAILED(file->Load(wide.c_str(), STGM_READ))) return std::nullopt;
  TLoadedLink loaded;
  char text[1024] = {};
  if (SUCCEEDED(link->GetPath(text, sizeof text, nullptr, SLGP_RAWPATH))) loaded.Path = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetArguments(text, sizeof text))) loaded.Arguments = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetDescription(text, sizeof text))) loaded.Description = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetWorkingDirectory(text, sizeof text))) loaded.WorkingDirectory = text;
  text[0] = 0;
  if (SUCCEEDED(link->GetIconLocation(text, sizeof text, &loaded.IconIndex)))
    loaded.IconPath = text;
  link->GetHotkey(&loaded.HotKey);
  return loaded;
}

}  // namespace vantro::testsupport
