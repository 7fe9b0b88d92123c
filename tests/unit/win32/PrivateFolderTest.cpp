// The stub's private folder: the security descriptor it is made with, read back through the
// system's own functions (Wine gives a made-up access list for an existing folder, so the
// descriptor itself is what is checked), and the held folder that nobody can move aside.
#include <windows.h>
#include <gtest/gtest.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "shared/win32/Handles.h"
#include "stub/PrivateFolder.h"
#include "support/ScratchFiles.h"

namespace vantro::stub {
namespace {

// A well-known SID as the system builds it.
std::vector<BYTE> KnownSid(WELL_KNOWN_SID_TYPE type) {
  std::vector<BYTE> sid(SECURITY_MAX_SID_SIZE);
  DWORD size = static_cast<DWORD>(sid.size());
  if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) ADD_FAILURE() << "no SID " << type;
  return sid;
}

std::string SidText(const void* sid) {
  char* text = nullptr;
  if (!ConvertSidToStringSidA(const_cast<void*>(sid), &text)) return "(invalid SID)";
  std::string result = text;
  LocalFree(text);
  return result;
}

// One entry of an access list as the system reads it.
struct TEntry {
  BYTE Type;
  BYTE Flags;
  DWORD Mask;
  std::string Sid;
  bool operator==(const TEntry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TEntry& entry) {
  return out << "{type " << int(entry.Type) << ", flags " << int(entry.Flags) << ", mask 0x"
             << std::hex << entry.Mask << std::dec << ", " << entry.Sid << "}";
}

std::vector<TEntry> Entries(PACL acl) {
  std::vector<TEntry> entries;
  ACL_SIZE_INFORMATION size{};
  if (!GetAclInformation(acl, &size, sizeof size, AclSizeInformation)) {
    ADD_FAILURE() << "the access list cannot be read";
    return entries;
  }
  for (DWORD i = 0; i < size.AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(acl, i, &ace)) {
      ADD_FAILURE() << "entry " << i << " cannot be read";
      continue;
    }
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    entries.push_back({allowed->Header.AceType, allowed->Header.AceFlags, allowed->Mask,
                       SidText(&allowed->SidStart)});
  }
  return entries;
}

// The descriptor as the system reads it: owner, control flags, access list, label.
struct TReadDescriptor {
  std::string Owner;
  SECURITY_DESCRIPTOR_CONTROL Control = 0;
  std::vector<TEntry> Dacl;
  bool SaclPresent = false;
  std::vector<TEntry> Sacl;
  // Owner and access list only: Wine cannot write a label in this form.
  std::string Sddl;
};

TReadDescriptor Read(SECURITY_DESCRIPTOR* descriptor) {
  TReadDescriptor read;
  EXPECT_TRUE(IsValidSecurityDescriptor(descriptor));
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  EXPECT_TRUE(GetSecurityDescriptorOwner(descriptor, &owner, &defaulted));
  EXPECT_FALSE(defaulted);
  read.Owner = owner ? SidText(owner) : "(none)";
  DWORD revision = 0;
  EXPECT_TRUE(GetSecurityDescriptorControl(descriptor, &read.Control, &revision));
  BOOL present = FALSE;
  PACL acl = nullptr;
  EXPECT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
  EXPECT_TRUE(present && acl) << "no access list: everyone would have access";
  if (acl) read.Dacl = Entries(acl);
  acl = nullptr;
  present = FALSE;
  EXPECT_TRUE(GetSecurityDescriptorSacl(descriptor, &present, &acl, &defaulted));
  read.SaclPresent = present && acl;
  if (read.SaclPresent) read.Sacl = Entries(acl);
  char* sddl = nullptr;
  if (ConvertSecurityDescriptorToStringSecurityDescriptorA(
          descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
          &sddl, nullptr)) {
    read.Sddl = sddl;
    LocalFree(sddl);
  }
  return read;
}

// The user SID of this test's own token.
std::vector<BYTE> OwnUserSid() {
  HANDLE token = nullptr;
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  const TKernelHandle owned(token);
  std::vector<BYTE> buffer(sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE);
  DWORD size = 0;
  EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer.data(),
                                  static_cast<DWORD>(buffer.size()), &size));
  const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
  const auto* bytes = static_cast<const BYTE*>(sid);
  return std::vector<BYTE>(bytes, bytes + GetLengthSid(sid));
}

constexpr BYTE kInherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

TEST(PrivateFolder, ElevatedOnlySystemAndAdministratorsWithAHighLabelThatStopsWritesFromBelow) {
  const std::string system = SidText(KnownSid(WinLocalSystemSid).data());
  const std::string administrators = SidText(KnownSid(WinBuiltinAdministratorsSid).data());
  TFolderSecurity security;
  ASSERT_TRUE(BuildFolderSecurity(security, nullptr));
  const TReadDescriptor read = Read(&security.Descriptor);

  EXPECT_EQ(read.Owner, administrators);
  // Protected: nothing of the temporary folder's own list, which gives the user full access, is
  // inherited into it.
  EXPECT_EQ(read.Control & (SE_DACL_PRESENT | SE_DACL_PROTECTED),
            SE_DACL_PRESENT | SE_DACL_PROTECTED);
  EXPECT_EQ(read.Dacl, (std::vector<TEntry>{
                           {ACCESS_ALLOWED_ACE_TYPE, kInherited, FILE_ALL_ACCESS, system},
                           {ACCESS_ALLOWED_ACE_TYPE, kInherited, FILE_ALL_ACCESS, administrators},
                       }));
  // The user's unelevated programs carry the user's own SID: it has no entry.
  const std::string user = SidText(OwnUserSid().data());
  for (const TEntry& entry : read.Dacl) EXPECT_NE(entry.Sid, user);
  ASSERT_TRUE(read.SaclPresent);
  EXPECT_EQ(read.Sacl, (std::vector<TEntry>{{SYSTEM_MANDATORY_LABEL_ACE_TYPE, kInherited,
                                             SYSTEM_MANDATORY_LABEL_NO_WRITE_UP,
                                             SidText(KnownSid(WinHighLabelSid).data())}}));
  EXPECT_EQ(read.Sddl, "O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)");
}

TEST(PrivateFolder, NotElevatedTheUserAloneAndNoLabel) {
  const std::vector<BYTE> user = OwnUserSid();
  const std::string userText = SidText(user.data());
  TFolderSecurity security;
  ASSERT_TRUE(BuildFolderSecurity(security, reinterpret_cast<const SID*>(user.data())));
  const TReadDescriptor read = Read(&security.Descriptor);

  EXPECT_EQ(read.Owner, userText);
  EXPECT_EQ(read.Control & (SE_DACL_PRESENT | SE_DACL_PROTECTED),
            SE_DACL_PRESENT | SE_DACL_PROTECTED);
  EXPECT_EQ(
      read.Dacl,
      (std::vector<TEntry>{{ACCESS_ALLOWED_ACE_TYPE, kInherited, FILE_ALL_ACCESS, userText}}));
  EXPECT_FALSE(read.SaclPresent);
  EXPECT_EQ(read.Sddl, "O:" + userText + "D:P(A;OICI;FA;;;" + userText + ")");
}

TEST(PrivateFolder, TheLongestSidFitsAndANonSidIsRefused) {
  // Fifteen sub-authorities, the most a SID can have (made by hand: Wine's InitializeSid stops
  // at fourteen).
  std::vector<BYTE> longest(SECURITY_MAX_SID_SIZE);
  auto* sid = reinterpret_cast<SID*>(longest.data());
  sid->Revision = SID_REVISION;
  sid->SubAuthorityCount = SID_MAX_SUB_AUTHORITIES;
  sid->IdentifierAuthority = SECURITY_NT_AUTHORITY;
  for (BYTE i = 0; i < SID_MAX_SUB_AUTHORITIES; ++i) sid->SubAuthority[i] = 1000u + i;
  ASSERT_TRUE(IsValidSid(sid));
  TFolderSecurity security;
  ASSERT_TRUE(BuildFolderSecurity(security, reinterpret_cast<const SID*>(longest.data())));
  const TReadDescriptor read = Read(&security.Descriptor);
  ASSERT_EQ(read.Dacl.size(), 1u);
  EXPECT_EQ(read.Dacl[0].Sid, SidText(longest.data()));

  const BYTE notASid[SECURITY_MAX_SID_SIZE] = {7, 1};
  TFolderSecurity refused;
  EXPECT_FALSE(BuildFolderSecurity(refused, reinterpret_cast<const SID*>(notASid)));
}

class PrivateFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    Root = std::string(temp) + "vantro-private-folder";
    vantro::test::DeleteTree(Root);
    ASSERT_TRUE(CreateDirectoryA(Root.c_str(), nullptr));
    ASSERT_TRUE(BuildFolderSecurity(Security, nullptr));
  }
  void TearDown() override { vantro::test::DeleteTree(Root); }

  std::string Root;
  TFolderSecurity Security;
};

TEST_F(PrivateFolderTest, TheHeldFolderCannotBeMovedAsideOrDeletedUntilItIsLetGo) {
  const std::string folder = Root + "\\vtr0123456789abcdef";
  HANDLE handle = INVALID_HANDLE_VALUE;
  ASSERT_EQ(CreateHeldFolder(folder.c_str(), &Security.Descriptor, handle), DWORD(ERROR_SUCCESS));
  TFileHandle held(handle);
  EXPECT_TRUE(GetFileAttributesA(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);

  // What a program that wants its own folder in this one's place would do first.
  const std::string aside = Root + "\\aside";
  EXPECT_FALSE(MoveFileA(folder.c_str(), aside.c_str()));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(RemoveDirectoryA(folder.c_str()));
  // The stub and the engine still make and remove their files in it.
  const std::string file = folder + "\\Setup.exe";
  {
    const TFileHandle written(CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(written);
  }
  EXPECT_TRUE(DeleteFileA(file.c_str()));

  held.Reset();
  EXPECT_TRUE(MoveFileA(folder.c_str(), aside.c_str()));
  EXPECT_TRUE(RemoveDirectoryA(aside.c_str()));
}

TEST_F(PrivateFolderTest, ANameThatIsTakenOrAParentThatIsMissingGivesTheSystemsError) {
  const struct {
    const char* what;
    std::string path;
    DWORD error;
  } cases[] = {
      {"a folder of that name", Root, ERROR_ALREADY_EXISTS},
      {"a file of that name", Root + "\\file", ERROR_ALREADY_EXISTS},
      {"no parent", Root + "\\missing\\vtr0123", ERROR_PATH_NOT_FOUND},
  };
  const TFileHandle file(CreateFileA((Root + "\\file").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE handle = nullptr;
    EXPECT_EQ(CreateHeldFolder(c.path.c_str(), &Security.Descriptor, handle), c.error);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
  }
}

}  // namespace
}  // namespace vantro::stub
