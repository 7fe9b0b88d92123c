// The folder `vantroit extract` writes into, as the system reaches it. Every path is relative to
// the folder (UTF-8, '/' between levels, "" for the folder itself), and no call follows a link
// below it: a symbolic link, a junction or any other reparse point where a folder or file of the
// extraction would go is refused, never written through. The folder's own path is the caller's
// and is taken as it is.
//
// The system's target (OpenExtractTarget) reaches every level from an open handle of the level
// above it (POSIX: openat and O_NOFOLLOW) or holds every folder on the way open so that it
// cannot be replaced meanwhile (Windows: no FILE_SHARE_DELETE), so a link planted after a check
// is refused as well. Tests put a target of their own in front of it to reach failures the system
// will not produce on demand.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vantroit {

enum class TTargetEntry { Missing, Folder, File, Link, Other };

// A file that CreateNew made; Close must succeed before its content counts as written.
class TTargetFile {
 public:
  virtual ~TTargetFile() = default;
  virtual void Write(const char* data, size_t count) = 0;
  virtual void Close() = 0;
};

class TExtractTarget {
 public:
  virtual ~TExtractTarget() = default;

  // The full path of relative, for messages.
  virtual std::string Shown(const std::string& relative) const = 0;
  // What lies at relative, the entry itself (a link is Link whatever it points to); Missing when
  // a level on the way is missing or is no real folder.
  virtual TTargetEntry EntryAt(const std::string& relative) = 0;
  // Makes the folder relative, whose parent is a real folder; "" makes the target folder and
  // every missing level above it. Returns false when a real folder was there already; raises
  // vantro::Exception when anything else is in the way or the folder cannot be made.
  virtual bool MakeFolder(const std::string& relative) = 0;
  // Creates a new, empty file; anything already there (a link included, dangling or not) makes
  // it fail with vantro::Exception, and nothing there is opened or changed.
  virtual std::unique_ptr<TTargetFile> CreateNew(const std::string& relative) = 0;
  // Renames a file within the target; raises vantro::Exception when anything is at `to`.
  virtual void Rename(const std::string& from, const std::string& to) = 0;
  // Removes a file (a link itself, never what it points to) or an empty folder; "" removes the
  // levels that MakeFolder("") made. Raise vantro::Exception on failure.
  virtual void RemoveFile(const std::string& relative) = 0;
  virtual void RemoveFolder(const std::string& relative) = 0;
};

std::unique_ptr<TExtractTarget> OpenExtractTarget(const std::string& folder);

}  // namespace vantroit
