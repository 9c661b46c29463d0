// The analyser's main window made from the program's resources, opened
// modally with a body run inside its loop, then closed by its close box.
// Message boxes are answered OK and remembered.
#pragma once

#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "res/AnalyserResources.h"
#include "tests/support/MainWindowRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WavData.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace mainwin_test {

using Dialog::CTonvistaDlg;
using Dialog::Tab;

// A turn of the wheel as the pointer device sends it, over the centre of a control.
inline void TurnWheel(CWnd* over, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* widget = over->GetWidget();
    const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent e(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &e);
}

class MainWindowFixture : public korvex_test::TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        platform::ui::EnsureApplication();
        // Once per program: each fixture class runs this again.
        static platform::ui::ResourceFile resources;
        static std::string error;
        static const bool loaded = Resources::LoadAnalyserResources(resources, &error);
        ASSERT_TRUE(loaded) << error;
        platform::ui::SetResources(&resources);
    }
    void SetUp() override
    {
        korvex_test::TempFolderTest::SetUp();
        CSystemProfile::GetCurrent() = CSystemProfile();
        ReleaseModifierKeys();
        // The live view captures from the start: a device that is always there,
        // so that the only messages are the ones a test provokes.
        setenv("KORVEX_VIRTUAL_SOUND", "sine:1000", 1);
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            captions.push_back(r.caption);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::ui::SetDialogDriver({});
        platform::ui::SetMessageBoxChooser({});
        unsetenv("KORVEX_VIRTUAL_SOUND");
        CSystemProfile::GetCurrent() = CSystemProfile();
        korvex_test::TempFolderTest::TearDown();
    }

    void Run(const std::function<void(CTonvistaDlg&)>& body) { EXPECT_TRUE(korvex_test::RunMainWindow(body)); }

    // The application keeps the modifiers of the last key press a test sent
    // as held (a release does not clear them): each test starts as a fresh
    // program would, with no key held, or its clicks would take another mode.
    static void ReleaseModifierKeys()
    {
        QWidget receiver;
        QKeyEvent none(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QApplication::sendEvent(&receiver, &none);
    }

    std::string Wav(const std::string& name, int frames = 400) const
    {
        const std::string path = Folder().string() + "/" + name;
        EXPECT_TRUE(korvex_test::WriteSineWav(path, 2, 8000, frames));
        return path;
    }

    // The titles the control shows, read from its items whole.
    static std::vector<std::wstring> ItemTexts(Tab& tab)
    {
        std::vector<std::wstring> texts;
        CTabCtrl* control = tab.GetControl();
        for (int i = 0; i < control->GetItemCount(); ++i) {
            std::wstring buffer(1024, L'\0');
            TCITEMW item;
            item.mask = TCIF_TEXT;
            item.pszText = buffer.data();
            item.cchTextMax = static_cast<int>(buffer.size());
            control->SendMessage(TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
            texts.push_back(buffer.c_str());
        }
        return texts;
    }
    static POINT Centre(Tab& tab, int index)
    {
        RECT r{};
        tab.GetControl()->SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

    std::vector<std::wstring> messages;
    // The title of each box, as it shows.
    std::vector<std::wstring> captions;
};

} // namespace mainwin_test
