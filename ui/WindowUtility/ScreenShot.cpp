/*
 * Keeps pictures in memory device contexts and stamps text over a drawing. Create replaces
 * whatever an image held, and Capture uses it to copy a window's pixels. CTextOverlay renders its
 * text into such an image on the first successful Draw and reuses it afterwards, so later changes
 * to its text, font or color don't show while that image exists.
 */
#include "ui/WindowUtility/ScreenShot.h"

#include "platform/ui/WindowCapture.h"
#include "platform/ui/WindowPlacement.h"

namespace WindowUtility {

CScreenShot::CScreenShot() = default;

CScreenShot::~CScreenShot() { Destroy(); }

void CScreenShot::Destroy()
{
    if (dc)
        dc->SelectObject(static_cast<CBitmap*>(nullptr));
    bitmap.reset();
    dc.reset();
    // The pixel memory belongs to the DIB section, so this pointer must not outlive the bitmap.
    bits = nullptr;
    size = SIZE{0, 0};
}

bool CScreenShot::Create(CDC* reference, SIZE s, bool dib)
{
    Destroy();
    if (s.cx <= 0 || s.cy <= 0)
        return false;
    auto newDc = std::make_unique<CDC>();
    if (!newDc->CreateCompatibleDC(reference))
        return false;
    auto newBitmap = std::make_unique<CBitmap>();
    void* newBits = nullptr;
    // The bitmap is matched to reference because a new memory DC starts out with a monochrome one.
    const bool ok = dib ? newBitmap->CreateDIBSection(s.cx, s.cy, &newBits)
                        : newBitmap->CreateCompatibleBitmap(reference, s.cx, s.cy);
    if (!ok)
        return false;
    newDc->SelectObject(newBitmap.get());
    // Members are set only once every step has succeeded, so a failed Create leaves the image
    // empty.
    dc = std::move(newDc);
    bitmap = std::move(newBitmap);
    bits = newBits;
    size = s;
    return true;
}

bool CScreenShot::Capture(CWnd* window)
{
    Destroy();
    if (!window || !window->GetSafeHwnd())
        return false;
    CWindowDC windowDc(window);
    const RECT r = platform::ui::FrameRect(window);
    if (!Create(&windowDc, SIZE{r.right - r.left, r.bottom - r.top}, false))
        return false;
    dc->BitBlt(0, 0, size.cx, size.cy, &windowDc, 0, 0, SRCCOPY);
    return true;
}

void CScreenShot::Swap(CScreenShot& other)
{
    std::swap(dc, other.dc);
    std::swap(bitmap, other.bitmap);
    std::swap(bits, other.bits);
    std::swap(size, other.size);
}

namespace {
// Where an extent starts on one axis of [lo, hi): centred, at the far end, or at lo.
LONG AlignedStart(LONG lo, LONG hi, LONG extent, bool centred, bool far)
{
    // Centring wins over the far end: lo 10, hi 110 and extent 30 give 60 - 15 = 45.
    if (centred)
        return (lo + hi) / 2 - extent / 2;
    return far ? hi - extent : lo;
}
} // namespace

POINT GetAlignedOrigin(const RECT& area, SIZE size, int flags)
{
    return POINT{AlignedStart(area.left, area.right, size.cx, flags & 1, flags & 2),
                 AlignedStart(area.top, area.bottom, size.cy, flags & 4, flags & 8)};
}

CTextOverlay::CTextOverlay(const std::wstring& t, const std::wstring& face, int points, int align)
    : text(t), fontFace(face), pointSize(points), alignment(align)
{
}

void CTextOverlay::Draw(CDC& target, const RECT& area)
{
    if (image.IsEmpty()) {
        CFont font;
        font.CreatePointFont(pointSize * 10, fontFace, &target);
        CFont* old = target.SelectObject(&font);
        const SIZE extent = target.GetTextExtent(text);
        // The font must be out of the DC before it is destroyed at the end of this block.
        target.SelectObject(old);
        if (!image.Create(&target, extent, false))
            return;
        CDC& dc = *image.dc;
        CFont* oldImageFont = dc.SelectObject(&font);
        dc.SetTextColor(color);
        dc.SetBkMode(TRANSPARENT);
        RECT r{0, 0, extent.cx, extent.cy};
        dc.DrawText(text, r, 0);
        dc.SelectObject(oldImageFont);
    }
    const int cx = image.size.cx, cy = image.size.cy;
    int w = area.right - area.left, h = area.bottom - area.top;
    if (w >= cx && h >= cy) {
        const POINT p = GetAlignedOrigin(area, image.size, alignment);
        // XOR with the black background leaves the target's pixels as they are, so only the text
        // shows.
        target.BitBlt(p.x, p.y, cx, cy, image.dc.get(), 0, 0, SRCINVERT);
        return;
    }
    // Compares aspect ratios by cross-multiplying, in 64 bits against overflow. A 200x40 image in
    // a 100x50 area gives 10000 against 4000, so the width stays 100 and the height becomes 20.
    if (static_cast<long long>(h) * cx < static_cast<long long>(w) * cy)
        w = static_cast<int>(static_cast<long long>(h) * cx / cy);
    else
        h = static_cast<int>(static_cast<long long>(w) * cy / cx);
    const POINT p = GetAlignedOrigin(area, SIZE{w, h}, alignment);
    target.StretchBlt(p.x, p.y, w, h, image.dc.get(), 0, 0, cx, cy, SRCINVERT);
}

} // namespace WindowUtility
