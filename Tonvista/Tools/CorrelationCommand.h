// The correlation tool: which recordings may be the partner of the selected
// one, and the command list and result names for the partner chosen.
#pragma once

#include "Tools/MorlapPlan.h"
#include "common/WaveUtil/WaveFileEx.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Dialog {

// A recording as the command sees it (position in the recording list).
struct CorrelationCandidate {
    std::uint64_t dataIndex = 0;
    bool hasData = false;
    std::uint32_t sampleRate = 0;
};

// Data indices, in list order, of the recordings that hold data and have
// the sample rate of the selected one.
std::vector<std::uint64_t> CorrelationPartners(const std::vector<CorrelationCandidate>& recordings,
                                               std::uint32_t selectedRate);

struct CorrelationJob {
    MorlapPlan plan;
    std::wstring firstName;
    std::wstring secondName; // empty for an autocorrelation
};

// Autocorrelation when partner == selected, else the cross-correlation
// whose first result holds the lags from 0 up and the second the negative
// lags (string table 127-129 name them).
CorrelationJob BuildCorrelationJob(std::uint64_t selected, std::uint64_t partner);

// The ways without Morlap, on the samples of the shown ranges (one or two
// channels each). The results are 32-bit float waves; false when a wave
// cannot be made (messages 20 and 22).
bool AutoCorrelateInProcess(WaveUtil::CWaveFileEx::ChannelList channels, std::uint32_t rate,
                            WaveUtil::CWaveFileEx& result);
// first: lags from 0 up, at the selected recording's rate; second: the
// negative lags, at the partner's rate. A mono recording against a stereo
// one takes part with its channel twice.
bool CrossCorrelateInProcess(WaveUtil::CWaveFileEx::ChannelList selected, std::uint32_t selectedRate,
                             WaveUtil::CWaveFileEx::ChannelList partner, std::uint32_t partnerRate,
                             WaveUtil::CWaveFileEx& first, WaveUtil::CWaveFileEx& second);

} // namespace Dialog
