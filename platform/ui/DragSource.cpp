#include "platform/ui/DragSource.h"

#include "platform/ui/Monitor.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDropEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

namespace {

const QString kUriList = QStringLiteral("text/uri-list");
platform::ui::DragPerformer g_performer;
// The target's answer as Qt's drag last told it. Qt tells a change only and
// keeps the answer from one drag to the next: a drag that goes straight onto
// a target answering as the last drag's did is told nothing.
Qt::DropAction g_targetAnswer = Qt::IgnoreAction;

DWORD CurrentKeyState()
{
    return platform::ui::MouseKeyState(QGuiApplication::mouseButtons(), QGuiApplication::keyboardModifiers());
}

// The wait of OnBeginDrag: watches every mouse and key event of the
// application while the window holds the mouse, and swallows them.
class StartWatch : public QObject {
public:
    StartWatch(CWnd* w, const RECT& r, QEventLoop& l) : wnd(w), rect(r), loop(l) {}
    bool started = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (CWnd::GetCapture() != wnd)
            return Finish(false, false);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            return Finish(false, true);
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            return Outside(static_cast<QMouseEvent*>(e)->globalPosition().toPoint()) ? Finish(true, true) : true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
                return Finish(false, true);
            return Outside(QCursor::pos()) ? Finish(true, true) : true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return true;
        default:
            return false;
        }
    }

private:
    bool Outside(QPoint p) const { return !PtInRect(rect, POINT{p.x(), p.y()}); }
    bool Finish(bool start, bool swallow)
    {
        started = start;
        loop.quit();
        return swallow;
    }
    CWnd* wnd;
    RECT rect;
    QEventLoop& loop;
};

} // namespace

bool COleDropSource::OnBeginDrag(CWnd* wnd)
{
    m_bDragStarted = false;
    if (!wnd || !wnd->GetSafeHwnd())
        return false;
    const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
    if (buttons & Qt::LeftButton) {
        m_dwButtonDrop = MK_LBUTTON;
        m_dwButtonCancel = MK_RBUTTON;
    } else if (buttons & Qt::RightButton) {
        m_dwButtonDrop = MK_RBUTTON;
        m_dwButtonCancel = MK_LBUTTON;
    } else {
        return false;
    }
    wnd->SetCapture();
    QEventLoop loop;
    StartWatch watch(wnd, m_rectStartDrag, loop);
    qApp->installEventFilter(&watch);
    loop.exec();
    qApp->removeEventFilter(&watch);
    if (CWnd::GetCapture() == wnd)
        CWnd::ReleaseCapture();
    m_bDragStarted = watch.started;
    return m_bDragStarted;
}

HRESULT COleDropSource::QueryContinueDrag(bool escapePressed, DWORD keyState)
{
    if (escapePressed || (keyState & m_dwButtonCancel) != 0)
        return DRAGDROP_S_CANCEL;
    // A drag that did not wait in OnBeginDrag drops when every button is up.
    const DWORD held = m_dwButtonDrop ? m_dwButtonDrop : (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    return (keyState & held) ? S_OK : DRAGDROP_S_DROP;
}

namespace platform::ui {
void SetDragPerformer(DragPerformer performer) { g_performer = std::move(performer); }
} // namespace platform::ui

// The decision a drag comes to when its data is first asked for at a drop.
struct COleDataSource::Render {
    enum class Decision { Open, Dropped, Cancelled };
    COleDropSource* source = nullptr;
    QByteArray uris;
    Decision decision = Decision::Open;

    // While a button is still down a target only looks (the names, nothing
    // decided); at the drop the drop source decides once.
    bool Allows()
    {
        if (decision == Decision::Open) {
            const HRESULT r = source ? source->QueryContinueDrag(false, CurrentKeyState()) : DRAGDROP_S_DROP;
            if (r == S_OK)
                return true;
            decision = r == DRAGDROP_S_DROP ? Decision::Dropped : Decision::Cancelled;
        }
        return decision == Decision::Dropped;
    }
    // The drag is over and its drop source gone: a target that asks only
    // now gets what was decided, and nothing when nothing was dropped.
    void Close()
    {
        if (decision == Decision::Open)
            decision = Decision::Cancelled;
        source = nullptr;
    }
};

namespace {

class LateFileData : public QMimeData {
public:
    explicit LateFileData(std::shared_ptr<COleDataSource::Render> r) : render(std::move(r)) {}
    QStringList formats() const override { return {kUriList}; }
    bool hasFormat(const QString& type) const override { return type == kUriList; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (type != kUriList || !render->Allows())
            return {};
        return render->uris;
    }

private:
    std::shared_ptr<COleDataSource::Render> render;
};

// During a drag: a drop onto a window of this process asks the drop source
// first, as a target elsewhere does when it asks for the data.
class OwnDropGate : public QObject {
public:
    OwnDropGate(const QMimeData* d, std::shared_ptr<COleDataSource::Render> r) : data(d), render(std::move(r)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::Drop)
            return false;
        auto* drop = static_cast<QDropEvent*>(e);
        if (drop->mimeData() != data || render->Allows())
            return false;
        drop->ignore();
        return true;
    }

private:
    const QMimeData* data;
    std::shared_ptr<COleDataSource::Render> render;
};

// During a drag: the drop source is asked at every button pressed, as the
// window system's own drag asks it; its cancel ends the drag. At the release
// over a target that takes the drop, it decides before the target hears of a
// drop: a refusal (the file could not be made) cancels the drag, so that the
// target sees the drag leave, never a drop with nothing in it. Installed from
// inside the drag's loop, after Qt's own drag filter, to see the release first.
class DragWatch : public QObject {
public:
    DragWatch(COleDropSource& s, std::shared_ptr<COleDataSource::Render> r, QWindow* w)
        : source(s), render(std::move(r)), sourceWindow(w), targetTakes(g_targetAnswer != Qt::IgnoreAction)
    {
    }
    void TargetAnswered(Qt::DropAction action)
    {
        g_targetAnswer = action;
        targetTakes = action != Qt::IgnoreAction;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(e);
            if (source.QueryContinueDrag(false, platform::ui::MouseKeyState(press->buttons(), press->modifiers())) !=
                DRAGDROP_S_CANCEL)
                return false;
            QDrag::cancel();
            return true;
        }
        if (e->type() != QEvent::MouseButtonRelease || !targetTakes || render->Allows())
            return false;
        QDrag::cancel();
        // Handed on as Qt's drag hands on the release of a drag no target
        // took: to the window under the pointer, else the one it started in.
        const auto* release = static_cast<QMouseEvent*>(e);
        QWindow* at = QGuiApplication::topLevelAt(release->globalPosition().toPoint());
        if (!at)
            at = sourceWindow;
        if (at) {
            const QPointF local = at->mapFromGlobal(release->globalPosition());
            QCoreApplication::postEvent(at, new QMouseEvent(release->type(), local, local, release->globalPosition(),
                                                            release->button(), release->buttons(), release->modifiers(),
                                                            release->source(), release->pointingDevice()));
        }
        return true;
    }

private:
    COleDropSource& source;
    std::shared_ptr<COleDataSource::Render> render;
    QPointer<QWindow> sourceWindow;
    bool targetTakes;
};

DROPEFFECT ToEffect(Qt::DropAction a)
{
    switch (a) {
    case Qt::CopyAction:
        return DROPEFFECT_COPY;
    case Qt::MoveAction:
        return DROPEFFECT_MOVE;
    case Qt::LinkAction:
        return DROPEFFECT_LINK;
    default:
        return DROPEFFECT_NONE;
    }
}

} // namespace

COleDataSource::~COleDataSource() = default;

void COleDataSource::CacheFiles(std::vector<std::string> names) { paths = std::move(names); }

std::unique_ptr<QMimeData> COleDataSource::CreateMimeData(COleDropSource* source)
{
    render = std::make_shared<Render>();
    render->source = source;
    for (const std::string& p : paths)
        render->uris += QUrl::fromLocalFile(QString::fromStdString(p)).toEncoded() + "\r\n";
    return std::make_unique<LateFileData>(render);
}

bool COleDataSource::WasRendered() const { return render && render->decision == Render::Decision::Dropped; }

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed, const RECT* startRect, COleDropSource* source)
{
    platform::ui::EnsureApplication();
    COleDropSource plain;
    if (!source)
        source = &plain;
    CWnd* wnd = CWnd::GetCapture();
    if (!wnd) {
        // The layer's window under the press, also when a part of it that is
        // no window of its own (a tab of a tab control) was pressed; the
        // pointer may be over another program by the time the press is read.
        const DWORD at = GetMessagePos();
        wnd = WindowFromPoint(POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at)});
    }
    if (startRect) {
        source->m_rectStartDrag = *startRect;
        if (!source->OnBeginDrag(wnd))
            return DROPEFFECT_NONE;
    }
    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (allowed & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    if (!actions || paths.empty())
        return DROPEFFECT_NONE;
    std::unique_ptr<QMimeData> data = CreateMimeData(source);
    OwnDropGate gate(data.get(), render);
    qApp->installEventFilter(&gate);
    DROPEFFECT done = DROPEFFECT_NONE;
    if (g_performer) {
        done = g_performer(*data, allowed);
    } else {
        QWidget* widget = wnd ? wnd->GetWidget() : nullptr;
        QObject* owner = widget ? static_cast<QObject*>(widget) : qApp;
        auto* drag = new QDrag(owner); // Qt deletes it when the drag ends
        drag->setMimeData(data.release());
        DragWatch watch(*source, render, widget ? widget->window()->windowHandle() : nullptr);
        QObject::connect(drag, &QDrag::actionChanged, &watch,
                         [&watch](Qt::DropAction action) { watch.TargetAnswered(action); });
        // Runs in the drag's loop, once Qt's drag filter is in place.
        QTimer::singleShot(0, &watch, [&watch] { qApp->installEventFilter(&watch); });
        done = ToEffect(drag->exec(actions, (allowed & DROPEFFECT_COPY) ? Qt::CopyAction : Qt::MoveAction));
        qApp->removeEventFilter(&watch);
    }
    qApp->removeEventFilter(&gate);
    // A window of another program asks for the data only after the drag has
    // ended here with its drop: the drop source decides now, before any event
    // is handled, so the target's request finds the files ready.
    if (done != DROPEFFECT_NONE)
        render->Allows();
    render->Close();
    // A target that took the drop without the data got nothing.
    return WasRendered() ? done & allowed : DROPEFFECT_NONE;
}
