// The extraction target on POSIX systems: every level below the target folder is opened with
// openat from the level above, with O_NOFOLLOW, so a link anywhere below the folder ends the
// call instead of leading elsewhere, however late it was planted.
#include "vantroit/writer/ExtractTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "shared/Exceptions.h"

namespace vantroit {

namespace {

class TFd {
 public:
  TFd() = default;
  explicit TFd(int fd) : Fd(fd) {}
  TFd(TFd&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}
  TFd& operator=(TFd&& other) noexcept {
    if (this != &other) {
      Reset();
      Fd = std::exchange(other.Fd, -1);
    }
    return *this;
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Reset(); }

  int Get() const { return Fd; }
  explicit operator bool() const { return Fd >= 0; }
  // Closes the descriptor; false (errno set) when close reports an error.
  bool Reset() {
    const int fd = std::exchange(Fd, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int Fd = -1;
};

// What an errno means where the extraction meets it.
std::string Reason(int error) {
  switch (error) {
    case ELOOP:
      return "a symbolic link is in the way";
    case ENOTDIR:
      return "a file is in the way";
    case EEXIST:
    case ENOTEMPTY:
      return "something is already there";
    default:
      return std::strerror(error);
  }
}

TTargetEntry EntryOf(const struct stat& status) {
  if (S_ISLNK(status.st_mode)) return TTargetEntry::Link;
  if (S_ISDIR(status.st_mode)) return TTargetEntry::Folder;
  if (S_ISREG(status.st_mode)) return TTargetEntry::File;
  return TTargetEntry::Other;
}

class TPosixFile final : public TTargetFile {
 public:
  TPosixFile(TFd fd, std::string shown) : Fd(std::move(fd)), Shown(std::move(shown)) {}

  void Write(const char* data, size_t count) override {
    while (count > 0) {
      const ssize_t done = ::write(Fd.Get(), data, count);
      if (done < 0 && errno == EINTR) continue;
      if (done <= 0) Fail();
      data += done;
      count -= size_t(done);
    }
  }
  void Close() override {
    if (!Fd.Reset()) Fail();
  }

 private:
  [[noreturn]] void Fail() const {
    throw vantro::Exception(Shown + ": cannot write the file (" + std::strerror(errno) + ")");
  }

  TFd Fd;
  std::string Shown;
};

class TPosixTarget final : public TExtractTarget {
 public:
  explicit TPosixTarget(std::string folder) : Folder(std::move(folder)) {}

  std::string Shown(const std::string& relative) const override {
    return relative.empty() ? Folder : (std::filesystem::path(Folder) / relative).string();
  }

  TTargetEntry EntryAt(const std::string& relative) override {
    if (relative.empty()) {
      struct stat status {};
      if (::stat(Folder.c_str(), &status) != 0) {
        if (errno == ENOENT) return TTargetEntry::Missing;
        Fail(relative, "cannot look at the folder", errno);
      }
      return EntryOf(status);
    }
    std::string leaf;
    const TFd parent = OpenParent(relative, leaf, false);
    if (!parent) return TTargetEntry::Missing;
    struct stat status {};
    if (::fstatat(parent.Get(), leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return TTargetEntry::Missing;
      Fail(relative, "cannot look at it", errno);
    }
    return EntryOf(status);
  }

  bool MakeFolder(const std::string& relative) override {
    if (relative.empty()) return MakeTargetFolder();
    std::string leaf;
    const TFd parent = OpenParent(relative, leaf, true);
    if (::mkdirat(parent.Get(), leaf.c_str(), 0777) == 0) return true;
    const int error = errno;
    struct stat status {};
    if (error == EEXIST &&
        ::fstatat(parent.Get(), leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      if (S_ISDIR(status.st_mode)) return false;
      Fail(relative, "cannot make the folder", S_ISLNK(status.st_mode) ? ELOOP : ENOTDIR);
    }
    Fail(relative, "cannot make the folder", error);
  }

  std::unique_ptr<TTargetFile> CreateNew(const std::string& relative) override {
    std::string leaf;
    const TFd parent = OpenParent(relative, leaf, true);
    // O_EXCL: an entry already there, a link above all, is never opened.
    TFd fd(::openat(parent.Get(), leaf.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) Fail(relative, "cannot create the file", errno);
    return std::make_unique<TPosixFile>(std::move(fd), Shown(relative));
  }

  void Rename(const std::string& from, const std::string& to) override {
    std::string fromLeaf, toLeaf;
    const TFd fromParent = OpenParent(from, fromLeaf, true);
    const TFd toParent = OpenParent(to, toLeaf, true);
    if (::renameat2(fromParent.Get(), fromLeaf.c_str(), toParent.Get(), toLeaf.c_str(),
                    RENAME_NOREPLACE) == 0)
      return;
    // A file system without RENAME_NOREPLACE: a hard link never replaces either.
    if (errno != EINVAL && errno != ENOSYS)
      Fail(to, "cannot rename " + Shown(from) + " to it", errno);
    if (::linkat(fromParent.Get(), fromLeaf.c_str(), toParent.Get(), toLeaf.c_str(), 0) != 0)
      Fail(to, "cannot rename " + Shown(from) + " to it", errno);
    if (::unlinkat(fromParent.Get(), fromLeaf.c_str(), 0) != 0) {
      const int error = errno;
      ::unlinkat(toParent.Get(), toLeaf.c_str(), 0);
      Fail(to, "cannot rename " + Shown(from) + " to it", error);
    }
  }

  void RemoveFile(const std::string& relative) override {
    std::string leaf;
    const TFd parent = OpenParent(relative, leaf, true);
    if (::unlinkat(parent.Get(), leaf.c_str(), 0) != 0)
      Fail(relative, "cannot remove the file", errno);
  }

  void RemoveFolder(const std::string& relative) override {
    if (relative.empty()) {
      Root.Reset();
      while (!MadeLevels.empty()) {
        if (::rmdir(MadeLevels.back().c_str()) != 0)
          throw vantro::Exception(MadeLevels.back() + ": cannot remove the folder (" +
                                  std::strerror(errno) + ")");
        MadeLevels.pop_back();
      }
      return;
    }
    std::string leaf;
    const TFd parent = OpenParent(relative, leaf, true);
    if (::unlinkat(parent.Get(), leaf.c_str(), AT_REMOVEDIR) != 0)
      Fail(relative, "cannot remove the folder", errno);
  }

 private:
  [[noreturn]] void Fail(const std::string& relative, const std::string& what, int error) const {
    throw vantro::Exception(Shown(relative) + ": " + what + " (" + Reason(error) + ")");
  }

  // The target folder itself, opened once it is there (following links: its path is the
  // caller's); an empty descriptor while it is missing.
  int RootFd() {
    if (!Root) {
      Root = TFd(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (!Root && errno != ENOENT) Fail("", "cannot open the folder", errno);
    }
    return Root.Get();
  }

  bool MakeTargetFolder() {
    if (RootFd() >= 0) return false;
    // Each missing level, outermost first, so that a failure can remove just those.
    std::filesystem::path level;
    for (const std::filesystem::path& part : std::filesystem::path(Folder)) {
      level /= part;
      if (::mkdir(level.c_str(), 0777) == 0) MadeLevels.push_back(level.string());
    }
    if (RootFd() < 0) Fail("", "cannot make the folder", ENOENT);
    return true;
  }

  // The open folder that holds relative's last level (its name goes to leaf), each level
  // reached without following a link. With raise false, an empty descriptor when a level is
  // missing or no real folder; with raise true, an error that names the level.
  TFd OpenParent(const std::string& relative, std::string& leaf, bool raise) {
    const int root = RootFd();
    if (root < 0) {
      if (raise) Fail("", "cannot open the folder", ENOENT);
      return TFd();
    }
    TFd current(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current) Fail("", "cannot open the folder", errno);
    size_t start = 0;
    for (size_t slash; (slash = relative.find('/', start)) != std::string::npos;
         start = slash + 1) {
      const std::string level = relative.substr(start, slash - start);
      TFd next(
          ::openat(current.Get(), level.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next) {
        if (raise) Fail(relative.substr(0, slash), "cannot open the folder", errno);
        return TFd();
      }
      current = std::move(next);
    }
    leaf = relative.substr(start);
    return current;
  }

  std::string Folder;
  TFd Root;
  std::vector<std::string> MadeLevels;  // of the target folder, outermost first
};

}  // namespace

std::unique_ptr<TExtractTarget> OpenExtractTarget(const std::string& folder) {
  return std::make_unique<TPosixTarget>(folder);
}

}  // namespace vantroit
