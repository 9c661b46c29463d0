// What the Morlap tool commands need of the main window: its job, a few
// settings, the recordings, the runner and the recording-list dialog. The
// main window implements it; tests use a small stand-in.
#pragma once

#include "common/WaveUtil/WaveFileEx.h"
#include "platform/core/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMorlapJob;
class CWnd;

namespace Dialog {

struct ToolRecording {
    std::uint64_t dataIndex = 0;
    std::wstring name; // the tab name
    WAVEFORMATEX format{};
    std::uint64_t rangeFrames = 0; // frames of the current shown range
    bool hasData = false;
};

struct MorlapToolSettings {
    bool debugConsole = false;  // EnableDebugConsole: Morlap runs verbose
    bool hiddenProfile = false; // EnableHiddenProfile: cuts in samples too
};

class IMorlapToolOwner {
public:
    virtual ~IMorlapToolOwner() = default;

    virtual CMorlapJob& GetMorlapJob() = 0;
    virtual MorlapToolSettings GetToolSettings() = 0;
    virtual CWnd* GetToolParent() = 0;
    // True when the tool file exists; else message 32 has been shown.
    virtual bool CheckToolFile(const std::string& path, const std::wstring& caption) = 0;
    virtual void StopRecording() = 0;
    // Every recording in list order.
    virtual std::vector<ToolRecording> GetRecordings() = 0;
    // The recording shown in the main window; none without one.
    virtual std::optional<std::uint64_t> GetSelectedDataIndex() = 0;
    // Runs the job under the progress window and opens its results as new
    // recordings: name1, and name2 for a second result (then selected).
    virtual void RunEditJob(const std::wstring& caption, const std::wstring& name1, const std::wstring& name2) = 0;
    // A wave made in the process as a new recording.
    virtual bool AddDataFromMemory(WaveUtil::CWaveFileEx& wave, const std::wstring& name, bool select) = 0;
    // The recording-list dialog in its choosing mode over the partners; the
    // data index chosen, none unless exactly one row was chosen at OK.
    virtual std::optional<std::uint64_t> ChooseCorrelationPartner(const std::wstring& caption, std::uint64_t selected,
                                                                  const std::vector<std::uint64_t>& partners) = 0;
    // The samples of a recording's shown range, one vector per channel.
    virtual bool GetDataSamples(std::uint64_t dataIndex, WaveUtil::CWaveFileEx::ChannelList& channels,
                                WAVEFORMATEX& format) = 0;
    // A message box with string `messageId` under the caption.
    virtual void ShowToolMessage(UINT messageId, const std::wstring& caption);
};

} // namespace Dialog
