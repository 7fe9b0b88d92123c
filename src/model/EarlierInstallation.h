// An earlier installation of the product: the builder's registry value named after the product
// gives its log's path, and the log (install/InstallLogReader.h reads it) gives what the main
// page says about it and what is carried forward: folder paths, component selections, the
// files the earlier installation left, its registry lines and its file types' earlier values.
//
// The log is taken in two stages, each on its own: the head (title and release date: the main
// page's lines) and the records (folders, components, then the three sections). A stage that
// meets a line it cannot use ends there without a message and keeps what it did; the reader's
// rules for a log cut short apply (a section cut by the end of the text drops its last line).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Catalog.h"
#include "model/Folders.h"
#include "model/InstallLogReader.h"
#include "model/RunState.h"
#include "package/UITexts.h"

namespace vantro {

// What the reader asks of the system. The Win32 side is model/win32/EarlierInstallationSystem.h.
class TEarlierInstallationSystem {
 public:
  virtual ~TEarlierInstallationSystem() = default;
  // The text (up to its first NUL, at most 255 bytes) of the builder key's (kBuilderKey,
  // shared/VantroTypes.h) value of this name;
  // nothing when the key does not open for full access or the value cannot be read.
  virtual std::optional<std::string> LogPathValue(const std::string& productName) const = 0;
  // An existing file, not a folder.
  virtual bool FileExists(const std::string& path) const = 0;
  // The log's whole text, or as much as could be read before a read failed. A log that cannot
  // be opened raises EInOutError naming its path.
  virtual std::string ReadLog(const std::string& path) const = 0;
  // The digest (SHA-256, hexadecimal) recorded for the product's log where only administrators
  // write (kLogDigestKey); none when there is none.
  virtual std::optional<std::string> LogDigestValue(const std::string& productName) const = 0;
};

// How this package's release date compares with the earlier installation's.
enum class TReleaseOrder { Newer, Same, Older };
enum class TEarlierDefaultButton { Install, Components, Exit };

// What the main page shows for an earlier installation: its lines, placed below each other from
// LabelIdentity's top - 7, the texts appended to two button hints, and the button that becomes
// the default and active control.
struct TPreviousInstallHead {
  std::vector<std::string> Labels;  // UI text 51 with the earlier title, then 52 and 53, 54 to
                                    // 56, or 57 and 58; fewer when a text could not be made
  TReleaseOrder Order = TReleaseOrder::Newer;
  bool Compared = false;           // Order, hints and button hold
  std::string InstallHintTail;     // " " + UI text 53, or empty
  std::string ComponentsHintTail;  // " " + UI text 56, or empty
  TEarlierDefaultButton DefaultButton = TEarlierDefaultButton::Install;

  bool Empty() const { return Labels.empty(); }
};

// The model the earlier installation changes. Components are the catalog's; their
// InstalledBefore and the file types' earlier values are the run state's. The caller runs
// UpdateComponentStates afterwards (the support DLL's selections come between).
struct TEarlierInstallationModel {
  std::string_view ProductName;
  int32_t ReleaseDate = 0;  // this package's, as a day number
  const TUITexts& Texts;
  TSpecialFolderList& SpecialFolders;
  TCatalog& Catalog;
  TRunState& RunState;
};

// Finds and takes over the earlier installation: sets or clears RunState.LogPath, fills
// RunState.ObsoleteFiles and RunState.RegistryLog as far as the log gets, and gives what the
// main page shows (empty when there is no earlier installation or its head is unusable). A log
// that exists but cannot be opened raises EInOutError naming it.
//
// The log lies where users may write: only a log whose text has the digest the run recorded
// (IsAuthenticText) is carried forward. Any other gives the main page its lines and nothing
// else: no folders, selections, obsolete files, registry lines or file types, and no LogPath, so
// that the run neither removes nor overwrites it.
TPreviousInstallHead ReadEarlierInstallation(const TEarlierInstallationSystem& system,
                                             TEarlierInstallationModel model);

// Whether text is the log whose digest was recorded (hexadecimal, any case).
bool IsAuthenticText(std::string_view text, const std::optional<std::string>& recordedDigest);

// The two stages over a log already read, for the caller above and the tests. Folders are
// taken only for entries the package or its support DLL defined, never for the system's nine.
TPreviousInstallHead TakeEarlierHead(const TInstallLogData& log, int32_t releaseDate,
                                     const TUITexts& texts);
void TakeEarlierRecords(const TInstallLogData& log, const TEarlierInstallationSystem& system,
                        TEarlierInstallationModel& model);

// A files-section line that may be removed as obsolete: what the uninstaller would remove
// (RefuseFilePath, model/RemovalRules.h). Anything else is left alone.
bool IsObsoleteFileCandidate(std::string_view path);

}  // namespace vantro
