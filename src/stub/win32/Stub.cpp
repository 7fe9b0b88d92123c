// The self-extracting stub: the program the end user starts as SETUP.EXE. Its own file holds the
// engine and the package (layout in stub/StubLayout.h): the engine lies at EngineOffset, right
// after the stub's sections, and the package data follows it at DataStart. The stub writes the
// engine as Setup.exe into a private folder it creates fresh under the temporary folder
// (stub/PrivateFolder.h), starts it with its own full path (quoted) as the only argument and with
// TMP and TEMP naming that folder, waits for it, removes the folder and ends with the engine's
// exit code.
//
// It links no C runtime and imports kernel32 only: a DLL that a system DLL imports by name can be
// planted beside a downloaded file, so DLL search is limited to the system folder before anything
// else is loaded, and user32 and advapi32 are loaded by full path when needed.
#include <windows.h>

#include "shared/SetupExit.h"
#include "shared/SwitchChannel.h"
#include "stub/PrivateFolder.h"
#include "stub/SetupChecksum.h"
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
// Exit code of the stub itself when the engine could not be started (the file cut short, no
// room or folder for the engine, the engine refused): the setup's code for a start that failed.
// Otherwise the stub ends with the engine's code, whatever it is.
constexpr UINT StubFailed = static_cast<UINT>(vantro::TSetupExit::NotStarted);
// The file cut short or changed since vantroit wrote it: refused before anything is written.
constexpr UINT StubDamaged = static_cast<UINT>(vantro::TSetupExit::Damaged);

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
  void Reset(HANDLE handle) {
    Close();
    Handle = handle;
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

// A function of a loaded DLL; null when the DLL or the function is missing.
template <typename TFunction>
TFunction FindFunction(HMODULE module, const char* name) {
  return module ? reinterpret_cast<TFunction>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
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
  using TMessageBox = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
  const auto box = FindFunction<TMessageBox>(LoadSystemDll("user32.dll"), "MessageBoxA");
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
  using TGenRandom = BOOLEAN(WINAPI*)(PVOID, ULONG);
  const auto generate =
      FindFunction<TGenRandom>(LoadSystemDll("advapi32.dll"), "SystemFunction036");
  random = generate && generate(bytes, sizeof bytes);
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

// The private folder's descriptor for the rights the stub runs with: an administrator's when the
// Administrators group is enabled in its token (elevated, or an administrator without UAC), else
// its user's own. Gives ERROR_SUCCESS or the error that kept it from reading its token.
DWORD DescribeFolder(TFolderSecurity& security) {
  const HMODULE advapi = LoadSystemDll("advapi32.dll");
  using TCheckMembership = BOOL(WINAPI*)(HANDLE, PSID, PBOOL);
  using TOpenToken = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
  using TTokenInformation = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD, PDWORD);
  const auto checkMembership = FindFunction<TCheckMembership>(advapi, "CheckTokenMembership");
  const auto openToken = FindFunction<TOpenToken>(advapi, "OpenProcessToken");
  const auto tokenInformation = FindFunction<TTokenInformation>(advapi, "GetTokenInformation");
  if (!checkMembership || !openToken || !tokenInformation) return ERROR_PROC_NOT_FOUND;

  TSidBuffer administrators;
  MakeAdministratorsSid(administrators);
  BOOL administrator = FALSE;
  if (!checkMembership(nullptr, administrators.Get(), &administrator)) return GetLastError();
  if (administrator)
    return BuildFolderSecurity(security, nullptr) ? ERROR_SUCCESS : ERROR_INVALID_SID;

  HANDLE token = nullptr;
  if (!openToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return GetLastError();
  TFileHandle owned(token);
  union {
    TOKEN_USER User;
    BYTE Bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } user;
  DWORD size = 0;
  if (!tokenInformation(token, TokenUser, &user, sizeof user, &size)) return GetLastError();
  return BuildFolderSecurity(security, static_cast<const SID*>(user.User.User.Sid))
             ? ERROR_SUCCESS
             : ERROR_INVALID_SID;
}

// What the stub read from its own file: where the engine lies.
struct TLayout {
  uint32_t EngineOffset = 0;
  uint32_t EngineSize = 0;
};

// The one message for a file that is not as vantroit wrote it, whatever the damage.
void ShowDamaged(const char* path) {
  TText text;
  text.Add("The setup program ")
      .Add(path)
      .Add(
          " is damaged: it was probably cut short or changed while it was downloaded or "
          "copied.\r\n\r\nPlease get a new copy of it.");
  ShowError(text);
}

unsigned char CopyBuffer[CopyChunk];

enum class TCheck { Whole, Damaged, Unreadable };

// Reads the layout record of the stub's own file and checks the file against the record's
// checksum (stub/SetupChecksum.h): the record consistent, the file at least as long as written,
// and its first FileSize bytes as vantroit wrote them (what follows may be a signature). Shows the
// message itself unless the file is whole.
TCheck CheckOwnFile(HANDLE self, const char* selfPath, TLayout& layout) {
  const auto unreadable = [&](DWORD error) {
    TText text;
    text.Add("The setup program cannot read its own file ").Add(selfPath).Add(":\r\n\r\n");
    ShowError(text.AddSystemError(error));
    return TCheck::Unreadable;
  };
  const auto damaged = [&] {
    ShowDamaged(selfPath);
    return TCheck::Damaged;
  };
  unsigned char* const head = CopyBuffer;
  DWORD got = 0;
  LARGE_INTEGER size{};
  if (!ReadFile(self, head, ChecksumHeadSize, &got, nullptr) || !GetFileSizeEx(self, &size))
    return unreadable(GetLastError());
  const bool recognised = got == ChecksumHeadSize && head[0] == 'M' && head[1] == 'Z' &&
                          ReadUInt32(head + MagicOffset) == StubMagic;
  const uint32_t dataStart = recognised ? ReadUInt32(head + DataStartOffset) : 0;
  layout.EngineOffset = recognised ? ReadUInt32(head + EngineOffsetOffset) : 0;
  layout.EngineSize = recognised ? ReadUInt32(head + EngineSizeOffset) : 0;
  const uint32_t fileSize = recognised ? ReadUInt32(head + FileSizeOffset) : 0;
  const uint32_t expected = recognised ? ReadUInt32(head + ChecksumOffset) : 0;
  const bool consistent =
      recognised && layout.EngineOffset >= ProgramHeaderOffset && layout.EngineSize > 0 &&
      layout.EngineSize < 0x7FFFFFFF && layout.EngineOffset <= 0x7FFFFFFF - layout.EngineSize &&
      dataStart >= layout.EngineOffset + layout.EngineSize && dataStart < 0x7FFFFFFF - 4 &&
      fileSize < 0x80000000u && fileSize >= dataStart + 4;
  if (!consistent || size.QuadPart < fileSize) return damaged();

  TSetupChecksum checksum(
      static_cast<uint16_t>(head[OptionalHeaderOffset] | head[OptionalHeaderOffset + 1] << 8));
  LARGE_INTEGER start{};
  if (!SetFilePointerEx(self, start, nullptr, FILE_BEGIN)) return unreadable(GetLastError());
  for (uint32_t offset = 0; offset < fileSize;) {
    const DWORD want = fileSize - offset < CopyChunk ? fileSize - offset : CopyChunk;
    if (!ReadFile(self, CopyBuffer, want, &got, nullptr)) return unreadable(GetLastError());
    // Shorter than its length said a moment ago: cut while it was read.
    if (got != want) return damaged();
    checksum.Add(offset, CopyBuffer, want);
    offset += want;
  }
  return checksum.Value == expected ? TCheck::Whole : damaged();
}

// The private folder under the temporary folder that the stub creates, holds while it is used
// and removes again.
class TEngineFolder {
 public:
  TEngineFolder() = default;
  TEngineFolder(const TEngineFolder&) = delete;
  TEngineFolder& operator=(const TEngineFolder&) = delete;
  ~TEngineFolder() { Remove(); }

  // Creates a new folder with a name no one could plant beforehand, private to the rights the
  // stub runs with: making it fails on a name that exists, and then another name is drawn. Shows
  // the message itself on failure.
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
    if (const DWORD error = DescribeFolder(Security)) {
      TText text;
      text.Add("The setup program cannot read the rights it runs with:\r\n\r\n");
      ShowError(text.AddSystemError(error));
      return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
      Folder = TText();
      Folder.Add(temp).Add("vtr");
      AddRandomName(Folder);
      Engine = TText();
      Engine.Add(Folder.Text()).Add("\\").Add(EngineFileName);
      if (Engine.Full()) break;
      HANDLE held = INVALID_HANDLE_VALUE;
      const DWORD error = CreateHeldFolder(Folder.Text(), &Security.Descriptor, held);
      if (error == ERROR_SUCCESS) {
        HeldFolder.Reset(held);
        return true;
      }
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
    if (!HeldFolder.Valid()) return;
    HeldEngine.Close();
    HeldFolder.Close();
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

  // Keeps the engine's file open from when it is whole until the engine has started, sharing
  // nothing but reading: no one can change, replace, rename or delete it meanwhile.
  void HoldEngine(HANDLE engine) { HeldEngine.Reset(engine); }
  HANDLE HeldEngineFile() const { return HeldEngine.Get(); }
  void ReleaseEngine() { HeldEngine.Close(); }

  const TText& Path() const { return Folder; }
  const TText& EnginePath() const { return Engine; }
  const TText& Temporary() const { return TemporaryFolder; }

 private:
  TText TemporaryFolder;
  TText Folder;
  TText Engine;
  TFolderSecurity Security;
  // The folder itself, open without delete sharing while it exists.
  TFileHandle HeldFolder{INVALID_HANDLE_VALUE};
  TFileHandle HeldEngine{INVALID_HANDLE_VALUE};
};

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

unsigned char CompareBuffer[CopyChunk];

// Opens the engine's written file so that nothing but reading is shared (TEngineFolder::
// HoldEngine) and reads it back against the stub's own file: a change made in the moment between
// the writing and this, when the file was open to no one, is found before the engine runs. On
// failure it removes the folder, then shows the message.
bool HoldEngine(HANDLE self, const char* selfPath, const TLayout& layout, TEngineFolder& folder) {
  const HANDLE engine = CreateFileA(folder.EnginePath().Text(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (engine == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    folder.Remove();
    TText text;
    text.Add("The setup program cannot read ").Add(folder.EnginePath().Text()).Add(":\r\n\r\n");
    ShowError(text.AddSystemError(error));
    return false;
  }
  folder.HoldEngine(engine);
  DWORD ownError = ERROR_SUCCESS, engineError = ERROR_SUCCESS;
  LARGE_INTEGER start{}, size{};
  start.QuadPart = layout.EngineOffset;
  if (!SetFilePointerEx(self, start, nullptr, FILE_BEGIN)) ownError = GetLastError();
  if (!GetFileSizeEx(engine, &size)) engineError = GetLastError();
  bool same = size.QuadPart == layout.EngineSize;
  for (uint32_t left = layout.EngineSize;
       ownError == ERROR_SUCCESS && engineError == ERROR_SUCCESS && same && left > 0;) {
    const DWORD want = left < CopyChunk ? left : CopyChunk;
    DWORD got = 0, copied = 0;
    if (!ReadFile(self, CopyBuffer, want, &got, nullptr))
      ownError = GetLastError();
    else if (got != want)
      ownError = ERROR_HANDLE_EOF;
    else if (!ReadFile(engine, CompareBuffer, want, &copied, nullptr))
      engineError = GetLastError();
    for (DWORD i = 0; ownError == ERROR_SUCCESS && engineError == ERROR_SUCCESS && same && i < want;
         ++i)
      same = i < copied && CopyBuffer[i] == CompareBuffer[i];
    left -= want;
  }
  if (ownError == ERROR_SUCCESS && engineError == ERROR_SUCCESS && same) return true;

  folder.Remove();
  TText text;
  if (ownError != ERROR_SUCCESS) {
    text.Add("The setup program cannot read its own file ").Add(selfPath).Add(":\r\n\r\n");
    ShowError(text.AddSystemError(ownError));
  } else if (engineError != ERROR_SUCCESS) {
    text.Add("The setup program cannot read ").Add(folder.EnginePath().Text()).Add(":\r\n\r\n");
    ShowError(text.AddSystemError(engineError));
  } else {
    text.Add("Another program changed ")
        .Add(folder.EnginePath().Text())
        .Add(" while the setup program wrote it there.\r\n\r\nPlease start the setup again.");
    ShowError(text);
  }
  return false;
}

// Points the engine's TMP and TEMP at the folder and keeps what they named before in the
// variables the engine sets them back from (stub/StubLayout.h). Gives ERROR_SUCCESS or the error.
DWORD PointTemporaryFolderAt(const TText& folder) {
  const char* const names[][2] = {{"TMP", UserTmpVariable}, {"TEMP", UserTempVariable}};
  for (const auto& name : names) {
    char before[sizeof(TText)];
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableA(name[0], before + 1, sizeof before - 1);
    if (length >= sizeof before - 1) return ERROR_FILENAME_EXCED_RANGE;
    const bool set = length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    before[0] = set ? '+' : '-';
    if (!set) before[1] = 0;
    if (!SetEnvironmentVariableA(name[1], before) ||
        !SetEnvironmentVariableA(name[0], folder.Text()))
      return GetLastError();
  }
  return ERROR_SUCCESS;
}

// The switches after SETUP.EXE's own name on its command line, blanks before them skipped; an
// empty text when there are none.
const char* SwitchText() {
  const char* line = GetCommandLineA();
  if (*line == '"') {
    ++line;
    while (*line && *line != '"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

// A pipe holding the switches for the engine's standard input (shared/SwitchChannel.h): its
// read end, which the engine inherits, or null when there is nothing to hand over. The write
// end is closed before this returns, so the engine reads to the end without waiting.
HANDLE SwitchChannel(const char* switches, DWORD& error) {
  error = ERROR_SUCCESS;
  DWORD length = 0;
  while (switches[length]) ++length;
  if (length == 0) return nullptr;
  if (length >= vantro::kSwitchChannelLimit) {
    error = ERROR_FILENAME_EXCED_RANGE;
    return nullptr;
  }
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!CreatePipe(&reader, &writer, &inherited, vantro::kSwitchChannelHeader + length)) {
    error = GetLastError();
    return nullptr;
  }
  // Only the read end goes to the engine.
  SetHandleInformation(writer, HANDLE_FLAG_INHERIT, 0);
  unsigned char header[vantro::kSwitchChannelHeader];
  memcpy(header, vantro::kSwitchChannelMarker, sizeof vantro::kSwitchChannelMarker);
  for (int i = 0; i < 4; ++i)
    header[sizeof vantro::kSwitchChannelMarker + i] = static_cast<unsigned char>(length >> 8 * i);
  DWORD written = 0;
  bool complete =
      WriteFile(writer, header, sizeof header, &written, nullptr) && written == sizeof header;
  complete =
      complete && WriteFile(writer, switches, length, &written, nullptr) && written == length;
  if (!complete) error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
  CloseHandle(writer);
  if (!complete) {
    CloseHandle(reader);
    return nullptr;
  }
  return reader;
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
    switch (CheckOwnFile(own.Get(), self, layout)) {
      case TCheck::Whole:
        break;
      case TCheck::Damaged:
        return StubDamaged;
      case TCheck::Unreadable:
        return StubFailed;
    }
    if (!folder.Create()) return StubFailed;
    if (!WriteEngine(own.Get(), self, layout, folder)) return StubFailed;
    if (!HoldEngine(own.Get(), self, layout, folder)) return StubFailed;
  }
  if (const DWORD error = PointTemporaryFolderAt(folder.Path())) {
    folder.Remove();
    TText text;
    text.Add("The setup program cannot give its engine the temporary folder ")
        .Add(folder.Path().Text())
        .Add(":\r\n\r\n");
    ShowError(text.AddSystemError(error));
    return StubFailed;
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
  DWORD channelError = ERROR_SUCCESS;
  const HANDLE channel = SwitchChannel(SwitchText(), channelError);
  if (channelError != ERROR_SUCCESS) {
    folder.Remove();
    TText text;
    ShowError(text.Add("The setup program cannot hand its switches to its engine:\r\n\r\n")
                  .AddSystemError(channelError));
    return StubFailed;
  }
  if (channel) {
    // Started from a console, the stub joins it, so that the engine can answer there (the usage,
    // a wrong switch); its output goes where the stub's goes.
    AttachConsole(ATTACH_PARENT_PROCESS);
    startup.dwFlags |= STARTF_USESTDHANDLES;
    startup.hStdInput = channel;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  PROCESS_INFORMATION process{};
  char commandLine[sizeof(TText)];
  memcpy(commandLine, command.Text(), command.Size() + 1);
  // Handles are inherited only for the channel: the stub's own are never inheritable.
  const BOOL started =
      CreateProcessA(folder.EnginePath().Text(), commandLine, nullptr, nullptr, channel != nullptr,
                     0, nullptr, folder.Path().Text(), &startup, &process);
  const DWORD startError = GetLastError();
  if (channel) CloseHandle(channel);
  if (!started) {
    const DWORD error = startError;
    folder.Remove();
    TText text;
    text.Add("Windows did not start the setup program ")
        .Add(folder.EnginePath().Text())
        .Add(":\r\n\r\n");
    ShowError(text.AddSystemError(error));
    return StubFailed;
  }
  // The system has the engine's program mapped now: it cannot be changed while it runs.
  folder.ReleaseEngine();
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
