#include "platform/ui/ToolTip.h"

#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

QString ColorCss(COLORREF c) { return QString::asprintf("#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c)); }

// The tip is a window of its own, which Qt leaves on the screen when its owner
// is hidden (a page switched away, the dialog closed) and which no move over
// another window reaches: it goes when the owner is hidden or the pointer
// leaves the owner. Where a window system lets a tip take the pointer after
// all, the pointer leaves the owner for the tip, and later the tip: what
// counts is whether it is still over the owner.
class OwnerWatch : public QObject {
public:
    OwnerWatch(QWidget* owner, QObject* parent, std::function<void()> hide)
        : QObject(parent), owner(owner), hide(std::move(hide))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // Only the owner's hiding counts: the tip hides itself also while it
        // is being destroyed, when it must not be touched any more.
        const bool ownerHidden = e->type() == QEvent::Hide && watched == owner;
        const bool left = e->type() == QEvent::Leave && static_cast<QWidget*>(watched)->isVisible() &&
                          !owner->rect().contains(owner->mapFromGlobal(QCursor::pos()));
        if (ownerHidden || left)
            hide();
        return false;
    }

private:
    QWidget* owner;
    std::function<void()> hide;
};

// The tip controls that have a tip window, for taking every tip down at once.
std::vector<CToolTipCtrl*> g_tips;

} // namespace

void platform::ui::PopToolTips()
{
    for (CToolTipCtrl* tip : g_tips)
        tip->Pop();
}

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() { DestroyWindow(); }

bool CToolTipCtrl::Create(CWnd* ownerWnd)
{
    if (popup || !ownerWnd || !ownerWnd->GetWidget())
        return false;
    owner = ownerWnd;
    // The tip takes no input: an in-place tip lies under the pointer, which
    // stays the window's beneath, and a click on a control under a tip
    // reaches the control. On X that is an empty input shape, set when the X
    // window is made. xcb gives every tip the stays-on-top hint and, when the
    // tip's own flags lack it, makes a new X window at the first show, which
    // it leaves without the shape (it counts the input as set already): the
    // flags hold the hint from the start.
    popup = new QLabel(ownerWnd->GetWidget(), Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                                  Qt::WindowTransparentForInput);
    popup->setAttribute(Qt::WA_TransparentForMouseEvents);
    popup->setTextFormat(Qt::PlainText);
    popup->setMargin(3);
    initialTimer = new QTimer(popup);
    initialTimer->setSingleShot(true);
    QObject::connect(initialTimer, &QTimer::timeout, popup, [this] { Show(lastScreen); });
    popTimer = new QTimer(popup);
    popTimer->setSingleShot(true);
    QObject::connect(popTimer, &QTimer::timeout, popup, [this] { Hide(); });
    auto* watch = new OwnerWatch(ownerWnd->GetWidget(), popup, [this] { Hide(); });
    ownerWnd->GetWidget()->installEventFilter(watch);
    popup->installEventFilter(watch);
    SetTipTextColor(textColor);
    // Once only: a tip whose window went with its owner's is made again.
    std::erase(g_tips, this);
    g_tips.push_back(this);
    return true;
}

void CToolTipCtrl::DestroyWindow()
{
    std::erase(g_tips, this);
    if (!popup)
        return;
    // The popup is a child of the owner's widget, which may already be gone
    // (then the pointer is already null).
    delete popup.data();
    popup = nullptr;
    initialTimer = popTimer = nullptr;
    shown = false;
}

void CToolTipCtrl::Activate(bool on)
{
    active = on;
    if (!on)
        Hide();
}

void CToolTipCtrl::SetDelayTime(UINT which, int ms)
{
    switch (which) {
    case TTDT_INITIAL:
        delayInitial = ms;
        break;
    case TTDT_RESHOW:
        delayReshow = ms;
        break;
    case TTDT_AUTOPOP:
        delayAutopop = ms;
        break;
    default:
        delayInitial = ms;
        delayReshow = ms / 5;
        delayAutopop = ms * 10;
    }
}

int CToolTipCtrl::GetDelayTime(UINT which) const
{
    return which == TTDT_RESHOW ? delayReshow : which == TTDT_AUTOPOP ? delayAutopop : delayInitial;
}

void CToolTipCtrl::SetTipTextColor(COLORREF c)
{
    textColor = c & 0xFFFFFF;
    if (popup)
        popup->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border: 1px solid #767676; }")
                                 .arg(ColorCss(textColor), ColorCss(bkColor)));
}

void CToolTipCtrl::SetTipBkColor(COLORREF c)
{
    bkColor = c & 0xFFFFFF;
    SetTipTextColor(textColor);
}

bool CToolTipCtrl::AddTool(const TOOLINFOW& info)
{
    if (!popup)
        return false;
    KeepTool(info);
    hasTool = true;
    return true;
}

// A text given by pointer (often into a member buffer the caller reuses) is copied at once.
void CToolTipCtrl::KeepTool(const TOOLINFOW& info)
{
    tool = info;
    if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW) {
        toolText = info.lpszText;
        tool.lpszText = toolText.data();
    }
}

bool CToolTipCtrl::GetToolInfo(TOOLINFOW& info) const
{
    if (!popup || !hasTool || info.hwnd != tool.hwnd || info.uId != tool.uId)
        return false;
    info = tool;
    return true;
}

bool CToolTipCtrl::SetToolInfo(const TOOLINFOW& info)
{
    if (!popup || !hasTool || info.hwnd != tool.hwnd || info.uId != tool.uId)
        return false;
    KeepTool(info);
    return true;
}

bool CToolTipCtrl::RequestText()
{
    if (!owner || !hasTool)
        return false;
    ++requests;
    if (tool.lpszText != LPSTR_TEXTCALLBACKW) {
        text = tool.lpszText ? tool.lpszText : L"";
        return !text.empty();
    }
    NMTTDISPINFOW info;
    info.hdr.hwndFrom = owner->GetSafeHwnd();
    info.hdr.idFrom = tool.uId;
    info.hdr.code = TTN_GETDISPINFOW;
    info.uFlags = tool.uFlags;
    info.lpszText = info.szText;
    owner->SendMessage(WM_NOTIFY, tool.uId, reinterpret_cast<LPARAM>(&info));
    text = info.lpszText ? info.lpszText : L"";
    return !text.empty();
}

void CToolTipCtrl::Show(POINT screen)
{
    if (!popup || !owner->GetWidget() || !active || !RequestText()) {
        Hide();
        return;
    }
    popup->setText(QString::fromStdWString(text));
    if (maxWidth > 0)
        popup->setMaximumWidth(maxWidth);
    popup->setFont(inPlace ? owner->GetWidget()->font() : QFont());
    popup->adjustSize();
    if (inPlace)
        PlaceOver(*inPlace);
    else
        Place(screen);
    popup->show();
    shown = true;
    if (delayAutopop > 0)
        popTimer->start(delayAutopop);
}

// Below and right of the pointer, kept on its screen: a long help text near
// the screen's edge would otherwise be cut there.
void CToolTipCtrl::Place(POINT pointer)
{
    const QPoint at(pointer.x, pointer.y);
    QPoint pos(at.x() + 2, at.y() + 20);
    if (const QScreen* screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        const QSize size = popup->size();
        if (pos.x() + size.width() > area.right() + 1)
            pos.setX(std::max(area.left(), area.right() + 1 - size.width()));
        if (pos.y() + size.height() > area.bottom() + 1)
            pos.setY(std::max(area.top(), at.y() - 2 - size.height()));
    }
    popup->move(pos);
}

// The tip's text where the cut text starts: the label's frame and margin
// stand left of it.
void CToolTipCtrl::PlaceOver(const RECT& cut)
{
    const int inset = popup->contentsRect().left() + popup->margin();
    popup->move(cut.left - inset, (cut.top + cut.bottom) / 2 - popup->height() / 2);
}

void CToolTipCtrl::SetInPlaceText(std::optional<RECT> screen) { inPlace = screen; }

void CToolTipCtrl::Hide()
{
    if (initialTimer)
        initialTimer->stop();
    if (popTimer)
        popTimer->stop();
    if (popup)
        popup->hide();
    shown = false;
}

void CToolTipCtrl::Update()
{
    if (shown)
        Show(lastScreen);
}

void CToolTipCtrl::RelayEvent(const MSG* msg)
{
    if (!popup || !msg || !hasTool)
        return;
    switch (msg->message) {
    case WM_MOUSEMOVE: {
        if (!active)
            return;
        lastScreen = msg->pt;
        const POINT client{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
        const bool inside = msg->hwnd == tool.hwnd && PtInRect(tool.rect, client);
        if (!inside) {
            Hide();
        } else if (shown) {
            if (!inPlace)
                Place(msg->pt);
        } else if (delayInitial <= 0) {
            Show(msg->pt);
        } else if (!initialTimer->isActive()) {
            initialTimer->start(delayInitial);
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSELEAVE:
        Hide();
        break;
    default:
        break;
    }
}
