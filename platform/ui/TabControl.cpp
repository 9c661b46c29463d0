#include "platform/ui/ControlClass.h"

#include <QFocusEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>

#include <algorithm>
#include <optional>

namespace platform::ui {

namespace {

constexpr int kDataRole = 0;

// The tab row. The keyboard is the control's, not the bar's: while the
// control has it, the current tab shows the focus frame a focused bar shows.
class TabRow : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QTabBar::paintEvent(e);
        if (hasFocus() || !parentWidget()->hasFocus() || currentIndex() < 0)
            return;
        QPainter p(this);
        DrawFocusFrame(p, this, tabRect(currentIndex()).adjusted(3, 3, -3, -3));
    }
};

// The tab control: a tab bar over a framed display area.
class TabHost : public QWidget {
public:
    explicit TabHost(QWidget* parent) : QWidget(parent), bar(new TabRow(this)), area(new QFrame(this))
    {
        bar->setDrawBase(false);
        bar->setExpanding(false);
        area->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
        area->lower();
        // The control paints all of its area: the parent leaves it alone when
        // it erases, so whatever was there before must not show through.
        setAutoFillBackground(true);
        area->setAutoFillBackground(true);
    }
    QTabBar* bar;
    QFrame* area;
    int BarHeight() const { return bar->sizeHint().height(); }
    // The bar's height follows its tabs: an empty bar has none, so tabs
    // added after the last resize need the layout again.
    void LayOut()
    {
        bar->setGeometry(0, 0, width(), BarHeight());
        area->setGeometry(0, BarHeight() - 1, width(), std::max(0, height() - BarHeight() + 1));
    }

protected:
    void resizeEvent(QResizeEvent*) override { LayOut(); }
    void focusInEvent(QFocusEvent*) override { bar->update(); }
    void focusOutEvent(QFocusEvent*) override { bar->update(); }
};

// Asks the parent before the user changes the tab; a non-zero answer keeps the tab.
bool MayChange(HWND h)
{
    NMHDR hdr;
    hdr.code = TCN_SELCHANGING;
    return NotifyParent(h, hdr) == 0;
}

// The tab a key on the tab row goes to, as a click on that tab: Left and
// Right step, Home and End go to the first and the last; none for other keys.
std::optional<int> TabForKey(WPARAM vk, int current, int count)
{
    switch (vk) {
    case VK_LEFT:
        return current - 1;
    case VK_RIGHT:
        return current + 1;
    case VK_HOME:
        return 0;
    case VK_END:
        return count - 1;
    default:
        return std::nullopt;
    }
}

// Presses on another tab are offered to the parent first.
class TabPressFilter : public QObject {
public:
    explicit TabPressFilter(HWND h) : handle(h) {}
    HWND handle;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        const QEvent::Type type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        WindowRecord* rec = Lookup(handle);
        auto* bar = qobject_cast<QTabBar*>(watched);
        if (!rec || !bar || !AcceptsInput(handle))
            return true;
        // Button messages reach the control (and a subclass) first; only
        // what reaches the default handling goes on to the tab bar.
        if (RouteMouse(handle, static_cast<QMouseEvent*>(e)) || !Lookup(handle))
            return true;
        if (type != QEvent::MouseButtonPress)
            return false;
        // A press on the tab row gives it the keyboard, so the arrow keys go on from the tab pressed.
        CWnd::FromHandle(handle)->SetFocus();
        const int at = bar->tabAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        return at >= 0 && at != bar->currentIndex() && !MayChange(handle);
    }
};

struct TabState : ControlState {
    std::unique_ptr<TabPressFilter> filter;
};

class TabWindowClass : public WindowClass {
public:
    QWidget* CreateWidget(WindowRecord&, QWidget* parent) const override { return new TabHost(parent); }
    void Attach(WindowRecord& rec) const override
    {
        auto* host = Widget<TabHost>(rec);
        const HWND h = rec.handle;
        auto st = std::make_unique<TabState>();
        st->filter = std::make_unique<TabPressFilter>(h);
        host->bar->installEventFilter(st->filter.get());
        rec.state = std::move(st);
        // The user's changes report; those made through the messages are quiet.
        QObject::connect(host->bar, &QTabBar::currentChanged, host->bar, [h] {
            WindowRecord* r = Lookup(h);
            if (r && !r->quiet) {
                NMHDR hdr;
                hdr.code = TCN_SELCHANGE;
                NotifyParent(h, hdr);
            }
        });
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CTabCtrl>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        auto* host = Widget<TabHost>(rec);
        QTabBar* bar = host->bar;
        const int n = bar->count();
        const auto index = static_cast<int>(static_cast<std::intptr_t>(wParam));
        switch (msg) {
        case TCM_INSERTITEMW: {
            const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
            if (!item)
                return -1;
            QuietScope q(rec);
            const int at =
                bar->insertTab(std::clamp(index, 0, n), (item->mask & TCIF_TEXT) && item->pszText
                                                            ? WithoutMnemonics(QString::fromWCharArray(item->pszText))
                                                            : QString());
            bar->setTabData(at, QVariant::fromValue<qlonglong>((item->mask & TCIF_PARAM) ? item->lParam : 0));
            host->LayOut();
            return at;
        }
        case TCM_SETITEMW:
        case TCM_GETITEMW: {
            auto* item = reinterpret_cast<TCITEMW*>(lParam);
            if (!item || index < 0 || index >= n)
                return 0;
            if (msg == TCM_SETITEMW) {
                if ((item->mask & TCIF_TEXT) && item->pszText)
                    bar->setTabText(index, QString::fromWCharArray(item->pszText));
                if (item->mask & TCIF_PARAM)
                    bar->setTabData(index, QVariant::fromValue<qlonglong>(item->lParam));
                return 1;
            }
            if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0)
                CopyText(bar->tabText(index), static_cast<WPARAM>(item->cchTextMax),
                         reinterpret_cast<LPARAM>(item->pszText));
            if (item->mask & TCIF_PARAM)
                item->lParam = static_cast<LPARAM>(bar->tabData(index).toLongLong());
            return 1;
        }
        case TCM_DELETEITEM: {
            if (index < 0 || index >= n)
                return 0;
            QuietScope q(rec);
            bar->removeTab(index);
            host->LayOut();
            return 1;
        }
        case TCM_DELETEALLITEMS: {
            QuietScope q(rec);
            while (bar->count() > 0)
                bar->removeTab(0);
            host->LayOut();
            return 1;
        }
        case TCM_GETITEMCOUNT:
            return n;
        case TCM_GETCURSEL:
            return bar->currentIndex();
        case TCM_SETCURSEL: {
            if (index < 0 || index >= n)
                return -1;
            QuietScope q(rec);
            const int old = bar->currentIndex();
            bar->setCurrentIndex(index);
            return old;
        }
        case TCM_GETITEMRECT: {
            if (index < 0 || index >= n || !lParam)
                return 0;
            const QRect r = bar->tabRect(index);
            *reinterpret_cast<RECT*>(lParam) = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            return 1;
        }
        case TCM_HITTEST: {
            // The bar lies at the top left of the control.
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            const int at = bar->tabAt(QPoint(info->pt.x, info->pt.y));
            info->flags = at >= 0 ? TCHT_ONITEM : TCHT_NOWHERE;
            return at;
        }
        case TCM_ADJUSTRECT: {
            // The display area: below the tabs and inside the frame (or the window around an area).
            auto* r = reinterpret_cast<RECT*>(lParam);
            if (!r)
                return 0;
            const int top = host->BarHeight() + 2, edge = 2;
            if (wParam) {
                r->left -= edge;
                r->right += edge;
                r->top -= top;
                r->bottom += edge;
            } else {
                r->left += edge;
                r->right -= edge;
                r->top += top;
                r->bottom -= edge;
            }
            return 0;
        }
        case WM_KEYDOWN:
            if (const std::optional<int> to = TabForKey(wParam, std::max(0, bar->currentIndex()), n)) {
                SelectTabAsUser(rec.handle, *to); // past either end: the tab stays
                return 0;
            }
            PassToQt();
            return 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        default:
            return WindowClass::DefProc(rec, msg, wParam, lParam);
        }
    }
};

} // namespace

bool SelectTabAsUser(HWND tab, int index)
{
    WindowRecord* rec = Lookup(tab);
    if (!rec || rec->cls != &TabClass())
        return false;
    const QTabBar* bar = Widget<TabHost>(*rec)->bar;
    if (index < 0 || index >= bar->count() || index == bar->currentIndex() || !MayChange(tab))
        return false;
    if (!(rec = Lookup(tab)))
        return false;
    Widget<TabHost>(*rec)->bar->setCurrentIndex(index); // not quiet: the parent hears TCN_SELCHANGE
    return true;
}

const WindowClass& TabClass()
{
    static const TabWindowClass cls;
    return cls;
}

} // namespace platform::ui

using namespace platform::ui;

bool CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateOfClass(TabClass(), parent, rect, id, {}, style | WS_CHILD);
}

int CTabCtrl::InsertItem(int index, const std::wstring& text, LPARAM param)
{
    std::wstring copy = text;
    TCITEMW item;
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = copy.data();
    item.lParam = param;
    return static_cast<int>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

std::wstring CTabCtrl::GetItemText(int index)
{
    wchar_t buffer[256] = {};
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 256;
    return SendMessage(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ? buffer : L"";
}

int CTabCtrl::HitTest(POINT point)
{
    TCHITTESTINFO info;
    info.pt = point;
    return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

LPARAM CTabCtrl::GetItemData(int index)
{
    TCITEMW item;
    item.mask = TCIF_PARAM;
    SendMessage(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return item.lParam;
}
