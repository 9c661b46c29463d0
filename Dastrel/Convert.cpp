#include "Dastrel/Convert.h"

#include "common/DSP/WaveFile.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/WaveFileEx.h"

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace Dastrel {

namespace {

constexpr std::uint32_t kStandardRates[] = {8000,  11025, 12000, 16000, 22050,  24000,  32000,
                                            44100, 48000, 64000, 88200, 96000, 128000, 176400};
constexpr std::uint32_t kLastStandardRate = 192000;

} // namespace

bool ChooseSampleRate(double dx, bool standardRate, RateChoice& out)
{
    if (!(dx > 0) || !std::isfinite(dx))
        return false;
    const double c = 1.0 / dx;
    constexpr double kMaxRate = std::numeric_limits<std::uint32_t>::max();
    if (!std::isfinite(c) || std::ceil(c) > kMaxRate)
        return false;
    // Halves away from zero; c is positive here.
    std::uint32_t e = static_cast<std::uint32_t>(c + 0.5 > kMaxRate ? kMaxRate : c + 0.5);
    bool matching = e != 0 && std::fabs((dx - 1.0 / e) * c) < 1e-5;
    if (!matching)
        e = static_cast<std::uint32_t>(std::ceil(c));
    if (standardRate) {
        std::uint32_t s = kLastStandardRate;
        for (std::uint32_t r : kStandardRates)
            if (r >= e) {
                s = r;
                break;
            }
        matching = matching && s == e;
        e = s;
    }
    out.rate = e;
    out.matching = matching;
    return true;
}

} // namespace Dastrel

namespace Dastrel {

bool ConvertDataset(const std::vector<double>& values, double dx, const std::string& fileName, bool pcm,
                    bool standardRate)
{
    RateChoice choice;
    if (!ChooseSampleRate(dx, standardRate, choice))
        return false;
    WaveUtil::CWaveFileEx sound;
    const WAVEFORMATEX format = DSP::MakeWaveFormat(1, choice.rate, pcm ? 16 : 32);
    if (!DSP::IsSupportedWaveFormat(format) || values.empty())
        return false;
    // Interpolated onto the chosen rate: the new rate over the data's own.
    // A large spacing (rate 1 Hz for a spacing of hours) asks for more
    // samples than a WAV file can hold: refused before they are made, so
    // that such a dataset fails alone instead of exhausting the memory.
    const double factor = choice.matching ? 1.0 : choice.rate * dx;
    const double frames =
        choice.matching ? static_cast<double>(values.size()) : static_cast<double>(values.size() - 1) * factor;
    if (!(frames * format.nBlockAlign <= static_cast<double>(DSP::CWaveFile::MaxDataSize(format))))
        return false;
    try {
        sound.format = format;
        sound.channels.emplace_back();
        sound.channels[0].assign(values.data(), values.data() + values.size());
        if (!choice.matching && !sound.ResampleByRatio(factor))
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (pcm)
        sound.Normalize(true);
    if (sound.GetLength() == 0)
        return false;
    // Writes through a temporary file, so a failed write leaves nothing behind.
    return sound.Write(fileName);
}

} // namespace Dastrel
