// The folders that placeholders stand for, and ExpandPlaceholder, which replaces a leading
// placeholder ("%APPFOLDER%\Docs") by its folder.
//
// Three sources are consulted, in this order: the special folders (application folders from the
// settings script, folders from the support DLL, folders remembered by an earlier installation),
// the nine built-in system folders, and the support DLL's system folder text. Each special folder
// carries a shared mark that travels with every path expanded from it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantro {

// A folder the user may change. The advanced page keeps the controls of its row itself.
class TSpecialFolder {
 public:
  std::string Caption;  // label of the folder's row on the advanced page
  std::string Path;     // normally an absolute path once the preparation has expanded it
  bool Shared = false;  // installed files are counted as shared files
  // The user gave Path on the folder page, where a placeholder is stored as typed
  // ("%PROGRAMFILES%\X"); it is expanded where the folder is used.
  bool Typed = false;
};

// An unsorted list of placeholder names ("%APPFOLDER%", upper case, both percent signs) with
// their folders, which it owns. The order is the order of the rows on the advanced page and of
// the folder block in the installation log. Duplicate names are allowed; a lookup finds the first.
class TSpecialFolderList {
 public:
  struct TLine {
    std::string Name;
    std::unique_ptr<TSpecialFolder> Folder;
  };

  TSpecialFolder& Add(std::string name, TSpecialFolder folder);
  // The first folder whose name equals `name` without regard to case, or null.
  TSpecialFolder* Find(std::string_view name);
  const TSpecialFolder* Find(std::string_view name) const;

  size_t Count() const { return Lines.size(); }
  const std::string& Name(size_t index) const { return Lines.at(index).Name; }
  TSpecialFolder& Folder(size_t index) { return *Lines.at(index).Folder; }
  const TSpecialFolder& Folder(size_t index) const { return *Lines.at(index).Folder; }
  void Clear() { Lines.clear(); }

 private:
  std::vector<TLine> Lines;
};

// The nine system folders (no trailing backslash) and WININIT.INI's path.
struct TSystemFolders {
  std::string WindowsFolder;
  std::string SystemFolder;
  std::string ProgramFilesFolder;
  std::string CommonFilesFolder;
  std::string StartMenuFolder;
  std::string ProgramsFolder;
  std::string DesktopFolder;
  std::string SendToFolder;
  std::string StartUpFolder;
  std::string WinInitPath;
};

// The nine system folders: the placeholder that names each (upper case, both percent signs),
// where TSystemFolders holds it, and whether files installed in it count as shared.
struct TSystemFolderName {
  std::string_view Placeholder;
  std::string TSystemFolders::*Folder;
  bool Shared;
};
inline constexpr TSystemFolderName kSystemFolders[] = {
    {"%PROGRAMFILES%", &TSystemFolders::ProgramFilesFolder, false},
    {"%COMMONFILES%", &TSystemFolders::CommonFilesFolder, true},
    {"%STARTMENU%", &TSystemFolders::StartMenuFolder, false},
    {"%PROGRAMSMENU%", &TSystemFolders::ProgramsFolder, false},
    {"%DESKTOP%", &TSystemFolders::DesktopFolder, false},
    {"%SENDTO%", &TSystemFolders::SendToFolder, false},
    {"%STARTUP%", &TSystemFolders::StartUpFolder, false},
    {"%WINDOWS%", &TSystemFolders::WindowsFolder, true},
    {"%SYSTEM%", &TSystemFolders::SystemFolder, true},
};

// Whether a placeholder (upper case, both percent signs) names one of the nine system folders.
bool IsSystemFolderName(std::string_view name);

// What DetermineSystemFolders asks the system: the Windows and System folders, and string values
// of two registry keys opened for querying. The Win32 implementation is in
// model/win32/SystemFolderSource.h.
class TSystemFolderSource {
 public:
  enum class TRoot { LocalMachine, CurrentUser };

  class TKey {
   public:
    virtual ~TKey() = default;
    // The value's text when the query succeeds, whatever the value's type; nothing is expanded.
    virtual std::optional<std::string> QueryString(const std::string& name) const = 0;
  };

  virtual ~TSystemFolderSource() = default;
  // Empty when the system call fails.
  virtual std::string WindowsDirectory() const = 0;
  virtual std::string SystemDirectory() const = 0;
  // Null when the key does not open.
  virtual std::unique_ptr<TKey> OpenKey(TRoot root, const std::string& path) const = 0;
};

// The system folders from the machine, with the defaults used where the system tells nothing.
TSystemFolders DetermineSystemFolders(const TSystemFolderSource& system);

// Line numbers of the UI texts that caption the three application folders.
inline constexpr std::array<int, 3> kAppFolderCaptionTexts = {31, 32, 33};

class TInstallFolders {
 public:
  TSystemFolders System;
  TSpecialFolderList SpecialFolders;
  std::string DllSystemFolders;  // the text of the support DLL's GetSystemFolders

  // Starts SpecialFolders afresh with the application folders: the settings script's three
  // folder fields in the order "%APPFOLDER%", "%APPCOMMONFOLDER%", "%APPMENU%" and their
  // captions (UI texts 31 to 33). An empty field adds no folder.
  void ReadAppFolders(const std::array<std::string, 3>& fields,
                      const std::array<std::string, 3>& captions);

  // Appends the folders of a GetInstallFolders text: entries of three fields, each ended by "|":
  // name, caption, path ("*" in front of the path marks it shared). A last entry that lacks a
  // separator is ignored.
  void AddInstallFolders(std::string_view text);

  // Expands every special folder's Path once, in list order, so that a folder may refer to one
  // listed before it.
  void ExpandSpecialFolders();

  // Replaces a leading placeholder, once. A placeholder that no source defines comes back
  // unchanged; `shared` tells whether the folder it stands for is shared.
  std::string ExpandPlaceholder(std::string_view text, bool& shared) const;
  std::string ExpandPlaceholder(std::string_view text) const;

 private:
  // Looks among the first specialCount special folders only.
  std::string Expand(std::string_view text, bool& shared, size_t specialCount) const;
};

// A folder path as the user gives it, ready to store: no trailing "\" (the model's folders have
// none, and the dialog's paths end in one), so that Path + "\sub" never doubles it.
std::string TrimFolderPath(std::string_view path);
// A full folder path: a drive letter with ":" (its root when nothing follows) and "\", or a
// share ("\\server\..."); never a device path. What is not full lands wherever the current
// folder happens to be.
bool IsFullFolderPath(std::string_view path);

}  // namespace vantro
