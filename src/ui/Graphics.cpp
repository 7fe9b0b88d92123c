#include "ui/Graphics.h"

#include <cctype>

#include "shared/DpiScale.h"
#include "shared/Exceptions.h"
#include "shared/win32/SystemDlls.h"

namespace vantro::ui {

// The top bit marks a system colour with its index in the low byte: 0x80000005 asks GetSysColor
// for index 5. Other values just lose their top byte, so clNone comes out as white and has to be
// tested for beforehand.
COLORREF ColorToRGB(TColor color) {
  if (color & 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0xFFFFFF;
}

// ---- TFont

TFont::TFont(const TFont& other)
    : FName(other.FName),
      FHeight(other.FHeight),
      FColor(other.FColor),
      FStyle(other.FStyle),
      FPixelsPerInch(other.FPixelsPerInch) {}

// An equal description keeps the made GDI font and fires nothing. Otherwise all four values are in
// place before Changed runs, so OnChange fires once and sees the complete new font.
TFont& TFont::operator=(const TFont& other) {
  if (this != &other && !SameAs(other)) {
    FName = other.FName;
    FHeight = other.FHeight;
    FColor = other.FColor;
    FStyle = other.FStyle;
    Changed();
  }
  return *this;
}

bool TFont::SameAs(const TFont& other) const {
  return FName == other.FName && FHeight == other.FHeight && FColor == other.FColor &&
         FStyle == other.FStyle;
}

int TFont::Size() const { return -ScaleRounded(FHeight, 72, kDesignDpi); }

void TFont::SetPixelsPerInch(int pixelsPerInch) {
  if (pixelsPerInch <= 0) pixelsPerInch = kDesignDpi;
  if (pixelsPerInch == FPixelsPerInch) return;
  FPixelsPerInch = pixelsPerInch;
  Changed();
}

int TFont::PixelHeight() const { return ScaleToDpi(FHeight, FPixelsPerInch); }

void TFont::SetName(const std::string& name) {
  if (name == FName) return;
  FName = name;
  Changed();
}

void TFont::SetHeight(int height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
}

void TFont::SetSize(int points) { SetHeight(-ScaleRounded(points, kDesignDpi, 72)); }

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  if (OnChange) OnChange();  // the GDI font does not carry the colour
}

void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}

void TFont::Changed() {
  // Dropped before OnChange, so that a handler calling Handle gets the new font. An HFONT fetched
  // earlier is no longer valid after this.
  FHandle.Reset();
  if (OnChange) OnChange();
}

HFONT TFont::Handle() const {
  if (!FHandle) {
    LOGFONTA description{};
    description.lfHeight = PixelHeight();
    description.lfWeight = (FStyle & fsBold) ? FW_BOLD : FW_NORMAL;
    description.lfItalic = (FStyle & fsItalic) ? TRUE : FALSE;
    description.lfUnderline = (FStyle & fsUnderline) ? TRUE : FALSE;
    description.lfStrikeOut = (FStyle & fsStrikeOut) ? TRUE : FALSE;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfOutPrecision = OUT_DEFAULT_PRECIS;
    description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    description.lfQuality = DEFAULT_QUALITY;
    description.lfPitchAndFamily = DEFAULT_PITCH;
    lstrcpynA(description.lfFaceName, FName.c_str(), LF_FACESIZE);
    FHandle.Reset(CreateFontIndirectA(&description));
  }
  return FHandle.Get();
}

// ---- TCanvas

int TCanvas::Scale(int designValue) const { return ScaleToDpi(designValue, FPixelsPerInch); }

void TCanvas::FillRect(const RECT& rect) const {
  TBrushHandle brush(CreateSolidBrush(ColorToRGB(BrushColor)));
  ::FillRect(Dc, &rect, brush.Get());
}

void TCanvas::TextOut(int x, int y, const std::string& text) const {
  TSelection font(Dc, Font.Handle());
  // The context belongs to someone else, so its background mode and text colour are put back after
  // drawing.
  const int oldMode = SetBkMode(Dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(Dc, ColorToRGB(Font.Color()));
  ::TextOutA(Dc, x, y, text.data(), static_cast<int>(text.size()));
  SetTextColor(Dc, oldColor);
  SetBkMode(Dc, oldMode);
}

SIZE TCanvas::TextExtent(const std::string& text) const {
  TSelection font(Dc, Font.Handle());
  SIZE size{};
  GetTextExtentPoint32A(Dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

SIZE TextExtent(const TFont& font, const std::string& text) {
  TWindowDc screen(nullptr);
  TSelection selected(screen.Get(), font.Handle());
  SIZE size{};
  GetTextExtentPoint32A(screen.Get(), text.data(), static_cast<int>(text.size()), &size);
  return size;
}

HBITMAP LoadResourceBitmapForDpi(const std::string& name, int pixelsPerInch) {
  for (const auto& [from, suffix] : {std::pair{192, "200"}, std::pair{144, "150"}}) {
    if (pixelsPerInch < from) continue;
    const std::string sized = name + suffix;
    if (HANDLE bitmap = LoadImageA(GetModuleHandleA(nullptr), sized.c_str(), IMAGE_BITMAP, 0, 0, 0))
      return static_cast<HBITMAP>(bitmap);
  }
  return static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, 0));
}

// ---- TPicture

namespace {

std::string LowerExtension(const std::string& path) {
  // Path separators are searched for too, so a dot in a folder name does not count: "a.b\logo"
  // gives an empty string, "Logo.ICO" gives ".ico".
  const auto dot = path.find_last_of(".\\/:");
  if (dot == std::string::npos || path[dot] != '.') return {};
  std::string extension = path.substr(dot);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace

void TPicture::Clear() {
  Icon.Reset();
  Bitmap.Reset();
  FWidth = FHeight = 0;
}

namespace {

SIZE IconSize(HICON icon) {
  SIZE size{};
  ICONINFO info{};
  if (GetIconInfo(icon, &info)) {
    TBitmapHandle mask(info.hbmMask), colour(info.hbmColor);
    BITMAP bits{};
    GetObjectA(mask.Get(), sizeof bits, &bits);
    size.cx = bits.bmWidth;
    size.cy = colour ? bits.bmHeight : bits.bmHeight / 2;
  }
  return size;
}

}  // namespace

void TPicture::LoadFromFile(const std::string& path, int pixelsPerInch) {
  const std::string extension = LowerExtension(path);
  Clear();
  if (extension == ".ico") {
    Icon.Reset(
        static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE)));
    SIZE size = Icon ? IconSize(Icon.Get()) : SIZE{};
    const SIZE wanted{ScaleToDpi(size.cx, pixelsPerInch), ScaleToDpi(size.cy, pixelsPerInch)};
    if (Icon && (wanted.cx != size.cx || wanted.cy != size.cy)) {
      // The system picks the file's image nearest the size wanted.
      TIconHandle scaled(static_cast<HICON>(
          LoadImageA(nullptr, path.c_str(), IMAGE_ICON, wanted.cx, wanted.cy, LR_LOADFROMFILE)));
      if (scaled) {
        Icon.Reset(scaled.Release());
        size = IconSize(Icon.Get());
      }
    }
    FWidth = size.cx;
    FHeight = size.cy;
  } else {
    Bitmap.Reset(static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                 LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    if (Bitmap) {
      BITMAP bits{};
      GetObjectA(Bitmap.Get(), sizeof bits, &bits);
      FWidth = bits.bmWidth;
      FHeight = bits.bmHeight < 0 ? -bits.bmHeight : bits.bmHeight;
    }
  }
  if (Empty()) throw Exception("Cannot load the picture " + path);
}

void TPicture::Assign(const TPicture& other) {
  Clear();
  if (other.Icon) Icon.Reset(CopyIcon(other.Icon.Get()));
  if (other.Bitmap)
    Bitmap.Reset(static_cast<HBITMAP>(
        CopyImage(other.Bitmap.Get(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
  FWidth = other.FWidth;
  FHeight = other.FHeight;
}

void TPicture::Draw(HDC dc, int x, int y, bool transparent) const {
  if (Icon) {
    DrawIconEx(dc, x, y, Icon.Get(), FWidth, FHeight, 0, nullptr, DI_NORMAL);
    return;
  }
  if (!Bitmap) return;
  TMemoryDcHandle memory(CreateCompatibleDC(dc));
  TSelection selected(memory.Get(), Bitmap.Get());
  if (transparent) {
    const COLORREF key = GetPixel(memory.Get(), 0, FHeight - 1);
    sys::TransparentBlt(dc, x, y, FWidth, FHeight, memory.Get(), 0, 0, FWidth, FHeight, key);
  } else {
    BitBlt(dc, x, y, FWidth, FHeight, memory.Get(), 0, 0, SRCCOPY);
  }
}

}  // namespace vantro::ui
