#include "app/HandedSwitches.h"

#include <windows.h>

#include <cstring>

#include "shared/SwitchChannel.h"

namespace vantro {
namespace {

// Reads exactly size bytes unless the pipe ends first.
bool ReadAll(HANDLE input, char* target, DWORD size) {
  while (size > 0) {
    DWORD read = 0;
    if (!ReadFile(input, target, size, &read, nullptr) || read == 0) return false;
    target += read;
    size -= read;
  }
  return true;
}

// Writes text to the console or file the setup's output goes to; false when it has none.
bool WriteToOutput(const std::string& text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE ||
      GetFileType(output) == FILE_TYPE_UNKNOWN) {
    // Started from a console: the stub has joined it, and the engine joins the stub's.
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    output = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return false;
  }
  const std::string line = "\r\n" + text + "\r\n";
  DWORD written = 0;
  return WriteFile(output, line.data(), DWORD(line.size()), &written, nullptr) != 0;
}

}  // namespace

void ShowSwitchError(const std::string& text, TSetupMode mode, bool error) {
  if (WriteToOutput(text) || mode == TSetupMode::Silent) return;
  MessageBoxA(nullptr, text.c_str(), "Setup", MB_OK | (error ? MB_ICONERROR : MB_ICONINFORMATION));
}

std::string ReadHandedSwitches() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return {};
  std::string text;
  // The stub fills the pipe and closes its end before the engine starts, so a pipe that holds
  // less than the header now is somebody else's; reading it could wait for ever.
  DWORD available = 0;
  if (GetFileType(input) == FILE_TYPE_PIPE &&
      PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr) &&
      available >= kSwitchChannelHeader) {
    char header[kSwitchChannelHeader];
    if (ReadAll(input, header, sizeof header) &&
        std::memcmp(header, kSwitchChannelMarker, sizeof kSwitchChannelMarker) == 0) {
      uint32_t length = 0;
      for (int i = 3; i >= 0; --i)
        length = length << 8 | static_cast<unsigned char>(header[sizeof kSwitchChannelMarker + i]);
      if (length < kSwitchChannelLimit && available >= kSwitchChannelHeader + length) {
        text.resize(length);
        if (!ReadAll(input, text.data(), length)) text.clear();
      }
    }
  }
  if (GetFileType(input) == FILE_TYPE_PIPE) {
    CloseHandle(input);
    SetStdHandle(STD_INPUT_HANDLE, nullptr);
  }
  return text;
}

}  // namespace vantro
