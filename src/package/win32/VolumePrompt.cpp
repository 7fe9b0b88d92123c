#include "package/win32/VolumePrompt.h"

#include <string>

namespace vantro {

TVolumePrompt MessageBoxVolumePrompt(HWND owner) {
  return [owner](const std::string& text) {
    std::string caption(static_cast<size_t>(GetWindowTextLengthA(owner)) + 1, '\0');
    caption.resize(static_cast<size_t>(GetWindowTextA(owner, caption.data(), int(caption.size()))));
    return MessageBoxA(owner, text.c_str(), caption.c_str(), MB_OKCANCEL) == IDOK;
  };
}

}  // namespace vantro
