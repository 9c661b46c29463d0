// The sequential-recording dialog: prefix, folder and first number of the
// takes; afterwards the recording logic asks it for each take's file name.
#pragma once

#include "Tools/PrefixFolderDlg.h"
#include "Tools/SequentialNaming.h"

#include <string>

namespace Dialog {

class CSequentialRecordingDlg : public CPrefixFolderDlg {
public:
    static constexpr UINT kTemplateId = 139;

    explicit CSequentialRecordingDlg(CWnd* parent);

    // The path of the next take; the number advances. A file already at the
    // path has been moved to a backup name. When that was impossible, or the
    // system refuses the path as a name, the answer is empty and failure holds
    // why and failedPath the path: the take must not be written, so that the
    // old file is never overwritten.
    std::wstring NextFileName();
    BackupResult failure = BackupResult::NoFile;
    std::wstring failedPath;
    // The message for a take that was not written because of failure,
    // naming the file.
    std::wstring FailureMessage() const;

    int fileNumber = 0; // the next take's; counting may pass 9999

    // Where an empty folder starts: the settings' last file-dialog folder.
    std::string lastVisitedFolder;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;

private:
    // What the dialog opened with: a Cancel leaves it so, even after an edit
    // that lost the focus has been read.
    struct Values {
        std::wstring prefix, folder;
        int fileNumber = 0;
    } opened;
};

} // namespace Dialog
