// The files phase's writing: each file of the copy list put in place as PlanFile
// (install/FilePlan.h) says from the facts gathered here (a stored file streamed from the package,
// an extracted support file copied), its folders made, and the work that goes on beside the run,
// each kind on a work queue of its own (shared/win32/WorkQueue.h):
//   closing    a file written under its own name, or under the "vtr" name that replaces the target
//              at the restart, is dated and closed while the next ones are written: a close is a
//              trip to the system as long as the create (under Wine a wineserver request);
//   reading    the identity checks of the files already there, read ahead of the decisions about
//              them (a second installation compares every file);
//   inflating  a large stored file's pieces, inflated while the ones before are written, where
//              reading the package can never ask for a volume (which would be a question from
//              that thread).
// A path is settled before it is looked at: every question asked through Files() and every write
// settles its path first, so a file the run wrote (the same target twice) is looked into only
// once it is closed. When the writer goes, every file it wrote is closed and no file stays open for
// a reading ahead, also when the phase ends early.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "install/FileDecision.h"
#include "install/FilePlan.h"
#include "install/win32/ContentReadAhead.h"
#include "install/win32/ExistingFiles.h"
#include "package/PackageFile.h"
#include "package/UITexts.h"
#include "package/win32/Extraction.h"
#include "shared/win32/Handles.h"
#include "shared/win32/WorkQueue.h"

namespace vantro {

// Told the number of bytes of each piece written to a stored file's target.
using TProgressEvent = std::function<void(int32_t bytes)>;

class TFileWriter {
 public:
  // Everything given must outlive the writer. winInitPath: the system folders' WinInitPath, the
  // one the setup holds (empty before they are known).
  TFileWriter(TPackageReader& package, TExtractor& extraction, TWin32ExistingFiles& files,
              const TUITexts& texts, std::string winInitPath);
  ~TFileWriter();
  TFileWriter(const TFileWriter&) = delete;
  TFileWriter& operator=(const TFileWriter&) = delete;

  // The existing files as the run may look at them while the writer works: each question
  // settles its path first, and the identity checks come from the reading ahead where it holds
  // them.
  TExistingFiles& Files() { return SettledFiles; }

  // Begins reading ahead the files the run is about to compare with the package's copies, in the
  // order it will ask (those of them that TWin32ExistingFiles::SafeToReadAhead allows).
  void ReadAhead(const std::vector<TContentReadAhead::TFile>& files);

  // Returns once nothing the writer has done at path is still going on: every file it wrote there
  // is closed, with its date set.
  void Settle(const std::string& path);

  // One file of the copy list.
  struct TFile {
    std::string Target;
    uint16_t Number = 0;  // its file number
    int32_t Offset = -1;  // in the package; -1 for a support file, copied from its extracted copy
    std::optional<uint32_t> Date;  // a packed DOS date-time (local time) the file written gets
    // The folder's listing showed nothing at the target before the decision: the system is not
    // asked again (which costs a search of the folder for a name that is not there).
    bool ListedMissing = false;
  };
  struct TPlaced {
    TFileStep Step = TFileStep::Skip;  // the last step taken
    // Where the data went: the target, or a "vtr" file beside it that replaces it at the restart;
    // empty for a file skipped.
    std::string Written;
  };
  // Puts the file in place as the plan for the decision and the facts gathered here says: when it
  // is not skipped, makes its folder (ForceFolders, once per folder), then streams it from the
  // package (SeekPackage to its offset) or copies its extracted copy; a copy moves no gauge. A
  // failure raises: UI text 74 for the folder, those of ExtractStoredFile, or for a copy UI text
  // 73 for a folder in the way and the input/output error of the copy at the restart. A file
  // that fails leaves no "vtr" file behind and nothing scheduled for the restart.
  TPlaced InstallFile(const TFile& file, const TCopyDecision& decision,
                      const TProgressEvent& progress);

  // With the package positioned at a stored file (SeekPackage), streams it to target and gives
  // the path actually written: target, or, when target cannot be replaced (a file in use), a
  // "vtr" file beside it that replaces target at the next restart. A file already at target is
  // replaced only once the new one is whole: until then it stays. Each piece written is reported
  // to progress. A folder named target raises UI text 73. A failure to read or inflate raises UI
  // text 72 (file name, PublisherLine) + "\r\r" + UI text 70; a failure to write or report raises
  // UI text 73 (target) + "\r\r" + UI text 70. A partly written file is deleted. With a fileDate,
  // the file written gets it as its last write time before it is closed; a failure to set it is
  // not reported. The file may still be open when this returns: Settle the path written before
  // opening it. listedMissing: as in TFile.
  std::string ExtractStoredFile(const std::string& target, const TProgressEvent& progress = {},
                                std::optional<uint32_t> fileDate = std::nullopt,
                                bool listedMissing = false);

 private:
  class TSettledFiles final : public TExistingFiles {
   public:
    explicit TSettledFiles(TFileWriter& writer) : Writer(writer) {}
    TPathFacts PathFacts(const std::string& path) override;
    void Written(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    int32_t FileAge(const std::string& path) override;
    std::optional<TFileVersion> FileVersion(const std::string& path) override;
    std::unique_ptr<TByteSource> OpenRead(const std::string& path) override;
    TContentCheck CheckContent(const std::string& path, uint32_t size) override;

   private:
    TFileWriter& Writer;
  };

  // What is at target: the system is asked unless listedMissing.
  static TTargetKind TargetKind(const std::string& target, bool listedMissing);
  void MakeFolders(const std::string& folder);
  TPlaced Stream(const std::string& target, TFileFacts facts, const TProgressEvent& progress,
                 std::optional<uint32_t> date);
  TPlaced Copy(const std::string& source, const std::string& target, TFileFacts facts,
               std::optional<uint32_t> date);
  // Writes the stored file's bytes into file, at path for target; a failure deletes the file.
  void Pour(TFileHandle& file, const std::string& path, const std::string& target,
            const TExtractor::TStoredFile& stored, const TProgressEvent& progress);
  // Hands the written file over to be dated and closed on the closing queue.
  void CloseLater(const std::string& path, TFileHandle file, std::optional<uint32_t> date);

  TPackageReader& Package;
  TExtractor& Extraction;
  TWin32ExistingFiles& Existing;
  const TUITexts& Texts;
  const std::string WinInitPath;
  TSettledFiles SettledFiles{*this};
  // Every folder made for a file so far (as ForceFolders was given it): making a folder again
  // costs a trip to the system for every level of its path, and a new folder below one of them
  // is made from there.
  std::unordered_set<std::string> MadeFolders;
  // A stored file's pieces as they go to its target, kept from one file to the next: under Wine a
  // fresh 64 KB block costs as much as writing a small file's data.
  std::vector<char> Piece;
  // The inflating ahead's runs of pieces, made for the first large file.
  std::vector<char> AheadRuns;

  std::unique_ptr<TContentReadAhead> Ahead;
  std::unordered_map<std::string, size_t> AheadIndex;  // by path as given
  size_t AheadNext = 0;                                // the first index not taken or passed
  TWorkQueue Inflating;
  TWorkQueue Closing;  // when it goes, every file handed to it is closed
};

}  // namespace vantro
