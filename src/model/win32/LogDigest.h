// The installation log's digest under HKEY_LOCAL_MACHINE (kLogDigestKey), where a standard user
// cannot write: recorded each time a run or a partial uninstall closes the log, checked before
// the uninstaller or an update acts on the log.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace vantro {

// The value holds the log's digest, and after a blank that of the program the log command
// starts (the head's line 12) as the run installed it, when there is one.

// The recorded digest of the product's log; none when there is none or it cannot be read.
std::optional<std::string> ReadLogDigest(const std::string& productName);
// The recorded digest of the log command's program; none when none was recorded.
std::optional<std::string> ReadCommandDigest(const std::string& productName);
// Records the digests (64 hexadecimal digits each; commandDigest empty when there is no log
// command); false when they could not be written.
bool WriteLogDigest(const std::string& productName, const std::string& digest,
                    const std::string& commandDigest = {});
// Removes the product's digest, and the key once it holds no other; false when a digest is
// still there.
bool DeleteLogDigest(const std::string& productName);

// Whether text is the log the product's installation last wrote: its digest is recorded and
// equals the text's.
bool IsAuthenticLog(const std::string& productName, std::string_view text);

// The digest of a file's bytes, read through the handle from its start (or by path); none when
// it cannot be read.
std::optional<std::string> FileDigest(HANDLE file);
std::optional<std::string> FileDigest(const std::string& path);

}  // namespace vantro
