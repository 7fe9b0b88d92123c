// The installation log's digest under HKEY_LOCAL_MACHINE (kLogDigestKey), where a standard user
// cannot write: recorded each time a run or a partial uninstall closes the log, checked before
// the uninstaller or an update acts on the log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantro {

// The recorded digest of the product's log; none when there is none or it cannot be read.
std::optional<std::string> ReadLogDigest(const std::string& productName);
// Records the digest (64 hexadecimal digits); false when it could not be written.
bool WriteLogDigest(const std::string& productName, const std::string& digest);
// Removes the product's digest, and the key once it holds no other; false when a digest is
// still there.
bool DeleteLogDigest(const std::string& productName);

// Whether text is the log the product's installation last wrote: its digest is recorded and
// equals the text's.
bool IsAuthenticLog(const std::string& productName, std::string_view text);

}  // namespace vantro
