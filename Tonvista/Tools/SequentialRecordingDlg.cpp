/*
 * Asks for prefix, folder and first number, and then goes on serving as the source of take names
 * once the dialog has closed. OnInitDialog keeps a copy of the three values, which OnCancel puts
 * back. NextFileName builds a path from them, has an existing file moved aside and leaves the
 * outcome in failure and failedPath, from which FailureMessage makes its text.
 */
#include "Tools/SequentialRecordingDlg.h"

#include "Tools/ToolText.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Window.h"
#include "ui/DialogUtility/ClampedExchange.h"

namespace Dialog {

namespace {
constexpr UINT kPrefixId = 1363, kFolderId = 1364, kBrowseId = 1365, kNumberId = 1366, kSpinId = 1367;
constexpr UINT kDefaultPrefix = 163, kBackupFailed = 199;
constexpr int kMaxTypedNumber = 9999;
} // namespace

CSequentialRecordingDlg::CSequentialRecordingDlg(CWnd* parent)
    : CPrefixFolderDlg(kTemplateId, parent, {kPrefixId, kFolderId, kBrowseId})
{
}

std::wstring CSequentialRecordingDlg::NextFileName()
{
    // A negative number is named as 0. The counter advances before the outcome is known, so after
    // a failure the next call tries the following number.
    const std::uint64_t n = static_cast<std::uint64_t>(std::max(fileNumber, 0));
    ++fileNumber;
    const std::string path =
        SequentialFileName(GenericUtility::WideToUtf8(folder), GenericUtility::WideToUtf8(prefix), n);
    failure = MoveAsideExisting(path);
    if (failure != BackupResult::NoFile && failure != BackupResult::MovedAside) {
        failedPath = GenericUtility::Utf8ToWide(path);
        return {};
    }
    failedPath.clear();
    return GenericUtility::Utf8ToWide(path);
}

// Meant for the time right after NextFileName returned an empty string; a later success clears the
// path it names.
std::wstring CSequentialRecordingDlg::FailureMessage() const
{
    if (failure == BackupResult::NameTooLong)
        return NameTooLongText(GenericUtility::WideToUtf8(failedPath));
    // The loaded text is used as a printf format with a single string argument, so it is matched
    // against "s" first, with the built-in text as the fallback.
    const std::string format = GenericUtility::WideToUtf8(LoadToolString(kBackupFailed));
    const char* fallback =
        "既存ファイルのバックアップを作成できないため、録音データを保存しませんでした。\n\n既存ファイル : %s";
    return GenericUtility::Utf8ToWide(platform::FormatC(platform::ui::CheckedFormat(format, "s", fallback).c_str(),
                                                        GenericUtility::WideToUtf8(failedPath).c_str()));
}

bool CSequentialRecordingDlg::OnInitDialog()
{
    // Copied before the defaults are filled in, so a Cancel at the first opening brings the empty
    // values back and the defaults are offered again next time.
    opened = {prefix, folder, fileNumber};
    if (prefix.empty())
        prefix = LoadToolString(kDefaultPrefix, L"録音データ");
    if (folder.empty()) {
        folder = GenericUtility::Utf8ToWide(lastVisitedFolder);
        AddTrailingSlash(folder);
    }
    CPrefixFolderDlg::OnInitDialog();
    if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kSpinId)))
        spin->SetRange32(0, kMaxTypedNumber);
    UpdateData(false);
    return true;
}

void CSequentialRecordingDlg::DoDataExchange(CDataExchange* dx)
{
    CPrefixFolderDlg::DoDataExchange(dx);
    DialogUtility::DDX_ClampedInt(dx, kNumberId, fileNumber, 0, kMaxTypedNumber);
}

bool CSequentialRecordingDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kNumberId && HIWORD(wParam) == EN_KILLFOCUS) {
        ReadAndShow();
        return true;
    }
    return CPrefixFolderDlg::OnCommand(wParam, lParam);
}

void CSequentialRecordingDlg::OnCancel()
{
    // Browsing and leaving an edit have already written into these fields, so closing alone would
    // not undo them. They are put back before the base class ends the dialog.
    prefix = opened.prefix;
    folder = opened.folder;
    fileNumber = opened.fileNumber;
    CPrefixFolderDlg::OnCancel();
}

} // namespace Dialog
