// Small helpers shared by the Morlap tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/DSP/IProgress.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"

namespace MorlapTest {

// Builds an item from channel values and a format.
inline WaveUtil::CWaveFileEx MakeWave(std::initializer_list<std::vector<double>> channels, unsigned rate = 44100,
                                      unsigned bits = 16)
{
    WaveUtil::CWaveFileEx w;
    // The channel count comes from the list, so an empty inner list yields one channel without
    // samples, not an item without channels.
    w.format = DSP::MakeWaveFormat(static_cast<unsigned>(channels.size()), rate, bits);
    // Channels are copied as given; lists of different lengths are not evened out.
    for (const std::vector<double>& c : channels)
        w.channels.emplace_back(c.data(), c.data() + c.size());
    return w;
}

inline std::vector<double> Samples(const WaveUtil::CWaveFileEx& w, std::size_t channel = 0)
{
    // at() throws for a channel the item lacks, so a wrong index fails the test rather than
    // reading past the end.
    const auto& c = w.channels.at(channel);
    return std::vector<double>(c.begin(), c.end());
}

// Records every progress call in order, as text ("T20000", "P0", "S8192").
class RecordingProgress : public DSP::IProgress {
public:
    std::vector<std::string> calls;
    // Holds the last SetPos plus the steps after it; it is not held to total, so a test sees an
    // overrun as it happened.
    std::uint64_t position = 0;
    std::uint64_t total = 0;
    void Begin() override { calls.push_back("B"); }
    void End() override { calls.push_back("E"); }
    void SetTotal(std::uint64_t n) override
    {
        total = n;
        calls.push_back("T" + std::to_string(n));
    }
    void SetPos(std::uint64_t n) override
    {
        position = n;
        calls.push_back("P" + std::to_string(n));
    }
    void Step(std::uint64_t n) override
    {
        position += n;
        calls.push_back("S" + std::to_string(n));
    }
};

} // namespace MorlapTest
