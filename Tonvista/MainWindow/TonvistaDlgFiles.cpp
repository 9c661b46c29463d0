// Opening files in the main window: path lists from the command line,
// another instance or a drop; WAV files become recordings with tabs.
#include "MainWindow/TonvistaDlg.h"

#include "ChildTools/ProgressDlg.h"
#include "Options/OptionDlg.h"
#include "Startup/ForwardedList.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "platform/core/Resource.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace Dialog {

namespace {

enum : UINT { kOpenFailedText = 25, kLoadingText = 125, kOpenCaption = 57601 };

std::string LowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Files from any Korvex process's work folder are data without a file of their own.
bool IsInWorkRoot(const std::string& path)
{
    const std::string root = GenericUtility::GetWorkRootPrefix();
    return path.size() >= root.size() && ::strncasecmp(path.c_str(), root.c_str(), root.size()) == 0;
}

} // namespace

void CTonvistaDlg::OpenPathList(const std::string& joined)
{
    // Settings files first (into the option sheet, applied by the user),
    // then the WAV files, then the MP3 files through the import.
    std::vector<std::string> waves, mp3s;
    for (const std::string& path : Startup::SplitFileList(joined)) {
        const std::string extension = LowerCase(GenericUtility::CSplitPath(path).extension);
        if (extension == ".mp3") {
            mp3s.push_back(path);
            continue;
        }
        if (extension == ".ini") {
            if (COptionDlg* sheet = GetOptionDlg())
                sheet->LoadFromFile(path);
            continue;
        }
        waves.push_back(path);
    }
    bool cancelled = false;
    OpenWaveFiles(waves, &cancelled);
    if (!cancelled && !mp3s.empty())
        childTools.ImportMp3Files(mp3s);
}

void CTonvistaDlg::OpenWaveFiles(const std::vector<std::string>& paths, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (paths.empty())
        return;
    std::string failed;
    std::int64_t last = 0;
    {
        GenericUtility::CWaitCursorGuard wait(true);
        CProgressDlg progress(this);
        progress.StartWithTitle(GenericUtility::LoadResourceString(kOpenCaption),
                                static_cast<std::int64_t>(paths.size()));
        CRecentFileList& recent = GenericUtility::GetRecentFileList();
        const std::string loading = GenericUtility::LoadResourceString(kLoadingText);
        for (const std::string& path : paths) {
            const std::string name = GenericUtility::CSplitPath(path).name;
            progress.SetMessage(loading + name);
            const bool unsaved = IsInWorkRoot(path);
            std::int64_t index = recordings.AddFromWaveFile(path, unsaved, &progress);
            if (index == 0) {
                // A cancelled read is not a failure, and nothing after it opens.
                if (progress.IsCancelled()) {
                    if (cancelled)
                        *cancelled = true;
                    break;
                }
                failed += "\n" + path;
                continue;
            }
            if (index > 0)
                tab.AddTab(GenericUtility::Utf8ToWide(name), unsaved);
            else
                index = -index;
            last = index;
            if (!unsaved)
                recent.Add(path);
        }
        if (last > 0)
            tab.SetCurSel(static_cast<int>(last) + 1, false);
        progress.Close();
        GenericUtility::WriteRecentFileList();
        menu.UpdateRecentFileMenu();
    }
    if (!failed.empty()) {
        std::string text;
        platform::LoadString(kOpenFailedText, text);
        MessageBox(this, GenericUtility::Utf8ToWide(text + "\n" + failed), L"Korvex", MB_OK | MB_ICONWARNING);
    }
}

} // namespace Dialog
