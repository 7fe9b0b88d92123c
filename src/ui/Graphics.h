// Colours, fonts, the canvas a form paints on, and pictures loaded from files.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ui/Handles.h"

namespace vantro::ui {

// A colour: a plain red-green-blue value (red in the low byte), or a system colour written as
// 0x80000000 plus the COLOR_ index, resolved when it is drawn.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clNone = 0x1FFFFFFF;  // no colour: the picture's own, or nothing
inline constexpr TColor SystemColor(int index) { return 0x80000000u | static_cast<TColor>(index); }
inline constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
inline constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
inline constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
inline constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
inline constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
inline constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
inline constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
inline constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
inline constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);

// The red-green-blue value a colour stands for now.
COLORREF ColorToRGB(TColor color);

// Font styles, combined with |.
enum TFontStyle : unsigned {
  fsBold = 1,
  fsItalic = 2,
  fsUnderline = 4,
  fsStrikeOut = 8,
};
using TFontStyles = unsigned;

// A font description with the GDI font made from it on demand. Height is in pixels at 96 DPI:
// negative for the character height (what a point size gives), positive for the cell height.
// The GDI font is made at PixelsPerInch, the DPI of the window the font is used in, which its
// owner sets (a copy takes the DPI along; assignment keeps its own). Changing any property drops
// the made font and tells OnChange.
class TFont {
 public:
  TFont() = default;
  TFont(std::string name, int height) : FName(std::move(name)), FHeight(height) {}
  TFont(const TFont& other);
  TFont& operator=(const TFont& other);  // copies the description, keeps OnChange

  const std::string& Name() const { return FName; }
  int Height() const { return FHeight; }
  TColor Color() const { return FColor; }
  TFontStyles Style() const { return FStyle; }
  // Size in points (at 96 DPI, as the height is).
  int Size() const;
  void SetName(const std::string& name);
  void SetHeight(int height);
  void SetSize(int points);
  void SetColor(TColor color);
  void SetStyle(TFontStyles style);
  bool SameAs(const TFont& other) const;
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int pixelsPerInch);
  // The height the GDI font is made with.
  int PixelHeight() const;

  HFONT Handle() const;
  std::function<void()> OnChange;

 private:
  void Changed();
  std::string FName = "MS Sans Serif";
  int FHeight = -11;
  TColor FColor = clWindowText;
  TFontStyles FStyle = 0;
  int FPixelsPerInch = 96;
  mutable TFontHandle FHandle;
};

// Drawing on a device context that someone else owns (a paint, a memory bitmap). Rectangles are
// filled with the brush colour and no outline; text is drawn transparently in the font.
// Coordinates are the device's pixels; a form's canvas has the form's DPI in PixelsPerInch
// (and in its font), and Scale places a 96-DPI figure there.
class TCanvas {
 public:
  explicit TCanvas(HDC dc, int pixelsPerInch = 96) : Dc(dc), FPixelsPerInch(pixelsPerInch) {
    Font.SetPixelsPerInch(pixelsPerInch);
  }
  HDC Handle() const { return Dc; }
  int PixelsPerInch() const { return FPixelsPerInch; }
  int Scale(int designValue) const;

  TColor BrushColor = clBtnFace;
  TFont Font;

  // Fills left <= x < right, top <= y < bottom.
  void FillRect(const RECT& rect) const;
  void TextOut(int x, int y, const std::string& text) const;
  SIZE TextExtent(const std::string& text) const;
  int TextWidth(const std::string& text) const { return TextExtent(text).cx; }
  int TextHeight(const std::string& text) const { return TextExtent(text).cy; }

 private:
  HDC Dc;
  int FPixelsPerInch;
};

// The size of a single line of text in a font, as the screen draws it at the font's DPI.
SIZE TextExtent(const TFont& font, const std::string& text);

// The program's bitmap resource made for a DPI: "NAME200" from 192 DPI, "NAME150" from 144,
// else "NAME"; a size the program lacks falls back to the next smaller one. Null when the
// program has no "NAME" at all.
HBITMAP LoadResourceBitmapForDpi(const std::string& name, int pixelsPerInch);

// An icon (".ico") or a bitmap (".bmp") loaded from a file; empty until loaded.
class TPicture {
 public:
  // Raises vantro::Exception naming the file when it cannot be read as a picture. An icon is
  // taken at its first image's size scaled to pixelsPerInch: the file's image of that size
  // where it holds one (an icon made for 100 %, 150 % and 200 %), else the nearest, scaled.
  void LoadFromFile(const std::string& path, int pixelsPerInch = 96);
  void Assign(const TPicture& other);
  void Clear();
  bool Empty() const { return !Icon && !Bitmap; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  HICON IconHandle() const { return Icon.Get(); }
  HBITMAP BitmapHandle() const { return Bitmap.Get(); }
  // Draws at (x, y) in its own size. A transparent bitmap leaves out the colour of its
  // lower-left pixel; an icon is always drawn through its mask.
  void Draw(HDC dc, int x, int y, bool transparent) const;

 private:
  TIconHandle Icon;
  TBitmapHandle Bitmap;
  int FWidth = 0;
  int FHeight = 0;
};

}  // namespace vantro::ui
