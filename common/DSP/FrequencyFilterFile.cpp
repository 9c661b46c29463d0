// Reading filter data files, and applying a frequency filter to a channel.
#include "common/DSP/FrequencyFilter.h"

#include "common/DSP/FFT.h"
#include "common/DSP/IProgress.h"
#include "common/DSP/WaveFormat.h"
#include "common/fast_stl/fast_vector.h"
#include "platform/core/FileReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace DSP {

namespace {

// One line of a filter data file: "frequency, ratio, flag", a '#' starting
// a comment.
void AddLine(CFrequencyFilter& filter, std::string& line)
{
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos)
        line.resize(hash);
    // Files written on other systems end lines with CR LF.
    while (!line.empty() && line.back() == '\r')
        line.pop_back();
    double frequency = 0, ratio = 0;
    int flag = 0;
    if (std::sscanf(line.c_str(), "%lf, %lf, %d", &frequency, &ratio, &flag) == 3)
        filter.AddPoint(frequency, ratio, flag != 0);
}

} // namespace

bool CFrequencyFilter::LoadFile(const std::string& path)
{
    if (path.empty() || state == 2)
        return false;
    // Only a regular file, read to the size it had when opened: a FIFO, a
    // device or a folder in its place fails the command rather than being
    // read for ever or as nothing.
    platform::CFileReader file;
    if (file.Open(path) != platform::OpenFileResult::Opened)
        return false;
    // Whole lines of any length: a long line must never yield a second,
    // spurious point from its tail.
    std::string line;
    char chunk[1 << 16];
    for (std::uint64_t offset = 0; offset < file.Size();) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof chunk, file.Size() - offset));
        std::size_t got = 0;
        if (!file.ReadAt(offset, chunk, want, got))
            return false;
        if (got == 0)
            break;
        offset += got;
        for (const char* p = chunk; p < chunk + got;) {
            const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(chunk + got - p)));
            line.append(p, eol ? eol : chunk + got);
            if (!eol)
                break;
            AddLine(*this, line);
            line.clear();
            p = eol + 1;
        }
    }
    if (!line.empty())
        AddLine(*this, line);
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
