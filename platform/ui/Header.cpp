/*
 * Answers header-control messages for the QHeaderView that a list's QTreeView already owns. Mouse
 * events on the view's viewport are first offered to RouteControlMouse, and QHeaderView handles
 * them itself only when they are not taken. The button messages handled in DefProc and the
 * sectionResized connection share the pressed and tracking fields of HeaderHost, and together they
 * turn a divider drag into one HDN_ENDTRACKW for the parent.
 */
#include "platform/ui/Header.h"

#include "platform/ui/ControlClass.h"
#include "platform/ui/HeaderHost.h"

#include <QMouseEvent>
#include <QStyle>
#include <QTreeView>

namespace platform::ui {

// A null handle makes this return false, so a view that no window has taken over keeps Qt's own
// mouse handling.
bool TakeViewportMouse(HWND h, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return h && RouteControlMouse(h, static_cast<QMouseEvent*>(e), true);
    default:
        return false;
    }
}

bool HeaderHost::viewportEvent(QEvent* e) { return TakeViewportMouse(handle, e) || QHeaderView::viewportEvent(e); }

namespace {

// Section positions are relative to the viewport, so its x offset is added to get header
// coordinates. Position 100, offset 2 and size 50 give left 102 and right 152, the right edge
// being exclusive.
RECT ItemRect(QHeaderView* header, int i)
{
    const int left = header->sectionViewportPosition(i) + header->viewport()->x();
    return RECT{left, 0, left + header->sectionSize(i), header->height()};
}

// The signed cast lets an index of -1 passed as WPARAM be refused as negative.
bool Valid(QHeaderView* header, WPARAM i)
{
    return static_cast<std::intptr_t>(i) >= 0 && static_cast<std::intptr_t>(i) < header->count();
}

int FormatOf(QHeaderView* header, int i)
{
    // A model that gives no alignment yields 0 here, which falls through to HDF_LEFT.
    const auto align = Qt::Alignment(header->model()->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
    return (align & Qt::AlignRight) ? HDF_RIGHT : (align & Qt::AlignHCenter) ? HDF_CENTER : HDF_LEFT;
}

// The end of a divider drag, once per drag that changed a width.
void EndTrack(HeaderHost* header)
{
    const int item = header->tracking;
    // Cleared before the parent is notified, so code it runs in response finds no drag pending.
    header->tracking = -1;
    HDITEMW info;
    info.mask = HDI_WIDTH;
    info.cxy = header->sectionSize(item);
    NMHEADERW nm;
    nm.hdr.code = HDN_ENDTRACKW;
    nm.iItem = item;
    nm.pitem = &info;
    NotifyParent(header->handle, nm.hdr);
}

class HeaderWindowClass : public WindowClass {
public:
    // The list has made the view already: the window takes it over.
    QWidget* CreateWidget(WindowRecord& rec, QWidget* parent) const override
    {
        // The casts are unchecked: the parent must be a QTreeView whose header is a HeaderHost.
        auto* header = static_cast<HeaderHost*>(static_cast<QTreeView*>(parent)->header());
        header->handle = rec.handle;
        return header;
    }
    void Attach(WindowRecord& rec) const override
    {
        auto* header = Widget<HeaderHost>(rec);
        // Only resizes while the button is down count, so widths set by code at other times send
        // no notification. If several sections change in one drag, the last one is reported.
        QObject::connect(header, &QHeaderView::sectionResized, header, [header](int i) {
            if (header->pressed)
                header->tracking = i;
        });
    }
    std::unique_ptr<CWnd> MakeObject() const override { return std::make_unique<CHeaderCtrl>(); }
    LRESULT DefProc(WindowRecord& rec, UINT msg, WPARAM wParam, LPARAM lParam) const override
    {
        auto* header = Widget<HeaderHost>(rec);
        switch (msg) {
        case WM_LBUTTONDOWN:
            header->pressed = true;
            header->tracking = -1;
            break;
        case WM_LBUTTONUP:
            header->pressed = false;
            // A click that resized nothing leaves tracking at -1 and sends nothing.
            if (header->tracking >= 0)
                EndTrack(header);
            break;
        case HDM_GETITEMCOUNT:
            return header->count();
        case HDM_GETITEMRECT:
            if (!lParam || !Valid(header, wParam))
                return 0;
            *reinterpret_cast<RECT*>(lParam) = ItemRect(header, static_cast<int>(wParam));
            return 1;
        case HDM_GETITEMW: {
            auto* item = reinterpret_cast<HDITEMW*>(lParam);
            if (!item || !Valid(header, wParam))
                return 0;
            const int i = static_cast<int>(wParam);
            if (item->mask & HDI_WIDTH)
                item->cxy = header->sectionSize(i);
            if (item->mask & HDI_FORMAT)
                item->fmt = FormatOf(header, i);
            if (item->mask & HDI_TEXT) {
                // Width and format may already have been written when a missing text buffer makes
                // the request return 0.
                if (!item->pszText || item->cchTextMax <= 0)
                    return 0;
                CopyText(header->model()->headerData(i, Qt::Horizontal).toString(),
                         static_cast<WPARAM>(item->cchTextMax), reinterpret_cast<LPARAM>(item->pszText));
            }
            return 1;
        }
        case HDM_HITTEST: {
            auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
            if (!info)
                return -1;
            info->iItem = -1;
            info->flags = HHT_NOWHERE;
            // Hidden sections have size 0, so their empty rectangles never match.
            for (int i = 0; i < header->count(); ++i) {
                const RECT r = ItemRect(header, i);
                if (PtInRect(r, info->pt)) {
                    info->iItem = i;
                    info->flags = HHT_ONHEADER;
                    break;
                }
            }
            return info->iItem;
        }
        case HDM_GETBITMAPMARGIN:
            // The space the style leaves on each side of a title, so that a
            // title is truncated exactly when it is wider than the item less twice this.
            return header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        default:
            break;
        }
        return WindowClass::DefProc(rec, msg, wParam, lParam);
    }
};

} // namespace

const WindowClass& HeaderClass()
{
    // Built on the first call and shared by every header, which works because per-header state
    // lives in HeaderHost.
    static const HeaderWindowClass cls;
    return cls;
}

} // namespace platform::ui

// Returns -1 when the point lies on no item.
int CHeaderCtrl::HitTest(POINT point)
{
    HDHITTESTINFO info;
    info.pt = point;
    return static_cast<int>(SendMessage(HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}
