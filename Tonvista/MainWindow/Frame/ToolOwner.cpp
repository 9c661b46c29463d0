/*
 * Answers what the tool dialogs ask by passing it on to the main window through dlg, which must be
 * set before any of these calls. Recordings are addressed by their index in the recording list, 0
 * being the recording target, and the matching tab is that index plus 1. Text is wide on the
 * dialogs' side and UTF-8 towards the recordings and the job runner. The dialogs themselves are
 * made on first request and then reused, so whatever is handed to a constructor is fixed from that
 * moment.
 */
#include "MainWindow/Frame/ToolOwner.h"

#include "ChildTools/ToolFile.h"
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "Tools/DataListDlg.h"
#include "Tools/MorlapDlg.h"
#include "Tools/PickUpDlg.h"
#include "Tools/SequentialRecordingDlg.h"
#include "Tools/SineWaveDlg.h"
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"

namespace Dialog {

namespace {

// Length in bytes of the range the recording reports, its end being exclusive. The subtraction is
// unsigned, so the end must not lie before the start.
std::uint64_t ShownBytes(const SoundData::CRecordDataCore& element)
{
    std::uint64_t first = 0, end = 0;
    element.GetRangeBytes(first, end);
    return end - first;
}

} // namespace

// Constructor and destructor are defined here because the header only forward-declares most dialog
// classes, and unique_ptr needs the complete type to delete one.
ToolOwner::ToolOwner() = default;
ToolOwner::~ToolOwner() = default;

CMorlapJob& ToolOwner::GetMorlapJob() { return dlg->GetChildTools().GetJob(); }

MorlapToolSettings ToolOwner::GetToolSettings()
{
    const CSystemProfile& settings = dlg->GetCurrentSettings();
    return {settings.System.EnableDebugConsole, settings.System.EnableHiddenProfile};
}

CWnd* ToolOwner::GetToolParent() { return dlg; }

bool ToolOwner::CheckToolFile(const std::string& path, const std::wstring& caption)
{
    return Utils::CheckToolFile(path, GenericUtility::WideToUtf8(caption).c_str());
}

void ToolOwner::StopRecording() { dlg->StopRecording(false); }

// Builds a fresh list with one entry per recording, those without data included, so an entry's
// position equals its dataIndex.
std::vector<ToolRecording> ToolOwner::GetRecordings()
{
    std::vector<ToolRecording> list;
    SoundData::CRecordDataEx& recordings = dlg->GetRecordings();
    for (std::size_t i = 0; i < recordings.GetCount(); ++i) {
        const SoundData::CRecordDataCore& element = *recordings.GetAt(i);
        const WAVEFORMATEX& format = element.GetFormat();
        // With a block of 4 bytes, a range of 10 bytes counts as (10 + 3) / 4 = 3 frames. A format
        // whose nBlockAlign is 0 leaves rangeFrames at its default, which avoids dividing by zero.
        ToolRecording r;
        r.dataIndex = i;
        r.name = dlg->GetTabPart().GetTabName(static_cast<int>(i) + 1);
        r.format = format;
        r.hasData = element.HasData();
        // Frames rounded up, as the shown range counts them.
        if (format.nBlockAlign)
            r.rangeFrames = (ShownBytes(element) + format.nBlockAlign - 1) / format.nBlockAlign;
        list.push_back(r);
    }
    return list;
}

// Always holds a value here: the list has a current index even when that is the recording target.
std::optional<std::uint64_t> ToolOwner::GetSelectedDataIndex() { return dlg->GetRecordings().GetCurrentIndex(); }

void ToolOwner::RunEditJob(const std::wstring& caption, const std::wstring& name1, const std::wstring& name2)
{
    dlg->GetChildTools().RunEditJob(GenericUtility::WideToUtf8(caption), GenericUtility::WideToUtf8(name1),
                                    GenericUtility::WideToUtf8(name2));
}

// Only an index above 0 counts as added; otherwise no tab is made and false is returned. One tab
// per added recording keeps the index plus 1 rule: recording 3 is selected as tab 4.
bool ToolOwner::AddDataFromMemory(WaveUtil::CWaveFileEx& wave, const std::wstring& name, bool select)
{
    GenericUtility::CWaitCursorGuard wait(true);
    const std::int64_t index = dlg->GetRecordings().AddFromWave(wave);
    if (index <= 0)
        return false;
    Tab& tab = dlg->GetTabPart();
    tab.AddTab(name, true);
    if (select)
        tab.SetCurSel(static_cast<int>(index) + 1, false);
    return true;
}

// Recordings without data are left out, so a row's position can differ from the recording's index;
// the index travels in the row as its dataId.
void ToolOwner::AddDataListRow(CDataListDlg& dialog, std::size_t index)
{
    SoundData::CRecordDataCore* element = dlg->GetRecordings().GetAt(index);
    if (!element || !element->HasData())
        return;
    dialog.AddRow(static_cast<std::int64_t>(index), dlg->GetTabPart().GetTabName(static_cast<int>(index) + 1),
                  element->GetFormat(), ShownBytes(*element), element->GetDataSize(),
                  GenericUtility::Utf8ToWide(element->name));
}

// Borrows the recording list's dialog, reset to Choose mode, so it must not be called while that
// dialog is open. Cancelling, or choosing anything but exactly one row, gives no partner.
std::optional<std::uint64_t> ToolOwner::ChooseCorrelationPartner(const std::wstring& caption, std::uint64_t selected,
                                                                 const std::vector<std::uint64_t>& partners)
{
    CDataListDlg& dialog = GetDataListDlg();
    dialog.Reset(caption, static_cast<std::int64_t>(selected), DataListMode::Choose);
    for (std::uint64_t index : partners)
        AddDataListRow(dialog, static_cast<std::size_t>(index));
    if (dialog.DoModal() != IDOK)
        return std::nullopt;
    const std::vector<std::int64_t>& chosen = dialog.GetSelectedPositions();
    const std::vector<CDataListDlg::Row>& rows = dialog.GetRows();
    if (chosen.size() != 1 || chosen[0] < 0 || static_cast<std::size_t>(chosen[0]) >= rows.size())
        return std::nullopt;
    // The choice is a row position and has to be turned into a recording index: with rows for 2, 5
    // and 7, position 1 returns 5.
    return static_cast<std::uint64_t>(rows[static_cast<std::size_t>(chosen[0])].dataId);
}

// Decodes the recording's range into one sample list per channel. On false, channels and format
// are left as they came.
bool ToolOwner::GetDataSamples(std::uint64_t dataIndex, WaveUtil::CWaveFileEx::ChannelList& channels,
                               WAVEFORMATEX& format)
{
    const SoundData::CRecordDataCore* element = dlg->GetRecordings().GetAt(static_cast<std::size_t>(dataIndex));
    if (!element)
        return false;
    // The range may lie in two separate stretches of memory; both are handed to the decoder, which
    // makes one run of samples per channel out of them.
    const unsigned char *p1 = nullptr, *p2 = nullptr;
    std::uint64_t n1 = 0, n2 = 0;
    if (!element->GetRangeSegments(p1, n1, p2, n2))
        return false;
    format = element->GetFormat();
    channels.assign(format.nChannels, {});
    // Channel 0 is read as Left and the next as Right, so a mono recording is decoded once, as
    // Left.
    for (std::size_t c = 0; c < channels.size(); ++c)
        DSP::DecodeTwoSegments(format, p1, n1, p2, n2, channels[c],
                               c == 0 ? DSP::ChannelMode::Left : DSP::ChannelMode::Right);
    return true;
}

void ToolOwner::ShowOptionDlg(bool show) { dlg->ShowOptionDlg(show); }
bool ToolOwner::IsOptionDlgShown() const { return dlg->IsOptionDlgShown(); }
COptionDlg* ToolOwner::GetOptionDlg() { return dlg->GetOptionDlg(); }

CDataListDlg& ToolOwner::GetDataListDlg()
{
    if (!dataList)
        dataList = std::make_unique<CDataListDlg>(dlg);
    return *dataList;
}

// The DIRAC and FFTW settings are read only when the dialog is first made; a later call returns
// the same dialog without looking at them again.
CMorlapDlg& ToolOwner::GetMorlapDlg()
{
    if (!morlap) {
        const CSystemProfile& settings = dlg->GetCurrentSettings();
        morlap = std::make_unique<CMorlapDlg>(dlg, IsDiracAvailable(settings.System.EnableDIRAC),
                                              settings.System.EnableFFTW);
    }
    return *morlap;
}

CSineWaveDlg& ToolOwner::GetSineWaveDlg()
{
    if (!sineWave)
        sineWave = std::make_unique<CSineWaveDlg>(dlg);
    return *sineWave;
}

CPickUpDlg& ToolOwner::GetPickUpDlg()
{
    if (!pickUp)
        pickUp = std::make_unique<CPickUpDlg>(dlg);
    return *pickUp;
}

// Besides its parent this dialog gets the ToolOwner itself, through which it reaches the option
// sheet. As a member it is destroyed along with that owner.
CCopySettingDlg& ToolOwner::GetCopySettingDlg()
{
    if (!copySetting)
        copySetting = std::make_unique<CCopySettingDlg>(dlg, this);
    return *copySetting;
}

CSequentialRecordingDlg& ToolOwner::GetSequentialRecordingDlg()
{
    if (!sequentialRecording)
        sequentialRecording = std::make_unique<CSequentialRecordingDlg>(dlg);
    return *sequentialRecording;
}

} // namespace Dialog
