#include "SetupRun.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "E2E.h"
#include "pages/ControlIds.h"
#include "shared/Sha256.h"
#include "shared/VantroTypes.h"
#include "support/PendingRenames.h"

namespace vantro::e2e {

// The result ends in exactly one added or existing backslash, because callers append file names to
// it directly.
std::string PrefixTempFolder() {
  char buffer[MAX_PATH];
  const DWORD length = GetTempPathA(sizeof buffer, buffer);
  // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small, so a
  // length at or above the buffer size means nothing usable was written.
  if (length == 0 || length >= sizeof buffer) throw EDriverError("no temporary folder");
  std::string folder(buffer, length);
  if (folder.back() != '\\') folder += '\\';
  return folder;
}

std::string PrefixTempFile(const std::string& name) { return PrefixTempFolder() + name; }

// Overwrites the copy of an earlier run. A program file that is still running cannot be replaced,
// so an earlier setup must have ended before the next one is placed, or this throws.
std::string PlaceSetupCopy() {
  const std::string copy = PrefixTempFile("Setup.exe");
  if (!CopyFileA(BuildFile("Setup.exe").c_str(), copy.c_str(), FALSE))
    throw EDriverError("cannot copy Setup.exe into " + copy);
  return copy;
}

// The texts carry no key, so only its position tells one from another. Adding or dropping a line
// shifts all that follow, which is why the unused entry and the repeated "Uninstall %s" must keep
// their places.
std::vector<std::string> SampleUITextLines() {
  return {
      "%s Setup",
      "This will install",
      "on your computer.",
      "Released on %s",
      "&Install",
      "Installs %s with its usual components",
      "&Read me",
      "Shows the notes on this release",
      "&Components",
      "Lets you choose the parts to install",
      "&Advanced",
      "Lets you change the folders and file types",
      "E&xit",
      "Leaves the setup without installing anything",
      "You may not install software on this computer.",
      "Please ask your administrator to install it for you.",
      "Please read the licence agreement:",
      "I &accept",
      "I &decline",
      "Please enter your details:",
      "&Name:",
      "Your name",
      "&Company:",
      "Your company",
      "&Serial:",
      "Your serial number",
      "&Key:",
      "Your key",
      "< &Back",
      "&Next >",
      "&Cancel",
      "Program folder",
      "Shared files folder",
      "Program menu folder",
      "File types to register:",
      "OK",
      "Cancel",
      "Space needed: %s (%d%% of the free space)",
      "Show &details",
      "Installing components",
      "Installing %s",
      "Creating a shortcut to %s",
      "Writing registry values",
      "Registering file types",
      "Removing files no longer needed",
      "%s has been installed.",
      "&Done",
      "The computer must be restarted to finish the installation.",
      "Restart &now",
      "Restart &later",
      "Please insert disk %d.",
      "Version %s is installed.",
      "An older version is installed.",
      "Setup will update it.",
      "This version is installed.",
      "Setup can install it again.",
      "Use Components to change it.",
      "A newer version is installed.",
      "Installing this older one is not advised.",
      "Uninstall %s",
      "Remove it?",
      "Removing",
      "Some files stayed.",
      "Removed.",
      "Uninstall",
      "Uninstall %s",
      "An error occurred while installing %s.",
      "Go on installing %s?",
      "The installation was cancelled.",
      "%s has been installed, but errors occurred.",
      "Please tell the publisher.",
      "(not used)",
      "The file %s could not be read from the setup package. Please ask %s for a new copy.",
      "The file %s could not be written.",
      "The folder %s could not be created.",
  };
}

// Ends each text with CR LF, the last one included.
std::string SampleUITexts() {
  std::string text;
  for (const auto& line : SampleUITextLines()) text += line + "\r\n";
  return text;
}

// Leaves the catalog out: the caller adds its sections, as SampleWriter does with good ones and
// the damaged-catalog tests do with broken ones.
vantroit::TPackageWriter BareSampleWriter() {
  vantroit::TPackageWriter writer;
  writer.UITexts = SampleUITexts();
  writer.Script.ProductName = "Quill";
  // Counts days from 30 December 1899: 1 January 2026 is 46023, and 353 days later is 46376.
  writer.Script.ReleaseDate = "46376";  // 20 December 2026
  writer.Script.InfoLine = "Quill writes with you.";
  return writer;
}

namespace {

// The file table of a sample catalog, encoded once the package knows its support files.
class TSampleFileTable : public vantroit::TCatalogSection {
 public:
  TSampleFileTable(vantroit::TCatalogDef def, std::vector<int64_t> declaredSizes)
      : Def(std::move(def)), DeclaredSizes(std::move(declaredSizes)) {}
  // Works on copies of both the definition and the layout, since the method is const and the
  // writer's real layout must not take on the declared sizes.
  std::string Encode(const vantroit::TPackageLayout& layout) const override {
    vantroit::TCatalogDef def = Def;
    // The number of support files is known only from the layout, which is why this section is an
    // object encoded later and not a ready string like the others.
    def.SupportFiles.resize(static_cast<size_t>(layout.SupportFileCount));
    vantroit::TPackageLayout declared = layout;
    // Replaces only the recorded sizes; offsets and contents stay real, so a test can make the
    // table disagree with the data. The shorter list sets the limit: one declared size with two
    // stored files changes the first and leaves the second.
    for (size_t i = 0; i < DeclaredSizes.size() && i < declared.StoredFiles.size(); ++i)
      declared.StoredFiles[i].Size = DeclaredSizes[i];
    return vantroit::EncodeFileTable(def, declared);
  }

 private:
  // Already includes the uninstaller's entry, because SampleWriter appends it before making this
  // object.
  vantroit::TCatalogDef Def;
  // Matched to the stored files by index; may be empty or shorter than their list, and then the
  // rest keep their true sizes.
  std::vector<int64_t> DeclaredSizes;
};

}  // namespace

// The component is selected and optional, so the user has something to choose. There are no files
// of its own; SampleWriter still adds the uninstaller.
TSampleCatalog OneComponentCatalog() {
  TSampleCatalog catalog;
  catalog.Def.Components.push_back({true, true, "Quill", "The writing program.", {}});
  // The done page waits for Done, so a test that goes through the run finds the window after it.
  catalog.Def.CompletionFlags = vantro::cfKeepPage;
  return catalog;
}

vantroit::TPackageWriter SampleWriter(TSampleCatalog catalog) {
  vantroit::TPackageWriter writer = BareSampleWriter();
  vantroit::TCatalogDef& def = catalog.Def;
  for (size_t i = 0; i < def.FileNames.size(); ++i)
    if (i < catalog.SourcePaths.size() && !catalog.SourcePaths[i].empty())
      writer.AddStoredFileFromPath(catalog.SourcePaths[i]);
    else
      writer.AddStoredFile(i < catalog.Contents.size() ? catalog.Contents[i]
                                                       : "content of " + def.FileNames[i]);
  def.FileNames.push_back("UnVantro.exe");
  writer.AddStoredFile("the uninstaller");
  def.StoredFiles.resize(def.FileNames.size());
  def.Folders.resize(std::max(def.Folders.size(), def.Components.size()));
  writer.AddCatalogSection(vantro::EncodeComponents(def.Components));
  writer.AddCatalogSection(std::make_unique<TSampleFileTable>(def, catalog.DeclaredSizes));
  writer.AddCatalogSection(vantroit::EncodeComponentFolders(def.Folders));
  writer.AddCatalogSection(vantro::EncodeRegistrySection(def.RegistryData));
  writer.AddCatalogSection(vantro::EncodeFileTypes({def.RegisterFileTypes, def.FileTypes}));
  writer.AddCatalogSection(
      vantro::EncodeFinishOptions({def.CompletionFlags, def.RunFile, def.RunParams}));
  writer.AddCatalogSection(
      vantro::EncodeLogOptions({def.LogCommandFile, def.LogCommandParams, def.UninstallShortcut}));
  return writer;
}

std::string SampleIcon() {
  // ICONDIR, one ICONDIRENTRY, then a 32-bit BITMAPINFOHEADER of twice the height (colour and
  // mask), the pixels bottom-up and an all-clear AND mask.
  std::string icon;
  // Appends the low byte first, as the icon format requires; u32 builds on it, so 4264 (0x10A8)
  // comes out as A8 10 00 00.
  auto u16 = [&](unsigned v) {
    icon += char(v & 0xFF);
    icon += char(v >> 8 & 0xFF);
  };
  auto u32 = [&](unsigned v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  // Pixels take 4 bytes each, 4096 in all. The mask has one bit per pixel, so a row of 32 is 4
  // bytes and 32 rows are 128. With the 40-byte header the image is 4264 bytes.
  const unsigned pixels = 32 * 32 * 4, mask = 32 * 4, image = 40 + pixels + mask;
  u16(0);
  u16(1);
  u16(1);
  icon += char(32);
  icon += char(32);
  icon += char(0);
  icon += char(0);
  u16(1);
  u16(32);
  u32(image);
  // The image starts right after the 6-byte ICONDIR and the one 16-byte entry, at offset 22.
  u32(6 + 16);
  u32(40);
  u32(32);
  u32(64);
  u16(1);
  u16(32);
  u32(0);
  u32(pixels + mask);
  u32(0);
  u32(0);
  u32(0);
  u32(0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // 196 is 14 squared, and the bound is exclusive: in row 16 the disc covers x from 3 to 29.
      const bool disc = (x - 16) * (x - 16) + (y - 16) * (y - 16) < 196;
      // Blue, green, red and alpha: a green disc, clear around it.
      icon += char(disc ? 0x20 : 0);
      icon += char(disc ? 0x80 : 0);
      icon += char(disc ? 0x20 : 0);
      icon += char(disc ? 0xFF : 0);
    }
  // Zero mask bits hide nothing, which leaves the clear area around the disc to the alpha bytes.
  icon.append(mask, '\0');
  return icon;
}

// The program runs from the temporary folder, with the package's path as its only argument.
TProcess StartSetup(const std::string& package) {
  return TProcess::Start(PlaceSetupCopy(), {package});
}

// The window can exist before the message loop runs. A test that needs the preparation finished
// must also wait for an answer from it, as PreparationTest does with WindowText.
HWND WaitForSetupWindow(const TProcess& setup) { return setup.WaitForWindow("TFormSetup"); }

std::string ControlText(HWND window, int id) { return Control(window, id).Text; }

// Keeps the static controls whose ids lie in the run-time range, both ends included, and sorts
// them by id so that the result does not depend on the order in which the windows are listed.
std::vector<TControl> RunTimeLabels(HWND window) {
  std::vector<TControl> labels;
  for (const TControl& control : Controls(window))
    if (control.Id >= ids::FirstRunTimeId && control.Id <= ids::LastRunTimeId &&
        control.Class == "Static")
      labels.push_back(control);
  std::sort(labels.begin(), labels.end(),
            [](const TControl& a, const TControl& b) { return a.Id < b.Id; });
  return labels;
}

::testing::AssertionResult ShowsHint(HWND window, HWND control, const std::string& expected) {
  // A client rectangle starts at 0,0, so half of right and bottom is the control's centre.
  RECT bounds{};
  GetClientRect(control, &bounds);
  MoveMouse(control, {bounds.right / 2, bounds.bottom / 2});
  // Outlives the wait so that the failure message can quote the last text seen.
  std::string hint;
  if (WaitFor(window, [&] { return (hint = ControlText(window, ids::LabelHint)) == expected; }))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the hint area shows \"" << hint << "\", not \"" << expected << "\"";
}

// A folder of that name counts as no file.
bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A missing or unreadable file gives an empty string and no error, so an empty result does not
// prove that the file exists. Binary mode keeps CR LF as stored.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// A closing CR LF adds no empty line, but an empty line in between is kept: "a\r\n\r\nb\r\n" gives
// "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    // Without another CR LF, find returns npos and the minimum turns it into the end of the text;
    // the step of 2 then passes the end and stops the loop.
    const size_t end = std::min(text.find("\r\n", at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

void WriteWithFolders(const std::string& path, const std::string& bytes) {
  // Starting at index 3 skips the drive's "C:\". For "C:\A\B\f.txt" it makes C:\A, then C:\A\B.
  // Failures are ignored because a folder may already be there.
  for (size_t slash = path.find('\\', 3); slash != std::string::npos;
       slash = path.find('\\', slash + 1))
    CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
  std::ofstream(path, std::ios::binary) << bytes;
}

// The folder must end in a backslash, since the wildcard is appended to it directly. A folder that
// cannot be listed gives an empty list.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

std::string WindowsFolder() {
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, MAX_PATH);
  return folder;
}

std::string WindowsFile(const std::string& name) { return WindowsFolder() + "\\" + name; }

bool BuilderKeyExists() {
  HKEY key = nullptr;
  // Any failure to open the key, not just its absence, reads as false; KeyExists works the same
  // way.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Bexlow\\VantroIT", 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return false;
  RegCloseKey(key);
  return true;
}

bool KeyExists(HKEY root, const std::string& keyPath) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// The two bracketed texts tell a missing key from a value that could not be read, and show up in a
// failed comparison.
std::string StringValue(HKEY root, const std::string& keyPath, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return "(no key)";
  char data[1024] = {};
  // One byte is held back because registry strings may be stored without their final zero; the
  // zeroed buffer then supplies it. Data over 1023 bytes fails the query and reads as "(no
  // value)".
  DWORD size = sizeof data - 1;
  const LONG result =
      RegQueryValueExA(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS ? data : "(no value)";
}

void SetStringValue(HKEY root, const std::string& keyPath, const std::string& name,
                    const std::string& data) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    throw EDriverError("cannot make the key " + keyPath);
  // An empty name sets the key's default value. The size counts the final zero, as REG_SZ expects.
  const LONG result = RegSetValueExA(key, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(data.c_str()),
                                     static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) throw EDriverError("cannot set " + keyPath + "\\" + name);
}

void RecordLogDigest(const std::string& product, const std::string& logPath) {
  SetStringValue(HKEY_LOCAL_MACHINE, kLogDigestKey, product, Sha256Hex(ReadWholeFile(logPath)));
}

// Returns the path unchanged when there is no short form to get, for example because the file does
// not exist.
std::string ShortPath(const std::string& path) {
  char buffer[MAX_PATH + 1];
  const DWORD length = GetShortPathNameA(path.c_str(), buffer, sizeof buffer);
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : path;
}

bool PendingAtRestart(const std::string& path) {
  // The system keeps the path in the form it was given.
  const std::string wanted = "\\??\\" + ShortPath(path), given = "\\??\\" + path;
  for (const std::string& entry : testsupport::PendingRenameTexts())
    if (_stricmp(entry.c_str(), wanted.c_str()) == 0 || _stricmp(entry.c_str(), given.c_str()) == 0)
      return true;
  return false;
}

// Relies on Wine's wineboot in the system folder to simulate the restart, so it throws where that
// program is absent or ends with an error.
void RestartSystem() {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, sizeof system);
  TProcess boot = TProcess::Start(std::string(system) + "\\wineboot.exe", {"-r"});
  if (boot.WaitForExit(std::chrono::seconds(120)) != 0) throw EDriverError("wineboot -r failed");
}

// Helpers of the installation run's fault tests.

std::string PendingReplacement(const std::string& target) {
  // Pairs of texts: the file to move, then where to ("!" first when it replaces what is there).
  const std::vector<std::string> texts = testsupport::PendingRenameTexts();
  const std::string prefix = "\\??\\";
  const std::string wanted = prefix + ShortPath(target);
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    std::string to = texts[i + 1];
    if (to.starts_with("!")) to.erase(0, 1);
    if (_stricmp(to.c_str(), wanted.c_str()) == 0 && texts[i].starts_with(prefix))
      return texts[i].substr(prefix.size());
  }
  return {};
}

}  // namespace vantro::e2e

// ---- The installation run from outside: what it leaves in the registry, and looks at Setup.exe
// while its one thread is busy and answers no messages ----
#include <tlhelp32.h>

#include <cstring>

namespace vantro::e2e {

namespace {

// Each value here is named by a file's full path and holds the number of programs sharing it.
constexpr char kSharedDllsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs";

}  // namespace

// No value, or one that is not 4 bytes long, gives nullopt, which keeps "not counted" apart from a
// count of 0.
std::optional<uint32_t> SharedCount(const std::string& path) {
  const std::optional<TStoredValue> value = MachineValue(kSharedDllsKey, path);
  if (!value || value->Bytes.size() != 4) return std::nullopt;
  uint32_t count = 0;
  std::memcpy(&count, value->Bytes.data(), 4);
  return count;
}

void SetSharedCount(const std::string& path, uint32_t count) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    throw EDriverError("cannot open the SharedDLLs key");
  const LONG result = RegSetValueExA(key, path.c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&count), sizeof count);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) throw EDriverError("cannot set the count of " + path);
}

std::map<std::string, uint32_t> SharedCounts() {
  std::map<std::string, uint32_t> counts;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDllsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return counts;
  // The sizes are set afresh in each round because the call overwrites them with what it returned.
  for (DWORD i = 0;; ++i) {
    char name[1024];
    DWORD nameSize = sizeof name;
    DWORD type = 0;
    uint32_t count = 0;
    DWORD size = sizeof count;
    const LONG result = RegEnumValueA(key, i, name, &nameSize, nullptr, &type,
                                      reinterpret_cast<BYTE*>(&count), &size);
    if (result == ERROR_NO_MORE_ITEMS) break;
    // A value too big for the 4-byte buffer returns an error and a smaller one fails the size
    // check; both are skipped and the listing goes on.
    if (result == ERROR_SUCCESS && size == sizeof count) counts[name] = count;
  }
  RegCloseKey(key);
  return counts;
}

std::ostream& operator<<(std::ostream& out, const TStoredValue& value) {
  out << "type " << value.Type << " \"";
  for (const char c : value.Bytes) {
    // Plain char may be signed; without the cast, bytes from 0x80 up would give a negative index
    // into the digits. Byte 0x0A prints as \x0A.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out << c;
    } else {
      const char digits[] = "0123456789ABCDEF";
      out << "\\x" << digits[byte >> 4] << digits[byte & 0xF];
    }
  }
  return out << '"';
}

std::optional<TStoredValue> StoredValue(HKEY root, const std::string& keyPath, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  TStoredValue value;
  DWORD size = 0;
  // Asks for the size first, with no buffer, then reads into one of that size. The bytes stay raw,
  // including a string's final zero.
  LONG result = RegQueryValueExA(key, name, nullptr, &value.Type, nullptr, &size);
  if (result == ERROR_SUCCESS) {
    value.Bytes.resize(size);
    result = RegQueryValueExA(key, name, nullptr, &value.Type,
                              reinterpret_cast<BYTE*>(value.Bytes.data()), &size);
    value.Bytes.resize(size);
  }
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return value;
}

std::optional<TStoredValue> MachineValue(const std::string& keyPath, const std::string& name) {
  return StoredValue(HKEY_LOCAL_MACHINE, keyPath, name.c_str());
}

namespace {

// Carries the walk's state through the callback's LPARAM: the window that positions are relative
// to, and the controls gathered so far.
struct TKeptWalk {
  HWND Top;
  std::vector<TControl> Found;
};

BOOL CALLBACK KeepControl(HWND child, LPARAM data) {
  auto& walk = *reinterpret_cast<TKeptWalk*>(data);
  TControl control;
  control.Handle = child;
  control.Id = GetDlgCtrlID(child);
  control.Class = ClassName(child);
  // The text the system holds for the window: no WM_GETTEXT reaches the busy thread.
  wchar_t wide[1024];
  // Text beyond 1023 characters is cut off.
  const int length = InternalGetWindowText(child, wide, 1024);
  // The first conversion only measures. Because the length is passed explicitly, no final zero is
  // counted or written into the string.
  const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, length, nullptr, 0, nullptr, nullptr);
  control.Text.resize(static_cast<size_t>(bytes));
  WideCharToMultiByte(CP_ACP, 0, wide, length, control.Text.data(), bytes, nullptr, nullptr);
  control.Visible = IsWindowVisible(child);
  GetWindowRect(child, &control.Bounds);
  // Treats the rectangle as its two corner points and converts them from screen coordinates to the
  // client area of the top window.
  MapWindowPoints(HWND_DESKTOP, walk.Top, reinterpret_cast<POINT*>(&control.Bounds), 2);
  walk.Found.push_back(std::move(control));
  return TRUE;
}

}  // namespace

// Includes controls nested inside other controls, since EnumChildWindows visits all descendants.
std::vector<TControl> ControlsAsKept(HWND window) {
  TKeptWalk walk{window, {}};
  EnumChildWindows(window, KeepControl, reinterpret_cast<LPARAM>(&walk));
  return walk.Found;
}

// Holds the threads found in one snapshot; a thread started after it is not held.
TProcessHold::TProcessHold(const TProcess& process) {
  const HANDLE list = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (list == INVALID_HANDLE_VALUE) throw EDriverError("cannot list the threads of the process");
  const TKernelHandle snapshot(list);
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.Get(), &entry); more;
       more = Thread32Next(snapshot.Get(), &entry)) {
    // The thread snapshot covers the whole system, so other processes' threads must be passed
    // over.
    if (entry.th32OwnerProcessID != process.Id()) continue;
    const HANDLE thread =
        OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
    if (!thread) continue;  // ended since the list was taken
    // Only threads suspended here enter Threads, so the destructor resumes each exactly once.
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
      CloseHandle(thread);
      continue;
    }
    Threads.push_back(thread);
    // The suspension takes effect later; asking for the context waits until the thread stands.
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    GetThreadContext(thread, &context);
  }
  // The destructor does not run when a constructor throws; with Threads empty, nothing is left
  // suspended.
  if (Threads.empty()) throw EDriverError("no thread of the process could be held");
}

// The process stays frozen until this runs, so a test must let the hold go before it waits for the
// program to answer or exit.
TProcessHold::~TProcessHold() {
  for (const HANDLE thread : Threads) {
    ResumeThread(thread);
    CloseHandle(thread);
  }
}

namespace {

void SetDwordValue(HKEY root, const char* keyPath, const char* name, DWORD value) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(root, keyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    throw EDriverError(std::string("cannot open ") + keyPath);
  const LONG result =
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS) throw EDriverError(std::string("cannot set ") + keyPath);
}

}  // namespace

void SetPrefixDpi(int dpi) {
  SetDwordValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "LogPixels", static_cast<DWORD>(dpi));
  SetDwordValue(HKEY_CURRENT_CONFIG, "Software\\Fonts", "LogPixels", static_cast<DWORD>(dpi));
}

TPerMonitorThread::TPerMonitorThread() {
  using TSetContext = HANDLE(WINAPI*)(HANDLE);
  Set = reinterpret_cast<TSetContext>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));
  if (Set) Previous = Set(reinterpret_cast<HANDLE>(-4));               // per monitor, v2
  if (Set && !Previous) Previous = Set(reinterpret_cast<HANDLE>(-3));  // per monitor
}

TPerMonitorThread::~TPerMonitorThread() {
  if (Set && Previous) Set(Previous);
}

}  // namespace vantro::e2e
