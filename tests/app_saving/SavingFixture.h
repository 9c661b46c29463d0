// The main window with scripted answers: message boxes answered from a
// queue (IDOK once it is empty), file dialogs from another (Cancel once it
// is empty), every request remembered.
#pragma once

#include "ChildTools/ProgressDlg.h"
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "tests/mainwin/MainWindowFixture.h"

#include "platform/ui/FileDialog.h"

#include <deque>
#include <optional>

namespace saving_test {

using Dialog::CTonvistaDlg;
using SaveQueryKind = CTonvistaDlg::SaveQueryKind;

class SavingFixture : public mainwin_test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        platform::ui::SetMessageBoxChooser([this](const platform::ui::MessageBoxRequest& r) {
            messages.push_back(r.text);
            boxTypes.push_back(r.type);
            if (answers.empty())
                return IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        platform::ui::SetFileDialogChooser([this](const platform::ui::FileDialogRequest& r) {
            dialogs.push_back(r);
            std::optional<std::vector<std::string>> result;
            if (!choices.empty()) {
                if (!choices.front().empty())
                    result = std::vector<std::string>{choices.front()};
                choices.pop_front();
            }
            return result;
        });
    }
    void TearDown() override
    {
        platform::ui::SetFileDialogChooser({});
        Dialog::CProgressDlg::SetStartHook({});
        MainWindowFixture::TearDown();
    }

    // Opens one WAV file per name (tabs 2, 3, ... in order); the modified
    // ones get the unsaved mark as edited data would.
    void OpenItems(CTonvistaDlg& dlg, const std::vector<std::string>& names, const std::vector<bool>& modified = {})
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(Wav(name + ".wav"));
        const std::size_t first = dlg.GetRecordings().GetCount();
        dlg.OpenWaveFiles(paths);
        ASSERT_EQ(dlg.GetRecordings().GetCount(), first + names.size());
        for (std::size_t i = 0; i < modified.size(); ++i)
            if (modified[i])
                MarkModified(dlg, first + i);
    }
    // Fills the recording target as a finished take, unsaved.
    static void FillRecordingTarget(CTonvistaDlg& dlg, std::size_t frames = 800)
    {
        SoundData::CRecordDataCore& target = *dlg.GetRecordings().GetAt(0);
        const WAVEFORMATEX format = DSP::MakeWaveFormat(1, 8000, 16);
        SoundData::ByteVector bytes;
        bytes.resize(frames * 2);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i * 7);
        target.Clear();
        target.SetData(format, bytes);
        MarkModified(dlg, 0);
    }
    static void MarkModified(CTonvistaDlg& dlg, std::size_t index)
    {
        dlg.GetRecordings().GetAt(index)->modified = true;
        dlg.GetTabPart().SetUnsavedMark(static_cast<int>(index) + 1, true);
    }
    static bool IsModified(CTonvistaDlg& dlg, std::size_t index) { return dlg.GetRecordings().GetAt(index)->modified; }
    static std::wstring Text(UINT id) { return GenericUtility::Utf8ToWide(GenericUtility::LoadResourceString(id)); }
    // Every progress window is cancelled as soon as it starts.
    static void CancelEveryProgressWindow()
    {
        Dialog::CProgressDlg::SetStartHook(
            [](Dialog::CProgressDlg& progress) { progress.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0); });
    }

    std::deque<int> answers;
    std::vector<UINT> boxTypes;
    // The path each file dialog chooses; an empty string cancels it.
    std::deque<std::string> choices;
    std::vector<platform::ui::FileDialogRequest> dialogs;
};

} // namespace saving_test
