#include "ui/WindowUtility/ScreenShot.h"

namespace WindowUtility {

CScreenShot::CScreenShot() = default;

CScreenShot::~CScreenShot() { Destroy(); }

void CScreenShot::Destroy()
{
    if (dc)
        dc->SelectObject(static_cast<CBitmap*>(nullptr));
    bitmap.reset();
    dc.reset();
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
    const bool ok = dib ? newBitmap->CreateDIBSection(s.cx, s.cy, &newBits)
                        : newBitmap->CreateCompatibleBitmap(reference, s.cx, s.cy);
    if (!ok)
        return false;
    newDc->SelectObject(newBitmap.get());
    dc = std::move(newDc);
    bitmap = std::move(newBitmap);
    bits = newBits;
    size = s;
    return true;
}

void CScreenShot::Swap(CScreenShot& other)
{
    std::swap(dc, other.dc);
    std::swap(bitmap, other.bitmap);
    std::swap(bits, other.bits);
    std::swap(size, other.size);
}

POINT GetAlignedOrigin(const RECT& area, SIZE size, int flags)
{
    POINT p;
    if (flags & 1)
        p.x = (area.left + area.right) / 2 - size.cx / 2;
    else if (flags & 2)
        p.x = area.right - size.cx;
    else
        p.x = area.left;
    if (flags & 4)
        p.y = (area.top + area.bottom) / 2 - size.cy / 2;
    else if (flags & 8)
        p.y = area.bottom - size.cy;
    else
        p.y = area.top;
    return p;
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
        target.BitBlt(p.x, p.y, cx, cy, image.dc.get(), 0, 0, SRCINVERT);
        return;
    }
    if (static_cast<long long>(h) * cx < static_cast<long long>(w) * cy)
        w = static_cast<int>(static_cast<long long>(h) * cx / cy);
    else
        h = static_cast<int>(static_cast<long long>(w) * cy / cx);
    const POINT p = GetAlignedOrigin(area, SIZE{w, h}, alignment);
    target.StretchBlt(p.x, p.y, w, h, image.dc.get(), 0, 0, cx, cy, SRCINVERT);
}

} // namespace WindowUtility
