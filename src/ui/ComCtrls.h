// The common controls: image list, tree view with its nodes, and the rich edit.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/Controls.h"

namespace vantro::ui {

// A list of same-sized pictures (16 x 16 unless told), for tree views. Not a window.
class TImageList {
 public:
  explicit TImageList(int width = 16, int height = 16);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const;
  HIMAGELIST Handle() const { return FHandle.Get(); }
  // Adds a bitmap resource of the program cut into pictures of the list's width, left to
  // right; the colour of its lower-left pixel is transparent. Raises vantro::Exception when
  // the program has no such resource. With a DPI, the resource made for it is taken
  // (LoadResourceBitmapForDpi); an empty list takes the size of its pictures, scaled as the
  // resource is to the one for 100 %.
  void AddResourceBitmap(const std::string& name, int pixelsPerInch = 96);
  // Removes every picture; the list takes its size for 100 % again.
  void Clear();
  void AddMasked(HBITMAP bitmap, COLORREF transparent);
  void Draw(HDC dc, int x, int y, int index) const;

 private:
  int FDesignWidth;
  int FDesignHeight;
  int FWidth;
  int FHeight;
  TImageListHandle FHandle;
};

class TTreeView;

// One item of a tree view, owned by it: valid until it (or an ancestor) is deleted or the tree
// is cleared. Picture indices refer to the tree's Images; StateIndex to its StateImages, where
// 0 means no state picture.
class TTreeNode {
 public:
  TTreeNode(TTreeView& tree, HTREEITEM item) : FTree(tree), FItem(item) {}
  TTreeNode(const TTreeNode&) = delete;
  TTreeNode& operator=(const TTreeNode&) = delete;

  HTREEITEM Handle() const { return FItem; }
  TTreeView& Tree() const { return FTree; }
  const std::string& Text() const { return FText; }
  void SetText(const std::string& text);
  void* Data() const { return FData; }
  void SetData(void* data) { FData = data; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int index);
  int SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(int index);
  int StateIndex() const { return FStateIndex; }
  void SetStateIndex(int index);
  // The overlay picture (1 to 15 of the Images' overlays), 0 for none.
  int OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(int index);

  TTreeNode* Parent() const;
  TTreeNode* FirstChild() const;
  TTreeNode* NextSibling() const;
  std::vector<TTreeNode*> Children() const;
  int Level() const;  // 0 for a top-level node
  bool Expanded() const;
  bool Selected() const;
  // Opens or closes the node; with recurse also every descendant.
  void Expand(bool recurse);
  void Collapse(bool recurse);
  // Deletes the node with its descendants; the object is gone afterwards.
  void Delete();
  void DeleteChildren();
  // Scrolls and opens ancestors so that the node can be seen.
  void MakeVisible();

 private:
  friend class TTreeView;
  void Update(UINT mask);
  TTreeView& FTree;
  HTREEITEM FItem;
  std::string FText;
  void* FData = nullptr;
  int FImageIndex = 0;
  int FSelectedIndex = 0;
  int FStateIndex = 0;
  int FOverlayIndex = 0;
};

// Where a point lies on a tree view, combined with |.
enum THitTest : unsigned {
  htNowhere = TVHT_NOWHERE,
  htOnIcon = TVHT_ONITEMICON,
  htOnLabel = TVHT_ONITEMLABEL,
  htOnIndent = TVHT_ONITEMINDENT,
  htOnButton = TVHT_ONITEMBUTTON,
  htOnRight = TVHT_ONITEMRIGHT,
  htOnStateIcon = TVHT_ONITEMSTATEICON,
  htOnItem = TVHT_ONITEM,
};
using THitTests = unsigned;

using TTVChangedEvent = std::function<void(TObject& sender, TTreeNode* node)>;
using TTVExpandingEvent =
    std::function<void(TObject& sender, TTreeNode& node, bool& allowExpansion)>;

// A tree view ("SysTreeView32") with lines and buttons. ShowRoot draws lines at the top
// level; ReadOnly forbids editing labels; with HideSelection the selection disappears while
// the tree has no focus. OnChange fires when the selected node changes (nullptr when none);
// OnExpanding before a node opens (set allowExpansion to false to keep it closed); OnClick on
// a click; OnMouseDown and OnKeyDown as for every control.
class TTreeView : public TControl {
 public:
  explicit TTreeView(TForm& form, int id = 0);
  ~TTreeView() override;

  // Appends a node under parent (nullptr: at the top level).
  TTreeNode& AddChild(TTreeNode* parent, const std::string& text, void* data = nullptr);
  // Inserts a node just before sibling, under sibling's parent.
  TTreeNode& Insert(TTreeNode& sibling, const std::string& text, void* data = nullptr);
  std::vector<TTreeNode*> TopLevelNodes() const;
  int Count() const;
  // Deletes every node.
  void Clear();
  TTreeNode* Selected() const;
  void SetSelected(TTreeNode* node);
  TTreeNode* NodeFromHandle(HTREEITEM item) const;
  TTreeNode* GetNodeAt(int x, int y) const;
  THitTests GetHitTestInfoAt(int x, int y) const;
  void FullExpand();
  void FullCollapse();

  // Drawing stops between BeginUpdate and the matching EndUpdate (calls nest).
  void BeginUpdate();
  void EndUpdate();

  void SetImages(const TImageList* images);
  // An image list the tree does not own (the system's small icons, say).
  void SetImagesHandle(HIMAGELIST images);
  void SetStateImages(const TImageList* images);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool showRoot);
  // In 96-DPI units, as bounds are.
  void SetIndent(int indent);
  void SetReadOnly(bool readOnly);
  void SetHideSelection(bool hide);

  // Destroys the window and makes it again with the same settings and pictures: DestroyWnd
  // runs before (the base deletes every node), CreateWnd after.
  void RecreateWnd();

  TTVChangedEvent OnChange;
  TTVExpandingEvent OnExpanding;

 protected:
  bool Notify(NMHDR& header, LRESULT& result) override;
  // What a derived tree does on a selection change and before a node opens; the defaults fire
  // OnChange and OnExpanding.
  virtual void Change(TTreeNode* node);
  virtual bool CanExpand(TTreeNode& node);
  // Called when a node is deleted, before its object goes. The tree's own destructor deletes
  // the nodes left without calling a derived class: such a class clears the tree in its
  // destructor when its Deletion must see every node.
  virtual void Deletion(TTreeNode& node) { (void)node; }
  // Around a recreation of the window: what a derived tree saves and gives back. The base's
  // DestroyWnd deletes every node (Deletion sees each).
  virtual void DestroyWnd();
  virtual void CreateWnd() {}
  void DpiChanged() override;

 private:
  friend class TTreeNode;
  TTreeNode& InsertItem(HTREEITEM parent, HTREEITEM after, const std::string& text, void* data);
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessageA(Handle(), message, wParam, lParam);
  }
  std::unordered_map<HTREEITEM, std::unique_ptr<TTreeNode>> FNodes;
  int FUpdateCount = 0;
  bool FShowRoot = true;
  int FIndent = 19;
};

// A read-only-capable rich edit ("RichEdit20A") with a vertical scroll bar, showing a file as
// formatted rich text when it starts with "{\rtf", else as plain text; rich text the control
// refuses (an error, or nothing to show) is shown as plain text.
class TRichEdit : public TControl {
 public:
  explicit TRichEdit(TForm& form, int id = 0);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly);
  // Raises vantro::EInOutError with the system's code when the file cannot be read.
  void LoadFromFile(const std::string& path);
  // The lines as shown (wrapped at the control's width), without line ends.
  std::vector<std::string> Lines() const;

 protected:
  UINT DialogCode(UINT code, const MSG* message) override;

 private:
  // Replaces the text; false when the control reports an error.
  bool StreamIn(const std::string& bytes, UINT format);
  bool FReadOnly = false;
};

}  // namespace vantro::ui
