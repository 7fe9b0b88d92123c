// tempwatcher TEMPFOLDER DLL REPORT: a program of the same user as the setup, doing what such a
// program did to it. It watches the temporary folder and copies DLL into every folder "vtr..."
// as soon as that appears there, to be found by a program that looks beside itself. It appends a
// line to REPORT for what it did: "watching" once it watches, then "planted FOLDER" or
// "refused FOLDER ERROR" per folder. It runs until it is ended.
#include <windows.h>

#include <set>
#include <string>

namespace {

void Report(const std::string& reportPath, const std::string& line) {
  const HANDLE file =
      CreateFileA(reportPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

// Plants the DLL into each folder "vtr..." of the temporary folder that it has not seen before.
// Looking at the whole folder after each change, not at the change's names, misses none when
// changes come faster than they are read.
void PlantInNewFolders(const std::string& temp, const std::string& dll, const std::string& report,
                       std::set<std::string>& seen) {
  WIN32_FIND_DATAA found;
  const HANDLE find = FindFirstFileA((temp + "vtr*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (!seen.insert(found.cFileName).second) continue;
    const std::string folder = temp + found.cFileName;
    const std::string name = dll.substr(dll.find_last_of('\\') + 1);
    if (CopyFileA(dll.c_str(), (folder + "\\" + name).c_str(), FALSE))
      Report(report, "planted " + folder);
    else
      Report(report, "refused " + folder + " " + std::to_string(GetLastError()));
  } while (FindNextFileA(find, &found));
  FindClose(find);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::string temp = argv[1];
  if (temp.back() != '\\') temp += '\\';
  const std::string dll = argv[2], report = argv[3];

  const HANDLE folder = CreateFileA(
      temp.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return 3;
  const HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::set<std::string> seen;
  // Folders there before are not the setup's.
  WIN32_FIND_DATAA found;
  if (const HANDLE find = FindFirstFileA((temp + "vtr*").c_str(), &found);
      find != INVALID_HANDLE_VALUE) {
    do seen.insert(found.cFileName);
    while (FindNextFileA(find, &found));
    FindClose(find);
  }
  alignas(DWORD) static BYTE changes[64 * 1024];
  bool first = true;
  for (;;) {
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ResetEvent(event);
    if (!ReadDirectoryChangesW(folder, changes, sizeof changes, FALSE, FILE_NOTIFY_CHANGE_DIR_NAME,
                               nullptr, &overlapped, nullptr))
      return 4;
    if (first) Report(report, "watching");
    first = false;
    DWORD size = 0;
    if (!GetOverlappedResult(folder, &overlapped, &size, TRUE)) return 5;
    PlantInNewFolders(temp, dll, report, seen);
  }
}
