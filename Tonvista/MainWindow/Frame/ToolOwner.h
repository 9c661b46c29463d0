// The main window as the tool dialogs see it: its recordings with their tab
// names, the Morlap job and runner, the option sheet for the settings image,
// and the tool dialogs it keeps for its life, so that their values carry over
// from one opening to the next.
#pragma once

#include "MainWindow/Frame/DlgInternal.h"
#include "Tools/CopySettingDlg.h"
#include "Tools/MorlapToolOwner.h"

#include <memory>

namespace Dialog {

class CDataListDlg;
class CMorlapDlg;
class CPickUpDlg;
class CSequentialRecordingDlg;
class CSineWaveDlg;

class ToolOwner : public DlgInternal, public IMorlapToolOwner, public ICopySettingDlgOwner {
public:
    ToolOwner();
    ~ToolOwner() override;

    CMorlapJob& GetMorlapJob() override;
    MorlapToolSettings GetToolSettings() override;
    CWnd* GetToolParent() override;
    bool CheckToolFile(const std::string& path, const std::wstring& caption) override;
    void StopRecording() override;
    std::vector<ToolRecording> GetRecordings() override;
    std::optional<std::uint64_t> GetSelectedDataIndex() override;
    void RunEditJob(const std::wstring& caption, const std::wstring& name1, const std::wstring& name2) override;
    bool AddDataFromMemory(WaveUtil::CWaveFileEx& wave, const std::wstring& name, bool select) override;
    std::optional<std::uint64_t> ChooseCorrelationPartner(const std::wstring& caption, std::uint64_t selected,
                                                          const std::vector<std::uint64_t>& partners) override;
    bool GetDataSamples(std::uint64_t dataIndex, WaveUtil::CWaveFileEx::ChannelList& channels,
                        WAVEFORMATEX& format) override;

    void ShowOptionDlg(bool show) override;
    bool IsOptionDlgShown() const override;
    COptionDlg* GetOptionDlg() override;

    // Each made on first use with the main window as parent.
    CDataListDlg& GetDataListDlg();
    CMorlapDlg& GetMorlapDlg();
    CSineWaveDlg& GetSineWaveDlg();
    CPickUpDlg& GetPickUpDlg();
    CCopySettingDlg& GetCopySettingDlg();
    CSequentialRecordingDlg& GetSequentialRecordingDlg();

    // Adds one row per recording holding data (the recording target as 0),
    // each with its tab name; the current recording stays current.
    void AddDataListRow(CDataListDlg& dialog, std::size_t index);

private:
    std::unique_ptr<CDataListDlg> dataList;
    std::unique_ptr<CMorlapDlg> morlap;
    std::unique_ptr<CSineWaveDlg> sineWave;
    std::unique_ptr<CPickUpDlg> pickUp;
    std::unique_ptr<CCopySettingDlg> copySetting;
    std::unique_ptr<CSequentialRecordingDlg> sequentialRecording;
};

} // namespace Dialog
