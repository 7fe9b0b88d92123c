// The folder tree and the folder dialog as a user meets them, in the gallery's folder form
// (gallery.exe /folders START) over a folder tree the test makes in the prefix: drives with
// their captions, folders read only when opened (the form counts each listing), filters, a
// folder that gains a subfolder, a drive added through Wine's drive configuration, and the
// dialog followed by typing and by selecting, closed with OK and with Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "E2E.h"
#include "controls/DirSelIds.h"
#include "gallery/GalleryIds.h"

using namespace vantro::e2e;
namespace ids = vantro::gallery;
namespace dirsel = vantro::ids::dirsel;

namespace {

const std::string kRoot = "C:\\VantroTree";

void MakeFolder(const std::string& path, DWORD attributes = 0) {
  for (size_t next = 0; next != std::string::npos;) {
    next = path.find('\\', next + 1);
    CreateDirectoryA(path.substr(0, next).c_str(), nullptr);
  }
  if (attributes) SetFileAttributesA(path.c_str(), attributes);
}

class FolderTreeTest : public testing::Test {
 protected:
  void SetUp() override {
    MakeFolder(kRoot + "\\alpha\\Sub1");
    MakeFolder(kRoot + "\\alpha\\Sub2\\Deep");
    MakeFolder(kRoot + "\\Beta");
    MakeFolder(kRoot + "\\Hidden\\Inside");
    SetFileAttributesA((kRoot + "\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    MakeFolder(kRoot + "\\System");
    SetFileAttributesA((kRoot + "\\System").c_str(), FILE_ATTRIBUTE_SYSTEM);
    MakeFolder(kRoot + "\\RECYCLED\\Inner");
    MakeFolder(kRoot + "\\With Blanks\\Sub Blank");
    MakeFolder(kRoot + "\\Late");
    App = TProcess::Start(BuildFile("tests/gallery/gallery.exe"), {"/folders", kRoot});
    Window = App.WaitForWindow("TFormFolders", "Vantro folders");
    Tree = Control(Window, ids::DirTreeFolders).Handle;
  }
  std::string TextOf(HWND window, int id) const { return Control(window, id).Text; }
  bool Has(HWND tree, const std::string& text) const {
    for (const TTreeItem& item : TreeItems(tree))
      if (item.Text == text) return true;
    return false;
  }
  // Clicks an item's label and opens or closes it with the arrow keys, as a user would.
  void Open(HWND window, HWND tree, const std::string& text, WORD key = VK_RIGHT) {
    const TTreeItem item = TreeItem(tree, text);
    const RECT label = TreeItemLabelBounds(tree, item.Handle);
    ClickAt(tree, {label.left + 3, (label.top + label.bottom) / 2});
    ASSERT_TRUE(WaitFor(tree, [&] { return TreeItem(tree, text).Selected; }));
    PressKeys(window, {key});
    ASSERT_TRUE(WaitFor(tree, [&] { return TreeItem(tree, text).Expanded == (key == VK_RIGHT); }));
  }
  TProcess App;
  HWND Window = nullptr;
  HWND Tree = nullptr;
};

TEST_F(FolderTreeTest, ListsTheDrivesAndReadsAFolderOnlyWhenItIsOpened) {
  // Every drive of the prefix, in letter order, captioned from its volume.
  std::vector<std::string> captions;
  for (const TTreeItem& item : TreeItems(Tree))
    if (item.Level == 0) captions.push_back(item.Text);
  std::vector<std::string> expected;
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (!((drives >> (letter - 'A')) & 1)) continue;
    const std::string root = std::string(1, letter) + ":\\";
    const UINT type = GetDriveTypeA(root.c_str());
    char label[MAX_PATH] = {};
    const bool readable =
        GetVolumeInformationA(root.c_str(), label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0);
    if (type == DRIVE_REMOVABLE || type == DRIVE_REMOTE) continue;  // the shell's own names
    expected.push_back(readable ? std::string(label) + " (" + letter + ":)"
                                : std::string("(") + letter + ":)");
  }
  for (const std::string& caption : expected)
    EXPECT_NE(std::find(captions.begin(), captions.end(), caption), captions.end()) << caption;
  EXPECT_EQ(TextOf(Window, ids::LabelSelected), "Selected: C:\\VANTROTREE\\");

  // Selected at start, nothing below it read yet.
  EXPECT_EQ(TextOf(Window, ids::LabelReads), "Reads:");
  const TTreeItem root = TreeItem(Tree, "VantroTree");
  EXPECT_FALSE(root.Expanded);
  Open(Window, Tree, "VantroTree");
  // Opening it probed each subfolder once; folders with subfolders show a button.
  EXPECT_EQ(
      TextOf(Window, ids::LabelReads),
      "Reads: ALPHA\\=1 BETA\\=1 HIDDEN\\=1 LATE\\=1 RECYCLED\\=1 SYSTEM\\=1 WITH BLANKS\\=1");
  EXPECT_TRUE(TreeItem(Tree, "alpha").HasChildren);
  EXPECT_FALSE(TreeItem(Tree, "Beta").HasChildren);
  EXPECT_FALSE(TreeItem(Tree, "RECYCLED").HasChildren);  // nothing below a recycle bin
  EXPECT_TRUE(Has(Tree, "Hidden"));                      // the general tree lists hidden folders
  Open(Window, Tree, "alpha");
  EXPECT_EQ(TextOf(Window, ids::LabelReads),
            "Reads: ALPHA\\=2 ALPHA\\SUB1\\=1 ALPHA\\SUB2\\=1 BETA\\=1 HIDDEN\\=1 LATE\\=1 "
            "RECYCLED\\=1 SYSTEM\\=1 WITH BLANKS\\=1");
  EXPECT_TRUE(TreeItem(Tree, "Sub2").HasChildren);
  EXPECT_FALSE(Has(Tree, "Deep"));
  EXPECT_EQ(TextOf(Window, ids::LabelSelected), "Selected: C:\\VANTROTREE\\ALPHA\\");

  // A subfolder made after the probe shows its button when the parent is opened again.
  EXPECT_FALSE(TreeItem(Tree, "Late").HasChildren);
  MakeFolder(kRoot + "\\Late\\Later");
  Open(Window, Tree, "VantroTree", VK_LEFT);
  Open(Window, Tree, "VantroTree");
  EXPECT_TRUE(TreeItem(Tree, "Late").HasChildren);
  Open(Window, Tree, "Late");
  EXPECT_TRUE(Has(Tree, "Later"));
  SaveShot("FolderTree");

  // Hidden and system folders go with the filter; the selection stays.
  Click(Window, ids::CheckHidden);
  EXPECT_TRUE(WaitFor(Window, [&] { return !Has(Tree, "Hidden"); }));
  EXPECT_FALSE(Has(Tree, "System"));
  EXPECT_TRUE(TreeItem(Tree, "Late").Selected);
}

// Wine's drive configuration (what its configuration program does): the mount manager
// defines a letter for a host folder, or removes it.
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

bool DefineWineDrive(char letter, const std::string& hostFolder) {
  std::string request(sizeof(TMountManagerDrive), '\0');
  TMountManagerDrive drive{};
  drive.Letter = static_cast<WCHAR>(letter - 'A' + 'a');
  drive.Type = hostFolder.empty() ? DRIVE_NO_ROOT_DIR : DRIVE_FIXED;
  if (!hostFolder.empty()) {
    drive.MountPoint = sizeof drive;
    request += hostFolder;
    request += '\0';
  }
  drive.Size = static_cast<ULONG>(request.size());
  memcpy(request.data(), &drive, sizeof drive);
  vantro::ui::TNullHandle<HANDLE, CloseHandle> manager;
  HANDLE opened =
      CreateFileA("\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return false;
  manager.Reset(opened);
  DWORD returned = 0;
  return DeviceIoControl(manager.Get(),
                         CTL_CODE(0x6D, 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS),
                         request.data(), static_cast<DWORD>(request.size()), nullptr, 0, &returned,
                         nullptr) != FALSE;
}

TEST_F(FolderTreeTest, ADriveAddedThroughWinesDriveConfigurationIsPickedUp) {
  using TUnixName = char*(__cdecl*)(const WCHAR*);
  const auto unixName = reinterpret_cast<TUnixName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  ASSERT_NE(unixName, nullptr);
  const std::wstring wide(kRoot.begin(), kRoot.end());
  char* host = unixName(wide.c_str());
  ASSERT_NE(host, nullptr);
  const std::string hostRoot = host;
  HeapFree(GetProcessHeap(), 0, host);
  const char letter = 'T';
  ASSERT_FALSE((GetLogicalDrives() >> (letter - 'A')) & 1);

  ASSERT_TRUE(DefineWineDrive(letter, hostRoot));
  char label[MAX_PATH] = {};
  const bool readable =
      GetVolumeInformationA("T:\\", label, MAX_PATH, nullptr, nullptr, nullptr, nullptr, 0);
  const std::string expected = readable ? std::string(label) + " (T:)" : "(T:)";
  EXPECT_FALSE(Has(Tree, expected));
  // The system's notice to the top-level windows (Wine's mount manager sends it on a desktop of
  // its own, so the test passes it on as Windows would).
  SendMessageA(Window, WM_DEVICECHANGE, 0x8000 /* DBT_DEVICEARRIVAL */, 0);
  ASSERT_TRUE(WaitFor(Tree, [&] { return Has(Tree, expected); }));
  const std::vector<TTreeItem> items = TreeItems(Tree);
  std::vector<std::string> drives;
  for (const TTreeItem& item : items)
    if (item.Level == 0) drives.push_back(item.Text.substr(item.Text.find('(')));
  EXPECT_TRUE(std::is_sorted(drives.begin(), drives.end()));
  EXPECT_TRUE(TreeItem(Tree, expected).HasChildren);  // probed: it has folders

  ASSERT_TRUE(DefineWineDrive(letter, ""));
  Click(Window, ids::BtnRefresh);
  EXPECT_TRUE(
      WaitFor(Window, [&] { return TextOf(Window, ids::LabelRefresh) == "Drives changed"; }));
  EXPECT_FALSE(Has(Tree, expected));
  Click(Window, ids::BtnRefresh);
  EXPECT_TRUE(
      WaitFor(Window, [&] { return TextOf(Window, ids::LabelRefresh) == "Drives unchanged"; }));
}

TEST_F(FolderTreeTest, TheDialogFollowsTypingAndSelectingAndGivesItsResult) {
  Click(Window, ids::BtnBrowse);
  HWND dialog = App.WaitForWindow("TFormDirSel", "Choose a folder");
  RECT client{};
  GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, 378);
  EXPECT_EQ(client.bottom, 268);
  struct TExpected {
    int Id;
    const char* Class;
    RECT Bounds;
  } expected[] = {
      {dirsel::Edit, "Edit", {7, 7, 372, 28}},
      {dirsel::DirTree, "SysTreeView32", {7, 35, 372, 232}},
      {dirsel::BtnOK, "Button", {168, 238, 267, 263}},
      {dirsel::BtnCancel, "Button", {273, 238, 372, 263}},
  };
  for (const TExpected& want : expected) {
    const TControl got = Control(dialog, want.Id);
    EXPECT_EQ(_stricmp(got.Class.c_str(), want.Class), 0) << got.Class;
    EXPECT_TRUE(EqualRect(&got.Bounds, &want.Bounds)) << want.Id;
  }
  EXPECT_EQ(TextOf(dialog, dirsel::BtnOK), "OK");
  EXPECT_EQ(TextOf(dialog, dirsel::BtnCancel), "Cancel");
  HWND tree = Control(dialog, dirsel::DirTree).Handle;
  // The start folder is in the edit and selected in the tree; only fixed drives are offered,
  // and no hidden or system folders.
  EXPECT_EQ(TextOf(dialog, dirsel::Edit), "C:\\VANTROTREE\\");
  EXPECT_TRUE(TreeItem(tree, "VantroTree").Selected);
  for (const TTreeItem& item : TreeItems(tree))
    if (item.Level == 0) {
      const std::string letter = item.Text.substr(item.Text.find('(') + 1, 1);
      EXPECT_EQ(GetDriveTypeA((letter + ":\\").c_str()), static_cast<UINT>(DRIVE_FIXED));
    }
  Open(dialog, tree, "VantroTree");
  EXPECT_TRUE(Has(tree, "alpha"));
  EXPECT_FALSE(Has(tree, "Hidden"));
  EXPECT_FALSE(Has(tree, "System"));

  // Selecting puts the folder into the edit line.
  Open(dialog, tree, "With Blanks");
  EXPECT_EQ(TextOf(dialog, dirsel::Edit), "C:\\VANTROTREE\\WITH BLANKS\\");
  SaveShot("FolderDialog");

  // Typing a folder still to be made selects its deepest existing parent; the text stays.
  const HWND edit = Control(dialog, dirsel::Edit).Handle;
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_CHAR, VK_BACK, 1);
  const std::string typed = "C:\\VantroTree\\alpha\\Sub2\\New Folder";
  Type(dialog, dirsel::Edit, typed);
  EXPECT_TRUE(WaitFor(tree, [&] { return TreeItem(tree, "Sub2").Selected; }));
  EXPECT_EQ(TextOf(dialog, dirsel::Edit), typed);
  SaveShot("FolderDialogTyped");
  PressKeys(dialog, {VK_RETURN});
  EXPECT_TRUE(
      WaitFor(Window, [&] { return TextOf(Window, ids::LabelChosen) == "Chosen: " + typed; }));
  EXPECT_FALSE(IsWindowVisible(dialog));

  // Cancel gives nothing back; the dialog is the same one, used again.
  Click(Window, ids::BtnBrowse);
  EXPECT_EQ(App.WaitForWindow("TFormDirSel", "Choose a folder"), dialog);
  Type(dialog, dirsel::Edit, "Q:\\Nowhere");
  PressKeys(dialog, {VK_ESCAPE});
  EXPECT_TRUE(WaitFor(Window, [&] { return TextOf(Window, ids::LabelChosen) == "Chosen: none"; }));
  EXPECT_TRUE(App.Running());
}

}  // namespace
