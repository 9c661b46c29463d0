// Reading filter data files, and applying a frequency filter to a channel.
#include "common/DSP/FrequencyFilter.h"

#include "common/DSP/FFT.h"
#include "common/DSP/IProgress.h"
#include "common/DSP/WaveFormat.h"
#include "common/fast_stl/fast_vector.h"

#include <cstdio>
#include <memory>

namespace DSP {

bool CFrequencyFilter::LoadFile(const std::string& path)
{
    if (path.empty() || state == 2)
        return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (!file)
        return false;
    // Whole lines of any length: a long line must never yield a second,
    // spurious point from its tail.
    std::string line;
    char chunk[256];
    bool more = true;
    while (more) {
        line.clear();
        for (;;) {
            if (!std::fgets(chunk, sizeof chunk, file.get())) {
                more = false;
                break;
            }
            line += chunk;
            if (!line.empty() && line.back() == '\n')
                break;
        }
        if (line.empty())
            continue;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        // Files written on other systems end lines with CR LF.
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        double frequency = 0, ratio = 0;
        int flag = 0;
        if (std::sscanf(line.c_str(), "%lf, %lf, %d", &frequency, &ratio, &flag) == 3)
            AddPoint(frequency, ratio, flag != 0);
    }
    return true;
}

void ApplyFrequencyFilterFFT(fast_stl::fast_vector<double>& channel, CFrequencyFilter& filter, IProgress* progress)
{
    const std::size_t n = channel.size();
    if (n < 2) {
        channel.clear();
        return;
    }
    const std::uint64_t g = n / 100;
    const auto N = static_cast<std::size_t>(CeilPowerOfTwo(n));
    channel.resize(N, 0.0);
    double* a = channel.data();
    ForwardRealFFT(a, N);
    if (progress)
        progress->Step(38 * g);
    filter.Prepare(N / 2);
    a[0] = filter.Gain(a[0], 0.0);
    a[1] = filter.Gain(a[1], static_cast<double>(N / 2));
    filter.Apply(a + 2, N / 2 - 1, 1);
    if (progress)
        progress->Step(15 * g);
    InverseRealFFT(a, N);
    if (progress)
        progress->Step(38 * g);
    channel.resize(n);
    const double scale = 2.0 / static_cast<double>(N);
    for (std::size_t i = 0; i < n; ++i)
        a[i] *= scale;
    if (progress)
        progress->Step(9 * g);
}

} // namespace DSP
