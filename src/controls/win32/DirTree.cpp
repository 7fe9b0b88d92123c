#include "controls/win32/DirTree.h"

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <utility>

#include "shared/AnsiText.h"
#include "shared/win32/ComObjects.h"
#include "shared/win32/Handles.h"
#include "ui/Forms.h"

namespace vantro {

// An item identifier list the shell allocated, freed with the shell's allocator.
struct TItemIdListFree {
  void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};
using TItemIdList = std::unique_ptr<ITEMIDLIST, TItemIdListFree>;

struct TShellObjects {
  TComInterface<IShellFolder> Folder;
  TItemIdList ItemIdList;  // relative to the folder that parsed it
};

namespace {

// Switches off the system's "no disk in drive" boxes for its lifetime: a tree that looks at an
// empty drive shows nothing there, it does not ask the user.
class TQuietErrors {
 public:
  TQuietErrors() : FPrevious(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~TQuietErrors() { SetErrorMode(FPrevious); }
  TQuietErrors(const TQuietErrors&) = delete;
  TQuietErrors& operator=(const TQuietErrors&) = delete;

 private:
  UINT FPrevious;
};

// Drawing off between BeginUpdate and EndUpdate, also when an error leaves early.
class TUpdating {
 public:
  explicit TUpdating(ui::TTreeView& tree) : FTree(tree) { FTree.BeginUpdate(); }
  ~TUpdating() { FTree.EndUpdate(); }
  TUpdating(const TUpdating&) = delete;
  TUpdating& operator=(const TUpdating&) = delete;

 private:
  ui::TTreeView& FTree;
};

std::string CurrentDirectory() {
  std::string path(MAX_PATH, '\0');
  DWORD length = GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data());
  if (length >= path.size()) {
    path.resize(length);
    length = GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data());
  }
  path.resize(length < path.size() ? length : 0);
  return path;
}

std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(static_cast<size_t>(length) - 1);
  return wide;
}

struct TShellInfo {
  int Icon = 0;
  std::string DisplayName;
  HIMAGELIST Images = nullptr;  // the system's small-icon list: never destroyed
};

// The shell's small icon (and, with SHGFI_DISPLAYNAME, name) of a file, folder or drive root.
TShellInfo ShellInfo(const std::string& path, UINT flags = 0) {
  // A folder's own name has no backslash at its end; a drive root keeps its one.
  const std::string name = LevelCount(path) > 1 ? RemoveBackslash(path) : path;
  SHFILEINFOA info{};
  TShellInfo result;
  result.Images = reinterpret_cast<HIMAGELIST>(SHGetFileInfoA(
      name.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags));
  if (result.Images) {
    result.Icon = info.iIcon;
    result.DisplayName = info.szDisplayName;
  }
  return result;
}

unsigned DriveTypeOf(char letter) { return GetDriveTypeA(DriveRoot(letter).c_str()); }

// The overlay the system image list shows for a shared folder: its first.
constexpr int kShareOverlayImage = 1;

}  // namespace

TDirTree::TDirTree(ui::TForm& form, int id)
    : ui::TTreeView(form, id),
      FInitialDirectory(CurrentDirectory()),
      FLastPaths(CurrentDirectory()) {
  SetHideSelection(false);
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const TShellInfo closed = ShellInfo(windows);
  FClosedFolderIcon = closed.Icon;
  FOpenFolderIcon = ShellInfo(windows, SHGFI_OPENICON).Icon;
  SetImagesHandle(closed.Images);
}

TDirTree::~TDirTree() {
  FDestroying = true;
  RemoveOwnerHook();
  if (Handle()) DragAcceptFiles(Handle(), FALSE);
  // Here, while Deletion still reaches this class: every entry is released.
  Clear();
}

void TDirTree::SetDirTypes(TDirTypes dirTypes) {
  if (dirTypes == FDirTypes) return;
  FDirTypes = dirTypes;
  if (!FLoading) Reload();
}

void TDirTree::SetGoBelowRecycleBin(bool goBelow) {
  if (goBelow == FGoBelowRecycleBin) return;
  FGoBelowRecycleBin = goBelow;
  if (!FLoading) Reload();
}

void TDirTree::SetDriveTypes(TDriveTypes driveTypes) {
  if (driveTypes == FDriveTypes) return;
  FDriveTypes = driveTypes;
  if (!FLoading) RefreshDrives();
}

void TDirTree::SetShowShareOverlay(bool show) {
  if (show == FShowShareOverlay) return;
  FShowShareOverlay = show;
  UpdateShareOverlays(nullptr);
}

void TDirTree::SetAcceptDropFiles(bool accept) {
  FAcceptDropFiles = accept;
  if (Handle() && !FLoading) DragAcceptFiles(Handle(), accept);
}

int32_t TDirTree::VolumeSerials(char letter) const {
  const char drive = DriveLetter(std::string(1, letter) + ":");
  return drive ? FVolumeSerials[static_cast<size_t>(drive - 'A')] : 0;
}

void TDirTree::Loaded() {
  if (!FLoading) return;
  FLoading = false;
  CreateWnd();
  SelectPath(Exists(FInitialDirectory) ? FInitialDirectory : CurrentDirectory());
}

// ---- the window's life

void TDirTree::CreateWnd() {
  if (FLoading) return;
  InstallOwnerHook();
  if (ReadOnStart) ReadDrives();
  if (FHasPendingPath) {
    FHasPendingPath = false;
    SelectPath(FPendingPath);
  }
  DragAcceptFiles(Handle(), FAcceptDropFiles);
}

void TDirTree::DestroyWnd() {
  DragAcceptFiles(Handle(), FALSE);
  FPendingPath = SelectedPath();
  FHasPendingPath = true;
  DeleteAllNodes();
  RemoveOwnerHook();
}

void TDirTree::InstallOwnerHook() {
  if (FOwnerHook) return;
  FOwnerHook = Form().AddWindowHook([this](UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != WM_DEVICECHANGE) return false;
    result = 0;
    {
      TChangeLock lock(*this);
      if (!RefreshDrives()) CheckVolumes();
    }
    Change(Selected());
    return true;
  });
}

void TDirTree::RemoveOwnerHook() {
  if (FOwnerHook) Form().RemoveWindowHook(std::exchange(FOwnerHook, 0));
}

// ---- what the system says

bool TDirTree::Exists(const std::string& path) const {
  TQuietErrors quiet;
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

uint32_t TDirTree::AvailableDrives() const {
  TQuietErrors quiet;
  return FilterDrives(GetLogicalDrives(), FDriveTypes, DriveTypeOf);
}

int32_t TDirTree::VolumeSerial(char letter) const {
  TQuietErrors quiet;
  DWORD serial = 0;
  if (!GetVolumeInformationA(DriveRoot(letter).c_str(), nullptr, 0, &serial, nullptr, nullptr,
                             nullptr, 0))
    return -1;
  return static_cast<int32_t>(serial);
}

std::string TDirTree::DriveCaption(char letter) {
  const std::string root = DriveRoot(letter);
  char label[MAX_PATH + 1] = {};
  DWORD serial = 0;
  bool readable = false;
  {
    TQuietErrors quiet;
    readable = GetVolumeInformationA(root.c_str(), label, sizeof label, &serial, nullptr, nullptr,
                                     nullptr, 0) != FALSE;
  }
  FVolumeSerials[static_cast<size_t>(letter - 'A')] = readable ? static_cast<int32_t>(serial) : -1;
  std::string caption = VolumeCaption(readable, label, letter);
  const unsigned type = DriveTypeOf(letter);
  if (type == DRIVE_REMOVABLE || type == DRIVE_REMOTE) {
    const std::string shellName = ShellInfo(root, SHGFI_DISPLAYNAME).DisplayName;
    if (!shellName.empty()) caption = shellName;
  }
  return caption;
}

bool TDirTree::AcceptDir(const std::string& path) {
  if (!FGoBelowRecycleBin && BelowRecycleBin(path)) return false;
  bool add = true;
  if (OnAddDir) OnAddDir(*this, path, add);
  return add;
}

// ---- nodes

ui::TTreeNode* TDirTree::DriveNode(char letter) const {
  for (ui::TTreeNode* node : TopLevelNodes())
    if (const TDirEntry* entry = Entry(*node); entry && DriveLetter(entry->Path) == letter)
      return node;
  return nullptr;
}

void TDirTree::AttachEntry(ui::TTreeNode& node, std::unique_ptr<TDirEntry> entry) {
  node.SetData(entry.release());
  SetIcons(node);
}

ui::TTreeNode& TDirTree::AddDriveNode(char letter, void* data, ui::TTreeNode* before) {
  const std::string root = DriveRoot(letter);
  std::string text;
  if (DriveTypeOf(letter) == DRIVE_REMOVABLE) {
    // Not read: that would spin the medium up, or ask for one.
    text = ShellInfo(root, SHGFI_DISPLAYNAME).DisplayName;
    if (text.empty()) text = VolumeCaption(false, "", letter);
  } else {
    text = DriveCaption(letter);
  }
  ui::TTreeNode& node = before ? Insert(*before, text) : AddChild(nullptr, text);
  AttachEntry(node, TDirEntry::ForPath(root, data));
  return node;
}

ui::TTreeNode& TDirTree::AddFolderNode(ui::TTreeNode& parent, const std::string& name, void* data) {
  const std::string path = Entry(parent)->Path + name + "\\";
  // The name as the file system reports it, in its own case.
  ui::TTreeNode& node = AddChild(&parent, name);
  AttachEntry(node, TDirEntry::ForPath(path, data));
  return node;
}

void TDirTree::SetIcons(ui::TTreeNode& node) {
  const TDirEntry* entry = Entry(node);
  if (!entry) return;
  const int image = ShellInfo(entry->Path).Icon;
  node.SetImageIndex(image);
  node.SetSelectedIndex(image == FClosedFolderIcon ? FOpenFolderIcon
                                                   : ShellInfo(entry->Path, SHGFI_OPENICON).Icon);
  if (OnGetIcon) OnGetIcon(*this, node);
  if (FShowShareOverlay) node.SetOverlayIndex(ShareOverlay(node) == 0 ? kShareOverlayImage : 0);
}

int TDirTree::ShareOverlay(ui::TTreeNode& node) {
  TDirEntry* entry = Entry(node);
  if (!entry) return -1;
  IShellFolder* parser = nullptr;
  std::wstring name;
  if (ui::TTreeNode* parent = node.Parent()) {
    const TDirEntry* parentEntry = Entry(*parent);
    if (!parentEntry || !parentEntry->Shell || !parentEntry->Shell->Folder) return -1;
    parser = parentEntry->Shell->Folder.Get();
    name = Wide(LastComponent(entry->Path));
  } else {
    if (!FDrivesFolder) {
      // The computer's drives, bound from the desktop once.
      auto drives = std::make_shared<TShellObjects>();
      TComInterface<IShellFolder> desktop;
      ITEMIDLIST* list = nullptr;
      if (FAILED(SHGetDesktopFolder(reinterpret_cast<IShellFolder**>(desktop.Receive()))) ||
          FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list)))
        return -1;
      drives->ItemIdList.reset(list);
      if (FAILED(desktop->BindToObject(list, nullptr, IID_IShellFolder, drives->Folder.Receive())))
        return -1;
      FDrivesFolder = std::move(drives);
    }
    parser = FDrivesFolder->Folder.Get();
    name = Wide(entry->Path);
  }
  ITEMIDLIST* item = nullptr;
  ULONG eaten = 0;
  if (name.empty() ||
      FAILED(parser->ParseDisplayName(nullptr, nullptr, name.data(), &eaten, &item, nullptr)))
    return -1;
  auto shell = std::make_shared<TShellObjects>();
  shell->ItemIdList.reset(item);
  parser->BindToObject(item, nullptr, IID_IShellFolder, shell->Folder.Receive());
  entry->Shell = std::move(shell);
  SFGAOF attributes = SFGAO_SHARE;
  LPCITEMIDLIST items[] = {item};
  if (FAILED(parser->GetAttributesOf(1, items, &attributes))) return -1;
  return (attributes & SFGAO_SHARE) ? 0 : -1;
}

void TDirTree::UpdateShareOverlays(ui::TTreeNode* parent) {
  for (ui::TTreeNode* node : parent ? parent->Children() : TopLevelNodes()) {
    const TDirEntry* entry = Entry(*node);
    if (!entry) continue;
    node->SetOverlayIndex(FShowShareOverlay && ShareOverlay(*node) == 0 ? kShareOverlayImage : 0);
    if (FShowShareOverlay && entry->Read) UpdateShareOverlays(node);
  }
}

void TDirTree::Deletion(ui::TTreeNode& node) {
  delete Entry(node);
  node.SetData(nullptr);
  if (OnDeleteItem) OnDeleteItem(*this, node);
}

void TDirTree::DeleteAllNodes() {
  {
    TChangeLock lock(*this);
    Clear();
  }
  if (FChangeLock == 0) Change(Selected());
}

// ---- reading folders

void TDirTree::Enumerate(ui::TTreeNode& node,
                         const std::function<bool(const std::string& name, void* data)>& found) {
  const TDirEntry* entry = Entry(node);
  if (!entry) return;
  const std::string path = entry->Path;
  void* const data = entry->Data;
  TQuietErrors quiet;
  TDirRec rec;
  rec.Data = data;
  // Whatever search handle the listing leaves in the record is closed with it.
  struct TCloser {
    TDirRec& Rec;
    ~TCloser() {
      if (Rec.FindHandle != INVALID_HANDLE_VALUE && Rec.FindHandle != nullptr)
        FindClose(Rec.FindHandle);
    }
  } closer{rec};
  const auto candidate = [&] {
    if (!(rec.Attr & kAttrDirectory) || rec.Name == "." || rec.Name == ".." || rec.Name.empty())
      return true;
    if (!AcceptDir(path + rec.Name + "\\") || !AcceptAttributes(rec.Attr, FDirTypes)) return true;
    return found(rec.Name, rec.Data);
  };
  if (OnFindDir) {
    int result = 0;
    OnFindDir(*this, path, rec, result, true);
    while (result == 0 && candidate()) {
      rec.Data = data;
      OnFindDir(*this, path, rec, result, false);
    }
    return;
  }
  rec.FindHandle = FindFirstFileA((path + "*.*").c_str(), &rec.FindData);
  for (bool more = rec.FindHandle != INVALID_HANDLE_VALUE; more;
       more = FindNextFileA(rec.FindHandle, &rec.FindData) != FALSE) {
    rec.Attr = rec.FindData.dwFileAttributes;
    rec.Name = rec.FindData.cFileName;
    rec.Data = nullptr;
    if (!candidate()) break;
  }
}

void TDirTree::ReadChildren(ui::TTreeNode& node) {
  TDirEntry* entry = Entry(node);
  if (!entry || entry->Read) return;
  node.DeleteChildren();
  entry->Read = true;
  std::vector<std::pair<std::string, void*>> folders;
  Enumerate(node, [&](const std::string& name, void* data) {
    folders.emplace_back(name, data);
    return true;
  });
  std::stable_sort(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
    return AnsiCompareText(a.first, b.first) < 0;
  });
  for (const auto& [name, data] : folders) AddFolderNode(node, name, data);
}

void TDirTree::ProbeNode(ui::TTreeNode& node) {
  const TDirEntry* entry = Entry(node);
  // A node that has its placeholder (or its folders) needs no other.
  if (!entry || entry->Read || node.FirstChild()) return;
  bool any = false;
  Enumerate(node, [&](const std::string&, void*) {
    any = true;
    return false;
  });
  if (any) AddChild(&node, "");
}

void TDirTree::ProbeChildren(ui::TTreeNode& node) {
  for (ui::TTreeNode* child : node.Children()) ProbeNode(*child);
}

void TDirTree::ResetNode(ui::TTreeNode& node) {
  TDirEntry* entry = Entry(node);
  if (!entry) return;
  node.DeleteChildren();
  entry->Read = false;
  ProbeNode(node);
}

void TDirTree::ResetDrive(char letter) {
  ui::TTreeNode* drive = DriveNode(letter);
  if (!drive) return;
  ResetNode(*drive);
  drive->SetText(DriveCaption(letter));
  if (FVolumeSerials[static_cast<size_t>(letter - 'A')] != -1 && !drive->FirstChild())
    AddChild(drive, "");
}

bool TDirTree::CanExpand(ui::TTreeNode& node) {
  {
    ui::THourGlass wait;
    ReadChildren(node);
    ProbeChildren(node);
  }
  return ui::TTreeView::CanExpand(node);
}

// ---- drives

void TDirTree::ReadDrives() {
  if (!Handle() || FLoading) return;
  {
    TChangeLock lock(*this);
    ui::THourGlass wait;
    TUpdating updating(*this);
    DeleteAllNodes();
    FDriveMask = AvailableDrives();
    for (int i = 0; i < 26; ++i) {
      if (!(FDriveMask & (1u << i))) continue;
      const char letter = static_cast<char>('A' + i);
      if (!AcceptDir(DriveRoot(letter))) continue;
      ui::TTreeNode& node = AddDriveNode(letter, nullptr, nullptr);
      const unsigned type = DriveTypeOf(letter);
      if (!FastLoad && (type == DRIVE_FIXED || type == DRIVE_REMOTE || type == DRIVE_RAMDISK))
        ProbeNode(node);
      else
        AddChild(&node, "");
    }
  }
  if (ui::TTreeNode* selected = Selected()) selected->MakeVisible();
}

bool TDirTree::RefreshDrives() {
  if (!Handle() || FLoading) return false;
  bool changed = false;
  {
    TChangeLock lock(*this);
    TUpdating updating(*this);
    const uint32_t mask = AvailableDrives();
    for (int i = 0; i < 26; ++i) {
      const uint32_t bit = 1u << i;
      const char letter = static_cast<char>('A' + i);
      if ((FDriveMask & bit) && !(mask & bit)) {
        if (ui::TTreeNode* node = DriveNode(letter)) {
          ResetNode(*node);
          node->Delete();
        }
        FVolumeSerials[static_cast<size_t>(i)] = 0;
        changed = true;
      } else if (!(FDriveMask & bit) && (mask & bit)) {
        const std::string root = DriveRoot(letter);
        changed = true;
        if (!AcceptDir(root)) continue;
        ui::TTreeNode* before = nullptr;
        for (ui::TTreeNode* node : TopLevelNodes())
          if (const TDirEntry* entry = Entry(*node);
              entry && AnsiCompareText(entry->Path, root) > 0) {
            before = node;
            break;
          }
        ui::TTreeNode& node = AddDriveNode(letter, nullptr, before);
        const unsigned type = DriveTypeOf(letter);
        if (FastLoad || type < DRIVE_FIXED || type == DRIVE_CDROM)
          AddChild(&node, "");
        else
          ProbeNode(node);
      }
    }
    FDriveMask = mask;
  }
  Repaint();
  if (changed) Change(Selected());
  return changed;
}

void TDirTree::CheckVolumes() {
  for (char letter = 'Z'; letter >= 'A'; --letter) {
    if (!DriveNode(letter)) continue;
    if (VolumeSerial(letter) != FVolumeSerials[static_cast<size_t>(letter - 'A')]) {
      ResetDrive(letter);
      return;
    }
  }
}

// ---- selection

void TDirTree::SelectPath(const std::string& path) {
  if (path == "?") return;
  std::string wanted = AddBackslash(path.empty() ? CurrentDirectory() : path);
  if (!Exists(RemoveBackslash(wanted))) {
    const char current = DriveLetter(CurrentDirectory());
    if (!current) return;
    wanted = DriveRoot(current);
  }
  wanted = AnsiUpperCase(wanted);
  ui::THourGlass wait;
  TUpdating updating(*this);
  ui::TTreeNode* found = nullptr;
  const int levels = LevelCount(wanted);
  for (int level = 1; level <= levels; ++level) {
    const std::string prefix = LevelPrefix(wanted, level);
    ui::TTreeNode* next = nullptr;
    for (ui::TTreeNode* node : found ? found->Children() : TopLevelNodes())
      if (const TDirEntry* entry = Entry(*node); entry && AnsiSameText(entry->Path, prefix)) {
        next = node;
        break;
      }
    if (!next) return;
    found = next;
    ReadChildren(*found);
  }
  if (!found) return;
  SetSelected(found);
  found->MakeVisible();
}

ui::TTreeNode* TDirTree::FindNode(const std::string& path) const {
  ui::TTreeNode* found = nullptr;
  const int levels = LevelCount(path);
  for (int level = 1; level <= levels; ++level) {
    const std::string prefix = LevelPrefix(path, level);
    ui::TTreeNode* next = nullptr;
    for (ui::TTreeNode* node : found ? found->Children() : TopLevelNodes())
      if (const TDirEntry* entry = Entry(*node); entry && entry->Path == prefix) {
        next = node;
        break;
      }
    if (!next) return nullptr;
    found = next;
  }
  return found;
}

std::string TDirTree::SelectedPath() const {
  const ui::TTreeNode* node = Selected();
  const TDirEntry* entry = node ? Entry(*node) : nullptr;
  return entry ? entry->Path : "?";
}

void TDirTree::Reload() {
  const std::string remembered = SelectedPath();
  ReadDrives();
  SelectPath(remembered);
  if (!Selected() && !TopLevelNodes().empty()) SelectPath(remembered.substr(0, 3));
  if (Selected()) return;
  try {
    const std::vector<ui::TTreeNode*> drives = TopLevelNodes();
    if (drives.empty()) return;
    ui::TTreeNode* drive = drives.back();
    for (ui::TTreeNode* node : drives) {
      const ui::TTreeNode* first = node->FirstChild();
      const TDirEntry* firstEntry = first ? Entry(*first) : nullptr;
      if (!first || (firstEntry && firstEntry->Read)) {
        drive = node;
        break;
      }
    }
    const TDirEntry* entry = Entry(*drive);
    if (!entry) return;
    const std::string last = FLastPaths[DriveLetter(entry->Path)];
    SelectPath(last);
    if (SelectedPath() != last) SetSelected(drive);
  } catch (const std::exception&) {
    // The last resort of a reload: a tree without a selection is still a tree.
  }
}

void TDirTree::Change(ui::TTreeNode* node) {
  if (FDestroying || FChangeLock != 0) return;
  if (const TDirEntry* entry = node ? Entry(*node) : nullptr) {
    const char letter = DriveLetter(entry->Path);
    if (letter) {
      int32_t& stored = FVolumeSerials[static_cast<size_t>(letter - 'A')];
      const int32_t now = VolumeSerial(letter);
      if (stored == 0) {
        stored = now;  // never read before: nothing to compare with
      } else if (now != stored) {
        // Another medium: what was read of the old one goes.
        {
          TChangeLock lock(*this);
          ResetDrive(letter);
        }
        node = DriveNode(letter);
      }
      if (node) FLastPaths.Store(Entry(*node)->Path);
    }
  }
  ui::TTreeView::Change(node);
}

void TDirTree::Click() {
  if (ui::TTreeNode* node = Selected())
    if (const TDirEntry* entry = Entry(*node))
      if (const char letter = DriveLetter(entry->Path)) {
        const int32_t stored = FVolumeSerials[static_cast<size_t>(letter - 'A')];
        if (stored != 0 && VolumeSerial(letter) != stored) {
          Change(node);
          return;
        }
      }
  ui::TTreeView::Click();
}

// ---- dropped files

LRESULT TDirTree::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    DropFiles(reinterpret_cast<HDROP>(wParam));
    return 0;
  }
  return ui::TTreeView::WindowProc(message, wParam, lParam);
}

void TDirTree::DropFiles(HDROP drop) {
  // The drop is the shell's to free, whatever becomes of it here.
  struct TDropRelease {
    HDROP Drop;
    ~TDropRelease() { DragFinish(Drop); }
  } release{drop};
  if (!FAcceptDropFiles) return;
  POINT point{};
  if (!DragQueryPoint(drop, &point)) return;  // not in the client area
  ui::TTreeNode* target = GetNodeAt(point.x, point.y);
  const TDirEntry* entry = target ? Entry(*target) : nullptr;
  if (!entry) return;
  SendMessageA(Handle(), TVM_SELECTITEM, TVGN_DROPHILITE,
               reinterpret_cast<LPARAM>(target->Handle()));
  struct TDropTargetClear {
    HWND Tree;
    ~TDropTargetClear() { SendMessageA(Tree, TVM_SELECTITEM, TVGN_DROPHILITE, 0); }
  } clear{Handle()};
  FDroppedFiles.clear();
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileA(drop, i, nullptr, 0);
    std::string name(length + 1, '\0');
    name.resize(DragQueryFileA(drop, i, name.data(), length + 1));
    FDroppedFiles.push_back(name);
  }
  const std::string dropDir = entry->Path;
  if (OnDropFiles) OnDropFiles(*this, point.x, point.y, dropDir, FDroppedFiles, ui::KeyShift());
}

}  // namespace vantro
