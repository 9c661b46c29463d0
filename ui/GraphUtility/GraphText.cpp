/*
 * Holds the pieces that drawing code sets up before it paints: overlay drawing, a redraw test for
 * cached images, text measuring, a guard for label text state, and the assembly of a tick painter.
 * The label margins come from one measured sample text, taken on first use and then shared by
 * later painters. MakeTickPainter copies those margins beside the caller's context, plot and pens.
 */
#include "ui/GraphUtility/GraphText.h"

#include "platform/ui/Window.h"

namespace GraphUtility {

void CGraphText::DrawOverlays(CDC& target, const RECT& plot)
{
    for (auto* overlay : overlays)
        if (overlay)
            overlay->Draw(target, plot);
}

bool ImageBuffer::Prepare(CDC* reference, const RECT& r)
{
    if (EqualRect(r, rect)) {
        if (valid)
            return false;
        // The flag is set before anything is drawn, so a caller that gets true has to draw the
        // image then; the next call with the same rect returns false.
        valid = true;
        return true;
    }
    // A rect that only moved, with its size unchanged, also recreates the image, because all four
    // edges are compared.
    image.Create(reference, SIZE{r.right - r.left, r.bottom - r.top}, false);
    rect = r;
    valid = true;
    return true;
}

TextSize::TextSize(int tenthsOfPoint, const std::wstring& face, const std::wstring& text)
{
    platform::ui::EnsureApplication();
    CFont font;
    font.CreatePointFont(tenthsOfPoint, face);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CFont* old = dc.SelectObject(&font);
    size = dc.GetTextExtent(text);
    // The font must be out of the context before the locals are destroyed, since GDI does not
    // delete a font that is still selected.
    dc.SelectObject(old);
}

const LabelMetrics& GetLabelMetrics()
{
    static const LabelMetrics metrics = [] {
        const TextSize t(80, L"Arial", L"99999.9");
        // A sample measured as 40 by 12 pixels would give a text height of 12, a left margin of 45
        // and a bottom margin of 16.
        return LabelMetrics{t.size.cy, t.size.cx + 5, t.size.cy + 4};
    }();
    return metrics;
}

LabelTextState::LabelTextState(CDC& context, CFont& font)
    : dc(context), oldFont(dc.SelectObject(&font)), oldText(dc.SetTextColor(0x000000)),
      oldBk(dc.SetBkMode(TRANSPARENT)), oldAlign(dc.GetTextAlign())
{
}

LabelTextState::~LabelTextState()
{
    // The alignment was only read by the constructor; restoring it here lets the code in between
    // set whatever alignment its labels need.
    dc.SetTextAlign(oldAlign);
    dc.SetBkMode(oldBk);
    dc.SetTextColor(oldText);
    dc.SelectObject(oldFont);
}

TickPainter MakeTickPainter(CDC& dc, const RECT& plot, CPen& majorPen, CPen& minorPen, std::vector<TickRecord>* record)
{
    const LabelMetrics& m = GetLabelMetrics();
    TickPainter tp;
    // The painter keeps pointers to the context, pens and record, so these must outlive it; the
    // plot rectangle is copied.
    tp.dc = &dc;
    tp.plot = plot;
    tp.majorPen = &majorPen;
    tp.minorPen = &minorPen;
    tp.textHeight = m.textHeight;
    tp.labelWidth = m.labelWidth;
    tp.labelHeight = m.labelHeight;
    tp.record = record;
    return tp;
}

} // namespace GraphUtility
