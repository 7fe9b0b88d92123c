// The facts the run's file decisions ask of an existing file, from the file itself: its
// attributes, last write time and version resource.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "install/FileDecision.h"
#include "install/win32/ContentReadAhead.h"

namespace vantro {

class TWin32ExistingFiles final : public TExistingFiles {
 public:
  // From one listing of its folder, read at the first question about the folder: the system
  // looks for a missing name under every case, reading the folder each time, and the listing
  // gives the size and kind of each file that is there without a question per file. Only for a
  // plain name (printable ASCII, no "~" of a short name, no device name, no trailing dot or
  // blank) in a folder of plain names, and not for a file the run has written; any other is
  // asked of the system by its attributes, which it reads without opening the file.
  TPathFacts PathFacts(const std::string& path) override;
  void Written(const std::string& path) override;
  bool FileExists(const std::string& path) override;
  // The last write time in local time as a packed DOS date-time; -1 for a missing file, a
  // folder, or a time the DOS form cannot hold (before 1980).
  int32_t FileAge(const std::string& path) override;
  std::optional<TFileVersion> FileVersion(const std::string& path) override;
  // Reading only, letting others read and write. Safe from any thread.
  std::unique_ptr<TByteSource> OpenRead(const std::string& path) override;

  // Of the files that the run is about to compare with the package's copies, given in the order
  // it will ask, the ones whose identity check a reading ahead (install/win32/ContentReadAhead.h)
  // gives as reading then would: those whose directory entry shows a file of the size given. A
  // reading ahead can only give what reading then would give when nothing writes the file before
  // it is asked for: so only when every path is a plain one (see PathFacts, which could not tell
  // two others apart) and for none given twice, since the run writes a file only just after
  // asking about it. None for a first installation.
  std::vector<TContentReadAhead::TFile> SafeToReadAhead(
      const std::vector<TContentReadAhead::TFile>& files);

 private:
  struct TListing {
    bool Usable = false;
    // By the name in upper case: the facts the listing gave, none for a file the run has
    // written since (the system answers for it).
    std::map<std::string, std::optional<TPathFacts>> Names;
  };
  TListing& Listing(const std::string& folder);
  // By the folder part of the paths asked, in upper case: one folder's spellings in other
  // letter cases share one listing, so a file written through one is known through the others.
  std::map<std::string, TListing> Listings;
};

}  // namespace vantro
