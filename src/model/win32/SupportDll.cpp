#include "model/win32/SupportDll.h"

#include <cstring>
#include <vector>

#include "model/SupportRoutines.h"
#include "shared/win32/GuardedCall.h"

namespace vantro {

namespace {

constexpr const auto& kRoutineNames = kSupportRoutineNames;
static_assert(kRoutineNames.size() == kSupportRoutineCount);

using TAllowInstallation = BOOL(WINAPI*)(HWND);
using TGetFolders = void(WINAPI*)(char* buffer, int size);
using TGetComponentSelection = void(WINAPI*)(const char* name, BOOL* optional, BOOL* selected,
                                             BOOL installedBefore);
using TInitIdentity = void(WINAPI*)(const char* publisher, const char* product,
                                    const char* version);
using TIdentityRoutine = void(WINAPI*)(char*, char*, char*, char*);
using TValidIdentity = BOOL(WINAPI*)(char*, char*, char*, char*);
using TFinishVantroment = void(WINAPI*)(const char* logPath);

constexpr BOOL kTrue = static_cast<BOOL>(~0u);
BOOL ToBool(bool value) { return value ? kTrue : 0; }

template <typename TFunction>
TFunction As(FARPROC routine) {
  return reinterpret_cast<TFunction>(reinterpret_cast<void*>(routine));
}

const char* NullWhenEmpty(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

const char* SupportRoutineName(TSupportRoutine routine) {
  return kRoutineNames.at(static_cast<size_t>(routine));
}

void ShowSupportDllErrorBox(const std::string& caption, const std::string& text) {
  // Owned by the active window, which then takes no clicks until the box is answered.
  MessageBoxA(GetActiveWindow(), text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

std::string SupportDllErrorText(TSupportRoutine routine, const std::string& message) {
  return std::string("An error occurred while calling the routine ") + SupportRoutineName(routine) +
         "() in the support DLL: \r" + message;
}

void TIdentityBuffers::Show(size_t field, bool shown) { FieldShown.at(field) = shown; }

void TIdentityBuffers::SetText(size_t field, const std::string& text) {
  std::array<char, kFieldSize>& buffer = Buffers.at(field);
  buffer.fill('\0');
  std::memcpy(buffer.data(), text.data(), std::min(text.size(), kFieldSize - 1));
}

std::string TIdentityBuffers::Text(size_t field) const {
  if (!FieldShown.at(field)) return {};
  const std::array<char, kFieldSize>& buffer = Buffers[field];
  // The routine may have filled all 128 bytes: never read past them.
  return std::string(buffer.data(), strnlen(buffer.data(), kFieldSize));
}

char* TIdentityBuffers::Pointer(size_t field) {
  return FieldShown.at(field) ? Buffers[field].data() : nullptr;
}

TSupportDll::TSupportDll(TSupportDllErrorBox errorBox) : ErrorBox(std::move(errorBox)) {}

bool TSupportDll::Load(const std::string& path) {
  Routines.fill(nullptr);
  Module.Reset(LoadLibraryA(path.c_str()));
  if (!Module) return false;
  for (size_t i = 0; i < kSupportRoutineCount; ++i)
    Routines[i] = GetProcAddress(Module.Get(), kRoutineNames[i]);
  return true;
}

bool TSupportDll::Has(TSupportRoutine routine) const { return Routine(routine) != nullptr; }

bool TSupportDll::HasIdentityRoutines() const {
  return Has(TSupportRoutine::InitIdentity) && Has(TSupportRoutine::LoadIdentity) &&
         Has(TSupportRoutine::ValidIdentity) && Has(TSupportRoutine::SaveIdentity);
}

template <typename TCall>
bool TSupportDll::Guarded(TSupportRoutine routine, TCall& call) {
  TGuardedFault fault;
  // Neither lambda may be noexcept: a noexcept frame would stand between
  // the routine's exception and the guard.
  auto body = [](void* context) { (*static_cast<TCall*>(context))(); };
  if (CallGuarded(body, &call, fault)) return true;
  if (ErrorBox)
    ErrorBox(kSupportDllErrorCaption, SupportDllErrorText(routine, GuardedFaultMessage(fault)));
  return false;
}

bool TSupportDll::AllowInstallation(HWND mainWindow) {
  const auto routine = As<TAllowInstallation>(Routine(TSupportRoutine::AllowInstallation));
  if (!routine) return true;
  BOOL allowed = kTrue;
  auto call = [&]() { allowed = routine(mainWindow); };
  if (!Guarded(TSupportRoutine::AllowInstallation, call)) return true;
  return allowed != 0;
}

std::string TSupportDll::FolderText(TSupportRoutine which) {
  const auto routine = As<TGetFolders>(Routine(which));
  if (!routine) return {};
  std::vector<char> buffer(kFolderBufferSize, '\0');
  auto call = [&]() { routine(buffer.data(), static_cast<int>(buffer.size())); };
  Guarded(which, call);
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

std::string TSupportDll::GetSystemFolders() {
  return FolderText(TSupportRoutine::GetSystemFolders);
}

std::string TSupportDll::GetInstallFolders() {
  return FolderText(TSupportRoutine::GetInstallFolders);
}

void TSupportDll::GetComponentSelection(const std::string& name, bool& optional, bool& selected,
                                        bool installedBefore) {
  const auto routine = As<TGetComponentSelection>(Routine(TSupportRoutine::GetComponentSelection));
  if (!routine) return;
  BOOL isOptional = ToBool(optional);
  BOOL isSelected = ToBool(selected);
  auto call = [&]() { routine(name.c_str(), &isOptional, &isSelected, ToBool(installedBefore)); };
  Guarded(TSupportRoutine::GetComponentSelection, call);
  optional = isOptional != 0;
  selected = isSelected != 0;
}

void TSupportDll::InitIdentity(const std::string& publisherName, const std::string& productName,
                               const std::string& productVersion) {
  const auto routine = As<TInitIdentity>(Routine(TSupportRoutine::InitIdentity));
  if (!routine) return;
  auto call = [&]() {
    routine(NullWhenEmpty(publisherName), NullWhenEmpty(productName),
            NullWhenEmpty(productVersion));
  };
  Guarded(TSupportRoutine::InitIdentity, call);
}

void TSupportDll::LoadIdentity(TIdentityBuffers& fields) {
  const auto routine = As<TIdentityRoutine>(Routine(TSupportRoutine::LoadIdentity));
  if (!routine) return;
  auto call = [&]() {
    routine(fields.Pointer(0), fields.Pointer(1), fields.Pointer(2), fields.Pointer(3));
  };
  Guarded(TSupportRoutine::LoadIdentity, call);
}

bool TSupportDll::ValidIdentity(TIdentityBuffers& fields) {
  const auto routine = As<TValidIdentity>(Routine(TSupportRoutine::ValidIdentity));
  if (!routine) return false;
  BOOL valid = 0;
  auto call = [&]() {
    valid = routine(fields.Pointer(0), fields.Pointer(1), fields.Pointer(2), fields.Pointer(3));
  };
  if (!Guarded(TSupportRoutine::ValidIdentity, call)) return false;
  return valid != 0;
}

void TSupportDll::SaveIdentity(TIdentityBuffers& fields) {
  const auto routine = As<TIdentityRoutine>(Routine(TSupportRoutine::SaveIdentity));
  if (!routine) return;
  auto call = [&]() {
    routine(fields.Pointer(0), fields.Pointer(1), fields.Pointer(2), fields.Pointer(3));
  };
  Guarded(TSupportRoutine::SaveIdentity, call);
}

void TSupportDll::FinishVantroment(const std::string& logPath) {
  const auto routine = As<TFinishVantroment>(Routine(TSupportRoutine::FinishVantroment));
  if (!routine) return;
  auto call = [&]() { routine(logPath.c_str()); };
  Guarded(TSupportRoutine::FinishVantroment, call);
}

}  // namespace vantro
