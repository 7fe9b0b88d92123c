// The folder the stub unpacks the engine into, under the user's temporary folder. An elevated
// setup must trust nothing there that a program of the same user could write, and every program
// of that user can write the temporary folder. So the folder is made fresh with an explicit,
// protected access list that no one else's entries are inherited into:
//
//   elevated (Administrators enabled in the token): owner Administrators; full access for SYSTEM
//     and Administrators only, no entry for the user's own SID (which the user's unelevated
//     programs hold too); a High mandatory label with no-write-up;
//   not elevated: owner the user, full access for the user alone.
//
// Every entry is inherited by the files and folders made inside it. And it is held open from the
// moment it is made, without delete sharing, so that it cannot be moved aside and another folder
// put in its place while the stub and the engine use it.
//
// Shared by the stub, which has no C runtime (nothing here may need one, or the heap), and by its
// unit test.
#pragma once

#include <windows.h>
#include <winternl.h>

namespace vantro::stub {

// A SID with room for the most sub-authorities a SID can have.
struct TSidBuffer {
  alignas(DWORD) BYTE Bytes[SECURITY_MAX_SID_SIZE];
  SID* Get() { return reinterpret_cast<SID*>(Bytes); }
  const SID* Get() const { return reinterpret_cast<const SID*>(Bytes); }
};

// S-<authority>-<sub...>, for the few SIDs the folder names.
inline void MakeSid(TSidBuffer& sid, BYTE authority, BYTE count, DWORD first, DWORD second = 0) {
  SID& out = *sid.Get();
  out.Revision = SID_REVISION;
  out.SubAuthorityCount = count;
  for (BYTE& byte : out.IdentifierAuthority.Value) byte = 0;
  out.IdentifierAuthority.Value[5] = authority;
  out.SubAuthority[0] = first;
  if (count > 1) out.SubAuthority[1] = second;
}

inline void MakeAdministratorsSid(TSidBuffer& sid) {
  MakeSid(sid, 5, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS);  // S-1-5-32-544
}

inline DWORD SidLength(const SID* sid) { return 8 + 4 * DWORD(sid->SubAuthorityCount); }

// The descriptor the folder is made with, and the storage of its parts: it points into itself,
// so it is neither copied nor moved.
struct TFolderSecurity {
  TFolderSecurity() = default;
  TFolderSecurity(const TFolderSecurity&) = delete;
  TFolderSecurity& operator=(const TFolderSecurity&) = delete;

  // Room for two entries of the longest SID, and for the label.
  static constexpr DWORD DaclSize =
      sizeof(ACL) + 2 * (sizeof(ACCESS_ALLOWED_ACE) + SECURITY_MAX_SID_SIZE);
  static constexpr DWORD SaclSize =
      sizeof(ACL) + sizeof(SYSTEM_MANDATORY_LABEL_ACE) + SECURITY_MAX_SID_SIZE;

  SECURITY_DESCRIPTOR Descriptor{};
  TSidBuffer Owner{};
  alignas(DWORD) BYTE Dacl[DaclSize]{};
  alignas(DWORD) BYTE Sacl[SaclSize]{};
};

namespace detail {

inline void StartAcl(BYTE* storage) {
  ACL& acl = *reinterpret_cast<ACL*>(storage);
  acl.AclRevision = ACL_REVISION;
  acl.Sbz1 = 0;
  acl.AclSize = sizeof(ACL);
  acl.AceCount = 0;
  acl.Sbz2 = 0;
}

// Appends an entry of the shape both ACCESS_ALLOWED_ACE and SYSTEM_MANDATORY_LABEL_ACE have:
// header, mask, SID.
inline void AddAce(BYTE* storage, BYTE type, DWORD mask, const SID* sid) {
  ACL& acl = *reinterpret_cast<ACL*>(storage);
  const DWORD sidLength = SidLength(sid);
  auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(storage + acl.AclSize);
  ace->Header.AceType = type;
  ace->Header.AceFlags = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  ace->Header.AceSize = static_cast<WORD>(sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + sidLength);
  ace->Mask = mask;
  const auto* from = reinterpret_cast<const BYTE*>(sid);
  auto* to = reinterpret_cast<BYTE*>(&ace->SidStart);
  for (DWORD i = 0; i < sidLength; ++i) to[i] = from[i];
  acl.AclSize = static_cast<WORD>(acl.AclSize + ace->Header.AceSize);
  ++acl.AceCount;
}

}  // namespace detail

// Fills security with the folder's descriptor: for an elevated stub when user is null, else for
// that user alone (the SID of the stub's token). False when user is no valid SID.
inline bool BuildFolderSecurity(TFolderSecurity& security, const SID* user) {
  if (user && (user->Revision != SID_REVISION || user->SubAuthorityCount == 0 ||
               user->SubAuthorityCount > SID_MAX_SUB_AUTHORITIES))
    return false;
  SECURITY_DESCRIPTOR& descriptor = security.Descriptor;
  descriptor.Revision = SECURITY_DESCRIPTOR_REVISION;
  descriptor.Sbz1 = 0;
  descriptor.Control = SE_DACL_PRESENT | SE_DACL_PROTECTED;
  descriptor.Group = nullptr;
  descriptor.Sacl = nullptr;
  detail::StartAcl(security.Dacl);
  if (user) {
    const auto* from = reinterpret_cast<const BYTE*>(user);
    for (DWORD i = 0; i < SidLength(user); ++i) security.Owner.Bytes[i] = from[i];
    detail::AddAce(security.Dacl, ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, user);
  } else {
    TSidBuffer system;
    MakeSid(system, 5, 1, SECURITY_LOCAL_SYSTEM_RID);  // S-1-5-18
    MakeAdministratorsSid(security.Owner);
    detail::AddAce(security.Dacl, ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, system.Get());
    detail::AddAce(security.Dacl, ACCESS_ALLOWED_ACE_TYPE, FILE_ALL_ACCESS, security.Owner.Get());
    TSidBuffer high;
    MakeSid(high, 16, 1, SECURITY_MANDATORY_HIGH_RID);  // S-1-16-12288
    detail::StartAcl(security.Sacl);
    detail::AddAce(security.Sacl, SYSTEM_MANDATORY_LABEL_ACE_TYPE,
                   SYSTEM_MANDATORY_LABEL_NO_WRITE_UP, high.Get());
    descriptor.Control |= SE_SACL_PRESENT;
    descriptor.Sacl = reinterpret_cast<ACL*>(security.Sacl);
  }
  descriptor.Owner = security.Owner.Get();
  descriptor.Dacl = reinterpret_cast<ACL*>(security.Dacl);
  return true;
}

// Makes the folder at path (which must not exist yet) with the descriptor and gives in folder
// the handle of the very folder made: until it is closed, no one can move, rename or delete the
// folder or, on NTFS, any folder above it; others may still read it and make files in it as its
// access list allows. CreateDirectory would give no handle, and between making the folder and
// opening it another program could put its own in its place. Gives ERROR_SUCCESS or the system's
// error code (ERROR_ALREADY_EXISTS when the name is taken).
inline DWORD CreateHeldFolder(const char* path, SECURITY_DESCRIPTOR* descriptor, HANDLE& folder) {
  folder = INVALID_HANDLE_VALUE;
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  using TToNtPath = BOOLEAN(NTAPI*)(PCWSTR, PUNICODE_STRING, PCWSTR*, PVOID);
  using TFreeString = VOID(NTAPI*)(PUNICODE_STRING);
  using TCreateFile = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                       PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
  using TStatusToError = ULONG(NTAPI*)(NTSTATUS);
  const auto lookUp = [ntdll](const char* name) {
    return ntdll ? reinterpret_cast<void*>(GetProcAddress(ntdll, name)) : nullptr;
  };
  const auto toNtPath = reinterpret_cast<TToNtPath>(lookUp("RtlDosPathNameToNtPathName_U"));
  const auto freeString = reinterpret_cast<TFreeString>(lookUp("RtlFreeUnicodeString"));
  const auto createFile = reinterpret_cast<TCreateFile>(lookUp("NtCreateFile"));
  const auto statusToError = reinterpret_cast<TStatusToError>(lookUp("RtlNtStatusToDosError"));
  if (!toNtPath || !freeString || !createFile || !statusToError) return ERROR_PROC_NOT_FOUND;

  WCHAR wide[2048];
  if (!MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, path, -1, wide, 2048))
    return GetLastError();
  UNICODE_STRING name{};
  if (!toNtPath(wide, &name, nullptr, nullptr)) return ERROR_INVALID_NAME;
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.ObjectName = &name;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  attributes.SecurityDescriptor = descriptor;
  IO_STATUS_BLOCK status{};
  HANDLE handle = nullptr;
  const NTSTATUS result = createFile(
      &handle, FILE_LIST_DIRECTORY | SYNCHRONIZE, &attributes, &status, nullptr,
      FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
      FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT, nullptr, 0);
  freeString(&name);
  if (result < 0) return statusToError(result);
  folder = handle;
  return ERROR_SUCCESS;
}

}  // namespace vantro::stub
