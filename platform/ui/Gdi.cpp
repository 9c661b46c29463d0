/*
 * Implements a GDI-style drawing context in software on 32-bit QImages. A CDC gets its surface
 * from AttachSurface or from a selected bitmap, and draws with the pen, brush and font it points
 * to; it owns none of these, so they must outlive their selection. Drawing calls limit themselves
 * to EffectiveClip and end up in HSpan and PlotPixel, which combine pixels by raster operation, or
 * in QPainter for text, image files and wide slanted lines. After painting they call OnDrawn.
 * Rectangles are half-open: right and bottom lie just outside.
 */
#include "platform/ui/Gdi.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;
constexpr std::uint32_t kOpaque = 0xFF000000u;

// Combines one pen or brush pixel with the surface and forces the top byte to 0xFF. R2_NOTXORPEN
// undoes itself: black over white gives ~(0x000000 ^ 0xFFFFFF) = black, and black over that black
// gives white again. R2_COPYPEN and modes without a case take the source.
inline std::uint32_t ApplyRop2(std::uint32_t dst, std::uint32_t src, int rop)
{
    switch (rop) {
    case R2_BLACK:
        return kOpaque;
    case R2_WHITE:
        return kOpaque | kRgbMask;
    case R2_NOT:
        return kOpaque | (~dst & kRgbMask);
    case R2_XORPEN:
        return kOpaque | ((src ^ dst) & kRgbMask);
    case R2_NOTXORPEN:
        return kOpaque | (~(src ^ dst) & kRgbMask);
    default:
        return kOpaque | (src & kRgbMask);
    }
}

// Point size in tenths to a pixel height at the 96 dots per inch GDI assumes.
int TenthsToPixels(int tenths) { return std::max(1, static_cast<int>(std::lround(tenths * 96.0 / 720.0))); }

} // namespace

// Each output side depends on the same side of the inputs alone, so out may be the same object as
// a or b; EffectiveClip and DrawText rely on this. An empty result is reset to zeros, which stays
// empty when intersected further.
bool IntersectRect(RECT& out, const RECT& a, const RECT& b)
{
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    if (IsRectEmpty(out)) {
        out = RECT{0, 0, 0, 0};
        return false;
    }
    return true;
}

bool CPen::CreatePen(int s, int w, COLORREF c)
{
    style = s;
    // PenLine and Rectangle loop once per pixel of width, so a width of 0 would draw nothing; it
    // becomes 1.
    width = std::max(1, w);
    color = c & kRgbMask;
    created = true;
    return true;
}

bool CBrush::CreateSolidBrush(COLORREF c)
{
    color = c & kRgbMask;
    null = false;
    return true;
}

bool CBrush::CreateNullBrush()
{
    null = true;
    return true;
}

bool CFont::CreatePointFont(int tenthsOfPoint, const std::wstring& face, CDC*)
{
    // A size of zero or less fails and leaves the previous font in place.
    if (tenthsOfPoint <= 0)
        return false;
    auto f = std::make_shared<QFont>(QString::fromStdWString(face));
    f->setPixelSize(TenthsToPixels(tenthsOfPoint));
    // Text is drawn without antialiasing: XOR overlays and pixel checks need
    // pixels that are either the text colour or untouched.
    f->setStyleStrategy(QFont::NoAntialias);
    f->setHintingPreference(QFont::PreferFullHinting);
    // A new QFont replaces the old one instead of being changed in place, so other holders of the
    // shared pointer keep what they had.
    font = std::move(f);
    created = true;
    return true;
}

const QFont& CFont::GetQFont() const
{
    // Used until CreatePointFont has succeeded, so callers always get a usable font. Its 12 pixels
    // equal a 9-point font at 96 dots per inch.
    static const QFont fallback = [] {
        QFont f;
        f.setPixelSize(12);
        f.setStyleStrategy(QFont::NoAntialias);
        return f;
    }();
    return font ? *font : fallback;
}

bool CRgn::CreateRectRgn(int l, int t, int r, int b)
{
    SetRectRgn(l, t, r, b);
    created = true;
    return true;
}

void CRgn::SetRectRgn(int l, int t, int r, int b)
{
    // Corners may come in any order: (10, 5, 2, 20) is stored as left 2, top 5, right 10, bottom
    // 20.
    rect = RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
    created = true;
}

bool CBitmap::CreateCompatibleBitmap(CDC*, int cx, int cy)
{
    // The old image is dropped before the size check, so a failed call leaves the bitmap empty,
    // not with its former content.
    image = QImage();
    if (cx <= 0 || cy <= 0)
        return false;
    QImage img(cx, cy, QImage::Format_RGB32);
    if (img.isNull())
        return false;
    img.fill(kOpaque);
    image = std::move(img);
    return true;
}

bool CBitmap::CreateDIBSection(int cx, int cy, void** bits)
{
    // Cleared first so that each failing path hands back a null pointer.
    if (bits)
        *bits = nullptr;
    if (!CreateCompatibleBitmap(nullptr, cx, cy))
        return false;
    // Rows are contiguous (32-bit pixels are always 4-byte aligned), so code
    // may index bits[y * width + x] as with a top-down DIB.
    if (image.bytesPerLine() != cx * 4) {
        image = QImage();
        return false;
    }
    image.fill(0u);
    // The pointer leads straight into the image's own pixels. It holds until the image is replaced
    // or Qt detaches it, which a write would cause if another QImage shared the data.
    if (bits)
        *bits = image.bits();
    return true;
}

CPen* GetStockBlackPen()
{
    static CPen pen(PS_SOLID, 1, 0);
    return &pen;
}

CBrush* GetStockWhiteBrush()
{
    static CBrush brush(0xFFFFFF);
    return &brush;
}

CBrush* GetStockNullBrush()
{
    static CBrush brush;
    // The initialiser of this static runs once, on the first call, so later calls return the same
    // brush without setting it up again.
    static const bool made = brush.CreateNullBrush();
    (void)made;
    return &brush;
}

CFont* GetStockDefaultFont()
{
    static CFont font;
    // 90 tenths of a point are 90 * 96 / 720 = 12 pixels.
    static const bool made = font.CreatePointFont(90, L"Sans Serif");
    (void)made;
    return &font;
}

// Pen, brush and font start as stock objects and SelectObject puts the stock object back for null,
// so the drawing code uses these pointers without checking them.
CDC::CDC() : pen(GetStockBlackPen()), brush(GetStockWhiteBrush()), font(GetStockDefaultFont()) {}

CDC::~CDC() = default;

bool CDC::CreateCompatibleDC(CDC*)
{
    // Drops any surface, bitmap and clip from earlier use. Until a bitmap is selected or a surface
    // attached there is nothing to draw on.
    DeleteDC();
    valid = true;
    return true;
}

void CDC::DeleteDC()
{
    valid = false;
    surface = nullptr;
    bitmap = nullptr;
    hasBaseClip = false;
    hasClip = false;
}

// The clip is copied but the image is not, so the image must stay alive while attached. This base
// clip is kept apart from the one set by SelectClipRgn, which can narrow it but not widen it.
void CDC::AttachSurface(QImage* image, const RECT* clip)
{
    valid = true;
    surface = image;
    hasBaseClip = clip != nullptr;
    if (clip)
        baseClip = *clip;
}

// The context draws directly into the bitmap's image, and null takes the surface away. The
// returned bitmap lets the caller restore the earlier selection.
CBitmap* CDC::SelectObject(CBitmap* b)
{
    CBitmap* old = bitmap;
    bitmap = b;
    surface = b ? &b->GetImage() : nullptr;
    return old;
}

CPen* CDC::SelectObject(CPen* p)
{
    CPen* old = pen;
    pen = p ? p : GetStockBlackPen();
    return old;
}

CBrush* CDC::SelectObject(CBrush* b)
{
    CBrush* old = brush;
    brush = b ? b : GetStockWhiteBrush();
    return old;
}

CFont* CDC::SelectObject(CFont* f)
{
    CFont* old = font;
    font = f ? f : GetStockDefaultFont();
    return old;
}

// The region's rectangle is copied, so the region may change or go away afterwards without effect
// here. Null removes this clip and leaves the base clip in force.
int CDC::SelectClipRgn(CRgn* region)
{
    hasClip = region != nullptr;
    if (region)
        clipRect = region->rect;
    return 1;
}

// Intersects the surface with both clips. A 100 by 80 surface, a base clip of (10, 10, 50, 50) and
// a region of (40, 0, 200, 30) leave (40, 10, 50, 30). Callers depend on the result lying inside
// the surface, because the pixel writers test against the clip and nothing else.
RECT CDC::EffectiveClip() const
{
    if (!surface || surface->isNull())
        return RECT{0, 0, 0, 0};
    RECT r{0, 0, surface->width(), surface->height()};
    if (hasBaseClip)
        IntersectRect(r, r, baseClip);
    if (hasClip)
        IntersectRect(r, r, clipRect);
    return r;
}

RECT CDC::GetClipBox() const { return EffectiveClip(); }

COLORREF CDC::SetTextColor(COLORREF c) { return std::exchange(textColor, c & kRgbMask); }
COLORREF CDC::SetBkColor(COLORREF c) { return std::exchange(bkColor, c & kRgbMask); }
int CDC::SetBkMode(int mode) { return std::exchange(bkMode, mode); }
UINT CDC::SetTextAlign(UINT align) { return std::exchange(textAlign, align); }
int CDC::SetROP2(int mode) { return std::exchange(rop2, mode); }

// Needs a surface and a clip taken from EffectiveClip; a larger clip would let the write run
// outside the image.
void CDC::PlotPixel(int x, int y, std::uint32_t pixel, int rop, const RECT& clip)
{
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
        return;
    auto* line = reinterpret_cast<std::uint32_t*>(surface->scanLine(y));
    line[x] = ApplyRop2(line[x], pixel, rop);
}

// Covers x0 up to but not including x1. A reversed or wholly clipped span draws nothing, so
// callers order the ends themselves.
void CDC::HSpan(int x0, int x1, int y, std::uint32_t pixel, int rop, const RECT& clip)
{
    if (y < clip.top || y >= clip.bottom)
        return;
    x0 = std::max(x0, static_cast<int>(clip.left));
    x1 = std::min(x1, static_cast<int>(clip.right));
    if (x0 >= x1)
        return;
    auto* line = reinterpret_cast<std::uint32_t*>(surface->scanLine(y));
    // Plain copying does not depend on the old pixels, so the run is filled in one go with the
    // value ApplyRop2 would give.
    if (rop == R2_COPYPEN) {
        std::fill(line + x0, line + x1, kOpaque | pixel);
        return;
    }
    for (int x = x0; x < x1; ++x)
        line[x] = ApplyRop2(line[x], pixel, rop);
}

// One-pixel lines by Bresenham, leaving out the end point. Dotted pens
// alternate one pixel on and one off from the start; in opaque mode the gaps
// take the background colour.
void CDC::PenLine(int x0, int y0, int x1, int y1)
{
    if (!surface || pen->style == PS_NULL)
        return;
    // No coordinate difference below may overflow an int.
    constexpr int kLimit = 1 << 26;
    // After clamping to 2^26 = 67,108,864 a difference is at most 2^27, so even the doubled error
    // term further down fits an int.
    x0 = std::clamp(x0, -kLimit, kLimit), y0 = std::clamp(y0, -kLimit, kLimit);
    x1 = std::clamp(x1, -kLimit, kLimit), y1 = std::clamp(y1, -kLimit, kLimit);
    const RECT clip = EffectiveClip();
    if (IsRectEmpty(clip))
        return;
    const std::uint32_t on = ColorToPixel(pen->color);
    const std::uint32_t off = ColorToPixel(bkColor);
    const bool dotted = pen->style == PS_DOT;
    const int w = pen->width;
    const bool straight = x0 == x1 || y0 == y1;

    // Wide slanted lines go to QPainter, which takes over the two XOR modes; the other modes are
    // drawn as a plain copy.
    if (w > 1 && !straight) {
        QPainter p(surface);
        p.setClipRect(ToQRect(clip));
        QPen qpen(QColor::fromRgb(on), w);
        if (dotted)
            qpen.setStyle(Qt::DotLine);
        p.setPen(qpen);
        if (rop2 == R2_NOTXORPEN)
            p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        else if (rop2 == R2_XORPEN)
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.drawLine(x0, y0, x1, y1);
        OnDrawn();
        return;
    }

    // Far-reaching slanted lines (views zoomed far in) are first cut to the
    // clip rectangle with a margin, so rasterising costs no more than the
    // visible part; the cut end is then drawn inclusively.
    bool inclusiveEnd = false;
    // Cuts the line by parameter t, where 0 is the start and 1 the end: each clip side raises t0
    // or lowers t1. With a clip of 0 to 100 both ways, (0, 0) to (10000, 5000) has t1 = 102 /
    // 10000 = 0.0102 and now ends at (102, 51). The two extra pixels put the cut outside the
    // visible area.
    if (!straight) {
        constexpr int kMargin = 2048;
        const double L = clip.left - 2.0, T = clip.top - 2.0, R = clip.right + 2.0, B = clip.bottom + 2.0;
        const auto far = [&](int x, int y) {
            return x < clip.left - kMargin || x > clip.right + kMargin || y < clip.top - kMargin ||
                   y > clip.bottom + kMargin;
        };
        if (far(x0, y0) || far(x1, y1)) {
            double t0 = 0, t1 = 1;
            const double dx = double(x1) - x0, dy = double(y1) - y0;
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {x0 - L, R - x0, y0 - T, B - y0};
            for (int i = 0; i < 4; ++i) {
                if (p[i] == 0) {
                    if (q[i] < 0)
                        return;
                    continue;
                }
                const double t = q[i] / p[i];
                if (p[i] < 0)
                    t0 = std::max(t0, t);
                else
                    t1 = std::min(t1, t);
            }
            // The line enters after it has left, so it misses the clip altogether.
            if (t0 > t1)
                return;
            const int nx0 = static_cast<int>(std::lround(x0 + t0 * dx)),
                      ny0 = static_cast<int>(std::lround(y0 + t0 * dy));
            const int nx1 = static_cast<int>(std::lround(x0 + t1 * dx)),
                      ny1 = static_cast<int>(std::lround(y0 + t1 * dy));
            inclusiveEnd = t1 < 1;
            x0 = nx0, y0 = ny0, x1 = nx1, y1 = ny1;
        }
    }

    // Wide straight lines are w parallel one-pixel lines centred on the path.
    const int first = -(w / 2);
    for (int k = first; k < first + w; ++k) {
        int ax = x0, ay = y0, bx = x1, by = y1;
        if (y0 == y1) {
            ay += k;
            by += k;
        } else {
            ax += k;
            bx += k;
        }
        // The start is drawn and the end is not, in either direction: from x 5 to x 2 the span is
        // 3 up to 6, which covers pixels 5, 4 and 3.
        if (ay == by && !dotted) {
            if (ax < bx)
                HSpan(ax, bx, ay, on, rop2, clip);
            else if (bx < ax)
                HSpan(bx + 1, ax + 1, ay, on, rop2, clip);
            continue;
        }
        if (ax == bx && !dotted) {
            if (ax < clip.left || ax >= clip.right)
                continue;
            // Uses the same rule for the end point as the horizontal case: going up from y 5 to y
            // 2 covers rows 3 to 5.
            int ylo = ay < by ? ay : by + 1, yhi = ay < by ? by : ay + 1;
            ylo = std::max(ylo, static_cast<int>(clip.top));
            yhi = std::min(yhi, static_cast<int>(clip.bottom));
            if (ylo < yhi) {
                uchar* base = surface->bits();
                const qsizetype stride = surface->bytesPerLine();
                for (int y = ylo; y < yhi; ++y) {
                    // The stride counts bytes, so the row offset is added before the cast to
                    // pixels.
                    auto* px = reinterpret_cast<std::uint32_t*>(base + y * stride) + ax;
                    *px = ApplyRop2(*px, on, rop2);
                }
            }
            continue;
        }
        if (straight && dotted) {
            // Pattern phase counts from the start; only the clipped part is walked.
            const int len = std::max(std::abs(bx - ax), std::abs(by - ay));
            const int sx = (bx > ax) - (bx < ax), sy = (by > ay) - (by < ay);
            int nFrom = 0, nTo = len;
            // Turns the clip into a range of steps n. With a clip from 10 to 20, a line going
            // right from 0 walks n = 10 to 19, and one going left from 30 walks n = 11 to 20,
            // which is x 19 down to 10. As n still counts from the start, partial repaints keep
            // the dots in place.
            if (sx != 0) {
                const int a = (sx > 0 ? clip.left - ax : ax - (clip.right - 1));
                const int b = (sx > 0 ? clip.right - ax : ax - clip.left + 1);
                nFrom = std::max(nFrom, a);
                nTo = std::min(nTo, b);
            } else {
                const int a = (sy > 0 ? clip.top - ay : ay - (clip.bottom - 1));
                const int b = (sy > 0 ? clip.bottom - ay : ay - clip.top + 1);
                nFrom = std::max(nFrom, a);
                nTo = std::min(nTo, b);
            }
            for (int n = nFrom; n < nTo; ++n) {
                const int x = ax + n * sx, y = ay + n * sy;
                if ((n & 1) == 0)
                    PlotPixel(x, y, on, rop2, clip);
                else if (bkMode == OPAQUE)
                    PlotPixel(x, y, off, rop2, clip);
            }
            continue;
        }
        // Since dy is negative, one error term serves all directions, and a step may move in x and
        // y together. From (0, 0) to (4, 2) the pixels are (0, 0), (1, 1), (2, 1) and (3, 2).
        const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
        const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
        int err = dx + dy;
        int x = ax, y = ay;
        for (int n = 0;; ++n) {
            // Leaving out the end keeps joined lines from touching their common point twice, which
            // would cancel it in XOR modes. An end made by cutting is not the real end, so it is
            // drawn.
            if (x == bx && y == by) {
                if (inclusiveEnd)
                    PlotPixel(x, y, on, rop2, clip);
                break;
            }
            if (!dotted || (n & 1) == 0)
                PlotPixel(x, y, on, rop2, clip);
            else if (bkMode == OPAQUE)
                PlotPixel(x, y, off, rop2, clip);
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    OnDrawn();
}

POINT CDC::MoveTo(int x, int y) { return std::exchange(position, POINT{x, y}); }

// The position moves even when nothing could be drawn, so a chain of calls goes on from the right
// point.
bool CDC::LineTo(int x, int y)
{
    PenLine(position.x, position.y, x, y);
    position = POINT{x, y};
    return true;
}

void CDC::FillRectRop(const RECT& r, std::uint32_t pixel, int rop)
{
    if (!surface)
        return;
    RECT clip = EffectiveClip();
    RECT area;
    // An area that is clipped away, empty or reversed returns before OnDrawn, as no pixel changed.
    if (!IntersectRect(area, clip, r))
        return;
    for (int y = area.top; y < area.bottom; ++y)
        HSpan(area.left, area.right, y, pixel, rop, clip);
    OnDrawn();
}

bool CDC::Rectangle(int l, int t, int r, int b)
{
    if (!surface)
        return false;
    // Corners may be given in any order; right and bottom are exclusive once sorted.
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    // Far-out coordinates are limited first so that no difference overflows.
    constexpr int kLimit = 1 << 26;
    l = std::clamp(l, -kLimit, kLimit), r = std::clamp(r, -kLimit, kLimit);
    t = std::clamp(t, -kLimit, kLimit), b = std::clamp(b, -kLimit, kLimit);
    if (r - l < 1 || b - t < 1)
        return true;
    const RECT clip = EffectiveClip();
    const bool outline = pen->style != PS_NULL;
    const int w = outline ? pen->width : 0;
    // Each outline pixel is touched exactly once, so a not-XOR rectangle
    // drawn twice leaves nothing behind.
    if (outline) {
        const std::uint32_t c = ColorToPixel(pen->color);
        // Draws nested one-pixel rings from the outside in. For (0, 0, 10, 10) and width 2 they
        // run along 0 and 9, then along 1 and 8. The loop stops when the rings have used up the
        // rectangle.
        for (int k = 0; k < w; ++k) {
            const int L = l + k, T = t + k, R = r - k, B = b - k;
            if (R <= L || B <= T)
                break;
            HSpan(L, R, T, c, rop2, clip);
            // In a ring one row high the top and bottom rows are the same, and a second pass would
            // cancel it in XOR modes. The test for R - 1 does this for columns.
            if (B - 1 > T)
                HSpan(L, R, B - 1, c, rop2, clip);
            // Only the rows inside the clip are walked (coordinates may be far out).
            const int y0 = std::max(T + 1, static_cast<int>(clip.top));
            const int y1 = std::min(B - 1, static_cast<int>(clip.bottom));
            for (int y = y0; y < y1; ++y) {
                PlotPixel(L, y, c, rop2, clip);
                if (R - 1 > L)
                    PlotPixel(R - 1, y, c, rop2, clip);
            }
        }
    }
    if (!brush->IsNull()) {
        // The fill starts where the rings end: (2, 2, 8, 8) in the example of width 2. Without an
        // outline the last column and row stay unpainted, so (0, 0, 10, 10) fills 0 to 8. If the
        // rings met, this rectangle is reversed and the intersection is empty.
        const RECT inside = outline ? RECT{l + w, t + w, r - w, b - w} : RECT{l, t, r - 1, b - 1};
        RECT area;
        if (IntersectRect(area, inside, clip)) {
            const std::uint32_t c = ColorToPixel(brush->color);
            for (int y = area.top; y < area.bottom; ++y)
                HSpan(area.left, area.right, y, c, rop2, clip);
        }
    }
    OnDrawn();
    return true;
}

// Passes R2_COPYPEN explicitly, so the mode set by SetROP2 does not affect solid fills.
void CDC::FillSolidRect(const RECT& r, COLORREF c) { FillRectRop(r, ColorToPixel(c), R2_COPYPEN); }

void CDC::FillRect(const RECT& r, CBrush* b)
{
    // A missing or null brush paints nothing.
    if (b && !b->IsNull())
        FillRectRop(r, ColorToPixel(b->color), R2_COPYPEN);
}

// R2_NOT ignores the source pixel, hence the 0. Inverting the same area twice restores it.
void CDC::InvertRect(const RECT& r) { FillRectRop(r, 0, R2_NOT); }

COLORREF CDC::SetPixel(int x, int y, COLORREF c)
{
    if (!surface)
        return CLR_INVALID;
    const RECT clip = EffectiveClip();
    // A point outside the clip is reported as CLR_INVALID and left alone.
    if (!PtInRect(clip, POINT{x, y}))
        return CLR_INVALID;
    PlotPixel(x, y, ColorToPixel(c), R2_COPYPEN, clip);
    OnDrawn();
    return c & kRgbMask;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    if (!surface)
        return CLR_INVALID;
    // Reading obeys the clip too: a pixel on the surface but outside the clip gives CLR_INVALID.
    if (!PtInRect(EffectiveClip(), POINT{x, y}))
        return CLR_INVALID;
    return PixelToColor(reinterpret_cast<const std::uint32_t*>(surface->constScanLine(y))[x]);
}

namespace {

// The counterpart of ApplyRop2 for bitmap copies. DSTINVERT does not look at src, so StretchBlt
// can pass 0 for it; SRCCOPY and codes without a case copy the source.
inline std::uint32_t ApplyBlt(std::uint32_t dst, std::uint32_t src, DWORD rop)
{
    switch (rop) {
    case SRCINVERT:
        return kOpaque | ((dst ^ src) & kRgbMask);
    case NOTSRCCOPY:
        return kOpaque | (~src & kRgbMask);
    case DSTINVERT:
        return kOpaque | (~dst & kRgbMask);
    default:
        return kOpaque | (src & kRgbMask);
    }
}

} // namespace

bool CDC::BitBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, DWORD rop)
{
    return StretchBlt(x, y, cx, cy, src, sx, sy, cx, cy, rop);
}

// Returns false when the surface, source or sizes cannot be used, and true when the target is
// merely clipped away. Target pixels whose source lies outside the source image keep their value.
bool CDC::StretchBlt(int x, int y, int cx, int cy, CDC* src, int sx, int sy, int scx, int scy, DWORD rop)
{
    if (!surface || cx <= 0 || cy <= 0)
        return false;
    const bool needsSource = rop != DSTINVERT;
    QImage* s = src ? src->surface : nullptr;
    if (needsSource && (!s || s->isNull() || scx <= 0 || scy <= 0))
        return false;
    // The limits keep x + cx and y + cy within an int. The value is widened before abs because the
    // smallest int has no positive counterpart.
    if (std::abs(static_cast<long long>(x)) > (1 << 26) || std::abs(static_cast<long long>(y)) > (1 << 26) ||
        cx > (1 << 26) || cy > (1 << 26))
        return false;
    RECT area;
    if (!IntersectRect(area, EffectiveClip(), RECT{x, y, x + cx, y + cy}))
        return true;
    // Copying within one surface reads a snapshot so overlapping areas stay intact.
    QImage snapshot;
    // copy() duplicates the pixels. A plain QImage assignment would share them, and the next
    // scanLine call would then move the surface to a new buffer, away from pointers given out by
    // CreateDIBSection.
    if (s == surface && needsSource)
        snapshot = s->copy();
    const QImage* from = snapshot.isNull() ? s : &snapshot;

    // Plain copies and XOR copies of the same size go row by row.
    if (needsSource && scx == cx && scy == cy) {
        // Moves the source start along with the clipped target: drawing at x = -5 from sx = 0
        // begins at target column 0 and source column 5. If that source is 20 wide, x1 is at most
        // 15, so no read passes its right edge.
        const int sx0 = sx + (area.left - x), sy0 = sy + (area.top - y);
        const int x0 = std::max(0, -sx0), x1 = std::min<int>(area.right - area.left, from->width() - sx0);
        for (int dy = area.top; dy < area.bottom; ++dy) {
            const int syy = sy0 + (dy - area.top);
            if (syy < 0 || syy >= from->height() || x0 >= x1)
                continue;
            auto* out = reinterpret_cast<std::uint32_t*>(surface->scanLine(dy)) + area.left;
            const auto* in = reinterpret_cast<const std::uint32_t*>(from->constScanLine(syy)) + sx0;
            if (rop == SRCCOPY) {
                // The top byte of a source pixel may be anything if code wrote it through the
                // bitmap's bits, so it is set here.
                for (int i = x0; i < x1; ++i)
                    out[i] = kOpaque | in[i];
            } else {
                for (int i = x0; i < x1; ++i)
                    out[i] = ApplyBlt(out[i], in[i], rop);
            }
        }
        OnDrawn();
        return true;
    }
    // The source column for each target column is the same in every row, so it is worked out once.
    // Stretching 2 columns to 4 gives 0, 0, 1, 1. The product is formed in 64 bits, as it can
    // exceed an int.
    std::vector<int> columns(area.right - area.left);
    for (int dx = area.left; dx < area.right; ++dx)
        columns[dx - area.left] = sx + static_cast<int>((static_cast<long long>(dx - x) * scx) / cx);
    for (int dy = area.top; dy < area.bottom; ++dy) {
        auto* out = reinterpret_cast<std::uint32_t*>(surface->scanLine(dy));
        const std::uint32_t* in = nullptr;
        // DSTINVERT may come without a source, so from can be null and is not touched in that
        // case.
        if (needsSource) {
            const int syy = sy + static_cast<int>((static_cast<long long>(dy - y) * scy) / cy);
            if (syy < 0 || syy >= from->height())
                continue;
            in = reinterpret_cast<const std::uint32_t*>(from->constScanLine(syy));
        }
        const int fromWidth = needsSource ? from->width() : 0;
        for (int dx = area.left; dx < area.right; ++dx) {
            if (!needsSource) {
                out[dx] = ApplyBlt(out[dx], 0, rop);
                continue;
            }
            const int sxx = columns[dx - area.left];
            if (sxx < 0 || sxx >= fromWidth)
                continue;
            out[dx] = ApplyBlt(out[dx], in[sxx], rop);
        }
    }
    OnDrawn();
    return true;
}

QFont CDC::CurrentQFont() const { return font->GetQFont(); }

// Measures one line without needing a surface. The height is ascent plus descent, the same box
// that TextOut fills and aligns.
SIZE CDC::GetTextExtent(const std::wstring& text) const
{
    QFontMetrics fm(CurrentQFont());
    return SIZE{fm.horizontalAdvance(QString::fromStdWString(text)), fm.ascent() + fm.descent()};
}

int CDC::GetTextHeight() const
{
    QFontMetrics fm(CurrentQFont());
    return fm.ascent() + fm.descent();
}

bool CDC::DrawImageFile(const std::string& path, const RECT& target)
{
    const QImage image(QString::fromStdString(path));
    // Fails without a surface or when the file cannot be read as an image.
    if (!surface || image.isNull())
        return false;
    const RECT clip = EffectiveClip();
    if (IsRectEmpty(clip))
        return true;
    QPainter painter(surface);
    painter.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image is stretched to the target, whatever its own proportions.
    painter.drawImage(QRect(target.left, target.top, target.right - target.left, target.bottom - target.top), image);
    OnDrawn();
    return true;
}

bool CDC::TextOut(int x, int y, const std::wstring& text)
{
    if (!surface)
        return false;
    const RECT clip = EffectiveClip();
    if (IsRectEmpty(clip) || text.empty())
        return true;
    const QFont f = CurrentQFont();
    QFontMetrics fm(f);
    const QString s = QString::fromStdWString(text);
    const int w = fm.horizontalAdvance(s);
    const int h = fm.ascent() + fm.descent();
    int left = x;
    // TA_CENTER contains the bit of TA_RIGHT, so it is compared as a whole and tested first.
    // Centring text 41 wide on x 100 gives left 80.
    if ((textAlign & TA_CENTER) == TA_CENTER)
        left = x - w / 2;
    else if (textAlign & TA_RIGHT)
        left = x - w;
    int top = y;
    // The same holds for TA_BASELINE and TA_BOTTOM. With y 50 and an ascent of 10, baseline
    // alignment puts the top at 40.
    if ((textAlign & TA_BASELINE) == TA_BASELINE)
        top = y - fm.ascent();
    else if (textAlign & TA_BOTTOM)
        top = y - h;
    QPainter p(surface);
    p.setClipRect(ToQRect(clip));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    // Opaque mode paints the whole text box first; otherwise the background shows between the
    // letters.
    if (bkMode == OPAQUE)
        p.fillRect(QRect(left, top, w, h), QColor::fromRgb(ColorToPixel(bkColor)));
    p.setFont(f);
    p.setPen(QColor::fromRgb(ColorToPixel(textColor)));
    // QPainter takes the baseline as the text's position, so the ascent is added back to the top.
    p.drawText(QPoint(left, top + fm.ascent()), s);
    p.end();
    OnDrawn();
    return true;
}

// Places the text as a single line, without wrapping, and returns its height. With DT_CALCRECT it
// just sets right and bottom from the measured size and draws nothing.
int CDC::DrawText(const std::wstring& text, RECT& rect, UINT format)
{
    const SIZE size = GetTextExtent(text);
    if (format & DT_CALCRECT) {
        rect.right = rect.left + size.cx;
        rect.bottom = rect.top + size.cy;
        return size.cy;
    }
    int x = rect.left, y = rect.top;
    if (format & DT_CENTER)
        x = (rect.left + rect.right - size.cx) / 2;
    else if (format & DT_RIGHT)
        x = rect.right - size.cx;
    if (format & DT_VCENTER)
        y = (rect.top + rect.bottom - size.cy) / 2;
    else if (format & DT_BOTTOM)
        y = rect.bottom - size.cy;
    const bool keepClip = hasClip;
    const RECT oldClip = clipRect;
    // The rectangle is added to the caller's clip for this one drawing; a region already set still
    // applies.
    if (!(format & DT_NOCLIP)) {
        RECT c = rect;
        if (hasClip)
            IntersectRect(c, c, clipRect);
        hasClip = true;
        clipRect = c;
    }
    // x and y are already the top left corner, so the caller's alignment is put aside while
    // drawing, or it would shift the text a second time.
    const UINT oldAlign = SetTextAlign(TA_LEFT | TA_TOP);
    TextOut(x, y, text);
    SetTextAlign(oldAlign);
    hasClip = keepClip;
    clipRect = oldClip;
    return size.cy;
}
