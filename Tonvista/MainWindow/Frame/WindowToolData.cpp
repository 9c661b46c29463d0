/*
 * Lets the child tools read recordings as raw PCM and add new ones, keeping the recording list and
 * the tabs in step. SelectInput moves the list's current recording without touching the tabs, so
 * RestoreShownItem has to follow once the inputs have been read.
 */
#include "MainWindow/Frame/WindowToolData.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/ui/GenericUtility/RecentFiles.h"

namespace Dialog {

// The index is read back after Select to see whether the choice took effect. The two segments
// refer to the recording's own bytes, so they hold only while it is unchanged.
bool CWindowToolData::SelectInput(std::uint64_t dataIndex, std::string& tabName, Utils::PcmBlockHeader& header,
                                  Utils::ByteSegment& first, Utils::ByteSegment& second)
{
    SoundData::CRecordDataEx& recordings = window.GetRecordings();
    tabName = GenericUtility::WideToUtf8(window.GetTabPart().GetTabName(static_cast<int>(dataIndex) + 1));
    recordings.Select(static_cast<std::size_t>(dataIndex));
    if (recordings.GetCurrentIndex() != dataIndex)
        return false;
    const SoundData::CRecordDataCore& item = recordings.GetCurrent();
    const WAVEFORMATEX& format = item.GetFormat();
    header = {format.nChannels, format.nSamplesPerSec, format.wBitsPerSample};
    return item.GetRangeSegments(first.bytes, first.size, second.bytes, second.size);
}

void CWindowToolData::RestoreShownItem()
{
    // The live view's tab shows the recording target.
    const int shown = window.GetTabPart().GetCurSel();
    // Tab 3 leads to recording 2; tabs 0 and 1 both lead to 0.
    window.GetRecordings().Select(shown > 0 ? static_cast<std::size_t>(shown - 1) : 0);
}

std::uint64_t CWindowToolData::LoadWaveIntoList(const std::string& name, const std::string& dataName, bool select,
                                                Utils::CSharedMemory* block)
{
    return LoadWaveWithProgress(name, dataName, select, block, nullptr);
}

std::uint64_t CWindowToolData::LoadWaveWithProgress(const std::string& name, const std::string& dataName, bool select,
                                                    Utils::CSharedMemory* block,
                                                    GenericUtility::CProgressListener* listener)
{
    GenericUtility::CWaitCursorGuard wait(true);
    SoundData::CRecordDataEx& recordings = window.GetRecordings();
    // A block that holds data wins over the file name. The listener is told of progress only when
    // a file is read.
    std::int64_t index = block && block->GetData() ? recordings.AddFromSharedMemory(*block)
                                                   : recordings.AddFromWaveFile(name, true, listener);
    // A positive index is a new item and gets a tab. A negative one stands for an item that needs
    // no new tab, so -3 selects and returns 3; 0 means nothing was loaded.
    if (index > 0)
        window.GetTabPart().AddTab(GenericUtility::Utf8ToWide(dataName), true);
    else
        index = -index;
    if (index != 0 && select)
        SelectItem(static_cast<std::uint64_t>(index));
    return static_cast<std::uint64_t>(index);
}

void CWindowToolData::SelectItem(std::uint64_t index)
{
    window.GetTabPart().SetCurSel(static_cast<int>(index) + 1, false);
}

void CWindowToolData::AddRecentFile(const std::string& path) { GenericUtility::GetRecentFileList().Add(path); }

void CWindowToolData::SaveRecentFiles()
{
    GenericUtility::WriteRecentFileList();
    window.GetMenuPart().UpdateRecentFileMenu();
}

} // namespace Dialog
