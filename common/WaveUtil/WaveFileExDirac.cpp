// Time stretch and pitch change through the time-stretch library.
#include "common/WaveUtil/WaveFileEx.h"

#include "common/DSP/DiracApi.h"
#include "common/DSP/DiracInstance.h"
#include "common/DSP/DiracLibrary.h"

#include <cmath>

namespace WaveUtil {

bool CWaveFileEx::Dirac(double time, double pitch, std::int64_t lambda, std::int64_t quality, DSP::IProgress* progress)
{
    const DSP::CDiracLibrary& library = DSP::GetDiracLibrary();
    if (!library.module)
        return false;
    // The whole values, both ends: a huge value must not wrap into range.
    if (lambda < 0 || lambda > DSP::kDiracLambdaLast - DSP::kDiracLambdaFirst || quality < 0 ||
        quality > DSP::kDiracQualityLast - DSP::kDiracQualityFirst)
        return false;
    if (!(time > 0.0) || !(pitch > 0.0) || !std::isfinite(time) || !std::isfinite(pitch))
        return false;

    const std::uint32_t originalRate = format.nSamplesPerSec;
    std::uint32_t rate = originalRate;
    bool resampled = false;
    if (rate != 44100 && rate != 48000) {
        if (progress)
            progress->SetPos(0);
        if (!Resample(48000))
            return false;
        rate = 48000;
        resampled = true;
    }

    const double wanted = static_cast<double>(GetLength()) * time;
    // A length beyond what memory can hold fails like an allocation.
    if (!(wanted < 9.0e18))
        return false;
    const auto outLen = static_cast<std::uint64_t>(wanted);
    if (progress) {
        progress->SetTotal(outLen * channels.size());
        progress->SetPos(0);
    }

    DSP::CDiracInstance instance(library, static_cast<std::int32_t>(lambda) + DSP::kDiracLambdaFirst,
                                 static_cast<std::int32_t>(quality) + DSP::kDiracQualityFirst,
                                 static_cast<float>(rate));
    if (!instance.IsValid())
        return false;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        if (progress)
            progress->SetPos(c * outLen);
        Channel& ch = channels[c];
        const std::uint64_t count = ch.size();
        if (outLen > count)
            ch.resize(outLen);
        const std::uint64_t written = instance.ProcessChannel(ch.data(), count, outLen, static_cast<float>(time),
                                                              static_cast<float>(pitch), progress);
        if (written != outLen)
            return false;
        ch.resize(outLen);
    }
    if (resampled && !Resample(originalRate))
        return false;
    return true;
}

} // namespace WaveUtil
