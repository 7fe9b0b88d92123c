// A tree view of the computer's drives and their folders. A folder's subfolders are read only
// when it is opened (or a path through it is selected); until then a folder shows an expand
// button only when probing found a listed subfolder in it (fixed, network and RAM drives are
// probed; other drives always show one until opened). Pictures and drive names come from the
// shell's small-icon image list, which is the system's: shared, never destroyed here. Drives are
// filtered by type, folders by their attributes, and nothing below a recycle bin is listed
// unless asked for. Media changes and drives that come and go are followed through the form's
// device-change notices; files dropped from the shell are reported per folder.
//
// A form sets the properties it wants and then calls Loaded(), as it would after reading the
// control from its description: the drives are read then (with ReadOnStart) and
// InitialDirectory selected. Until then setters read nothing.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/DirTree.h"
#include "ui/ComCtrls.h"

namespace vantro {

// One entry found while a folder is enumerated, by the file system or by OnFindDir.
struct TDirRec {
  uint32_t Attr = 0;
  std::string Name;
  // The search handle, closed when the enumeration ends (a handler of OnFindDir may set one).
  HANDLE FindHandle = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA FindData{};
  // Set to the folder's own Data before each OnFindDir call; the handler may set it for the
  // entry found. The file system sets it to null.
  void* Data = nullptr;
};

using TAddFileEvent =
    std::function<void(ui::TObject& sender, const std::string& fileName, bool& doAdd)>;
// Replaces the file system's enumeration of path (upper case, with its backslash): first is
// true for the first call; result 0 means rec holds an entry, anything else ends the listing.
using TFindDirEvent = std::function<void(ui::TObject& sender, const std::string& path, TDirRec& rec,
                                         int& result, bool first)>;
using TTVExpandedEvent = std::function<void(ui::TObject& sender, ui::TTreeNode& node)>;
using TDropFilesEvent =
    std::function<void(ui::TObject& sender, int x, int y, const std::string& dropDir,
                       const std::vector<std::string>& dropFiles, ui::TShiftState shift)>;

class TDirTree : public ui::TTreeView {
 public:
  explicit TDirTree(ui::TForm& form, int id = 0);
  ~TDirTree() override;

  // Read the drives when the window is made (at Loaded, and after a recreation).
  bool ReadOnStart = true;
  // Give every drive a placeholder instead of probing fixed drives for folders.
  bool FastLoad = false;

  TDirTypes DirTypes() const { return FDirTypes; }
  void SetDirTypes(TDirTypes dirTypes);  // a change reloads
  bool GoBelowRecycleBin() const { return FGoBelowRecycleBin; }
  void SetGoBelowRecycleBin(bool goBelow);  // a change reloads
  TDriveTypes DriveTypes() const { return FDriveTypes; }
  void SetDriveTypes(TDriveTypes driveTypes);  // a change refreshes the drives
  // The folder Loaded selects (when it exists; else the current directory).
  const std::string& InitialDirectory() const { return FInitialDirectory; }
  void SetInitialDirectory(const std::string& path) { FInitialDirectory = path; }
  bool ShowShareOverlay() const { return FShowShareOverlay; }
  void SetShowShareOverlay(bool show);
  bool AcceptDropFiles() const { return FAcceptDropFiles; }
  void SetAcceptDropFiles(bool accept);

  TAddFileEvent OnAddDir;
  TFindDirEvent OnFindDir;
  TTVExpandedEvent OnGetIcon;
  TTVExpandedEvent OnDeleteItem;  // after the node's entry was released
  TDropFilesEvent OnDropFiles;

  // The properties are set: reads the drives (with ReadOnStart) and selects InitialDirectory.
  void Loaded();

  // Opens the nodes along a path and selects its folder; a path that does not exist selects the
  // current directory's drive root, "" the current directory, "?" nothing. When a folder on the
  // way is not listed the selection stays where it was.
  void SelectPath(const std::string& path);
  // The selected folder's path (upper case, with its backslash), "?" when there is none.
  std::string SelectedPath() const;
  // The node of a path as listed now (exact upper-case path), reading nothing; nullptr if none.
  ui::TTreeNode* FindNode(const std::string& path) const;
  // Deletes every node and lists the drives anew.
  void ReadDrives();
  // Reads the drives again and selects what was selected (or the nearest that still is).
  void Reload();
  // Adds the drives that came and removes those that went; true when any did.
  bool RefreshDrives();

  // The entry of a node; nullptr for a placeholder.
  static TDirEntry* Entry(const ui::TTreeNode& node) {
    return static_cast<TDirEntry*>(node.Data());
  }
  const TLastPaths& LastPaths() const { return FLastPaths; }
  // Per drive letter: the serial number last read, -1 unreadable, 0 never read.
  int32_t VolumeSerials(char letter) const;
  uint32_t DriveMask() const { return FDriveMask; }
  const std::vector<std::string>& DroppedFiles() const { return FDroppedFiles; }
  int ClosedFolderIcon() const { return FClosedFolderIcon; }
  int OpenFolderIcon() const { return FOpenFolderIcon; }

 protected:
  void Change(ui::TTreeNode* node) override;
  bool CanExpand(ui::TTreeNode& node) override;
  void Click() override;
  void Deletion(ui::TTreeNode& node) override;
  void DestroyWnd() override;
  void CreateWnd() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Holds off the selection-change handling while the tree is rebuilt.
  class TChangeLock {
   public:
    explicit TChangeLock(TDirTree& tree) : FTree(tree) { ++FTree.FChangeLock; }
    ~TChangeLock() { --FTree.FChangeLock; }
    TChangeLock(const TChangeLock&) = delete;
    TChangeLock& operator=(const TChangeLock&) = delete;

   private:
    TDirTree& FTree;
  };

  bool Exists(const std::string& path) const;
  uint32_t AvailableDrives() const;
  std::string DriveCaption(char letter);
  int32_t VolumeSerial(char letter) const;
  bool AcceptDir(const std::string& path);
  // Lists the folders below a node that the filters accept, until found gives false.
  void Enumerate(ui::TTreeNode& node,
                 const std::function<bool(const std::string& name, void* data)>& found);
  ui::TTreeNode& AddDriveNode(char letter, void* data, ui::TTreeNode* before);
  ui::TTreeNode& AddFolderNode(ui::TTreeNode& parent, const std::string& name, void* data);
  void AttachEntry(ui::TTreeNode& node, std::unique_ptr<TDirEntry> entry);
  void SetIcons(ui::TTreeNode& node);
  int ShareOverlay(ui::TTreeNode& node);
  void UpdateShareOverlays(ui::TTreeNode* parent);
  void ReadChildren(ui::TTreeNode& node);
  void ProbeNode(ui::TTreeNode& node);
  void ProbeChildren(ui::TTreeNode& node);
  void ResetNode(ui::TTreeNode& node);
  void ResetDrive(char letter);
  void DeleteAllNodes();
  void CheckVolumes();
  ui::TTreeNode* DriveNode(char letter) const;
  void InstallOwnerHook();
  void RemoveOwnerHook();
  void DropFiles(HDROP drop);

  TDirTypes FDirTypes = dtNormal | dtAll;
  bool FGoBelowRecycleBin = false;
  TDriveTypes FDriveTypes = kAllDriveTypes;
  std::string FInitialDirectory;
  bool FShowShareOverlay = false;
  bool FAcceptDropFiles = false;
  bool FLoading = true;
  bool FDestroying = false;

  TLastPaths FLastPaths;
  std::array<int32_t, 26> FVolumeSerials{};
  uint32_t FDriveMask = 0;
  int FClosedFolderIcon = 0;
  int FOpenFolderIcon = 0;
  std::shared_ptr<TShellObjects> FDrivesFolder;
  int FChangeLock = 0;
  std::vector<std::string> FDroppedFiles;
  std::string FPendingPath;
  bool FHasPendingPath = false;
  int FOwnerHook = 0;
};

}  // namespace vantro
