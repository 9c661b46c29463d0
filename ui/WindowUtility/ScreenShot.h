// A memory device context with one selected bitmap, and the text overlay that
// the graphs stamp over their plot with XOR.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace WindowUtility {

class CScreenShot {
public:
    CScreenShot();
    ~CScreenShot();
    CScreenShot(const CScreenShot&) = delete;
    CScreenShot& operator=(const CScreenShot&) = delete;

    // A compatible bitmap (black) or, with dib, a 32-bit top-down DIB section
    // whose pixel words are at bits. False for a width or height <= 0.
    bool Create(CDC* reference, SIZE size, bool dib);
    // A picture of the whole window, frame included (see WindowCapture.h for
    // what shows of the frame). Clears the image first; false for a window
    // that does not exist.
    bool Capture(CWnd* window);
    void Swap(CScreenShot& other);
    bool IsEmpty() const { return size.cx <= 0 || size.cy <= 0; }

    std::unique_ptr<CDC> dc;
    std::unique_ptr<CBitmap> bitmap;
    void* bits = nullptr;
    SIZE size{0, 0};

private:
    void Destroy();
};

// Flags: 1 centre horizontally, 2 right, 4 centre vertically, 8 bottom.
POINT GetAlignedOrigin(const RECT& area, SIZE size, int flags);

class CTextOverlay {
public:
    CTextOverlay(const std::wstring& text, const std::wstring& fontFace, int pointSize, int alignment);
    // Stamps the text with SRCINVERT onto target, placed in area by the alignment,
    // scaled down with its aspect ratio kept when it does not fit.
    void Draw(CDC& target, const RECT& area);

    std::wstring text;
    std::wstring fontFace;
    int pointSize;
    COLORREF color = 0x808080;
    int alignment;
    CScreenShot image;
};

} // namespace WindowUtility
