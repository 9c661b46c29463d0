// Names of kept recordings and the summary of a sequential recording.
#include "MainWindow/LiveSound/RecordingState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Dialog::MakeDuplicateName;
using Dialog::NextDuplicateNumber;
using Dialog::SequentialRecordingState;

namespace {

// Checks the naming of kept recordings and the state of a sequential recording against small
// tables of cases. A name is the base and a number in angle brackets, and the number lookup has to
// read back what the name builder writes. The next number comes from the largest one present, so
// gaps are not filled: 3, 10 and 2 give 11.
TEST(DuplicateNames, NextNumberIsOneMoreThanTheLargestPresent)
{
    const std::wstring base = L"録音データ";
    struct Case {
        const char* name;
        std::vector<std::wstring> tabs;
        int next;
    };
    const std::vector<Case> cases = {
        {"none yet", {}, 1},
        {"after 1", {L"<録音データ 1>"}, 2},
        {"1 and 2, then 1 closed", {L"<録音データ 2>"}, 3},
        {"files and other names do not count", {L"a.wav", L"<録音データ x>", L"<other 7>", L"<録音データ 4"}, 1},
        {"gaps", {L"<録音データ 3>", L"<録音データ 10>", L"<録音データ 2>"}, 11},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextDuplicateNumber(base, c.tabs), c.next) << c.name;
}

TEST(DuplicateNames, PercentInTheBaseStaysText)
{
    const std::wstring base = L"100%s %d %n";
    const std::wstring name = MakeDuplicateName(base, 3);
    // The base must pass through unformatted; its percent signs would otherwise be taken as
    // conversions.
    EXPECT_EQ(name, L"<100%s %d %n 3>");
    EXPECT_EQ(NextDuplicateNumber(base, {name}), 4);
}

TEST(SequentialSummary, ListsFirstAndLastPaths)
{
    struct Case {
        int files;
        std::wstring expected;
    };
    // Up to three paths are listed in full; with five, only the first and last remain around an
    // ellipsis.
    const std::wstring head = L"保存したファイル数: ";
    const std::vector<Case> cases = {
        {0, head + L"0 個"},
        {1, head + L"1 個\r\n  /t/1.wav"},
        {2, head + L"2 個\r\n  /t/1.wav\r\n  /t/2.wav"},
        {3, head + L"3 個\r\n  /t/1.wav\r\n  /t/2.wav\r\n  /t/3.wav"},
        {5, head + L"5 個\r\n  /t/1.wav\r\n  ...\r\n  /t/5.wav"},
    };
    for (const Case& c : cases) {
        SequentialRecordingState state;
        state.Start(1);
        // The first argument becomes the current take number, so three files leave it at 4.
        for (int i = 1; i <= c.files; ++i)
            state.AddSavedFile(i + 1, "/t/" + std::to_string(i) + ".wav");
        EXPECT_EQ(state.GetSummary(), c.expected) << c.files;
        if (c.files > 0) {
            EXPECT_EQ(state.GetTakeNumber(), c.files + 1);
        }
        state.Reset();
        EXPECT_FALSE(state.IsActive());
        EXPECT_EQ(state.GetTakeNumber(), -1);
        EXPECT_TRUE(state.GetSavedFiles().empty());
    }
}

} // namespace
