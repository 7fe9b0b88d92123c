// The earlier installation's traces on the machine: the builder key's value, the files, the log.
#pragma once

#include "model/EarlierInstallation.h"

namespace vantro {

class TWin32EarlierInstallationSystem final : public TEarlierInstallationSystem {
 public:
  // The key is opened for full access, as the run writes the same value again.
  std::optional<std::string> LogPathValue(const std::string& productName) const override;
  bool FileExists(const std::string& path) const override;
  // A failure to open raises EInOutError with the system's code and the path in its message; a
  // failure while reading keeps the text read before it.
  std::string ReadLog(const std::string& path) const override;
  std::optional<std::string> LogDigestValue(const std::string& productName) const override;
};

}  // namespace vantro
