#include "ui/ComCtrls.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>

#include "shared/DpiScale.h"
#include "shared/Exceptions.h"
#include "shared/win32/SystemDlls.h"
#include "ui/Forms.h"

namespace vantro::ui {

// ---- TImageList

TImageList::TImageList(int width, int height)
    : FDesignWidth(width),
      FDesignHeight(height),
      FWidth(width),
      FHeight(height),
      FHandle(ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, 8, 8)) {
  if (!FHandle) throw Exception("Cannot create an image list");
}

int TImageList::Count() const { return ImageList_GetImageCount(FHandle.Get()); }

void TImageList::Clear() {
  if (FWidth == FDesignWidth && FHeight == FDesignHeight) {
    ImageList_RemoveAll(FHandle.Get());
    return;
  }
  TImageListHandle list(
      ImageList_Create(FDesignWidth, FDesignHeight, ILC_COLOR24 | ILC_MASK, 8, 8));
  if (!list) throw Exception("Cannot create an image list");
  FHandle = std::move(list);
  FWidth = FDesignWidth;
  FHeight = FDesignHeight;
}

void TImageList::AddResourceBitmap(const std::string& name, int pixelsPerInch) {
  TBitmapHandle bitmap(LoadResourceBitmapForDpi(name, pixelsPerInch));
  if (!bitmap) throw Exception("Missing bitmap resource " + name);
  BITMAP bits{};
  GetObjectA(bitmap.Get(), sizeof bits, &bits);
  if (Count() == 0 && bits.bmHeight != FHeight && FHeight > 0) {
    // Pictures made for another scale: the list takes their height and the width in the
    // same proportion.
    const int width = MulDiv(FDesignWidth, bits.bmHeight, FDesignHeight);
    TImageListHandle list(ImageList_Create(width, bits.bmHeight, ILC_COLOR24 | ILC_MASK, 8, 8));
    if (!list) throw Exception("Cannot create an image list");
    FHandle = std::move(list);
    FWidth = width;
    FHeight = bits.bmHeight;
  }
  COLORREF key = 0;
  {
    TMemoryDcHandle memory(CreateCompatibleDC(nullptr));
    TSelection selected(memory.Get(), bitmap.Get());
    key = GetPixel(memory.Get(), 0, bits.bmHeight - 1);
  }
  AddMasked(bitmap.Get(), key);
}

void TImageList::AddMasked(HBITMAP bitmap, COLORREF transparent) {
  if (ImageList_AddMasked(FHandle.Get(), bitmap, transparent) < 0)
    throw Exception("Cannot add pictures to an image list");
}

void TImageList::Draw(HDC dc, int x, int y, int index) const {
  ImageList_Draw(FHandle.Get(), index, dc, x, y, ILD_TRANSPARENT);
}

// ---- TTreeNode

void TTreeNode::Update(UINT mask) {
  TVITEMA item{};
  item.mask = mask | TVIF_HANDLE;
  item.hItem = FItem;
  item.pszText = const_cast<char*>(FText.c_str());
  item.iImage = FImageIndex;
  item.iSelectedImage = FSelectedIndex;
  item.stateMask = TVIS_STATEIMAGEMASK | TVIS_OVERLAYMASK;
  item.state = INDEXTOSTATEIMAGEMASK(FStateIndex > 0 ? FStateIndex : 0) |
               INDEXTOOVERLAYMASK(FOverlayIndex > 0 ? FOverlayIndex : 0);
  FTree.Send(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

void TTreeNode::SetText(const std::string& text) {
  FText = text;
  Update(TVIF_TEXT);
}

void TTreeNode::SetImageIndex(int index) {
  FImageIndex = index;
  Update(TVIF_IMAGE);
}

void TTreeNode::SetSelectedIndex(int index) {
  FSelectedIndex = index;
  Update(TVIF_SELECTEDIMAGE);
}

void TTreeNode::SetStateIndex(int index) {
  FStateIndex = index;
  Update(TVIF_STATE);
}

void TTreeNode::SetOverlayIndex(int index) {
  FOverlayIndex = index;
  Update(TVIF_STATE);
}

TTreeNode* TTreeNode::Parent() const {
  return FTree.NodeFromHandle(reinterpret_cast<HTREEITEM>(
      FTree.Send(TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(FItem))));
}

TTreeNode* TTreeNode::FirstChild() const {
  return FTree.NodeFromHandle(reinterpret_cast<HTREEITEM>(
      FTree.Send(TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(FItem))));
}

TTreeNode* TTreeNode::NextSibling() const {
  return FTree.NodeFromHandle(reinterpret_cast<HTREEITEM>(
      FTree.Send(TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(FItem))));
}

std::vector<TTreeNode*> TTreeNode::Children() const {
  std::vector<TTreeNode*> children;
  for (TTreeNode* child = FirstChild(); child; child = child->NextSibling())
    children.push_back(child);
  return children;
}

int TTreeNode::Level() const {
  int level = 0;
  for (TTreeNode* parent = Parent(); parent; parent = parent->Parent()) ++level;
  return level;
}

bool TTreeNode::Expanded() const {
  return (FTree.Send(TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(FItem), TVIS_EXPANDED) &
          TVIS_EXPANDED) != 0;
}

bool TTreeNode::Selected() const { return FTree.Selected() == this; }

void TTreeNode::Expand(bool recurse) {
  FTree.Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(FItem));
  if (recurse)
    for (TTreeNode* child : Children()) child->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
  if (recurse)
    for (TTreeNode* child : Children()) child->Collapse(true);
  FTree.Send(TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(FItem));
}

void TTreeNode::Delete() { FTree.Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(FItem)); }

void TTreeNode::DeleteChildren() {
  for (TTreeNode* child : Children()) child->Delete();
}

void TTreeNode::MakeVisible() { FTree.Send(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(FItem)); }

// ---- TTreeView

TTreeView::TTreeView(TForm& form, int id) : TControl(form, id) {
  CreateHandle(
      WC_TREEVIEWA,
      WS_VISIBLE | WS_TABSTOP | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_EDITLABELS,
      WS_EX_CLIENTEDGE);
  SetIndent(19);
}

TTreeView::~TTreeView() {
  // The window goes later, with the base; its deletions must not reach the nodes gone here.
  if (Handle()) {
    Send(WM_SETREDRAW, FALSE, 0);
    Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  }
  FNodes.clear();
}

TTreeNode& TTreeView::AddChild(TTreeNode* parent, const std::string& text, void* data) {
  return InsertItem(parent ? parent->Handle() : TVI_ROOT, TVI_LAST, text, data);
}

TTreeNode& TTreeView::Insert(TTreeNode& sibling, const std::string& text, void* data) {
  TTreeNode* parent = sibling.Parent();
  auto previous = reinterpret_cast<HTREEITEM>(
      Send(TVM_GETNEXTITEM, TVGN_PREVIOUS, reinterpret_cast<LPARAM>(sibling.Handle())));
  return InsertItem(parent ? parent->Handle() : TVI_ROOT, previous ? previous : TVI_FIRST, text,
                    data);
}

TTreeNode& TTreeView::InsertItem(HTREEITEM parent, HTREEITEM after, const std::string& text,
                                 void* data) {
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = after;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  insert.item.pszText = const_cast<char*>(text.c_str());
  auto item =
      reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  if (!item) throw Exception("Cannot add the tree node " + text);
  auto node = std::make_unique<TTreeNode>(*this, item);
  node->FText = text;
  node->FData = data;
  TTreeNode& result = *node;
  FNodes[item] = std::move(node);
  return result;
}

TTreeNode* TTreeView::NodeFromHandle(HTREEITEM item) const {
  auto found = item ? FNodes.find(item) : FNodes.end();
  return found == FNodes.end() ? nullptr : found->second.get();
}

std::vector<TTreeNode*> TTreeView::TopLevelNodes() const {
  std::vector<TTreeNode*> nodes;
  for (TTreeNode* node =
           NodeFromHandle(reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_ROOT, 0)));
       node; node = node->NextSibling())
    nodes.push_back(node);
  return nodes;
}

int TTreeView::Count() const { return static_cast<int>(FNodes.size()); }

void TTreeView::Clear() { Send(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)); }

TTreeNode* TTreeView::Selected() const {
  return NodeFromHandle(reinterpret_cast<HTREEITEM>(Send(TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

void TTreeView::SetSelected(TTreeNode* node) {
  Send(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node ? node->Handle() : nullptr));
}

THitTests TTreeView::GetHitTestInfoAt(int x, int y) const {
  TVHITTESTINFO info{};
  info.pt = {x, y};
  Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  return info.flags;
}

TTreeNode* TTreeView::GetNodeAt(int x, int y) const {
  TVHITTESTINFO info{};
  info.pt = {x, y};
  Send(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
  return (info.flags & TVHT_ONITEM) ? NodeFromHandle(info.hItem) : nullptr;
}

void TTreeView::FullExpand() {
  for (TTreeNode* node : TopLevelNodes()) node->Expand(true);
}

void TTreeView::FullCollapse() {
  for (TTreeNode* node : TopLevelNodes()) node->Collapse(true);
}

void TTreeView::BeginUpdate() {
  if (FUpdateCount++ == 0) Send(WM_SETREDRAW, FALSE, 0);
}

void TTreeView::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) {
    Send(WM_SETREDRAW, TRUE, 0);
    InvalidateRect(Handle(), nullptr, TRUE);
  }
}

void TTreeView::SetImages(const TImageList* images) {
  Send(TVM_SETIMAGELIST, TVSIL_NORMAL,
       reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

void TTreeView::SetImagesHandle(HIMAGELIST images) {
  Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
}

void TTreeView::SetStateImages(const TImageList* images) {
  Send(TVM_SETIMAGELIST, TVSIL_STATE,
       reinterpret_cast<LPARAM>(images ? images->Handle() : nullptr));
}

void TTreeView::SetShowRoot(bool showRoot) {
  FShowRoot = showRoot;
  AddStyle(TVS_LINESATROOT, showRoot);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TTreeView::SetIndent(int indent) {
  FIndent = indent;
  Send(TVM_SETINDENT, static_cast<WPARAM>(ScaleToDpi(indent, PixelsPerInch())), 0);
}

void TTreeView::DpiChanged() {
  TControl::DpiChanged();
  SetIndent(FIndent);
}

void TTreeView::SetReadOnly(bool readOnly) { AddStyle(TVS_EDITLABELS, !readOnly); }

void TTreeView::SetHideSelection(bool hide) {
  AddStyle(TVS_SHOWSELALWAYS, !hide);
  InvalidateRect(Handle(), nullptr, TRUE);
}

void TTreeView::DestroyWnd() { Clear(); }

void TTreeView::RecreateWnd() {
  if (!Handle()) return;
  DestroyWnd();
  const auto normal = reinterpret_cast<HIMAGELIST>(Send(TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  const auto state = reinterpret_cast<HIMAGELIST>(Send(TVM_GETIMAGELIST, TVSIL_STATE, 0));
  const auto indent = Send(TVM_GETINDENT, 0, 0);
  FUpdateCount = 0;
  FNodes.clear();  // none are left; the new window starts empty
  RecreateHandle();
  Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(normal));
  Send(TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(state));
  Send(TVM_SETINDENT, static_cast<WPARAM>(indent), 0);
  CreateWnd();
}

bool TTreeView::Notify(NMHDR& header, LRESULT& result) {
  switch (header.code) {
    case TVN_SELCHANGEDA:
    case TVN_SELCHANGEDW:
      Change(NodeFromHandle(reinterpret_cast<NMTREEVIEWA&>(header).itemNew.hItem));
      return true;
    case TVN_ITEMEXPANDINGA:
    case TVN_ITEMEXPANDINGW: {
      auto& change = reinterpret_cast<NMTREEVIEWA&>(header);
      TTreeNode* node = NodeFromHandle(change.itemNew.hItem);
      const bool allow = !node || !(change.action & TVE_EXPAND) || CanExpand(*node);
      result = allow ? FALSE : TRUE;
      return true;
    }
    case TVN_DELETEITEMA:
    case TVN_DELETEITEMW: {
      const HTREEITEM item = reinterpret_cast<NMTREEVIEWA&>(header).itemOld.hItem;
      if (TTreeNode* node = NodeFromHandle(item)) Deletion(*node);
      FNodes.erase(item);
      return true;
    }
    case NM_CLICK:
      Click();
      return true;
  }
  return false;
}

void TTreeView::Change(TTreeNode* node) {
  if (OnChange) OnChange(*this, node);
}

bool TTreeView::CanExpand(TTreeNode& node) {
  bool allow = true;
  if (OnExpanding) OnExpanding(*this, node, allow);
  return allow;
}

// ---- TRichEdit

namespace {

const char* RichEditClass() {
  // Loaded on first use and kept: the class lives as long as the DLL.
  static TModuleHandle library(LoadSystemDll("riched20.dll"));
  if (!library) throw Exception("Cannot load the rich edit control (riched20.dll)");
  return RICHEDIT_CLASSA;
}

struct TStreamSource {
  const std::string* Bytes;
  size_t Position;
};

DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
  auto* source = reinterpret_cast<TStreamSource*>(cookie);
  const size_t left = source->Bytes->size() - source->Position;
  size_t count = left < static_cast<size_t>(wanted) ? left : static_cast<size_t>(wanted);
  // The control takes a CR that ends one read and the LF that starts the next for two line
  // breaks: a read never ends between them.
  const char* next = source->Bytes->data() + source->Position;
  if (count > 1 && count < left && next[count - 1] == '\r' && next[count] == '\n') --count;
  memcpy(buffer, next, count);
  source->Position += count;
  *given = static_cast<LONG>(count);
  return 0;
}

std::string ReadWholeFile(const std::string& path) {
  TFileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    throw EInOutError("Cannot open file \"" + path + "\"", static_cast<int>(GetLastError()), path);
  std::string bytes;
  char block[65536];
  DWORD read = 0;
  while (true) {
    if (!ReadFile(file.Get(), block, sizeof block, &read, nullptr))
      throw EInOutError("Cannot read file \"" + path + "\"", static_cast<int>(GetLastError()),
                        path);
    if (read == 0) break;
    bytes.append(block, read);
  }
  return bytes;
}

}  // namespace

TRichEdit::TRichEdit(TForm& form, int id) : TControl(form, id) {
  CreateHandle(RichEditClass(),
               WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL,
               WS_EX_CLIENTEDGE);
  SendMessageA(Handle(), EM_EXLIMITTEXT, 0, 0x7FFFFFF0);
}

void TRichEdit::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  SendMessageA(Handle(), EM_SETREADONLY, readOnly, 0);
}

bool TRichEdit::StreamIn(const std::string& bytes, UINT format) {
  TStreamSource source{&bytes, 0};
  EDITSTREAM stream{};
  stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
  stream.pfnCallback = ReadStream;
  SendMessageA(Handle(), EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
  return stream.dwError == 0;
}

void TRichEdit::LoadFromFile(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  const bool rich = bytes.compare(0, 5, "{\\rtf") == 0;
  // Rich text the control refuses (it reports an error, or shows nothing of it) is better read
  // as it is than not at all.
  if (!rich || !StreamIn(bytes, SF_RTF) || GetWindowTextLengthA(Handle()) == 0)
    StreamIn(bytes, SF_TEXT);
  SendMessageA(Handle(), EM_SETSEL, 0, 0);
  SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
}

std::vector<std::string> TRichEdit::Lines() const {
  std::vector<std::string> lines;
  const auto count = SendMessageA(Handle(), EM_GETLINECOUNT, 0, 0);
  for (LRESULT line = 0; line < count; ++line) {
    const auto start = SendMessageA(Handle(), EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    const auto length = SendMessageA(Handle(), EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    // EM_GETLINE takes the buffer size in its first word.
    const size_t size = std::min<size_t>(static_cast<size_t>(length) + 2, 0xFFFF);
    std::string text(std::max<size_t>(size, sizeof(WORD)), '\0');
    *reinterpret_cast<WORD*>(text.data()) = static_cast<WORD>(text.size());
    const auto copied = SendMessageA(Handle(), EM_GETLINE, static_cast<WPARAM>(line),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(copied));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    lines.push_back(text);
  }
  // The last line of a text that ends with a line break is empty and not a line of its own.
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

UINT TRichEdit::DialogCode(UINT code, const MSG*) {
  return code & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
}

}  // namespace vantro::ui
