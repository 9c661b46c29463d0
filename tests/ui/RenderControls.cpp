// Renders the graph control with its range cursors, a data-point marker and
// the data tip, the sonograph control with its cursors and tip, a level
// meter pair beside a colour bar, and a report list with a cell being edited,
// a header tip, a link and a status bar with a red pane, into PNG files for a
// person to look at.
// Runs offscreen or under Xvfb. Usage: render_controls <output folder>
#include "platform/ui/Window.h"
#include "tests/ui/GallerySupport.h"
#include "ui/Control/ColorBar.h"
#include "ui/Control/GraphCtrl.h"
#include "ui/Control/LevelMeterCtrl.h"
#include "ui/Control/ListCtrlEx.h"
#include "ui/Control/MyLinkCtrl.h"
#include "ui/Control/SonographCtrl.h"
#include "ui/Control/StatusBarEx.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <string>

using testing_support::SavePng;
using testing_support::Spectrum;

namespace {

// A dialog holding placeholder statics that the controls subclass, as the
// analyser's windows do.
struct Dialog {
    CWnd window;
    CWnd placeholders[4];
    explicit Dialog(SIZE size)
    {
        window.Create(nullptr, RECT{0, 0, size.cx, size.cy}, 0, L"Korvex controls");
        window.ShowWindow(true);
    }
    template <class Ctrl>
    void Attach(Ctrl& ctrl, int slot, const RECT& rect)
    {
        placeholders[slot].Create(&window, rect, 1000 + slot);
        ctrl.SubclassDlgItem(1000 + slot, &window);
    }
};

void MoveMouse(CWnd& w, int x, int y)
{
    QWidget* widget = w.GetWidget();
    const QPointF local(x, y);
    QMouseEvent e(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &e);
}

// The window as shown, with any tool tip that is up drawn where it stands.
QImage GrabWithTip(CWnd& w)
{
    w.Invalidate(false);
    w.UpdateWindow();
    platform::ui::PumpEvents();
    QImage image = w.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<QLabel*>(top);
        if (!tip || !tip->isVisible() || !(tip->windowFlags() & Qt::ToolTip))
            continue;
        p.drawPixmap(w.GetWidget()->mapFromGlobal(tip->pos()), tip->grab());
    }
    return image;
}

bool RenderGraph(const std::string& dir)
{
    const auto spectrum = Spectrum(4097, 440, 48000);
    const auto second = Spectrum(4097, 660, 48000);
    fast_stl::fast_vector<double> quieter(second.size());
    for (std::size_t i = 0; i < second.size(); ++i)
        quieter[i] = second[i] * 0.3;
    Dialog d(SIZE{720, 360});
    Control::CGraphCtrl g;
    g.xAxis.labels = g.xAxis.grid = g.yAxis.labels = g.yAxis.grid = true;
    g.xAxis.kind = 0;
    g.xAxis.unit = 3;
    g.yAxis.kind = 0;
    g.yAxis.unit = 2;
    g.SetDataXRange(0, 24000, 0, true);
    g.SetDataXRange(0, 24000, 1, true);
    g.SetXRange(200, 4000, true);
    g.SetYRange(1e-5, 2, true);
    g.SetSeries(0, &spectrum);
    g.SetSeries(1, &quieter);
    g.SetXDataTipFormats(L"周波数 : %.1f (Hz)", nullptr, nullptr, L"周波数 : %.1f (Hz) (音名 %s)");
    g.SetYDataTipFormats(L"振幅 : %.3g", nullptr, L"振幅 : %.3g (%.3g (dB))");
    d.Attach(g, 0, RECT{10, 10, 710, 350});
    g.rangeCursors[0].SetRange(400, 100);
    g.rangeCursors[1].SetRange(1200, 600);
    g.dataTip.Activate(true);
    // The pointer on the 440 Hz peak of series 0.
    const RECT plot = g.GetPlotRect(true);
    GraphUtility::ValueToPixel x, y;
    g.MakeXValueToPixel(plot, x);
    g.MakeYValueToPixel(plot, y);
    const std::size_t peak = static_cast<std::size_t>(std::lround(440.0 / 24000 * 4096));
    MoveMouse(g, static_cast<int>(std::lround(x.Map(peak * 24000.0 / 4096))),
              static_cast<int>(std::lround(y.Map(spectrum[peak]))));
    return SavePng(GrabWithTip(g), dir + "/graph_control.png");
}

bool RenderSonograph(const std::string& dir)
{
    Dialog d(SIZE{620, 320});
    Control::CSonographCtrl s;
    s.freqLabels = s.freqGrid = s.timeLabels = s.timeGrid = true;
    s.freqUnit = 1;
    s.SetFreqDataRange(0, 24000, true);
    s.SetFreqStoredRange(20, 24000, true);
    s.SetFreqRange(50, 10000, true);
    s.SetDataTipFormats(L"周波数 : %.1f (Hz)", L"周波数 : %.1f (Hz) (音名 %s)");
    s.timeTipFormat = L"時間 : %.3f (s)";
    d.Attach(s, 0, RECT{10, 10, 610, 310});
    RECT client;
    s.GetClientRect(&client);
    const SIZE fit = s.GetFittingBufferSize(client);
    s.CreateColumnImage(fit.cx, static_cast<int>(fit.cy));
    s.rowCount = fit.cy;
    s.columnWidth = 2;
    s.secondsPerColumn = 0.05;
    s.colorLo = 1e-5;
    s.colorHi = 1;
    s.palette = 1;
    s.InvalidateAxis();
    for (int c = 0; c < 300; ++c)
        s.AddColumn(Spectrum(2049, 100 * std::pow(2.0, c / 50.0), 48000));
    s.freqCursors[0].SetRange(440, 40);
    s.timeCursors[1].SetRange(5, 2);
    s.dataTip.Activate(true);
    MoveMouse(s, 400, 120);
    return SavePng(GrabWithTip(s), dir + "/sonograph_control.png");
}

// A meter on a clock of the gallery's own, so that the peak hold is seen falling.
class SteppedMeter : public Control::CLevelMeterCtrl {
public:
    std::uint32_t now = 0;

protected:
    std::uint32_t GetTick() const override { return now; }
};

bool RenderMeters(const std::string& dir)
{
    Dialog d(SIZE{200, 260});
    SteppedMeter left, right;
    Control::CColorBar bar, strip;
    d.Attach(left, 0, RECT{20, 10, 44, 250});
    d.Attach(right, 1, RECT{54, 10, 78, 250});
    d.Attach(bar, 2, RECT{100, 10, 120, 250});
    d.Attach(strip, 3, RECT{130, 10, 190, 30});
    strip.vertical = false;
    strip.SetPalette(0);
    for (auto* m : {&left, &right}) {
        m->SetLinear(false);
        m->rawThreshold = 0.01;
        m->UpdateThreshold();
        m->SetLevel(m == &left ? 0.9 : 0.3); // a loud moment: the maximum (red)
        m->now = 600;                        // 0.6 s on the peak hold (lime) has fallen a little
        m->SetLevel(m == &left ? 0.02 : 0.004);
    }
    d.window.Invalidate(false);
    d.window.UpdateWindow();
    for (CWnd* w : {static_cast<CWnd*>(&left), static_cast<CWnd*>(&right), static_cast<CWnd*>(&bar),
                    static_cast<CWnd*>(&strip)}) {
        w->Invalidate(false);
        w->UpdateWindow();
    }
    platform::ui::PumpEvents();
    return SavePng(d.window.GetWidget()->grab().toImage(), dir + "/level_meters_colour_bar.png");
}

// The recording list's look: editable cells tinted, one being edited, the
// cut title of a narrow column shown whole in its tip.
bool RenderLists(const std::string& dir)
{
    Dialog d(SIZE{500, 290});
    Control::CListCtrlEx list;
    list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, RECT{10, 10, 490, 190}, &d.window, 1100);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    list.InsertColumn(0, L"ファイル名", LVCFMT_LEFT, 150);
    list.InsertColumn(1, L"長さ (s)", LVCFMT_RIGHT, 70);
    list.InsertColumn(2, L"最大レベル (dB)", LVCFMT_RIGHT, 50);
    list.InsertColumn(3, L"メモ", LVCFMT_LEFT, 200);
    const wchar_t* rows[][4] = {
        {L"take01.wav", L"12.500", L"-3.2", L"ピアノ A4"},
        {L"take02.wav", L"8.125", L"-0.4", L"クリップ寸前"},
        {L"reference.wav", L"30.000", L"-12.0", L"読み取り専用"},
        {L"take03.wav", L"5.750", L"-6.8", L""},
    };
    for (int i = 0; i < 4; ++i) {
        list.InsertItem(i, rows[i][0]);
        for (int c = 1; c < 4; ++c)
            list.SetItemText(i, c, rows[i][c]);
    }
    list.AddEditableColumn(1);
    list.AddEditableColumn(3);
    list.ReadOnlyRows() = {2};
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    list.GetHeader()->UpdateToolTips();
    Control::CInPlaceEdit* edit = list.BeginCellEdit(3, 3);
    if (edit)
        edit->SetWindowText(L"ギター 録り直し");

    Control::CMyLinkCtrl link;
    link.Create(L"https://example.org/korvex", WS_CHILD | WS_VISIBLE, RECT{10, 205, 300, 225}, &d.window, 1101);

    Control::CStatusBarEx bar;
    bar.Create(&d.window);
    bar.SetPaneWidths({-1, 130, 90});
    bar.SetText(0, L"準備完了");
    bar.SetText(1, L"48000 Hz 16 bit");
    bar.SetBlinkingText(L"● 録音中");

    // The pointer over the cut title of column 2 brings up its tip.
    platform::ui::PumpEvents(); // lays the list out
    RECT title;
    list.GetHeader()->GetItemRect(2, &title);
    QWidget* titles = static_cast<QAbstractScrollArea*>(list.GetHeader()->GetWidget())->viewport();
    const QPointF at((title.left + title.right) / 2, (title.top + title.bottom) / 2);
    QMouseEvent move(QEvent::MouseMove, at, titles->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(titles, &move);
    for (CWnd* w : {static_cast<CWnd*>(&link), static_cast<CWnd*>(&bar)}) {
        w->Invalidate(true);
        w->UpdateWindow();
    }
    return SavePng(GrabWithTip(d.window), dir + "/list_link_status_bar.png");
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    platform::ui::EnsureApplication();
    int failures = 0;
    failures += !RenderGraph(dir);
    failures += !RenderSonograph(dir);
    failures += !RenderMeters(dir);
    failures += !RenderLists(dir);
    return failures == 0 ? 0 : 1;
}
