// Once the desktop session's end has begun, no modal run waits for a person,
// whenever it starts and from whatever code: each answers at once as Cancel
// or its close box would. The end lasts for the process's life, so its cases
// have a program of their own.
#include "TestSupport.h"

#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalLoops.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

constexpr UINT kItem = 100;

// Notes what a person would have been asked, and whatever the runs post to it.
class Owner : public CWnd {
public:
    Owner()
    {
        Create(nullptr, RECT{0, 0, 300, 200}, 0, L"owner");
        ShowWindow(true);
    }
    int commands = 0;

protected:
    bool OnCommand(WPARAM, LPARAM) override
    {
        ++commands;
        return true;
    }
};

class NotedDialog : public CDialog {
public:
    explicit NotedDialog(CWnd* owner) : CDialog(0, owner)
    {
        tmpl.cx = 100;
        tmpl.cy = 40;
        tmpl.caption = L"dialog";
        tmpl.style = WS_CAPTION;
        UseTemplate(&tmpl);
    }
    bool initialised = false;

protected:
    bool OnInitDialog() override
    {
        initialised = true;
        return CDialog::OnInitDialog();
    }

private:
    DialogTemplate tmpl;
};

// Whether a window besides the owner has shown.
bool AnotherWindowShows(const Owner& owner)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != owner.GetWidget()->window())
            return true;
    return false;
}

struct RunCase {
    const char* what;
    std::function<INT_PTR(Owner&)> run;
    INT_PTR answer; // as Cancel or the close box answers
};

TEST(SessionEnd, ARunStartedAfterTheEndBeganReturnsAtOnceWithItsCancelAnswer)
{
    EnsureApp();
    Owner owner;
    // The seams answer in a person's place: asked, they choose what no
    // cancel would, so that an answer from them shows too.
    bool asked = false;
    SetMessageBoxChooser([&](const MessageBoxRequest&) {
        asked = true;
        return IDYES;
    });
    SetDialogDriver([&](CDialog& d) {
        asked = true;
        d.EndDialog(IDOK);
    });
    SetFileDialogChooser([&](const FileDialogRequest&) {
        asked = true;
        return std::optional<std::vector<std::string>>(std::vector<std::string>{"/tmp/chosen.wav"});
    });
    SetMenuChooser([&](const CMenu&, POINT) {
        asked = true;
        return kItem;
    });

    BeginSessionEnd();
    // The close that follows the end's beginning runs its course and is over;
    // the end is not.
    bool closed = false;
    EndModalLoopsAbove(owner.GetSafeHwnd(), [&] { closed = true; });
    ASSERT_TRUE(PumpUntil([&] { return closed; }, 60000)); // a guard only
    EXPECT_TRUE(SessionEnding());

    CMenu popup;
    popup.CreatePopupMenu();
    popup.AppendMenu(MF_STRING, kItem, L"item");
    NotedDialog dialog(&owner);
    const RunCase cases[] = {
        {"a box that only tells", [](Owner& o) { return MessageBox(&o, L"saved", L"", MB_OK | MB_ICONINFORMATION); },
         IDOK},
        {"an OK/Cancel box", [](Owner& o) { return MessageBox(&o, L"go on?", L"", MB_OKCANCEL); }, IDCANCEL},
        {"a save question", [](Owner& o) { return MessageBox(&o, L"save?", L"", MB_YESNOCANCEL); }, IDCANCEL},
        // Closed, a Yes/No box gives neither answer.
        {"a Yes/No question", [](Owner& o) { return MessageBox(&o, L"sure?", L"", MB_YESNO); }, 0},
        {"a box with no owner", [](Owner&) { return AfxMessageBox(L"told", MB_OK); }, IDOK},
        {"a dialog", [&dialog](Owner&) { return dialog.DoModal(); }, IDCANCEL},
        {"a save dialog",
         [](Owner& o) {
             CFileDialog d(false, "wav", "take.wav", OFN_OVERWRITEPROMPT, "Wave (*.wav)|*.wav||", &o);
             const INT_PTR r = d.DoModal();
             EXPECT_EQ(d.GetPathName(), "");
             return r;
         },
         IDCANCEL},
        {"a folder picker", [](Owner& o) { return CFolderPickerDialog("/tmp", 0, &o).DoModal(); }, IDCANCEL},
        {"a popup menu returning its choice",
         [&popup](Owner& o) { return static_cast<INT_PTR>(popup.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &o)); }, 0},
        {"a popup menu posting its choice",
         [&popup](Owner& o) { return static_cast<INT_PTR>(popup.TrackPopupMenu(0, 10, 10, &o)); }, 0},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.what);
        asked = false;
        EXPECT_EQ(c.run(owner), c.answer);
        EXPECT_FALSE(asked) << "asked in a person's place";
        EXPECT_FALSE(AnotherWindowShows(owner));
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
    EXPECT_FALSE(dialog.initialised) << "the dialog was made";
    // Nothing a run would have posted comes later.
    bool pumped = false;
    QMetaObject::invokeMethod(
        QApplication::instance(), [&] { pumped = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(PumpUntil([&] { return pumped; }, 60000)); // a guard only
    EXPECT_EQ(owner.commands, 0);
}

} // namespace
