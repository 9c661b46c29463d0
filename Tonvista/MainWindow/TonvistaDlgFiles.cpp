// Opening files in the main window: path lists from the command line,
// another instance or a drop; WAV files become recordings with tabs.
#include "MainWindow/TonvistaDlg.h"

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

constexpr UINT kOpenFailedText = 25;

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
    OpenWaveFiles(waves);
    if (!mp3s.empty())
        childTools.ImportMp3Files(mp3s);
}

void CTonvistaDlg::OpenWaveFiles(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    std::string failed;
    std::int64_t last = 0;
    {
        GenericUtility::CWaitCursorGuard wait(true);
        CRecentFileList& recent = GenericUtility::GetRecentFileList();
        for (const std::string& path : paths) {
            const bool unsaved = IsInWorkRoot(path);
            std::int64_t index = recordings.AddFromWaveFile(path, unsaved, nullptr);
            if (index == 0) {
                failed += "\n" + path;
                continue;
            }
            if (index > 0)
                tab.AddTab(GenericUtility::Utf8ToWide(GenericUtility::CSplitPath(path).name), unsaved);
            else
                index = -index;
            last = index;
            if (!unsaved)
                recent.Add(path);
        }
        if (last > 0)
            tab.SetCurSel(static_cast<int>(last) + 1, false);
        GenericUtility::WriteRecentFileList();
        menu.UpdateRecentFileMenu();
    }
    if (!failed.empty()) {
        std::string text;
        platform::LoadString(kOpenFailedText, text);
        MessageBox(this, GenericUtility::Utf8ToWide(text + "\n" + failed), L"Korvex", MB_OK | MB_ICONWARNING);
    }
}

bool CTonvistaDlg::QuerySaveUnsavedData(SaveQueryKind /*kind*/, const std::vector<std::size_t>* /*indices*/)
{
    // The save question comes with saving; until then nothing asks.
    return true;
}

bool CTonvistaDlg::SaveDataAs(std::size_t* /*index*/, std::string* /*path*/) { return false; }

} // namespace Dialog
