/* The authors' header (include/vantro-support.h) compiled as C11, pedantic: each declaration has
   the type of the routine pointer the header gives for it. The C++ side is SupportHeaderTest.cpp.
 */
#include "vantro-support.h"

#define SAME_TYPE(routine, type) _Static_assert(_Generic(&routine, type : 1, default : 0), #routine)

SAME_TYPE(AllowInstallation, TVantroAllowInstallation);
SAME_TYPE(GetSystemFolders, TVantroGetFolders);
SAME_TYPE(GetInstallFolders, TVantroGetFolders);
SAME_TYPE(GetComponentSelection, TVantroGetComponentSelection);
SAME_TYPE(InitIdentity, TVantroInitIdentity);
SAME_TYPE(LoadIdentity, TVantroIdentityRoutine);
SAME_TYPE(ValidIdentity, TVantroValidIdentity);
SAME_TYPE(SaveIdentity, TVantroIdentityRoutine);
SAME_TYPE(FinishVantroment, TVantroFinishVantroment);

/* The sizes as C sees them, for the C++ side to compare. */
int VantroSupportSizesInC(void) { return VANTRO_FOLDER_BUFFER_SIZE + VANTRO_IDENTITY_FIELD_SIZE; }
