// A window's Tab stops walked as a keyboard user walks them, with pictures of
// the window before and after each Tab: where the keyboard is must be seen.
#pragma once

#include "platform/ui/Window.h"
#include "platform/ui/WindowCapture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvex_test {

// A key pressed and released where the keyboard is, through the application:
// its keyboard filter sees it as it sees the window system's keys.
inline void PressKey(int key, Qt::KeyboardModifiers modifiers, const QString& text = {}, unsigned scanCode = 0)
{
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr) << "no widget has the keyboard";
    for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(to, &e);
    }
    platform::ui::PumpEvents();
}
inline void PressKey(int key, const QString& text = {}, unsigned scanCode = 0)
{
    PressKey(key, Qt::NoModifier, text, scanCode);
}

// The X11 key code of a lower-case letter on the standard layout; 0 for
// anything else.
inline unsigned LetterKeyCode(char letter)
{
    static const std::string kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    static const unsigned kFirst[] = {24, 38, 52};
    for (int r = 0; r < 3; ++r)
        if (const auto at = kRows[r].find(letter); at != std::string::npos)
            return kFirst[r] + static_cast<unsigned>(at);
    return 0;
}

inline void PressTab() { PressKey(Qt::Key_Tab, QStringLiteral("\t"), 23); }

// A control as a failure names it: its id and text.
inline std::string DescribeControl(CWnd* control)
{
    return std::to_string(control->GetDlgCtrlID()) + " \"" +
           QString::fromStdWString(control->GetWindowText()).toStdString() + "\"";
}

// The window is activated, so that the keyboard is in it. The window system
// activates only a window it shows: the request waits for that.
inline void ActivateWindow(CWnd& window)
{
    QWidget* top = window.GetWidget()->window();
    EXPECT_TRUE(platform::ui::PumpUntil(
        [top] { return top->isVisible() && top->windowHandle() && top->windowHandle()->isExposed(); }, 20000))
        << "the window was not shown";
    top->activateWindow();
    EXPECT_TRUE(platform::ui::PumpUntil([top] { return QApplication::activeWindow() == top; }, 20000))
        << "the window was not activated; active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString() : "none");
}

// Whether any window inside this one is a tab stop.
inline bool HoldsStops(CWnd* window)
{
    for (CWnd* c = window->GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
        if ((c->GetStyle() & WS_TABSTOP) || HoldsStops(c))
            return true;
    return false;
}

struct TabWalk {
    std::vector<CWnd*> stops;        // in the order Tab reached them, each once
    std::vector<std::string> unseen; // stops whose look did not change when Tab reached them
};

// Whether the control's part of the window's picture differs between two pictures.
inline bool LookChanged(CWnd& window, CWnd* control, const QImage& before)
{
    QWidget* shown = control->GetWidget();
    const QRect where(shown->mapTo(window.GetWidget(), QPoint(0, 0)), shown->size());
    return before.copy(where) != platform::ui::GrabWindowImage(&window, true).copy(where);
}

// The window is given the keyboard (a dialog hands it to its first stop), then
// Tab by Tab round its stops until the first one comes again. At each stop
// shown on the screen the window's picture where the control lies must differ
// from the picture before that Tab: the control shows that it has the
// keyboard. The stop that took the keyboard first is judged against its look
// without it, so a window with one stop is judged too.
inline TabWalk WalkTabStops(CWnd& window)
{
    TabWalk walk;
    QWidget* client = window.GetWidget();
    ActivateWindow(window);
    window.SetFocus();
    platform::ui::PumpEvents();
    auto inWindow = [client](CWnd* c) { return c && c->GetWidget() != client && client->isAncestorOf(c->GetWidget()); };
    // A window holding stops of its own (a nested dialog, a property sheet)
    // shows nothing when it has the focus itself: whether Tab stops there is
    // the keyboard model's matter, not the look's.
    auto judged = [](CWnd* c) { return c->GetWidget()->isVisible() && !HoldsStops(c); };
    CWnd* first = CWnd::GetFocus();
    CWnd* at = nullptr;
    if (inWindow(first)) {
        walk.stops.push_back(first);
        if (judged(first)) {
            const QImage focused = platform::ui::GrabWindowImage(&window, true);
            first->GetWidget()->clearFocus();
            platform::ui::PumpEvents();
            if (!LookChanged(window, first, focused))
                walk.unseen.push_back(DescribeControl(first));
            first->SetFocus();
            platform::ui::PumpEvents();
        }
        at = first;
    } else {
        first = nullptr;
    }
    // Far more stops than any window has, its hidden pages included: a guard only.
    for (int tabs = 0; tabs < 1000; ++tabs) {
        const QImage before = platform::ui::GrabWindowImage(&window, true);
        PressTab();
        CWnd* now = CWnd::GetFocus();
        if (!inWindow(now)) {
            ADD_FAILURE() << "Tab left the window after " << (at ? DescribeControl(at) : std::string("the window"));
            return walk;
        }
        if (now == first)
            return walk;
        if (!first)
            first = now;
        walk.stops.push_back(now);
        if (now != at && judged(now) && !LookChanged(window, now, before))
            walk.unseen.push_back(DescribeControl(now));
        at = now;
    }
    ADD_FAILURE() << "Tab never came back to " << (first ? DescribeControl(first) : std::string("a stop"));
    return walk;
}

// The stops of a walk whose focus could not be seen, one a line.
inline std::string UnseenList(const TabWalk& walk)
{
    std::string list;
    for (const std::string& s : walk.unseen)
        list += "\n  " + s;
    return list;
}

} // namespace korvex_test
