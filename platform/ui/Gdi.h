// Device contexts in the GDI manner over QImage.
//
// A device context draws into one QImage: a window's backing image ("the
// screen", see Window.h) or the image of a bitmap selected into a memory
// context. Lines, rectangles, fills, inversions, pixels and block copies are
// written pixel by pixel with GDI's rules (a line leaves out its end point, a
// rectangle covers [left, right-1] x [top, bottom-1]); QPainter only draws
// text and lines wider than one pixel that are slanted. Pixels are kept as
// 0xFFRRGGBB words; a DIB section's words are 0x00RRGGBB (the top byte is
// ignored on reading), so code may write them directly.
#pragma once

#include "platform/core/WinTypes.h"

#include <QImage>
#include <memory>
#include <string>

class CWnd;
class CDC;

// Pen styles, mix modes, raster operations, text alignment, background modes.
constexpr int PS_SOLID = 0;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD DSTINVERT = 0x00550009;

constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr UINT DT_LEFT = 0;
constexpr UINT DT_CENTER = 1;
constexpr UINT DT_RIGHT = 2;
constexpr UINT DT_VCENTER = 4;
constexpr UINT DT_BOTTOM = 8;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;

// Rectangle helpers in GDI's sense (right and bottom are exclusive).
inline bool IsRectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline bool EqualRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool PtInRect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
bool IntersectRect(RECT& out, const RECT& a, const RECT& b);
inline RECT MakeRect(LONG l, LONG t, LONG r, LONG b) { return RECT{l, t, r, b}; }
inline void OffsetRect(RECT& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

// Converts between COLORREF (0x00BBGGRR) and pixel words (0xFFRRGGBB).
inline std::uint32_t ColorToPixel(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF PixelToColor(std::uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

// The colours the layer paints windows with: white for the inside of windows,
// black text, the face of dialogs and bars; any other index is black.
constexpr int COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_BTNFACE = 15, COLOR_3DFACE = COLOR_BTNFACE;
inline COLORREF GetSysColor(int index)
{
    return index == COLOR_BTNFACE ? 0xF0F0F0 : index == COLOR_WINDOW ? 0xFFFFFF : 0;
}

// Base of the drawing objects; the selected-object bookkeeping of CDC keys on it.
class CGdiObject {
public:
    virtual ~CGdiObject() = default;
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    bool CreatePen(int style, int width, COLORREF color);
    bool IsCreated() const { return created; }
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;

private:
    bool created = false;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    bool CreateSolidBrush(COLORREF color);
    // A null brush leaves the inside of rectangles untouched.
    bool CreateNullBrush();
    bool IsNull() const { return null; }
    COLORREF color = 0xFFFFFF;

private:
    bool null = false;
};

class CFont : public CGdiObject {
public:
    // Size in tenths of a point, as a point font of that size.
    bool CreatePointFont(int tenthsOfPoint, const std::wstring& face, CDC* dc = nullptr);
    bool IsCreated() const { return created; }
    const QFont& GetQFont() const;

private:
    bool created = false;
    std::shared_ptr<QFont> font;
};

// Rectangular regions only: the graphs clip to their plot rectangle.
class CRgn : public CGdiObject {
public:
    bool CreateRectRgn(int l, int t, int r, int b);
    void SetRectRgn(int l, int t, int r, int b);
    void SetRectRgn(const RECT& r) { SetRectRgn(r.left, r.top, r.right, r.bottom); }
    bool IsCreated() const { return created; }
    RECT rect{0, 0, 0, 0};

private:
    bool created = false;
};

class CBitmap : public CGdiObject {
public:
    // A bitmap the size given, black, like one compatible with the screen.
    bool CreateCompatibleBitmap(CDC* dc, int cx, int cy);
    // A 32-bit top-down DIB section; *bits receives the pixel words.
    bool CreateDIBSection(int cx, int cy, void** bits);
    void DeleteObject() { image = QImage(); }
    bool IsCreated() const { return !image.isNull(); }
    SIZE GetSize() const { return SIZE{image.width(), image.height()}; }
    QImage& GetImage() { return image; }
    const QImage& GetImage() const { return image; }

private:
    QImage image;
};

// The device context. Constructed empty; a memory context gets its surface
// from the bitmap selected into it, window contexts from the window.
class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    bool CreateCompatibleDC(CDC* reference);
    void DeleteDC();
    bool IsValid() const { return valid; }
    // A handle-like value that is non-zero while the context exists.
    void* GetSafeHdc() const { return valid ? const_cast<CDC*>(this) : nullptr; }

    CBitmap* SelectObject(CBitmap* bitmap);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    CPen* GetCurrentPen() const { return pen; }
    CBrush* GetCurrentBrush() const { return brush; }
    CFont* GetCurrentFont() const { return font; }

    // Clip to a rectangle region (in the context's coordinates); null removes it.
    int SelectClipRgn(CRgn* region);
    RECT GetClipBox() const;

    COLORREF SetTextColor(COLORREF c);
    COLORREF SetBkColor(COLORREF c);
    int SetBkMode(int mode);
    UINT SetTextAlign(UINT align);
    int SetROP2(int mode);
    COLORREF GetTextColor() const { return textColor; }
    COLORREF GetBkColor() const { return bkColor; }
    int GetBkMode() const { return bkMode; }
    UINT GetTextAlign() const { return textAlign; }
    int GetROP2() const { return rop2; }

    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y);
    bool LineTo(POINT p) { return LineTo(p.x, p.y); }
    POINT GetCurrentPosition() const { return position; }
    bool Rectangle(int l, int t, int r, int b);
    bool Rectangle(const RECT& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    void FillSolidRect(const RECT& r, COLORREF c);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF c) { FillSolidRect(RECT{x, y, x + cx, y + cy}, c); }
    void FillRect(const RECT& r, CBrush* brush);
    void InvertRect(const RECT& r);
    COLORREF SetPixel(int x, int y, COLORREF c);
    // 0xFFFFFFFF (CLR_INVALID) outside the surface or the clip.
    COLORREF GetPixel(int x, int y) const;

    bool BitBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, DWORD rop);
    // Nearest-neighbour scaling; source pixel of destination column i is sx + floor(i * scx / cx).
    bool StretchBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, DWORD rop);

    // An image file (PNG and the like) scaled smoothly into the rectangle;
    // false when the file cannot be read.
    bool DrawImageFile(const std::string& path, const RECT& target);

    bool TextOut(int x, int y, const std::wstring& text);
    int DrawText(const std::wstring& text, RECT& rect, UINT format);
    SIZE GetTextExtent(const std::wstring& text) const;
    // Height of the selected font (ascent + descent), the GDI cell height.
    int GetTextHeight() const;

    // The surface this context draws into; null when it has none.
    QImage* GetSurface() const { return surface; }

protected:
    // Window contexts point at the window's backing image and may restrict
    // drawing to a base clip (a paint's update rectangle).
    void AttachSurface(QImage* image, const RECT* baseClip);
    virtual void OnDrawn() {}

private:
    RECT EffectiveClip() const;
    void HSpan(int x0, int x1, int y, std::uint32_t pixel, int rop, const RECT& clip);
    void PlotPixel(int x, int y, std::uint32_t pixel, int rop, const RECT& clip);
    void PenLine(int x0, int y0, int x1, int y1);
    void FillRectRop(const RECT& r, std::uint32_t pixel, int rop);
    QFont CurrentQFont() const;

    bool valid = false;
    QImage* surface = nullptr;
    CBitmap* bitmap = nullptr;
    CPen* pen;
    CBrush* brush;
    CFont* font;
    bool hasBaseClip = false;
    RECT baseClip{0, 0, 0, 0};
    bool hasClip = false;
    RECT clipRect{0, 0, 0, 0};
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    POINT position{0, 0};
};

constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// The default objects of a fresh context: black 1-pixel pen, white brush,
// the default GUI font.
CPen* GetStockBlackPen();
CBrush* GetStockWhiteBrush();
CBrush* GetStockNullBrush();
CFont* GetStockDefaultFont();
