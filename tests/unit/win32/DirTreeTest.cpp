// The directory tree and the folder dialog on the real file system of a Wine prefix: a folder
// tree made by the test (hidden, system and archive folders, a recycle bin, blanks in names, a
// folder that gains a subfolder later), read lazily and counted through OnFindDir, filtered,
// selected by path, kept across a recreation of the window, and a drive that comes and goes.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/win32/DirSel.h"
#include "controls/win32/DirTree.h"
#include "shared/AnsiText.h"
#include "ui/Forms.h"
#include "unit/TempFolder.h"

using namespace vantro;

namespace {

std::string Upper(const std::string& text) { return AnsiUpperCase(text); }

void MakeFolder(const std::string& path, DWORD attributes = 0) {
  std::filesystem::create_directories(path);
  if (attributes) SetFileAttributesA(path.c_str(), attributes);
}

class DirTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = Temp.Path.string();
    MakeFolder(Root + "\\alpha\\Sub1");
    MakeFolder(Root + "\\alpha\\Sub2\\Deep");
    MakeFolder(Root + "\\Beta");
    MakeFolder(Root + "\\Hidden\\Inside");
    SetFileAttributesA((Root + "\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    MakeFolder(Root + "\\System");
    SetFileAttributesA((Root + "\\System").c_str(), FILE_ATTRIBUTE_SYSTEM);
    MakeFolder(Root + "\\Archived");
    SetFileAttributesA((Root + "\\Archived").c_str(), FILE_ATTRIBUTE_ARCHIVE);
    MakeFolder(Root + "\\RECYCLED\\Inner");
    MakeFolder(Root + "\\With Blanks\\Sub Blank");
    MakeFolder(Root + "\\Late");
    vantro::testing::WriteFile(Root + "\\file.txt", "not a folder");
    RootPath = Upper(Root) + "\\";
  }

  // A tree counting the enumerations of each folder, through the real file system.
  void CountReads(TDirTree& tree) {
    tree.OnFindDir = [this](ui::TObject&, const std::string& path, TDirRec& rec, int& result,
                            bool first) {
      if (first) {
        ++Reads[path];
        rec.FindHandle = FindFirstFileA((path + "*.*").c_str(), &rec.FindData);
        result = rec.FindHandle == INVALID_HANDLE_VALUE ? 1 : 0;
      } else {
        result = FindNextFileA(rec.FindHandle, &rec.FindData) ? 0 : 1;
      }
      rec.Attr = rec.FindData.dwFileAttributes;
      rec.Name = rec.FindData.cFileName;
    };
  }

  static std::vector<std::string> Texts(const std::vector<ui::TTreeNode*>& nodes) {
    std::vector<std::string> texts;
    for (const ui::TTreeNode* node : nodes) texts.push_back(node->Text());
    return texts;
  }

  vantro::testing::TTempFolder Temp;
  std::string Root, RootPath;
  std::map<std::string, int> Reads;
  ui::TForm Form{"TDirTreeTestForm"};
};

TEST_F(DirTreeTest, FoldersAreReadOnlyWhenOpenedAndShowAButtonOnlyWithASubfolder) {
  TDirTree tree(Form);
  CountReads(tree);
  tree.SetInitialDirectory(Root);
  tree.Loaded();
  EXPECT_EQ(tree.SelectedPath(), RootPath);
  ui::TTreeNode* root = tree.FindNode(RootPath);
  ASSERT_NE(root, nullptr);
  // Selecting it read the folders on the way and the folder itself, nothing below.
  EXPECT_EQ(Reads[RootPath], 1);
  EXPECT_EQ(Reads.count(RootPath + "ALPHA\\"), 0u);
  EXPECT_EQ(Texts(root->Children()),
            (std::vector<std::string>{"alpha", "Archived", "Beta", "Hidden", "Late", "RECYCLED",
                                      "System", "With Blanks"}));

  // Opening it probes each child once: a button where a listed subfolder is.
  root->Expand(false);
  for (const char* name : {"ALPHA", "BETA", "LATE", "WITH BLANKS"})
    EXPECT_EQ(Reads[RootPath + name + "\\"], 1) << name;
  ui::TTreeNode* alpha = tree.FindNode(RootPath + "ALPHA\\");
  ui::TTreeNode* beta = tree.FindNode(RootPath + "BETA\\");
  ASSERT_TRUE(alpha && beta);
  ASSERT_NE(alpha->FirstChild(), nullptr);
  EXPECT_EQ(TDirTree::Entry(*alpha->FirstChild()), nullptr);  // a placeholder
  EXPECT_EQ(alpha->FirstChild()->Text(), "");
  EXPECT_EQ(beta->FirstChild(), nullptr);
  // Nothing below the recycle bin is listed, so it has no button.
  EXPECT_EQ(tree.FindNode(RootPath + "RECYCLED\\")->FirstChild(), nullptr);

  // Opening again and again reads nothing more and adds no second placeholder.
  root->Collapse(false);
  root->Expand(false);
  EXPECT_EQ(Reads[RootPath + "BETA\\"], 1);
  alpha = tree.FindNode(RootPath + "ALPHA\\");
  EXPECT_EQ(alpha->Children().size(), 1u);

  alpha->Expand(false);
  EXPECT_EQ(Reads[RootPath + "ALPHA\\"], 2);  // the probe and the read
  EXPECT_EQ(Texts(alpha->Children()), (std::vector<std::string>{"Sub1", "Sub2"}));
  EXPECT_EQ(Reads[RootPath + "ALPHA\\SUB2\\"], 1);
  EXPECT_EQ(Reads.count(RootPath + "ALPHA\\SUB2\\DEEP\\"), 0u);
  const TDirEntry* sub2 = TDirTree::Entry(*tree.FindNode(RootPath + "ALPHA\\SUB2\\"));
  ASSERT_NE(sub2, nullptr);
  EXPECT_FALSE(sub2->Read);
  EXPECT_TRUE(TDirTree::Entry(*alpha)->Read);
}

TEST_F(DirTreeTest, FiltersHideWhatTheyHideAndTheSelectionSurvivesTheReload) {
  TDirTree tree(Form);
  tree.SetInitialDirectory(Root + "\\Beta");
  tree.Loaded();
  ASSERT_EQ(tree.SelectedPath(), RootPath + "BETA\\");
  ASSERT_NE(tree.FindNode(RootPath + "HIDDEN\\"), nullptr);  // dtAll lists everything

  tree.SetDirTypes(dtArchive | dtNormal);
  EXPECT_EQ(tree.SelectedPath(), RootPath + "BETA\\");
  EXPECT_EQ(tree.FindNode(RootPath + "HIDDEN\\"), nullptr);
  EXPECT_EQ(tree.FindNode(RootPath + "SYSTEM\\"), nullptr);
  EXPECT_NE(tree.FindNode(RootPath + "ARCHIVED\\"), nullptr);
  tree.SetDirTypes(dtNormal);
  // Wine keeps no archive bit on a folder; where the file system keeps it, dtNormal drops it.
  const bool archiveKept =
      (GetFileAttributesA((Root + "\\Archived").c_str()) & FILE_ATTRIBUTE_ARCHIVE) != 0;
  EXPECT_EQ(tree.FindNode(RootPath + "ARCHIVED\\") != nullptr, !archiveKept);
  tree.SetDirTypes(dtHidden | dtNormal);
  EXPECT_NE(tree.FindNode(RootPath + "HIDDEN\\"), nullptr);
  EXPECT_EQ(tree.FindNode(RootPath + "SYSTEM\\"), nullptr);
  // Without dtNormal the way to the selected folder is no longer listed: the drive is selected.
  tree.SetDirTypes(dtHidden | dtSystem);
  EXPECT_EQ(tree.SelectedPath(), Upper(Root.substr(0, 3)));

  tree.SetDirTypes(dtNormal | dtAll);
  tree.SelectPath(Root);
  tree.SelectPath(Root + "\\RECYCLED\\Inner");
  EXPECT_EQ(tree.SelectedPath(), RootPath);  // the bin is listed, nothing below it
  ASSERT_NE(tree.FindNode(RootPath + "RECYCLED\\"), nullptr);
  EXPECT_EQ(tree.FindNode(RootPath + "RECYCLED\\")->FirstChild(), nullptr);
  tree.SetGoBelowRecycleBin(true);
  tree.SelectPath(Root + "\\RECYCLED\\Inner");
  EXPECT_EQ(tree.SelectedPath(), RootPath + "RECYCLED\\INNER\\");

  // A veto from OnAddDir; it is told the parent's path, the name and a backslash.
  std::vector<std::string> offered;
  tree.OnAddDir = [&](ui::TObject&, const std::string& name, bool& add) {
    offered.push_back(name);
    if (name == RootPath + "Beta\\") add = false;
  };
  tree.Reload();
  tree.SelectPath(Root);
  EXPECT_EQ(tree.FindNode(RootPath + "BETA\\"), nullptr);
  EXPECT_NE(std::find(offered.begin(), offered.end(), RootPath + "With Blanks\\"), offered.end());
}

TEST_F(DirTreeTest, SelectingPaths) {
  TDirTree tree(Form);
  std::vector<std::string> changes;
  tree.OnChange = [&](ui::TObject&, ui::TTreeNode* node) {
    changes.push_back(node && TDirTree::Entry(*node) ? TDirTree::Entry(*node)->Path : "none");
  };
  EXPECT_EQ(tree.SelectedPath(), "?");  // before loading, nothing
  tree.SetInitialDirectory(Root + "\\does not exist");
  tree.Loaded();
  const std::string current = [] {
    char path[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, path);
    return Upper(path);
  }();
  // A missing initial folder: the current directory.
  EXPECT_EQ(tree.SelectedPath(), current.back() == '\\' ? current : current + "\\");

  tree.SelectPath(Root + "\\with blanks\\sub blank\\");
  EXPECT_EQ(tree.SelectedPath(), RootPath + "WITH BLANKS\\SUB BLANK\\");
  EXPECT_EQ(changes.back(), RootPath + "WITH BLANKS\\SUB BLANK\\");
  EXPECT_EQ(tree.LastPaths()[Root[0]], RootPath + "WITH BLANKS\\SUB BLANK\\");
  EXPECT_EQ(tree.Selected()->Text(), "Sub Blank");

  // Filtered on the way: the folders before it were read, the selection stays.
  tree.SetDirTypes(dtArchive | dtNormal);
  tree.SelectPath(Root + "\\Hidden\\Inside");
  EXPECT_EQ(tree.SelectedPath(), RootPath + "WITH BLANKS\\SUB BLANK\\");
  // A file is no folder of the tree; "?" does nothing.
  tree.SelectPath(Root + "\\file.txt");
  tree.SelectPath("?");
  EXPECT_EQ(tree.SelectedPath(), RootPath + "WITH BLANKS\\SUB BLANK\\");

  // Missing, too long, or on a drive that is not there: the current drive's root.
  const std::string currentRoot = current.substr(0, 3);
  for (const std::string& path :
       {Root + "\\Missing\\Deeper", Root + "\\" + std::string(300, 'x'), std::string("Q:\\X")}) {
    tree.SelectPath(Root);
    tree.SelectPath(path);
    EXPECT_EQ(tree.SelectedPath(), currentRoot) << path.substr(0, 60);
  }

  // A folder that gains a subfolder after its first read shows it once it is read anew.
  tree.SelectPath(Root + "\\Late");
  MakeFolder(Root + "\\Late\\Later");
  tree.SelectPath(Root + "\\Late\\Later");
  EXPECT_EQ(tree.SelectedPath(), RootPath + "LATE\\");  // read already: not seen yet
  tree.Reload();
  tree.SelectPath(Root + "\\Late\\Later");
  EXPECT_EQ(tree.SelectedPath(), RootPath + "LATE\\LATER\\");

  // A folder that vanished before it is opened opens empty.
  tree.SelectPath(Root);
  tree.FindNode(RootPath)->Expand(false);
  ui::TTreeNode* alpha = tree.FindNode(RootPath + "ALPHA\\");
  std::filesystem::remove_all(Root + "\\alpha");
  alpha->Expand(false);
  EXPECT_TRUE(alpha->Children().empty());
}

TEST_F(DirTreeTest, DrivesAreListedInLetterOrderWithTheirCaptionsAndIcons) {
  TDirTree tree(Form);
  tree.SetDriveTypes(drtFixed);
  tree.FastLoad = true;
  tree.Loaded();
  const std::vector<ui::TTreeNode*> drives = tree.TopLevelNodes();
  ASSERT_FALSE(drives.empty());
  char previous = 0;
  for (ui::TTreeNode* drive : drives) {
    const TDirEntry* entry = TDirTree::Entry(*drive);
    ASSERT_NE(entry, nullptr);
    const char letter = DriveLetter(entry->Path);
    EXPECT_EQ(entry->Path, DriveRoot(letter));
    EXPECT_GT(letter, previous);
    previous = letter;
    EXPECT_EQ(GetDriveTypeA(entry->Path.c_str()), static_cast<UINT>(DRIVE_FIXED));
    char label[MAX_PATH] = {};
    DWORD serial = 0;
    const bool readable = GetVolumeInformationA(entry->Path.c_str(), label, MAX_PATH, &serial,
                                                nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(drive->Text(), VolumeCaption(readable, label, letter));
    EXPECT_EQ(tree.VolumeSerials(letter), readable ? static_cast<int32_t>(serial) : -1);
    // With FastLoad nothing was probed: a placeholder each, unless read for the selection.
    ASSERT_NE(drive->FirstChild(), nullptr);
    if (!entry->Read) {
      EXPECT_EQ(TDirTree::Entry(*drive->FirstChild()), nullptr);
    }
    EXPECT_TRUE((tree.DriveMask() >> (letter - 'A')) & 1);
  }
  // The shell's pictures: a folder's closed picture, and its open one when selected.
  tree.SelectPath(Root);
  const ui::TTreeNode* root = tree.Selected();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->ImageIndex(), tree.ClosedFolderIcon());
  EXPECT_EQ(root->SelectedIndex(), tree.OpenFolderIcon());
  EXPECT_NE(TreeView_GetImageList(tree.Handle(), TVSIL_NORMAL), nullptr);
}

// Wine's drive configuration, as its configuration program changes it: the mount manager
// defines a letter for a host folder (or, without one, removes the letter) and tells the
// top-level windows of the change.
struct TMountManagerDrive {
  ULONG Size;
  ULONG Type;  // the drive type as GetDriveTypeA gives it
  ULONG FsType;
  DWORD Serial;
  ULONGLONG UnixDevice;
  WCHAR Letter;
  USHORT MountPoint;  // offsets of zero-terminated host paths after the record, 0 for none
  USHORT Device;
  USHORT Label;
};
constexpr DWORD kDefineUnixDrive =
    CTL_CODE(0x6D /* 'm' */, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

bool DefineWineDrive(char letter, const std::string& hostFolder, UINT type = DRIVE_FIXED,
                     DWORD serial = 0) {
  std::string request(sizeof(TMountManagerDrive), '\0');
  TMountManagerDrive drive{};
  drive.Letter = static_cast<WCHAR>(letter - 'A' + 'a');
  drive.Type = hostFolder.empty() ? DRIVE_NO_ROOT_DIR : type;  // no root: removed
  drive.Serial = serial;
  if (!hostFolder.empty()) {
    drive.MountPoint = sizeof drive;
    request += hostFolder;
    request += '\0';
  }
  drive.Size = static_cast<ULONG>(request.size());
  memcpy(request.data(), &drive, sizeof drive);
  HANDLE manager =
      CreateFileA("\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  DWORD returned = 0;
  const bool done =
      DeviceIoControl(manager, kDefineUnixDrive, request.data(), static_cast<DWORD>(request.size()),
                      nullptr, 0, &returned, nullptr) != FALSE;
  CloseHandle(manager);
  return done;
}

bool HasDrive(char letter) { return (GetLogicalDrives() >> (letter - 'A')) & 1; }

TEST_F(DirTreeTest, ADriveThatComesAndGoesIsFollowedThroughTheFormsDeviceNotices) {
  using TUnixName = char*(__cdecl*)(const WCHAR*);
  const auto unixName = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) GTEST_SKIP() << "not under Wine";
  std::string hostRoot;
  {
    const std::wstring wide(Root.begin(), Root.end());
    char* name = unixName(wide.c_str());
    ASSERT_NE(name, nullptr);
    hostRoot = name;
    HeapFree(GetProcessHeap(), 0, name);
  }
  char letter = 0;
  for (char candidate = 'Y'; candidate > 'D' && !letter; --candidate)
    if (!HasDrive(candidate)) letter = candidate;
  ASSERT_NE(letter, 0);
  const std::string root = DriveRoot(letter);

  TDirTree tree(Form);
  tree.SetDriveTypes(drtFixed);
  tree.Loaded();
  const size_t before = tree.TopLevelNodes().size();
  int changes = 0;
  tree.OnChange = [&](ui::TObject&, ui::TTreeNode*) { ++changes; };
  bool formSaw = false;
  Form.SetMessageHandler(WM_DEVICECHANGE, [&](WPARAM, LPARAM) { formSaw = true; });

  // The new drive is the test's folder tree, as a fixed drive. Windows broadcasts the change to
  // the top-level windows; Wine's mount manager broadcasts it on a desktop of its own, so the
  // test hands the form the notice the system would.
  ASSERT_TRUE(DefineWineDrive(letter, hostRoot));
  struct TUndefine {
    char Letter;
    ~TUndefine() { DefineWineDrive(Letter, ""); }
  } undefine{letter};
  ASSERT_TRUE(HasDrive(letter));
  EXPECT_EQ(tree.FindNode(root), nullptr);
  EXPECT_EQ(SendMessageA(Form.Handle(), WM_DEVICECHANGE, 0x8000 /* DBT_DEVICEARRIVAL */, 0), 0);
  ASSERT_NE(tree.FindNode(root), nullptr);
  EXPECT_FALSE(formSaw);  // the tree took the notice
  EXPECT_EQ((tree.DriveMask() >> (letter - 'A')) & 1, 1u);
  const std::vector<ui::TTreeNode*> drives = tree.TopLevelNodes();
  ASSERT_EQ(drives.size(), before + 1);
  // In letter order, probed (it has folders), and the selection was told again.
  for (size_t i = 1; i < drives.size(); ++i)
    EXPECT_LT(TDirTree::Entry(*drives[i - 1])->Path, TDirTree::Entry(*drives[i])->Path);
  ui::TTreeNode* added = tree.FindNode(root);
  EXPECT_NE(added->FirstChild(), nullptr);
  EXPECT_GE(changes, 1);
  tree.SelectPath(root + "alpha\\Sub1");
  EXPECT_EQ(tree.SelectedPath(), root + "ALPHA\\SUB1\\");

  // It goes again, selected as it is: the tree lets it go and selects what is left.
  ASSERT_TRUE(DefineWineDrive(letter, ""));
  ASSERT_FALSE(HasDrive(letter));
  changes = 0;
  EXPECT_TRUE(tree.RefreshDrives());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(tree.FindNode(root), nullptr);
  EXPECT_EQ(tree.TopLevelNodes().size(), before);
  EXPECT_NE(tree.SelectedPath().substr(0, 3), root);
  EXPECT_FALSE(tree.RefreshDrives());  // nothing more changed
}

// A medium as Wine shows a folder drive's volume: the serial number and label come from files in
// its root, read when the drive is defined (so defining it again is putting in another medium).
void WriteMedium(const std::string& root, const std::string& serial, const std::string& label) {
  vantro::testing::WriteFile(root + "\\.windows-serial", serial + "\n");
  vantro::testing::WriteFile(root + "\\.windows-label", label + "\n");
}

std::string HostPath(const std::string& path) {
  using TUnixName = char*(__cdecl*)(const WCHAR*);
  const auto unixName = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return {};
  const std::wstring wide(path.begin(), path.end());
  char* name = unixName(wide.c_str());
  const std::string result = name ? name : "";
  if (name) HeapFree(GetProcessHeap(), 0, name);
  return result;
}

TEST_F(DirTreeTest, AnotherMediumDiscardsWhatWasReadOfTheDrive) {
  const std::string medium = Root + "\\Medium";
  MakeFolder(medium + "\\First\\Inner");
  WriteMedium(medium, "11111111", "FIRST");
  const std::string host = HostPath(medium);
  if (host.empty()) GTEST_SKIP() << "not under Wine";
  ASSERT_TRUE(DefineWineDrive('T', host));
  struct TUndefine {
    ~TUndefine() { DefineWineDrive('T', ""); }
  } undefine;

  TDirTree tree(Form);
  tree.SetDriveTypes(drtFixed);
  tree.Loaded();
  ui::TTreeNode* drive = tree.FindNode("T:\\");
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->Text(), "FIRST (T:)");
  EXPECT_EQ(tree.VolumeSerials('T'), 0x11111111);
  tree.SelectPath("T:\\First\\Inner");
  ASSERT_EQ(tree.SelectedPath(), "T:\\FIRST\\INNER\\");
  std::vector<std::string> changes;
  tree.OnChange = [&](ui::TObject&, ui::TTreeNode* node) {
    changes.push_back(node && TDirTree::Entry(*node) ? TDirTree::Entry(*node)->Path : "none");
  };

  // Another medium: selecting a node of the drive drops the old medium's folders.
  std::filesystem::remove_all(medium + "\\First");
  MakeFolder(medium + "\\Second");
  WriteMedium(medium, "22222222", "SECOND");
  ASSERT_TRUE(DefineWineDrive('T', host));
  tree.SetSelected(tree.FindNode("T:\\FIRST\\"));
  drive = tree.FindNode("T:\\");
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->Text(), "SECOND (T:)");
  EXPECT_EQ(tree.VolumeSerials('T'), 0x22222222);
  EXPECT_EQ(tree.FindNode("T:\\FIRST\\"), nullptr);
  EXPECT_FALSE(TDirTree::Entry(*drive)->Read);
  ASSERT_NE(drive->FirstChild(), nullptr);  // probed anew: it has a folder
  EXPECT_EQ(changes, std::vector<std::string>{"T:\\"});
  EXPECT_EQ(tree.LastPaths()['T'], "T:\\");
  tree.SelectPath("T:\\Second");
  EXPECT_EQ(tree.SelectedPath(), "T:\\SECOND\\");

  // A third one, told by the system's device notice while nothing of the drive is touched.
  WriteMedium(medium, "33333333", "THIRD");
  ASSERT_TRUE(DefineWineDrive('T', host));
  tree.SelectPath(Root);
  changes.clear();
  SendMessageA(Form.Handle(), WM_DEVICECHANGE, 0x8000 /* DBT_DEVICEARRIVAL */, 0);
  EXPECT_EQ(tree.FindNode("T:\\")->Text(), "THIRD (T:)");
  EXPECT_EQ(tree.FindNode("T:\\SECOND\\"), nullptr);
  EXPECT_EQ(changes, std::vector<std::string>{RootPath});  // the selection is told again
}

TEST_F(DirTreeTest, ARemovableDriveKeepsItsButtonAndTheShellsNameUntilItIsOpened) {
  const std::string medium = Root + "\\Removable";
  MakeFolder(medium + "\\Only");
  WriteMedium(medium, "44444444", "STICK");
  const std::string host = HostPath(medium);
  if (host.empty()) GTEST_SKIP() << "not under Wine";
  ASSERT_TRUE(DefineWineDrive('U', host, DRIVE_REMOVABLE));
  struct TUndefine {
    ~TUndefine() { DefineWineDrive('U', ""); }
  } undefine;

  TDirTree tree(Form);
  CountReads(tree);
  tree.Loaded();
  ui::TTreeNode* drive = tree.FindNode("U:\\");
  ASSERT_NE(drive, nullptr);
  SHFILEINFOA info{};
  SHGetFileInfoA("U:\\", 0, &info, sizeof info, SHGFI_DISPLAYNAME);
  EXPECT_EQ(drive->Text(), info.szDisplayName);
  ASSERT_NE(drive->FirstChild(), nullptr);
  EXPECT_EQ(TDirTree::Entry(*drive->FirstChild()), nullptr);
  EXPECT_EQ(Reads.count("U:\\"), 0u);  // the medium is not touched
  EXPECT_EQ(tree.VolumeSerials('U'), 0);
  drive->Expand(false);
  EXPECT_EQ(Reads["U:\\"], 1);
  ASSERT_NE(tree.FindNode("U:\\ONLY\\"), nullptr);
  // Selecting it the first time learns the serial and keeps what was read.
  tree.SetSelected(tree.FindNode("U:\\ONLY\\"));
  EXPECT_EQ(tree.VolumeSerials('U'), 0x44444444);
  EXPECT_EQ(tree.SelectedPath(), "U:\\ONLY\\");

  tree.SetDriveTypes(drtFixed);  // removable drives go
  EXPECT_EQ(tree.FindNode("U:\\"), nullptr);
  tree.SetDriveTypes(kAllDriveTypes);
  EXPECT_NE(tree.FindNode("U:\\"), nullptr);
}

TEST_F(DirTreeTest, TheSelectionSurvivesARecreationAndEveryEntryIsReleased) {
  std::set<HTREEITEM> deleted;  // outlives the tree, whose end deletes nodes too
  TDirTree tree(Form);
  tree.OnDeleteItem = [&](ui::TObject&, ui::TTreeNode& node) {
    EXPECT_EQ(node.Data(), nullptr);  // released before the event
    deleted.insert(node.Handle());
  };
  tree.SetInitialDirectory(Root + "\\alpha\\Sub2");
  tree.Loaded();
  std::set<HTREEITEM> old;
  std::function<void(const std::vector<ui::TTreeNode*>&)> collect = [&](const auto& nodes) {
    for (ui::TTreeNode* node : nodes) {
      old.insert(node->Handle());
      collect(node->Children());
    }
  };
  collect(tree.TopLevelNodes());
  ASSERT_EQ(old.size(), static_cast<size_t>(tree.Count()));
  deleted.clear();
  HWND before = tree.Handle();
  tree.RecreateWnd();
  EXPECT_NE(tree.Handle(), before);
  EXPECT_FALSE(IsWindow(before));
  for (HTREEITEM item : old) EXPECT_EQ(deleted.count(item), 1u);
  EXPECT_EQ(tree.SelectedPath(), RootPath + "ALPHA\\SUB2\\");
  EXPECT_NE(TreeView_GetImageList(tree.Handle(), TVSIL_NORMAL), nullptr);
  EXPECT_EQ(GetDlgCtrlID(tree.Handle()), tree.Id());

  // The device notices reach the tree after the recreation too, and no longer once it is gone.
  bool formSaw = false;
  Form.SetMessageHandler(WM_DEVICECHANGE, [&](WPARAM, LPARAM) { formSaw = true; });
  SendMessageA(Form.Handle(), WM_DEVICECHANGE, 0x0007, 0);
  EXPECT_FALSE(formSaw);
  {
    TDirTree other(Form);  // a second tree on the form hooks and unhooks on its own
  }
  SendMessageA(Form.Handle(), WM_DEVICECHANGE, 0x0007, 0);
  EXPECT_FALSE(formSaw);
}

TEST_F(DirTreeTest, DestroyingTheTreeReleasesEveryNodeAndUnhooksTheForm) {
  int deleted = 0, count = 0;
  {
    TDirTree tree(Form);
    tree.OnDeleteItem = [&](ui::TObject&, ui::TTreeNode&) { ++deleted; };
    tree.SetInitialDirectory(Root + "\\alpha\\Sub2");
    tree.Loaded();
    count = tree.Count();
    deleted = 0;
    ASSERT_GT(count, 3);
  }
  EXPECT_EQ(deleted, count);
  bool formSaw = false;
  Form.SetMessageHandler(WM_DEVICECHANGE, [&](WPARAM, LPARAM) { formSaw = true; });
  SendMessageA(Form.Handle(), WM_DEVICECHANGE, 0x0007, 0);
  EXPECT_TRUE(formSaw);
}

// A drop as the shell makes it: DROPFILES followed by the names, each ended by a zero.
HGLOBAL MakeDrop(POINT point, bool clientArea, const std::vector<std::string>& names) {
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string& name : names) size += name.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, size);
  auto* files = static_cast<DROPFILES*>(GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->pt = point;
  files->fNC = !clientArea;
  files->fWide = FALSE;
  char* next = reinterpret_cast<char*>(files + 1);
  for (const std::string& name : names) {
    memcpy(next, name.c_str(), name.size() + 1);
    next += name.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

TEST_F(DirTreeTest, DroppedFilesAreReportedWithTheFolderUnderThePoint) {
  TDirTree tree(Form);
  tree.SetBounds(0, 0, 300, 400);
  tree.SetInitialDirectory(Root);
  tree.Loaded();
  std::string dropDir;
  std::vector<std::string> dropped;
  int drops = 0;
  tree.OnDropFiles = [&](ui::TObject&, int, int, const std::string& dir,
                         const std::vector<std::string>& files, ui::TShiftState) {
    ++drops;
    dropDir = dir;
    dropped = files;
  };
  RECT label{};
  ASSERT_TRUE(TreeView_GetItemRect(tree.Handle(), tree.Selected()->Handle(), &label, TRUE));
  const POINT onRoot{label.left + 2, (label.top + label.bottom) / 2};
  const std::string longName = "C:\\" + std::string(300, 'n') + ".txt";
  const std::vector<std::string> names = {"C:\\a.txt", longName};

  // Not accepted yet: nothing reported (and the drop is freed all the same).
  SendMessageA(tree.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(onRoot, true, names)),
               0);
  EXPECT_EQ(drops, 0);
  tree.SetAcceptDropFiles(true);
  EXPECT_TRUE(GetWindowLongA(tree.Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  SendMessageA(tree.Handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop(onRoot, false, names)), 0);
  EXPECT_EQ(drops, 0);  // outside the client area
  SendMessageA(tree.Handle(), WM_DROPFILES,
               reinterpret_cast<WPARAM>(MakeDrop({2, 390}, true, names)), 0);
  EXPECT_EQ(drops, 0);  // on no node
  SendMessageA(tree.Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(onRoot, true, names)),
               0);
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(dropDir, RootPath);
  EXPECT_EQ(dropped, names);  // long names whole
  EXPECT_EQ(tree.DroppedFiles(), names);
  EXPECT_EQ(TreeView_GetDropHilight(tree.Handle()), nullptr);
}

TEST_F(DirTreeTest, TheShareOverlaySwitchAsksTheShellAndLeavesNoMarkOff) {
  TDirTree tree(Form);
  tree.SetInitialDirectory(Root + "\\alpha");
  tree.Loaded();
  tree.SetShowShareOverlay(true);
  // Wine shares nothing: no node has the overlay, and the read nodes' shell folders are bound.
  const TDirEntry* root = TDirTree::Entry(*tree.FindNode(RootPath));
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(root->Shell);
  for (ui::TTreeNode* node : tree.FindNode(RootPath)->Children())
    EXPECT_EQ(node->OverlayIndex(), 0);
  tree.SetShowShareOverlay(false);
  tree.SelectPath(Root + "\\alpha\\Sub1");
  EXPECT_EQ(tree.SelectedPath(), RootPath + "ALPHA\\SUB1\\");
}

TEST_F(DirTreeTest, TheDialogFollowsTypingAndSelecting) {
  TFormDirSel dialog;
  EXPECT_EQ(dialog.ClientWidth(), 378);
  EXPECT_EQ(dialog.ClientHeight(), 268);
  EXPECT_EQ(dialog.DirTree.DriveTypes(), drtFixed);
  EXPECT_EQ(dialog.DirTree.DirTypes(), dtArchive | dtNormal);

  // Typing a folder still to be made selects its deepest existing parent; the text stays.
  const std::string typed = Root + "\\alpha\\New\\Deeper";
  dialog.Edit.SetText(typed);
  EXPECT_EQ(dialog.DirTree.SelectedPath(), RootPath + "ALPHA\\");
  EXPECT_EQ(dialog.Edit.Text(), typed);
  dialog.Edit.SetText(Root + "\\Hidden\\Inside");  // not listed: the selection stays
  EXPECT_EQ(dialog.DirTree.SelectedPath(), RootPath + "ALPHA\\");
  dialog.Edit.SetText(Root + "\\file.txt");  // a file: the selection stays
  EXPECT_EQ(dialog.DirTree.SelectedPath(), RootPath + "ALPHA\\");

  // Selecting puts the folder's path into the edit line.
  dialog.DirTree.SetSelected(dialog.DirTree.FindNode(RootPath + "ALPHA\\SUB1\\"));
  EXPECT_EQ(dialog.Edit.Text(), RootPath + "ALPHA\\SUB1\\");
  // An empty edit selects the current directory and does not hang; a missing drive stops.
  dialog.Edit.SetText("");
  EXPECT_NE(dialog.DirTree.SelectedPath(), "?");
  dialog.Edit.SetText("Q:\\Nowhere");
  EXPECT_EQ(dialog.Edit.Text(), "Q:\\Nowhere");
}

}  // namespace
