// The self-extracting stub: the program the end user starts as SETUP.EXE. Its own file holds the
// engine and the package (layout in stub/StubLayout.h): the engine lies at EngineOffset, right
// after the stub's sections, and the package data follows it at DataStart. The stub writes the
// engine as Setup.exe into a folder it creates fresh under the temporary folder, starts it with
// its own full path (quoted) as the only argument, waits for it, removes the folder and ends with
// the engine's exit code.
//
// It links no C runtime and imports kernel32 only: a DLL that a system DLL imports by name can be
// planted beside a downloaded file, so DLL search is limited to the system folder before anything
// else is loaded, and user32 and advapi32 are loaded by full path when needed.
#include <windows.h>

#include "stub/StubLayout.h"

// The compiler may emit calls to these for structure copies and clears.
extern "C" void* memset(void* target, int value, size_t count) {
  auto* out = static_cast<unsigned char*>(target);
  while (count--) *out++ = static_cast<unsigned char>(value);
  return target;
}

extern "C" void* memcpy(void* target, const void* source, size_t count) {
  auto* out = static_cast<unsigned char*>(target);
  const auto* in = static_cast<const unsigned char*>(source);
  while (count--) *out++ = *in++;
  return target;
}

namespace {

using namespace vantro::stub;

constexpr const char* Caption = "Setup";
constexpr DWORD CopyChunk = 64 * 1024;
// Exit code of the stub itself when the engine could not be started.
constexpr UINT StubFailed = 1;

// A bounded text: what does not fit is cut off, never written past the end.
class TText {
 public:
  TText& Add(const char* text) {
    while (text && *text && Length + 1 < sizeof Buffer) Buffer[Length++] = *text++;
    Buffer[Length] = 0;
    return *this;
  }
  TText& Add(DWORD number) {
    char digits[12];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + number % 10);
      number /= 10;
    } while (number);
    char reversed[12];
    for (int i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
    reversed[count] = 0;
    return Add(reversed);
  }
  // The system's text for an error code, with the code itself.
  TText& AddSystemError(DWORD code) {
    char message[512];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, message, sizeof message, nullptr);
    while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' ||
                          message[length - 1] == ' ' || message[length - 1] == '.'))
      --length;
    message[length] = 0;
    if (length > 0) Add(message).Add(" ");
    return Add("(error ").Add(code).Add(").");
  }
  const char* Text() const { return Buffer; }
  DWORD Size() const { return Length; }
  bool Full() const { return Length + 1 >= sizeof Buffer; }

 private:
  char Buffer[2048] = {};
  DWORD Length = 0;
};

// One handle of a kind, closed when it goes.
class TFileHandle {
 public:
  explicit TFileHandle(HANDLE handle) : Handle(handle) {}
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle() { Close(); }
  bool Valid() const { return Handle != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return Handle; }
  bool Close() {
    const bool closed = Handle == INVALID_HANDLE_VALUE || CloseHandle(Handle);
    Handle = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE Handle;
};

// Whether SetDefaultDllDirectories limited the search to the system folder.
bool SearchLimited = false;

// Loads a system DLL from the system folder only, and what it needs from there first.
HMODULE LoadSystemDll(const char* name) {
  if (SearchLimited) return LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  TText path;
  char system[MAX_PATH];
  const UINT length = GetSystemDirectoryA(system, sizeof system);
  if (length == 0 || length >= sizeof system) return nullptr;
  path.Add(system).Add("\\").Add(name);
  if (path.Full()) return nullptr;
  return LoadLibraryExA(path.Text(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

// Before any DLL is loaded: the system folder is the only place to look for one. Systems without
// SetDefaultDllDirectories at least lose the current folder from the search.
void LimitDllSearch() {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  using TSetDefault = BOOL(WINAPI*)(DWORD);
  auto setDefault = reinterpret_cast<TSetDefault>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  SearchLimited = setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!SearchLimited) SetDllDirectoryA("");
}

void ShowError(const TText& text) {
  HMODULE user = LoadSystemDll("user32.dll");
  using TMessageBox = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
  auto box = user ? reinterpret_cast<TMessageBox>(
                        reinterpret_cast<void*>(GetProcAddress(user, "MessageBoxA")))
                  : nullptr;
  if (box) box(nullptr, text.Text(), Caption, MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

uint32_t ReadUInt32(const unsigned char* bytes) {
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t(bytes[3]) << 24;
}

// Sixteen hex digits from the system's random source, so that the folder's name cannot be told
// in advance. Without that source (it is always there) the time and process id stand in: the
// folder is still created fresh, never taken over.
void AddRandomName(TText& text) {
  unsigned char bytes[8] = {};
  bool random = false;
  if (HMODULE advapi = LoadSystemDll("advapi32.dll")) {
    using TGenRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);
    auto generate = reinterpret_cast<TGenRandom>(
        reinterpret_cast<void*>(GetProcAddress(advapi, "SystemFunction036")));
    random = generate && generate(bytes, sizeof bytes);
  }
  if (!random) {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    const uint64_t mixed = uint64_t(counter.QuadPart) * 0x9E3779B97F4A7C15ull ^
                           uint64_t(GetCurrentProcessId()) << 32 ^ GetTickCount();
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(mixed >> (8 * i));
  }
  char hex[17];
  for (int i = 0; i < 8; ++i) {
    hex[2 * i] = "0123456789abcdef"[bytes[i] >> 4];
    hex[2 * i + 1] = "0123456789abcdef"[bytes[i] & 15];
  }
  hex[16] = 0;
  text.Add(hex);
}

bool NoRoom(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

void ShowNoRoom(const TText& folder) {
  TText text;
  text.Add(
          "There is not enough free space in the temporary folder to unpack the setup "
          "program:\r\n\r\n")
      .Add(folder.Text())
      .Add("\r\n\r\nPlease make some room there and start the setup again.");
  ShowError(text);
}

// What the stub read from its own file: where the engine lies.
struct TLayout {
  uint32_t EngineOffset = 0;
  uint32_t EngineSize = 0;
};

// Reads and checks the layout record of the stub's own file; shows the message itself and gives
// false when the file is damaged or cut short.
bool ReadLayout(HANDLE self, const char* selfPath, TLayout& layout) {
  unsigned char head[ProgramHeaderOffset];
  DWORD got = 0;
  LARGE_INTEGER size{};
  if (!ReadFile(self, head, sizeof head, &got, nullptr) || !GetFileSizeEx(self, &size)) {
    TText text;
    text.Add("The setup program cannot read its own file ").Add(selfPath).Add(":\r\n\r\n");
    ShowError(text.AddSystemError(GetLastError()));
    return false;
  }
  const bool recognised = got == sizeof head && head[0] == 'M' && head[1] == 'Z' &&
                          ReadUInt32(head + MagicOffset) == StubMagic;
  const uint32_t dataStart = recognised ? ReadUInt32(head + DataStartOffset) : 0;
  layout.EngineOffset = recognised ? ReadUInt32(head + EngineOffsetOffset) : 0;
  layout.EngineSize = recognised ? ReadUInt32(head + EngineSizeOffset) : 0;
  const uint32_t fileSize = recognised ? ReadUInt32(head + FileSizeOffset) : 0;
  const bool consistent =
      recognised && layout.EngineOffset >= ProgramHeaderOffset && layout.EngineSize > 0 &&
      layout.EngineSize < 0x7FFFFFFF && layout.EngineOffset <= 0x7FFFFFFF - layout.EngineSize &&
      dataStart >= layout.EngineOffset + layout.EngineSize && dataStart < 0x7FFFFFFF - 4 &&
      fileSize < 0x80000000u && fileSize >= dataStart + 4;
  if (!consistent) {
    TText text;
    text.Add("The setup program ")
        .Add(selfPath)
        .Add(" is damaged and cannot be started.\r\n\r\nPlease get a new copy of it.");
    ShowError(text);
    return false;
  }
  if (size.QuadPart < fileSize) {
    TText text;
    text.Add("The setup program ")
        .Add(selfPath)
        .Add(" is incomplete: it holds ")
        .Add(static_cast<DWORD>(size.QuadPart))
        .Add(" of its ")
        .Add(fileSize)
        .Add(
            " bytes. It was probably cut short while it was downloaded or copied.\r\n\r\n"
            "Please get the whole file again.");
    ShowError(text);
    return false;
  }
  return true;
}

// The folder under the temporary folder that the stub creates and removes again.
class TEngineFolder {
 public:
  TEngineFolder() = default;
  TEngineFolder(const TEngineFolder&) = delete;
  TEngineFolder& operator=(const TEngineFolder&) = delete;
  ~TEngineFolder() { Remove(); }

  // Creates a new folder with a name no one could plant beforehand: CreateDirectory fails on one
  // that exists, and then another name is drawn. Shows the message itself on failure.
  bool Create() {
    char temp[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp) {
      TText text;
      text.Add("The setup program cannot find the temporary folder:\r\n\r\n");
      ShowError(text.AddSystemError(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE));
      return false;
    }
    if (temp[length - 1] != '\\') temp[length] = '\\', temp[length + 1] = 0;
    TemporaryFolder.Add(temp);
    for (int attempt = 0; attempt < 100; ++attempt) {
      Folder = TText();
      Folder.Add(temp).Add("vtr");
      AddRandomName(Folder);
      Engine = TText();
      Engine.Add(Folder.Text()).Add("\\").Add(EngineFileName);
      if (Engine.Full()) break;
      if (CreateDirectoryA(Folder.Text(), nullptr)) {
        Created = true;
        return true;
      }
      const DWORD error = GetLastError();
      if (error == ERROR_ALREADY_EXISTS) continue;
      if (NoRoom(error)) {
        ShowNoRoom(TemporaryFolder);
        return false;
      }
      TText text;
      text.Add("The setup program cannot create a folder in the temporary folder ")
          .Add(temp)
          .Add(":\r\n\r\n");
      ShowError(text.AddSystemError(error));
      return false;
    }
    TText text;
    text.Add("The setup program cannot create a folder in the temporary folder ").Add(temp);
    ShowError(text.Add("."));
    return false;
  }

  // Removes the engine's file and the folder. A file still held a moment after its process has
  // ended (a virus scanner looking at it, say) gets a few more tries; what cannot be removed is
  // left for the next restart where the system allows that.
  void Remove() {
    if (!Created) return;
    Created = false;
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (DeleteFileA(Engine.Text()) || GetLastError() == ERROR_FILE_NOT_FOUND) break;
      Sleep(100);
    }
    if (GetFileAttributesA(Engine.Text()) != INVALID_FILE_ATTRIBUTES)
      MoveFileExA(Engine.Text(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    if (!RemoveDirectoryA(Folder.Text()) &&
        GetFileAttributesA(Folder.Text()) != INVALID_FILE_ATTRIBUTES)
      MoveFileExA(Folder.Text(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
  }

  const TText& Path() const { return Folder; }
  const TText& EnginePath() const { return Engine; }
  const TText& Temporary() const { return TemporaryFolder; }

 private:
  TText TemporaryFolder;
  TText Folder;
  TText Engine;
  bool Created = false;
};

unsigned char CopyBuffer[CopyChunk];

// Copies the engine out of the stub's own file. On failure it removes what it wrote, then shows
// the message.
bool WriteEngine(HANDLE self, const char* selfPath, const TLayout& layout, TEngineFolder& folder) {
  TFileHandle engine(CreateFileA(folder.EnginePath().Text(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD writeError = engine.Valid() ? ERROR_SUCCESS : GetLastError();
  DWORD readError = ERROR_SUCCESS;
  LARGE_INTEGER start{};
  start.QuadPart = layout.EngineOffset;
  if (writeError == ERROR_SUCCESS && !SetFilePointerEx(self, start, nullptr, FILE_BEGIN))
    readError = GetLastError();
  for (uint32_t left = layout.EngineSize;
       writeError == ERROR_SUCCESS && readError == ERROR_SUCCESS && left > 0;) {
    const DWORD want = left < CopyChunk ? left : CopyChunk;
    DWORD got = 0, written = 0;
    if (!ReadFile(self, CopyBuffer, want, &got, nullptr))
      readError = GetLastError();
    else if (got != want)
      readError = ERROR_HANDLE_EOF;
    else if (!WriteFile(engine.Get(), CopyBuffer, want, &written, nullptr))
      writeError = GetLastError();
    else if (written != want)  // a write that stops short has run out of room
      writeError = ERROR_DISK_FULL;
    left -= want;
  }
  if (writeError == ERROR_SUCCESS && readError == ERROR_SUCCESS && !engine.Close())
    writeError = GetLastError();
  if (writeError == ERROR_SUCCESS && readError == ERROR_SUCCESS) return true;

  engine.Close();
  folder.Remove();
  TText text;
  if (readError != ERROR_SUCCESS) {
    text.Add("The setup program cannot read its own file ").Add(selfPath).Add(":\r\n\r\n");
    ShowError(text.AddSystemError(readError));
  } else if (NoRoom(writeError)) {
    ShowNoRoom(folder.Temporary());
  } else {
    text.Add("The setup program cannot write ").Add(folder.EnginePath().Text()).Add(":\r\n\r\n");
    ShowError(text.AddSystemError(writeError));
  }
  return false;
}

UINT RunStub() {
  LimitDllSearch();

  char self[MAX_PATH];
  const DWORD selfLength = GetModuleFileNameA(nullptr, self, sizeof self);
  if (selfLength == 0 || selfLength >= sizeof self) {
    TText text;
    text.Add("The setup program cannot find its own file:\r\n\r\n");
    ShowError(text.AddSystemError(selfLength == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE));
    return StubFailed;
  }

  TEngineFolder folder;
  {
    TFileHandle own(CreateFileA(self, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!own.Valid()) {
      TText text;
      text.Add("The setup program cannot open its own file ").Add(self).Add(":\r\n\r\n");
      ShowError(text.AddSystemError(GetLastError()));
      return StubFailed;
    }
    TLayout layout;
    if (!ReadLayout(own.Get(), self, layout)) return StubFailed;
    if (!folder.Create()) return StubFailed;
    if (!WriteEngine(own.Get(), self, layout, folder)) return StubFailed;
  }

  // The engine's command line: its own path, then the package (this file), both quoted. Its
  // current folder is its own, so that nothing beside SETUP.EXE is found through it.
  TText command;
  command.Add("\"").Add(folder.EnginePath().Text()).Add("\" \"").Add(self).Add("\"");
  if (command.Full()) {
    TText text;
    ShowError(text.Add("The path of the setup program is too long: ").Add(self));
    return StubFailed;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  STARTUPINFOA own{};
  own.cb = sizeof own;
  GetStartupInfoA(&own);
  if (own.dwFlags & STARTF_USESHOWWINDOW) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = own.wShowWindow;
  }
  PROCESS_INFORMATION process{};
  char commandLine[sizeof(TText)];
  memcpy(commandLine, command.Text(), command.Size() + 1);
  if (!CreateProcessA(folder.EnginePath().Text(), commandLine, nullptr, nullptr, FALSE, 0, nullptr,
                      folder.Path().Text(), &startup, &process)) {
    const DWORD error = GetLastError();
    folder.Remove();
    TText text;
    text.Add("Windows did not start the setup program ")
        .Add(folder.EnginePath().Text())
        .Add(":\r\n\r\n");
    ShowError(text.AddSystemError(error));
    return StubFailed;
  }
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = StubFailed;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hProcess);
  folder.Remove();
  return exitCode;
}

}  // namespace

extern "C" void __cdecl StubEntry() { ExitProcess(RunStub()); }
