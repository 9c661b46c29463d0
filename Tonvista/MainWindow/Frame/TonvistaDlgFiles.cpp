// Opening files in the main window: path lists from the command line,
// another instance or a drop; WAV files become recordings with tabs.
#include "MainWindow/Frame/TonvistaDlg.h"

#include "ChildTools/ImportData.h"
#include "ChildTools/PathList.h"
#include "ChildTools/ProgressDlg.h"
#include "Options/OptionDlg.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "platform/ui/MessageBox.h"

namespace Dialog {

namespace {

enum : UINT { kLoadingText = 125, kOpenCaption = 57601 };

// Where the window sends each kind of file of a path list.
class WindowPathListTarget : public Utils::IPathListTarget {
public:
    explicit WindowPathListTarget(CTonvistaDlg& dlg) : dlg(dlg) {}
    void LoadIniIntoOptionPages(const std::string& path) override
    {
        if (COptionDlg* sheet = dlg.GetOptionDlg())
            sheet->LoadFromFile(path);
    }
    bool OpenWaveFiles(const std::vector<std::string>& paths) override
    {
        bool cancelled = false;
        dlg.OpenWaveFiles(paths, &cancelled);
        return cancelled;
    }
    void ImportMp3Files(const std::vector<std::string>& paths) override { dlg.GetChildTools().ImportMp3Files(paths); }

private:
    CTonvistaDlg& dlg;
};

} // namespace

void CTonvistaDlg::OpenPathList(const std::string& joined)
{
    WindowPathListTarget target(*this);
    Utils::OpenPathList(joined, target);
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
            // Files from any Korvex process's work folder are data without a file of their own.
            const bool unsaved = Utils::IsUnderWorkRoot(path, GenericUtility::GetWorkRootPrefix());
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
    if (!failed.empty())
        MessageBox(this, GenericUtility::Utf8ToWide(Utils::OpenFailedMessage(failed)), L"Korvex",
                   MB_OK | MB_ICONWARNING);
}

} // namespace Dialog
