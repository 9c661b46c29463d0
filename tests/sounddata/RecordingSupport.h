// Helpers of the recording tests: formats, byte runs and a listener that records its calls.
#pragma once

#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/ProgressListener.h"
#include "common/SoundData/RecordDataCore.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace rectest {

// Builds 8-bit mono formats and predictable byte runs, appends them to a record, and reads the
// record back by two routes, so that a test can compare either with the bytes it put in. The
// listener logs the progress calls it receives and can answer one of them with a cancel.
inline WAVEFORMATEX Mono8(DWORD rate = 8000) { return DSP::MakeWaveFormat(1, rate, 8); }

// Bytes from, from + 1, ... (wrapping at 256).
inline std::vector<unsigned char> Bytes(int from, int count)
{
    std::vector<unsigned char> v(count);
    for (int i = 0; i < count; ++i)
        v[i] = static_cast<unsigned char>(from + i);
    return v;
}

inline bool Append(SoundData::CRecordDataCore& r, const WAVEFORMATEX& format, const std::vector<unsigned char>& bytes)
{
    return r.AppendBytes(format, bytes.data(), bytes.size());
}

inline std::vector<unsigned char> Ordered(SoundData::CRecordDataCore& r)
{
    const unsigned char* p = r.GetData();
    return std::vector<unsigned char>(p, p + r.GetDataSize());
}

// Reads through the const interface, which hands the data out as up to two runs; joining the first
// and then the second gives the bytes in order.
inline std::vector<unsigned char> Joined(const SoundData::CRecordDataCore& r)
{
    const unsigned char *p1, *p2;
    std::uint64_t n1, n2;
    r.GetSegments(p1, n1, p2, n2);
    std::vector<unsigned char> v(p1, p1 + n1);
    if (n2)
        v.insert(v.end(), p2, p2 + n2);
    return v;
}

struct Listener : GenericUtility::CProgressListener {
    std::vector<std::int64_t> begins, positions;
    int ends = 0;
    int cancelAt = -1; // the Progress call (from 0) that answers false
    void BeginStep(std::int64_t units) override { begins.push_back(units); }
    bool Progress(std::int64_t position) override
    {
        positions.push_back(position);
        // With cancelAt 2 the third call leaves three positions, 3 - 1 = 2, and answers false;
        // later calls answer true again. The default -1 matches no call.
        return static_cast<int>(positions.size()) - 1 != cancelAt;
    }
    void EndStep() override { ++ends; }
};

} // namespace rectest
