// The authors' header compiled as C++ beside the engine's binding of the same routines: the
// declarations, the routine types and the sizes agree with what Setup calls and passes. The C
// side is SupportHeader.c.
#include <gtest/gtest.h>

#include <type_traits>

#include "model/win32/SupportDll.h"
#include "vantro-support.h"

extern "C" int VantroSupportSizesInC(void);

namespace vantro {
namespace {

static_assert(std::is_same_v<decltype(&AllowInstallation), TVantroAllowInstallation>);
static_assert(std::is_same_v<decltype(&GetSystemFolders), TVantroGetFolders>);
static_assert(std::is_same_v<decltype(&GetInstallFolders), TVantroGetFolders>);
static_assert(std::is_same_v<decltype(&GetComponentSelection), TVantroGetComponentSelection>);
static_assert(std::is_same_v<decltype(&InitIdentity), TVantroInitIdentity>);
static_assert(std::is_same_v<decltype(&LoadIdentity), TVantroIdentityRoutine>);
static_assert(std::is_same_v<decltype(&ValidIdentity), TVantroValidIdentity>);
static_assert(std::is_same_v<decltype(&SaveIdentity), TVantroIdentityRoutine>);
static_assert(std::is_same_v<decltype(&FinishVantroment), TVantroFinishVantroment>);
static_assert(VANTRO_FOLDER_BUFFER_SIZE == TSupportDll::kFolderBufferSize);
static_assert(VANTRO_IDENTITY_FIELD_SIZE == TIdentityBuffers::kFieldSize);

// The C compiler read the same sizes.
TEST(SupportHeader, CAndCxxSeeTheSizesSetupPasses) {
  EXPECT_EQ(VantroSupportSizesInC(),
            int(TSupportDll::kFolderBufferSize + TIdentityBuffers::kFieldSize));
}

}  // namespace
}  // namespace vantro
