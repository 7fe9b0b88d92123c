#include "install/InternetShortcut.h"

namespace vantro {

std::string InternetShortcutText(const std::string& url, const std::string& iconPath,
                                 int iconIndex) {
  std::string text = "[InternetShortcut]\r\nURL=" + url + "\r\n";
  if (!iconPath.empty())
    text += "IconFile=" + iconPath + "\r\nIconIndex=" + std::to_string(iconIndex) + "\r\n";
  return text;
}

std::string InternetShortcutText(const TURLData& url,
                                 const std::vector<std::string>& installedPaths) {
  const bool installed = url.IconFile != kNoFile && url.IconFile < installedPaths.size();
  return InternetShortcutText(url.URL, installed ? installedPaths[url.IconFile] : std::string(),
                              url.IconIndex);
}

}  // namespace vantro
