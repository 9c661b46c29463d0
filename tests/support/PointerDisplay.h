// An X server of the test program's own (Xvfb) with the pointer moved on it
// as a person moves it (xdotool): Qt then sees the window system's own
// motion, enter and leave events, and delivers a move without a button only
// to widgets that track the mouse, which events sent to a widget bypass.
// The tips on the screen are read back as a person sees them.
#pragma once

#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QPoint>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace korvex_test {

class PointerDisplay {
public:
    // A bound against hangs only.
    static constexpr int kGuardMs = 20000;

    // Starts the server and points DISPLAY and the Qt platform at it. Call it
    // before the application object exists. False without Xvfb or xdotool.
    bool Start()
    {
        if (!OnPath("Xvfb") || !OnPath("xdotool"))
            return false;
        folder = std::make_unique<TempFolder>("korvex-pointer");
        const std::string number = folder->File("number");
        // The server picks a free display and writes its number.
        server = StartProgram("/bin/sh",
                              {"-c", "exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>'" + number + "'"});
        std::string n;
        for (int waited = 0; server && n.empty() && waited < kGuardMs; waited += 20) {
            std::ifstream(number) >> n;
            if (n.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (n.empty())
            return false;
        ::setenv("DISPLAY", (":" + n).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }
    ~PointerDisplay()
    {
        if (server) {
            server->Kill(SIGTERM);
            server->Wait(kChildHangGuardMs);
        }
    }

    // Moves the pointer to a point of the screen; returns once the server has
    // it there (xdotool's own wait never ends for a pointer already there).
    static bool MoveTo(QPoint screen)
    {
        return RunProgram("/usr/bin/env",
                          {"xdotool", "mousemove", std::to_string(screen.x()), std::to_string(screen.y())})
                       .code == 0 &&
               WaitFor([&] { return QCursor::pos() == screen; });
    }

    // Presses the left button at from, moves to to and releases it there.
    static bool Drag(QPoint from, QPoint to)
    {
        if (!MoveTo(from) || !Xdotool({"mousedown", "1"}))
            return false;
        const QPoint half = (from + to) / 2;
        const bool moved = MoveTo(half) && MoveTo(to);
        return Xdotool({"mouseup", "1"}) && moved;
    }

    // A click of the left button where the pointer is, as a person clicks.
    static bool Click() { return Xdotool({"click", "1"}); }

    // The top-level window the X server names under the pointer (what a
    // click there reaches), 0 when it cannot be read.
    static unsigned long WindowUnderPointer()
    {
        const std::string out = RunProgram("/usr/bin/env", {"xdotool", "getmouselocation", "--shell"}).out;
        const std::string key = "WINDOW=";
        const std::size_t at = out.find(key);
        return at == std::string::npos ? 0 : std::strtoul(out.c_str() + at + key.size(), nullptr, 10);
    }

    // Runs the event loop until done() holds; false after the guard.
    static bool WaitFor(const std::function<bool()>& done)
    {
        for (int waited = 0; waited < kGuardMs; waited += 20) {
            if (done())
                return true;
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        return done();
    }

    // The tips on the screen now, whoever shows them, and their texts.
    static std::vector<QLabel*> TipWindows()
    {
        std::vector<QLabel*> tips;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowType() == Qt::ToolTip && w->isVisible())
                if (auto* label = qobject_cast<QLabel*>(w))
                    tips.push_back(label);
        return tips;
    }
    static std::vector<std::wstring> ShownTips()
    {
        std::vector<std::wstring> texts;
        for (QLabel* tip : TipWindows())
            texts.push_back(tip->text().toStdWString());
        return texts;
    }
    static std::string DescribeTips()
    {
        std::string out = "tips on the screen:";
        for (const std::wstring& t : ShownTips())
            out += " [" + QString::fromStdWString(t).toStdString() + "]";
        return out;
    }

private:
    static bool Xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return RunProgram("/usr/bin/env", args).code == 0;
    }
    static bool OnPath(const std::string& tool)
    {
        return RunProgram("/bin/sh", {"-c", "command -v " + tool}).code == 0;
    }

    std::unique_ptr<TempFolder> folder;
    std::unique_ptr<platform::Process> server;
};

// A server for a whole test suite, or null without Xvfb or xdotool: made in
// SetUpTestSuite, before the suite's application object.
inline std::unique_ptr<PointerDisplay> StartPointerDisplay()
{
    auto display = std::make_unique<PointerDisplay>();
    if (!display->Start())
        display.reset();
    return display;
}

// A fixture base whose suite has a server of its own (null without Xvfb or
// xdotool: the fixture's SetUp skips then).
template <class Base = ::testing::Test>
class PointerDisplayTest : public Base {
protected:
    static void SetUpTestSuite() { display = StartPointerDisplay(); }
    static void TearDownTestSuite() { display.reset(); }

    // Moves the pointer there and waits until exactly the tips named show.
    static void Expect(QPoint at, const std::vector<std::wstring>& tips, const std::string& where)
    {
        ASSERT_TRUE(PointerDisplay::MoveTo(at)) << where;
        EXPECT_TRUE(PointerDisplay::WaitFor([&] { return PointerDisplay::ShownTips() == tips; }))
            << where << ": " << PointerDisplay::DescribeTips();
    }

    static inline std::unique_ptr<PointerDisplay> display;
};

} // namespace korvex_test
