/*
 * Takes a filled job or a set of sound files from the window, runs the child program behind a wait
 * cursor and a progress window, and shows the message of the report. MP3 imports pass through a
 * queue that calls back into RunMp3Import; edit jobs and UFF imports run directly. The folders set
 * by Initialise are read by the runs, so it has to be called before them.
 */
#include "ChildTools/ChildToolRuns.h"

#include "ChildTools/ProgressDlg.h"
#include "ChildTools/ToolFile.h"
#include "ChildTools/UffImport.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/MessageBox.h"
#include "ui/Dialog/FileDialogEx.h"

namespace Dialog {

namespace {

enum : UINT { kImportUffCaption = 33003, kImportMp3Caption = 33004, kConvertingText = 126 };

constexpr std::int64_t kUffSteps = 6;

} // namespace

// The queue's callback holds this, and owner and both data interfaces are kept as references, so
// they must outlive this object.
CChildToolRuns::CChildToolRuns(CWnd& owner, Utils::IEditJobData& editData, Utils::IImportData& importData)
    : owner(owner), editData(editData), importData(importData),
      mp3Queue([this](const std::vector<std::string>& paths) { RunMp3Import(paths); })
{
}

void CChildToolRuns::Initialise(const std::string& toolFolder, const std::string& workFolder)
{
    job.toolFolder = toolFolder;
    job.workFolder = workFolder;
}

void CChildToolRuns::Show(const std::string& text)
{
    if (!text.empty())
        MessageBox(&owner, GenericUtility::Utf8ToWide(text), GenericUtility::Utf8ToWide(GenericUtility::kProductName),
                   MB_OK | MB_ICONEXCLAMATION);
}

void CChildToolRuns::RunEditJob(const std::string& caption, const std::string& dataName1, const std::string& dataName2)
{
    // A result whose name was emptied in the dialog still comes back, under
    // the tool's name, as made data is named; else the wait would be lost.
    const std::string firstName = dataName1.empty() ? "<" + caption + ">" : dataName1;
    Utils::EditJobReport report;
    {
        // The inner block ends the progress window and the wait cursor before Show opens its
        // message box; the other runs do the same.
        GenericUtility::CWaitCursorGuard wait(true);
        CProgressDlg progress(&owner);
        progress.StartWithTitle(caption, Utils::EditJobStepCount(job));
        report = Utils::RunEditJob(job, editData, progress, console(), firstName, dataName2);
    }
    Show(report.message);
}

void CChildToolRuns::ImportMp3Files(std::vector<std::string> paths)
{
    if (paths.empty()) {
        // Checked before the dialog, so that nobody chooses files for a tool that cannot run.
        // RunMp3Import checks again, because paths given by the caller skip this branch.
        if (!Utils::CheckToolFile(job.toolFolder + "Quillet",
                                  GenericUtility::LoadResourceString(kImportMp3Caption).c_str()))
            return;
        paths = ChooseFilesToOpen(&owner, "mp3", "mp3", true);
    }
    mp3Queue.Import(std::move(paths));
}

void CChildToolRuns::RunMp3Import(std::vector<std::string> paths)
{
    // Shortens paths in place: of three paths with one folder among them, the folder is named in a
    // message and the other two are still imported.
    const std::string refused = Utils::TakeSpecialFiles(paths);
    if (!refused.empty())
        Show(Utils::OpenFailedMessage(refused));
    if (paths.empty())
        return;
    const std::string caption = GenericUtility::LoadResourceString(kImportMp3Caption);
    Utils::Mp3ImportSettings settings;
    settings.console = console();
    settings.caption = caption;
    settings.toolPath = job.toolFolder + "Quillet";
    if (!Utils::CheckToolFile(settings.toolPath, caption.c_str()))
        return;
    Utils::ImportReport report;
    {
        GenericUtility::CWaitCursorGuard wait(true);
        CProgressDlg progress(&owner);
        // One step per file, counted after the refused paths are gone.
        progress.StartWithTitle(caption, static_cast<std::int64_t>(paths.size()));
        report = Utils::ImportMp3Files(paths, settings, importData, progress);
    }
    Show(report.message);
}

void CChildToolRuns::ImportUffFile(std::string path)
{
    const std::string caption = GenericUtility::LoadResourceString(kImportUffCaption);
    const std::string tool = job.toolFolder + "Dastrel";
    if (!Utils::CheckToolFile(tool, caption.c_str()))
        return;
    if (path.empty()) {
        const std::vector<std::string> chosen = ChooseFilesToOpen(&owner, nullptr, nullptr, false);
        if (chosen.empty())
            return;
        path = chosen.front();
    }
    // TakeSpecialFiles works on a list, so the single path is wrapped in one; path itself stays
    // unchanged for the import below.
    std::vector<std::string> paths{path};
    if (const std::string refused = Utils::TakeSpecialFiles(paths); !refused.empty()) {
        Show(Utils::OpenFailedMessage(refused));
        return;
    }
    Utils::ImportReport report;
    {
        GenericUtility::CWaitCursorGuard wait(true);
        CProgressDlg progress(&owner);
        const std::string text = GenericUtility::LoadResourceString(kConvertingText) + Utils::BareFileName(path);
        progress.StartWithTitle(caption, kUffSteps, text.c_str());
        report = Utils::ImportUffFile(path, tool, job.workFolder, console(), importData, progress);
    }
    Show(report.message);
}

} // namespace Dialog
