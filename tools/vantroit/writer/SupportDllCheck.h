// The check of a project's support DLL before it goes into a package. Setup is a 32-bit program
// and looks the DLL's routines up by their plain names, so a DLL it cannot load is refused, and
// exports it would not find are warned about.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/Exceptions.h"

namespace vantroit {

// A file that Setup could not load as a support DLL; the message says why.
class ESupportDllError : public vantro::Exception {
 public:
  using vantro::Exception::Exception;
};

// Refuses (ESupportDllError) what is no 32-bit x86 DLL; gives a warning for each routine that is
// exported only under a decorated name (_AllowInstallation@4, AllowInstallation@4) and one when
// one to three of the four identity routines are exported.
std::vector<std::string> CheckSupportDll(std::string_view bytes);

}  // namespace vantroit
