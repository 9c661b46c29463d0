// The main window's child tools: the job's folders and the import commands.
#include "MainWindow/Frame/TonvistaDlg.h"

#include "Settings/SystemProfile.h"
#include "common/GenericUtility/AppUtility.h"

namespace Dialog {

namespace {
// Gives the child tool runs their folders and console switch, and turns the two import command ids
// into calls on them, returning false for any other id.
enum : UINT { kFileImportUff = 33003, kFileImportMp3 = 33004 };
} // namespace

void CTonvistaDlg::InitChildTools(const CSystemProfile&)
{
    childTools.Initialise(GenericUtility::GetModuleDirectory(), GenericUtility::GetWorkDirectory());
    // Stored as a callable, so each call reads the setting current at that moment.
    childTools.console = [] { return CSystemProfile::GetCurrent().System.EnableDebugConsole; };
}

bool CTonvistaDlg::OnChildToolCommand(UINT id)
{
    if (id == kFileImportUff) {
        childTools.ImportUffFile({});
        return true;
    }
    if (id == kFileImportMp3) {
        childTools.ImportMp3Files({});
        return true;
    }
    return false;
}

} // namespace Dialog
