// The integration dialog in a temporary desktop: what it shows at start,
// select all, Apply and Enter (the dialog stays open), Esc, the open-with
// item for one type only, and the question about an older release's items.
#include "Belvane/BelvaneApp.h"
#include "Belvane/BelvaneDlg.h"

#include "platform/shell/DesktopIntegration.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MessageBox.h"
#include "tests/platform_shell/TempDesktop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using namespace Belvane;
using namespace shell_testing;
using platform::ui::SetDialogDriver;
using platform::ui::SetMessageBoxChooser;

namespace {

// The order is that of ItemFlags: desktop, menu, desktop of all users, menu of all users, Send To,
// open-with. A string from Checks can thus be held against a scan place by place: "110111" stands
// for {1, 1, 0, 1, 1, 1}.
constexpr UINT kChecks[] = {IDC_DESKTOP_USER, IDC_PROGRAMS_USER, IDC_DESKTOP_ALL,
                            IDC_PROGRAMS_ALL, IDC_SENDTO,        IDC_OPEN_WITH};

// Sends the events straight to the widget, so the test needs neither keyboard focus nor a running
// event loop turn. sendEvent returns once the event is handled and does not take ownership, which
// lets the event live on the stack.
void Key(QWidget* w, int key, const QString& text)
{
    for (const QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &event);
    }
}

// One digit for each box in the order of kChecks, '1' for checked, so a single comparison covers
// all six and a failure shows which box differs.
std::string Checks(CDialog& d)
{
    std::string s;
    for (const UINT id : kChecks)
        s += d.GetDlgItem(id)->SendMessage(BM_GETCHECK) == BST_CHECKED ? '1' : '0';
    return s;
}

int Count(const std::wstring& text, const std::wstring& word)
{
    int n = 0;
    // The search goes on one character after each hit, so a short word is also counted inside a
    // longer one: "作成" alone would match "作成できません" too. Callers add the indent and the line end
    // where that matters.
    for (auto at = text.find(word); at != std::wstring::npos; at = text.find(word, at + 1))
        ++n;
    return n;
}

void Click(CDialog& d, UINT id) { d.GetDlgItem(id)->SendMessage(BM_CLICK); }

// Every test gets a fresh temporary desktop. The driver and the chooser have to be set before
// DoModal, since the test's checks run inside it.
class BelvaneDialog : public testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::EnsureApplication();
        std::string error;
        ASSERT_TRUE(LoadBelvaneResources(&error)) << error;
    }
    void TearDown() override
    {
        // Both hooks outlive the test body, while the lambdas in them hold references to its
        // locals, so they are cleared before the next test.
        SetDialogDriver({});
        SetMessageBoxChooser({});
    }

    TempDesktop desktop;
    const std::string target = platform::shell::GetTargetProgramPath();
};

TEST_F(BelvaneDialog, SelectAllWritesNothingEnterAppliesAndStaysEscCloses)
{
    // Stays false only if no message box comes up from the start of the dialog to its end.
    bool asked = false;
    SetMessageBoxChooser([&](const platform::ui::MessageBoxRequest&) {
        asked = true;
        return IDNO;
    });
    bool stillOpenAfterEnter = false;
    SetDialogDriver([&](CDialog& d) {
        EXPECT_EQ(Checks(d), "000000");
        EXPECT_EQ(Count(d.GetDlgItemText(IDC_PREVIEW), L"変更なし"), 6);
        Click(d, IDC_SELECT_ALL);
        EXPECT_EQ(Checks(d), "111111");
        // The desktop of all users has no place here: it cannot be made.
        EXPECT_EQ(Count(d.GetDlgItemText(IDC_PREVIEW), L"    作成\n"), 5);
        EXPECT_EQ(Count(d.GetDlgItemText(IDC_PREVIEW), L"    作成できません\n"), 1);
        // Selecting has changed the boxes and the preview only; the scan still finds no item on
        // the desktop.
        EXPECT_EQ(ScanItems(), ItemFlags{});

        // The key goes to a check box, not to a button, so this is Enter as pressed while moving
        // through the options.
        Key(d.GetDlgItem(IDC_DESKTOP_USER)->GetWidget(), Qt::Key_Return, "\r");
        stillOpenAfterEnter = d.IsModalRunning() && d.GetSafeHwnd() != nullptr;
        EXPECT_EQ(ScanItems(), (ItemFlags{1, 1, 0, 1, 1, 1}));
        // The options stay as set; only the desktop of all users still differs.
        EXPECT_EQ(Checks(d), "111111");
        const std::wstring preview = d.GetDlgItemText(IDC_PREVIEW);
        EXPECT_EQ(Count(preview, L"    作成できません\n"), 1);
        EXPECT_EQ(Count(preview, L"変更なし"), 5);

        Click(d, IDC_CLEAR_ALL);
        // Five items are present and now unwanted. The sixth was never made, so it is unchanged
        // and not counted.
        EXPECT_EQ(Count(d.GetDlgItemText(IDC_PREVIEW), L"削除"), 5);
        Click(d, IDC_CURRENT_STATE);
        // The boxes are set back from what is present, so the third, which could not be made, is
        // now clear though it was checked before.
        EXPECT_EQ(Checks(d), "110111");
        Key(d.GetDlgItem(IDC_DESKTOP_USER)->GetWidget(), Qt::Key_Escape, "\x1b");
    });
    CBelvaneDlg dialog;
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stillOpenAfterEnter);
    EXPECT_FALSE(asked);
}

TEST_F(BelvaneDialog, OpenWithForOneTypeIsUncheckedAndApplyWritesBoth)
{
    // With .wav alone the item counts as absent, so the box starts clear and the preview offers to
    // create it.
    ASSERT_TRUE(platform::shell::CreateVerb(".wav", target));
    SetDialogDriver([&](CDialog& d) {
        EXPECT_EQ(Checks(d), "000000");
        Click(d, IDC_OPEN_WITH);
        std::wstring preview = d.GetDlgItemText(IDC_PREVIEW);
        // The trailing line ends go first; otherwise the text after the last '\n' would be empty
        // instead of the last item's word.
        while (!preview.empty() && (preview.back() == L'\n' || preview.back() == L'\r'))
            preview.pop_back();
        EXPECT_EQ(preview.substr(preview.rfind(L'\n') + 1), L"    作成"); // the open-with item
        Click(d, IDC_APPLY);
        EXPECT_TRUE(platform::shell::HasVerb(".mp3"));
        EXPECT_EQ(Checks(d), "000001");
        d.EndDialog(IDCANCEL);
    });
    CBelvaneDlg dialog;
    dialog.DoModal();
    EXPECT_EQ(ScanItems(), (ItemFlags{0, 0, 0, 0, 0, 1}));
}

TEST_F(BelvaneDialog, OlderReleaseItemsAreOfferedForRemoval)
{
    const std::string oldVerb = "[Desktop Entry]\nType=Application\nName=Kor Vex で開く\nExec=old %F\n"
                                "MimeType=audio/mpeg;\nX-Korvex-Belvane=true\n";
    const std::string oldMenu = platform::shell::ShortcutPath(Item::ProgramsUser, platform::shell::Release::Older);
    // Both old items are written anew in each pass, so Yes starts from the same state as No.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        WriteText(platform::shell::OpenWithEntryPath(), oldVerb);
        ASSERT_TRUE(platform::shell::CreateShortcut(Item::ProgramsUser, oldMenu, target));
        std::wstring question;
        SetMessageBoxChooser([&](const platform::ui::MessageBoxRequest& r) {
            question = r.text;
            return answer;
        });
        SetDialogDriver([&](CDialog& d) {
            // The old entry counts for .mp3 only: the item is absent either way.
            EXPECT_EQ(Checks(d), "000000");
            d.EndDialog(IDCANCEL);
        });
        CBelvaneDlg dialog;
        dialog.DoModal();
        EXPECT_EQ(question, L"古い設定が存在します。古い設定を削除しますか？\n(削除しない場合はゴミが残ります)");
        // No leaves both old items in place, Yes removes both.
        EXPECT_EQ(platform::shell::Exists(oldMenu), answer == IDNO);
        EXPECT_EQ(platform::shell::HasVerb(".mp3"), answer == IDNO);
    }
}

// The user's own file with the old menu entry's name stays whatever is
// answered, so it alone is never asked about; beside an old item of
// Belvane's, Yes removes that one and the next start asks nothing.
TEST_F(BelvaneDialog, OnlyWhatYesRemovesIsAskedAboutAndNotAgain)
{
    const std::string own = platform::shell::ShortcutPath(Item::ProgramsUser, platform::shell::Release::Older);
    const std::string oldScript = platform::shell::ShortcutPath(Item::SendTo, platform::shell::Release::Older);
    WriteText(own, "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine %F\n");
    struct Start {
        const char* what;
        bool oldScriptThere;
        bool asked;
    };
    // The rows depend on their order, as all three starts share one desktop: the third finds what
    // Yes left behind in the second.
    const Start starts[] = {
        {"the user's file alone", false, false},
        {"with Belvane's old script", true, true},
        {"after Yes", false, false},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.what);
        if (s.oldScriptThere) {
            ASSERT_TRUE(platform::shell::CreateShortcut(Item::SendTo, oldScript, target));
        }
        bool asked = false;
        SetMessageBoxChooser([&](const platform::ui::MessageBoxRequest&) {
            asked = true;
            return IDYES;
        });
        SetDialogDriver([](CDialog& d) { d.EndDialog(IDCANCEL); });
        CBelvaneDlg dialog;
        dialog.DoModal();
        EXPECT_EQ(asked, s.asked);
        // Holds in every row: the script is not there in the first, is removed by Yes in the
        // second and has not come back in the third.
        EXPECT_FALSE(platform::shell::Exists(oldScript));
        EXPECT_TRUE(IsFile(own));
    }
}

} // namespace
