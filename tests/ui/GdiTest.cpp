#include "TestSupport.h"

#include <QPainter>

#include <climits>

using testing_support::Canvas;

namespace {
constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kRed = 0x0000FF;
}

TEST(Gdi, LinesLeaveOutTheirEndPoint)
{
    struct Case {
        int x0, y0, x1, y1;
        int row;    // row to inspect (horizontal) or -1
        int column; // column to inspect (vertical) or -1
        std::string expect;
    } cases[] = {
        {2, 3, 7, 3, 3, -1, "..#####..."}, // left to right: 2..6
        {7, 3, 2, 3, 3, -1, "...#####.."}, // right to left: 7..3
        {4, 1, 4, 6, -1, 4, ".#####...."}, // top to bottom: 1..5
        {4, 6, 4, 1, -1, 4, "..#####..."}, // bottom to top: 6..2
        {5, 5, 5, 5, 5, -1, ".........."}, // zero length draws nothing
    };
    for (const auto& c : cases) {
        Canvas cv(10, 10);
        cv.dc.MoveTo(c.x0, c.y0);
        cv.dc.LineTo(c.x1, c.y1);
        const std::string got = c.row >= 0 ? cv.Row(c.row, kBlack) : cv.Column(c.column, kBlack);
        EXPECT_EQ(got, c.expect) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    }
    // A slanted line covers its start and not its end, and the current position moves.
    Canvas cv(10, 10);
    cv.dc.MoveTo(1, 1);
    cv.dc.LineTo(5, 5);
    EXPECT_EQ(cv.At(1, 1), kBlack);
    EXPECT_EQ(cv.At(4, 4), kBlack);
    EXPECT_EQ(cv.At(5, 5), kWhite);
    EXPECT_EQ(cv.dc.GetCurrentPosition().x, 5);
}

TEST(Gdi, RectanglesAndFillsCoverLeftToRightMinusOne)
{
    Canvas cv(12, 12);
    CBrush red(kRed);
    CBrush* old = cv.dc.SelectObject(&red);
    cv.dc.Rectangle(2, 2, 8, 6); // outline 2..7 x 2..5, inside red
    cv.dc.SelectObject(old);
    EXPECT_EQ(cv.Row(2, kBlack), "..######....");
    EXPECT_EQ(cv.Row(5, kBlack), "..######....");
    EXPECT_EQ(cv.Row(3, kBlack), "..#....#....");
    EXPECT_EQ(cv.Row(3, kRed), "...####.....");
    EXPECT_EQ(cv.Row(6, kBlack), "............");

    Canvas fill(12, 4);
    fill.dc.FillSolidRect(RECT{3, 1, 9, 3}, kRed);
    EXPECT_EQ(fill.Row(1, kRed), "...######...");
    EXPECT_EQ(fill.Row(3, kRed), "............");
    fill.dc.InvertRect(RECT{0, 0, 4, 2});
    EXPECT_EQ(fill.At(0, 0), kBlack);
    EXPECT_EQ(fill.At(3, 1), 0xFFFF00u); // inverted red
    EXPECT_EQ(fill.At(4, 1), kRed);
}

TEST(Gdi, NotXorDrawnTwiceRestoresTheImage)
{
    Canvas cv(40, 30);
    testing_support::FillPattern(cv.dc, 40, 30);
    const QImage before = cv.Image().copy();
    CPen grey(PS_SOLID, 1, 0x808080);
    auto drawAll = [&] {
        cv.dc.SetROP2(R2_NOTXORPEN);
        cv.dc.SelectObject(&grey);
        cv.dc.MoveTo(0, 5);
        cv.dc.LineTo(39, 5);
        cv.dc.LineTo(39, 25);
        cv.dc.LineTo(3, 28); // slanted
        cv.dc.LineTo(0, 5);
        cv.dc.SelectObject(static_cast<CPen*>(nullptr));
        cv.dc.Rectangle(10, 10, 17, 17); // white brush: inside unchanged under not-XOR
        cv.dc.Rectangle(9, 9, 18, 18);
        cv.dc.Rectangle(20, 3, 21, 20); // one pixel wide
    };
    drawAll();
    EXPECT_FALSE(testing_support::SameRgb(before, cv.Image()));
    // The inside of the rectangle is untouched by the not-XOR white brush.
    EXPECT_EQ(cv.Image().pixel(13, 13) & 0xFFFFFF, before.pixel(13, 13) & 0xFFFFFF);
    drawAll();
    EXPECT_TRUE(testing_support::SameRgb(before, cv.Image()));
}

TEST(Gdi, DottedAndWidePens)
{
    Canvas cv(12, 8);
    CPen dot(PS_DOT, 1, kBlack);
    cv.dc.SelectObject(&dot);
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.MoveTo(0, 1);
    cv.dc.LineTo(10, 1);
    EXPECT_EQ(cv.Row(1, kBlack), "#.#.#.#.#...");
    EXPECT_EQ(cv.Row(1, kWhite), ".#.#.#.#.###");
    cv.dc.SetBkMode(OPAQUE);
    cv.dc.SetBkColor(kRed);
    cv.dc.MoveTo(0, 3);
    cv.dc.LineTo(6, 3);
    EXPECT_EQ(cv.Row(3, kRed), ".#.#.#......");
    // A dotted line clipped on its left keeps the phase of its start.
    CRgn clip;
    clip.CreateRectRgn(3, 0, 12, 8);
    cv.dc.SelectClipRgn(&clip);
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.MoveTo(0, 5);
    cv.dc.LineTo(9, 5);
    EXPECT_EQ(cv.Row(5, kBlack), "....#.#.#...");
    cv.dc.SelectClipRgn(nullptr);

    CPen wide(PS_SOLID, 2, kRed);
    cv.dc.SelectObject(&wide);
    cv.dc.MoveTo(2, 7);
    cv.dc.LineTo(6, 7);
    EXPECT_EQ(cv.Row(6, kRed), "..####......");
    EXPECT_EQ(cv.Row(7, kRed), "..####......");
}

TEST(Gdi, ClipRegionLimitsEveryOperation)
{
    Canvas cv(10, 10);
    CRgn clip;
    clip.CreateRectRgn(2, 2, 6, 6);
    cv.dc.SelectClipRgn(&clip);
    cv.dc.FillSolidRect(RECT{0, 0, 10, 10}, kRed);
    cv.dc.MoveTo(0, 8);
    cv.dc.LineTo(10, 8);
    EXPECT_EQ(cv.Row(3, kRed), "..####....");
    EXPECT_EQ(cv.Row(1, kRed), "..........");
    EXPECT_EQ(cv.Row(8, kBlack), "..........");
    EXPECT_EQ(cv.dc.SetPixel(0, 0, kBlack), CLR_INVALID);
    cv.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(cv.At(0, 0), kWhite);
    // Lines reaching far outside (a view zoomed to 1e-12) are cut, not walked pixel by pixel.
    cv.dc.MoveTo(-16000000, -16000000);
    cv.dc.LineTo(16000000, 16000000);
    EXPECT_EQ(cv.At(4, 4), kBlack);
    cv.dc.MoveTo(7, -16000000);
    cv.dc.LineTo(7, 16000000);
    EXPECT_EQ(cv.Column(7, kBlack), "##########");
    // The extremes of int neither overflow nor walk the whole range.
    cv.dc.MoveTo(INT_MIN, 2);
    cv.dc.LineTo(INT_MAX, 2);
    EXPECT_EQ(cv.Row(2, kBlack), "##########");
    cv.dc.MoveTo(INT_MIN, INT_MIN);
    cv.dc.LineTo(INT_MAX, INT_MAX - 5);
    cv.dc.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    cv.dc.Rectangle(1, INT_MIN, 4, INT_MAX); // columns 1 and 3 outlined, 2 filled white
    EXPECT_EQ(cv.At(1, 9), kBlack);
    EXPECT_EQ(cv.At(2, 9), kWhite);
    EXPECT_EQ(cv.At(3, 9), kBlack);
    EXPECT_FALSE(cv.dc.BitBlt(INT_MAX - 1, 0, 5, 5, &cv.dc, 0, 0, SRCCOPY));
}

TEST(Gdi, BlockCopies)
{
    Canvas src(4, 2);
    src.dc.SetPixel(0, 0, 0x0000FF);
    src.dc.SetPixel(1, 0, 0x00FF00);
    src.dc.SetPixel(2, 0, 0xFF0000);
    src.dc.SetPixel(3, 0, 0x123456);
    Canvas dst(8, 4, 0x000000);
    dst.dc.BitBlt(1, 1, 4, 1, &src.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(dst.At(1, 1), 0x0000FFu);
    EXPECT_EQ(dst.At(4, 1), 0x123456u);
    EXPECT_EQ(dst.At(5, 1), 0u);
    dst.dc.BitBlt(1, 1, 4, 1, &src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.At(1, 1), 0u);
    EXPECT_EQ(dst.At(4, 1), 0u);
    // Nearest neighbour: 4 source columns stretched over 8, then shrunk by 2.
    dst.dc.StretchBlt(0, 2, 8, 1, &src.dc, 0, 0, 4, 1, SRCCOPY);
    const COLORREF expect[8] = {0xFF, 0xFF, 0xFF00, 0xFF00, 0xFF0000, 0xFF0000, 0x123456, 0x123456};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(dst.At(x, 2), expect[x]) << x;
    dst.dc.StretchBlt(0, 3, 2, 1, &src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(dst.At(0, 3), 0xFFu);
    EXPECT_EQ(dst.At(1, 3), 0xFF0000u);
    // A copy within one image reads the source before writing (overlap).
    Canvas same(6, 1, 0);
    for (int x = 0; x < 6; ++x)
        same.dc.SetPixel(x, 0, x);
    same.dc.BitBlt(1, 0, 5, 1, &same.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 6; ++x)
        EXPECT_EQ(same.At(x, 0), static_cast<COLORREF>(x - 1));
    // Copies from a context without a bitmap do nothing.
    CDC empty;
    empty.CreateCompatibleDC(nullptr);
    EXPECT_FALSE(dst.dc.BitBlt(0, 0, 2, 2, &empty, 0, 0, SRCCOPY));
}

TEST(Gdi, BitmapsStartBlackAndDibPixelsAreWritable)
{
    testing_support::EnsureApp();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap b;
    ASSERT_TRUE(b.CreateCompatibleBitmap(&dc, 3, 2));
    dc.SelectObject(&b);
    EXPECT_EQ(dc.GetPixel(2, 1), 0u);
    EXPECT_FALSE(CBitmap().CreateCompatibleBitmap(&dc, 0, 5));

    CBitmap dib;
    void* bits = nullptr;
    ASSERT_TRUE(dib.CreateDIBSection(3, 2, &bits));
    ASSERT_NE(bits, nullptr);
    auto* words = static_cast<std::uint32_t*>(bits);
    words[1 * 3 + 2] = 0x00112233; // x = 2, y = 1; bytes blue, green, red, 0
    dc.SelectObject(&dib);
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(0x11, 0x22, 0x33));
    EXPECT_FALSE(dib.CreateDIBSection(-1, 2, &bits));
    EXPECT_EQ(bits, nullptr);
}

TEST(Gdi, TextFollowsItsReferencePoint)
{
    Canvas cv(200, 60);
    CFont font;
    font.CreatePointFont(100, L"Arial");
    cv.dc.SelectObject(&font);
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.SetTextColor(kRed);
    const SIZE extent = cv.dc.GetTextExtent(L"8888");
    ASSERT_GT(extent.cx, 10);
    ASSERT_GT(extent.cy, 5);
    cv.dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    cv.dc.TextOut(100, 40, L"8888");
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = cv.At(x, y);
            // Text is drawn without antialiasing: only the text colour or the background.
            ASSERT_TRUE(c == kRed || c == kWhite) << x << "," << y << " " << std::hex << c;
            if (c == kRed) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        }
    EXPECT_LT(maxX, 100);
    EXPECT_GE(minX, 100 - extent.cx);
    EXPECT_LT(maxY, 40);
    EXPECT_GE(minY, 40 - extent.cy);

    Canvas centred(200, 60);
    centred.dc.SelectObject(&font);
    centred.dc.SetBkMode(OPAQUE);
    centred.dc.SetBkColor(kBlack);
    centred.dc.SetTextAlign(TA_CENTER | TA_TOP);
    centred.dc.TextOut(100, 10, L"8888");
    // Opaque mode fills the text cell: it starts at 100 - cx/2 and row 10.
    EXPECT_EQ(centred.At(100 - extent.cx / 2, 10), kBlack);
    EXPECT_EQ(centred.At(100 - extent.cx / 2 - 1, 10), kWhite);
    EXPECT_EQ(centred.At(100, 9), kWhite);
    EXPECT_EQ(centred.At(100, 10 + extent.cy - 1), kBlack);
    EXPECT_EQ(centred.At(100, 10 + extent.cy), kWhite);
}
