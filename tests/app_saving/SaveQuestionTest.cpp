// The save question before items close: which items it names, in which of
// its two forms, and what each answer leads to.
#include "SavingFixture.h"

#include "ChildTools/ProgressDlg.h"
#include "tests/support/MainWindowRun.h"

#include <filesystem>
#include <utility>

namespace saving_test {
namespace {

// Items: the recording target "録音" (tab 1) and files a, b, c (tabs 2-4).
struct QuestionCase {
    const char* label;
    SaveQueryKind kind;
    std::optional<std::vector<std::size_t>> indices;
    std::vector<std::size_t> modified;
    int answer;
    // Empty: no question is asked. "%one:<tab>" stands for text 166 with the
    // tab name, anything else is the list after text 167.
    std::wstring question;
    bool goOn;
};

class SaveQuestion : public SavingFixture, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(SaveQuestion, AsksAboutTheModifiedItemsInQuestion)
{
    const QuestionCase& c = GetParam();
    answers = {c.answer};
    bool goOn = !c.goOn;
    std::wstring recordingName;
    Run([&](CTonvistaDlg& dlg) {
        FillRecordingTarget(dlg);
        dlg.GetRecordings().GetAt(0)->modified = false;
        OpenItems(dlg, {"a", "b", "c"});
        for (std::size_t index : c.modified)
            MarkModified(dlg, index);
        recordingName = dlg.GetTabPart().GetTabName(1);
        const std::size_t current = dlg.GetRecordings().GetCurrentIndex();
        goOn = dlg.QuerySaveUnsavedData(c.kind, c.indices ? &*c.indices : nullptr);
        EXPECT_EQ(dlg.GetRecordings().GetCurrentIndex(), current);
        for (std::size_t index : c.modified)
            EXPECT_TRUE(IsModified(dlg, index)); // No and Cancel save nothing
    });
    EXPECT_EQ(goOn, c.goOn);
    if (c.question.empty()) {
        EXPECT_TRUE(messages.empty());
        return;
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(boxTypes[0] & MB_TYPEMASK, MB_YESNOCANCEL);
    std::wstring expected;
    if (c.question.rfind(L"%one:", 0) == 0) {
        std::wstring name = c.question.substr(5);
        if (name == L"recording")
            name = recordingName;
        expected = name + L" は保存されていません。\n保存しますか？";
    } else {
        std::wstring list = c.question;
        const std::wstring marker = L"recording\n";
        if (list.rfind(marker, 0) == 0)
            list = recordingName + L"\n" + list.substr(marker.size());
        expected = Text(167) + L"\n\n" + list;
    }
    EXPECT_EQ(messages[0], expected);
}

using Indices = std::vector<std::size_t>;
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveQuestion,
    ::testing::Values(
        QuestionCase{"ListedOneModified", SaveQueryKind::Listed, Indices{2}, {2}, IDNO, L"%one:b", true},
        QuestionCase{"ListedOneUnmodified", SaveQueryKind::Listed, Indices{2}, {1, 3}, IDNO, L"", true},
        QuestionCase{"ListedOnePastTheEnd", SaveQueryKind::Listed, Indices{9}, {1}, IDNO, L"", true},
        QuestionCase{
            "NoListMeansRecording", SaveQueryKind::Listed, std::nullopt, {0, 1}, IDNO, L"%one:recording", true},
        QuestionCase{
            "ListedSeveralInTheirOrder", SaveQueryKind::Listed, Indices{3, 1, 2}, {1, 3}, IDNO, L"c\na\n", true},
        QuestionCase{"ListedSeveralNoneModified", SaveQueryKind::Listed, Indices{1, 2}, {0, 3}, IDNO, L"", true},
        QuestionCase{"AllIncludesRecording", SaveQueryKind::All, std::nullopt, {0, 2}, IDNO, L"recording\nb\n", true},
        QuestionCase{"AllButRecording", SaveQueryKind::AllButRecording, std::nullopt, {0, 2}, IDNO, L"b\n", true},
        QuestionCase{
            "AllButRecordingOnlyRecordingModified", SaveQueryKind::AllButRecording, std::nullopt, {0}, IDNO, L"", true},
        QuestionCase{"CancelStops", SaveQueryKind::All, std::nullopt, {1, 2}, IDCANCEL, L"a\nb\n", false},
        QuestionCase{"ClosedBoxStops", SaveQueryKind::Listed, Indices{1}, {1}, IDOK, L"%one:a", false}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.label; });

TEST_F(SavingFixture, YesSavesEachInTurnAndAsksAgainWhenOneIsNotSaved)
{
    const std::string a = Folder().string() + "/saved-a.wav";
    const std::string b = Folder().string() + "/saved-b.wav";
    // Yes, and the first save dialog is cancelled: asked again. Yes, and
    // saving into a folder that does not exist fails (message 31): asked
    // again. Yes: both saved.
    answers = {IDYES, IDYES, IDOK, IDYES};
    choices = {"", Folder().string() + "/missing/x.wav", a, b};
    bool goOn = false;
    int selected = -1;
    Run([&](CTonvistaDlg& dlg) {
        OpenItems(dlg, {"a", "b", "c"}, {true, true, false});
        dlg.GetTabPart().SetCurSel(4, false);
        goOn = dlg.QuerySaveUnsavedData(SaveQueryKind::AllButRecording);
        selected = dlg.GetTabPart().GetCurSel();
        EXPECT_FALSE(IsModified(dlg, 1));
        EXPECT_FALSE(IsModified(dlg, 2));
        EXPECT_EQ(dlg.GetRecordings().GetAt(1)->name, a);
        EXPECT_EQ(dlg.GetRecordings().GetAt(2)->name, b);
    });
    EXPECT_TRUE(goOn);
    EXPECT_EQ(selected, 4); // the tab selected before the question
    const std::wstring question = Text(167) + L"\n\na\nb\n";
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0], question);
    EXPECT_EQ(messages[1], question);
    EXPECT_EQ(messages[2], Text(31));
    EXPECT_EQ(messages[3], question);
    EXPECT_EQ(dialogs.size(), 4u);
}

TEST_F(SavingFixture, WindowCloseAsksAboutEverythingAndCancelKeepsItOpen)
{
    answers = {IDCANCEL};
    bool stillOpen = false;
    Run([&](CTonvistaDlg& dlg) {
        FillRecordingTarget(dlg);
        OpenItems(dlg, {"a"}, {true});
        dlg.SendMessage(WM_CLOSE);
        stillOpen = dlg.GetSafeHwnd() && dlg.IsWindowVisible() && dlg.GetRecordings().GetCount() == 2;
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].substr(0, Text(167).size()), Text(167));
    EXPECT_NE(messages[0].find(L"\na\n"), std::wstring::npos);
}

// Closing while a take records: the question comes first, with the take
// running; Cancel leaves it running, Yes stops it to save the whole take.
TEST_F(SavingFixture, CloseWhileRecordingAsksFirstAndOnlyTheAnswerStopsTheTake)
{
    struct Case {
        const char* name;
        int answer;
        bool saved, open, recording;
    };
    const Case cases[] = {
        {"cancel", IDCANCEL, false, true, true},
        {"no", IDNO, false, false, false},
        {"yes", IDYES, true, false, false},
    };
    // What the question found when it was asked.
    CTonvistaDlg* window = nullptr;
    bool askedWhileRecording = false;
    std::uint64_t atQuestion = 0;
    int answer = IDOK;
    platform::ui::SetMessageBoxChooser([&](const platform::ui::MessageBoxRequest& r) {
        messages.push_back(r.text);
        if (window) {
            askedWhileRecording = window->GetCaptureControl().IsRecording();
            atQuestion = window->GetRecordings().GetAt(0)->GetDataSize();
        }
        return std::exchange(answer, IDOK);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Folder().string() + "/take-" + c.name + ".wav";
        choices = {path};
        messages.clear();
        askedWhileRecording = false;
        bool open = false, recording = false;
        std::uint64_t recorded = 0;
        Run([&](CTonvistaDlg& dlg) {
            dlg.SendMessage(WM_COMMAND, 33304);
            SoundData::CRecordDataCore& target = *dlg.GetRecordings().GetAt(0);
            ASSERT_TRUE(korvex_test::PumpUntil([&] { return target.HasData() && target.modified; }));
            window = &dlg;
            answer = c.answer;
            dlg.SendMessage(WM_CLOSE);
            window = nullptr;
            open = dlg.GetCaptureControl().IsCapturing();
            recording = dlg.GetCaptureControl().IsRecording();
            recorded = target.GetDataSize();
            if (recording) { // the take goes on growing
                EXPECT_TRUE(korvex_test::PumpUntil([&] { return target.GetDataSize() > recorded; }));
            }
        });
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(askedWhileRecording);
        EXPECT_EQ(open, c.open);
        EXPECT_EQ(recording, c.recording);
        EXPECT_EQ(std::filesystem::exists(path), c.saved);
        if (c.saved) { // the take as it stood when the answer stopped it
            WAVEFORMATEX format{};
            EXPECT_EQ(korvex_test::ReadWavData(path, format).size(), recorded);
        }
        EXPECT_GE(recorded, atQuestion);
    }
}

// A close while an operation shows its progress (the close box, or a
// signal's close) stops the operation as a cancel, with nothing to report,
// and closes the window only once the operation has returned.
TEST_F(SavingFixture, CloseDuringAnOperationCancelsItAndClosesAfterIt)
{
    bool openDuringRun = false, cancelled = false, progressGoesOn = true, closedAfter = false;
    Run([&](CTonvistaDlg& dlg) {
        {
            Dialog::CProgressDlg progress(&dlg);
            progress.Start("run", 1);
            ASSERT_EQ(Dialog::CProgressDlg::Active(), &progress);
            dlg.SendMessage(WM_CLOSE);
            platform::ui::PumpEvents();
            openDuringRun = dlg.GetCaptureControl().IsCapturing();
            cancelled = progress.IsCancelled();
            progressGoesOn = progress.Progress(0);
        }
        EXPECT_EQ(Dialog::CProgressDlg::Active(), nullptr);
        // The close comes by itself once the run has gone: capture stops.
        closedAfter = korvex_test::PumpUntil([&] { return !dlg.GetCaptureControl().IsCapturing(); });
    });
    EXPECT_TRUE(openDuringRun);
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(progressGoesOn);
    EXPECT_TRUE(closedAfter);
    EXPECT_TRUE(messages.empty());
}

} // namespace
} // namespace saving_test
