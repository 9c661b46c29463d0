// The recordings the analyser has open. Element 0 is always the recording
// target; the others come from files, from the other programs (shared memory
// or in-memory waves) or from copies of the target. Beside the list: the live
// history, a ring of the newest captured sound. UI thread only.
#pragma once

#include "common/DSP/AnalysisOptions.h"
#include "common/GenericUtility/ProgressListener.h"
#include "common/SoundData/RecordDataCore.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace Utils {
class CSharedMemory;
}
namespace WaveUtil {
class CWaveFileEx;
}

namespace SoundData {

using RecordList = std::list<CRecordDataCore>;

class CRecordData {
public:
    CRecordData();
    CRecordData(const CRecordData&) = delete;
    CRecordData& operator=(const CRecordData&) = delete;

    // Makes the element at index current; an index past the end changes nothing.
    void Select(std::size_t index);
    CRecordDataCore& GetCurrent() { return *current; }
    const CRecordDataCore& GetCurrent() const { return *current; }
    std::size_t GetCurrentIndex() const;
    std::size_t GetCount() const { return list.size(); }
    // The element at index; null past the end.
    CRecordDataCore* GetAt(std::size_t index);

    // On the current element:
    // start = from limited to [0, 1]; end = max(from, min(to, 1)).
    void SetRange(double from, double to);
    // The selected range in frames, each rounded up.
    void GetRangeFrames(std::uint64_t& first, std::uint64_t& end) const;
    void GetRangeSeconds(double& first, double& end) const;
    // Negative: none (-1); otherwise limited to [0, duration].
    void SetPosition(double seconds);
    // round(seconds × frames / duration); 0 without data.
    std::uint64_t SecondsToFrame(double seconds) const;
    // Writes the selected range as a WAV file; with keepModifiedMark the
    // element stays marked as unsaved when it was.
    bool SaveCurrent(const std::string& path, bool keepModifiedMark, GenericUtility::CProgressListener* listener);

    const DSP::AnalysisOptions* options = nullptr; // the main window's, not owned
    RecordList list;
    RecordList::iterator current;
};

class CRecordDataEx : public CRecordData {
public:
    // Empties the recording target and shapes it for the next recording: it
    // takes the format, and the record length gives its ring (0 linear, > 0
    // overwriting, < 0 stopping). flag arrives as its minimum frequency.
    void PrepareRecording(const WAVEFORMATEX& format, bool flag);
    // The history: an overwriting ring of historyBytes in the format.
    void PrepareHistory(const WAVEFORMATEX& format);

    // The index of the new element; minus the index of an element (other
    // than the target) already holding that path; 0 on failure.
    std::int64_t AddFromWaveFile(const std::string& path, bool unsaved, GenericUtility::CProgressListener* listener);
    // A sound of the command processor as a new unnamed, modified element.
    std::int64_t AddFromWave(const WaveUtil::CWaveFileEx& wave);
    // A sound block another program left in shared memory, read under its
    // lock; 0 for a size word below 8 or a format that cannot be processed.
    std::int64_t AddFromSharedMemory(Utils::CSharedMemory& block);
    // Appends a linear copy of the recording target (bytes in order) with its
    // range, frequency range and value limits.
    bool DuplicateRecordingTarget();

    CRecordDataCore history;
    int defaultMinFrequency = 20;
    double recordLength = 0; // ms
    std::uint64_t historyBytes = 0;

private:
    // Appends an element reset with the default minimum frequency.
    RecordList::iterator AppendElement();
    std::int64_t IndexOf(RecordList::const_iterator element) const;
};

// Rebuilds the list from old indices in the given order; elements not named
// are destroyed. False, list unchanged, when an index is out of range or
// named twice. The caller selects again afterwards.
bool ReorderRecordList(const std::vector<std::size_t>& order, RecordList& list);

} // namespace SoundData
