// The package author's support DLL: loaded from the temporary folder, its nine routines looked
// up by their exported names, each optional. All are stdcall with NUL-terminated ANSI strings;
// a BOOL is passed as all bits set for true and read as true when not zero.
//
// Every call is guarded: an exception that a routine raises and does not handle (RaiseException,
// an access violation) shows the support DLL error box, and the engine goes on with the routine's
// documented fallback.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>

#include "shared/win32/Handles.h"

namespace vantro {

enum class TSupportRoutine {
  AllowInstallation,
  GetSystemFolders,
  GetInstallFolders,
  GetComponentSelection,
  InitIdentity,
  LoadIdentity,
  ValidIdentity,
  SaveIdentity,
  FinishVantroment,
};
inline constexpr size_t kSupportRoutineCount = 9;  // model/SupportRoutines.h names them

// The exported name of a routine.
const char* SupportRoutineName(TSupportRoutine routine);

// Shows the error box of a failed call: caption and text (no format string).
using TSupportDllErrorBox =
    std::function<void(const std::string& caption, const std::string& text)>;
// A message box with the error icon, owned by the active window of this thread (if any).
void ShowSupportDllErrorBox(const std::string& caption, const std::string& text);

inline constexpr const char* kSupportDllErrorCaption = "Quarvell Setup";
// The error box text for a failed call of `routine`.
std::string SupportDllErrorText(TSupportRoutine routine, const std::string& message);

// The four identity fields handed to the identity routines: a field not shown is passed as null,
// a shown one as a buffer of 128 bytes (127 characters and a NUL).
class TIdentityBuffers {
 public:
  static constexpr size_t kFieldCount = 4;
  static constexpr size_t kFieldSize = 128;

  void Show(size_t field, bool shown);
  bool Shown(size_t field) const { return FieldShown.at(field); }
  // Longer texts are cut to 127 characters.
  void SetText(size_t field, const std::string& text);
  // The text up to the first NUL; empty for a field not shown.
  std::string Text(size_t field) const;
  char* Pointer(size_t field);

 private:
  std::array<bool, kFieldCount> FieldShown{};
  std::array<std::array<char, kFieldSize>, kFieldCount> Buffers{};
};

class TSupportDll {
 public:
  static constexpr size_t kFolderBufferSize = 32768;

  explicit TSupportDll(TSupportDllErrorBox errorBox = ShowSupportDllErrorBox);

  // Loads the DLL with LoadLibraryA and looks up its routines. False when it does not load;
  // then every routine counts as missing.
  bool Load(const std::string& path);
  bool Loaded() const { return static_cast<bool>(Module); }
  HMODULE Handle() const { return Module.Get(); }
  bool Has(TSupportRoutine routine) const;
  // The identity routines are used only when all four exist.
  bool HasIdentityRoutines() const;

  // Each call below does nothing and gives the fallback when its routine is missing.

  // True when the DLL allows the installation; a missing or failed routine allows it.
  bool AllowInstallation(HWND mainWindow);
  // The folder texts, up to the first NUL; empty when missing. A failed call gives what the
  // routine wrote before it failed.
  std::string GetSystemFolders();
  std::string GetInstallFolders();
  // The routine may rewrite both flags; they are stored back also when it failed.
  void GetComponentSelection(const std::string& name, bool& optional, bool& selected,
                             bool installedBefore);
  // Empty texts are passed as null.
  void InitIdentity(const std::string& publisherName, const std::string& productName,
                    const std::string& productVersion);
  void LoadIdentity(TIdentityBuffers& fields);
  // False when missing or failed.
  bool ValidIdentity(TIdentityBuffers& fields);
  void SaveIdentity(TIdentityBuffers& fields);
  void FinishVantroment(const std::string& logPath);

 private:
  FARPROC Routine(TSupportRoutine routine) const { return Routines[static_cast<size_t>(routine)]; }
  // Runs `call` guarded; on failure shows the error box and gives false.
  template <typename TCall>
  bool Guarded(TSupportRoutine routine, TCall& call);
  std::string FolderText(TSupportRoutine routine);

  TSupportDllErrorBox ErrorBox;
  TModule Module;
  std::array<FARPROC, kSupportRoutineCount> Routines{};
};

}  // namespace vantro
