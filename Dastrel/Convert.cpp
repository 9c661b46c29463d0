#include "Dastrel/Convert.h"

#include "common/DSP/WaveFile.h"
#include "common/DSP/WaveFormat.h"
#include "common/WaveUtil/Spline.h"
#include "common/WaveUtil/WaveFileEx.h"
#include "common/WaveUtil/WaveIO.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <optional>

namespace Dastrel {

namespace {

constexpr std::uint32_t kStandardRates[] = {8000,  11025, 12000, 16000, 22050, 24000,  32000,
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

namespace {

// The samples of the output, made a block at a time so that memory follows
// the input, not the output: a few values far apart can span hours at the
// chosen rate. Without resampling they are the values themselves; otherwise
// the natural spline through them is sampled every 1 / factor, the position
// advancing by repeated addition as in the in-memory resampler, so that both
// give the same samples.
class OutputSamples {
public:
    OutputSamples(std::span<const double> values, double factor)
        : y_(values), factor_(factor), step_(1.0 / factor), last_(static_cast<double>(values.size()) - 1),
          resample_(factor != 1.0 && values.size() >= 2)
    {
        if (resample_) {
            y2_.resize(values.size());
            WaveUtil::ComputeNaturalSpline(y_.data(), y_.size(), y2_.data());
        }
    }

    // Samples the output will hold; a long resampled run may differ by a
    // tiny fraction, as its positions are sums whose rounding drifts.
    double ExpectedCount() const { return resample_ ? std::ceil(last_ * factor_) : static_cast<double>(y_.size()); }

    void Restart()
    {
        t_ = 0.0;
        next_ = 0;
    }

    // Up to `room` next samples into out; 0 at the end.
    std::size_t Next(double* out, std::size_t room)
    {
        std::size_t n = 0;
        if (!resample_) {
            n = std::min(room, y_.size() - next_);
            std::copy_n(y_.data() + next_, n, out);
            next_ += n;
            return n;
        }
        for (; n < room && t_ < last_; ++n) {
            // t >= 0: truncation is the floor.
            const std::uint64_t m = static_cast<std::uint64_t>(t_);
            out[n] = WaveUtil::SplineValue(y_.data(), y2_.data(), m, t_ - static_cast<double>(m));
            t_ += step_;
        }
        return n;
    }

private:
    const std::span<const double> y_;
    std::vector<double> y2_;
    const double factor_;
    const double step_;
    const double last_;
    const bool resample_;
    double t_ = 0.0;
    std::size_t next_ = 0;
};

constexpr std::size_t kBlockFrames = 1 << 16;

// The largest magnitude of the output, NaN passed over, as peak
// normalisation sees it.
double PeakOf(OutputSamples& samples, std::vector<double>& block)
{
    double peak = 0.0;
    samples.Restart();
    while (const std::size_t n = samples.Next(block.data(), block.size()))
        for (std::size_t i = 0; i < n; ++i) {
            const double a = std::fabs(block[i]);
            peak = a > peak ? a : peak;
        }
    return peak;
}

// A WAV file written a block of samples at a time, through a temporary file
// so that a failed write leaves nothing behind.
class SampleFile {
public:
    // The block grows with what is written: a short dataset costs no
    // block's worth of memory.
    explicit SampleFile(WAVEFORMATEX format) : format_(format) { format_.cbSize = 0; }

    bool Open(const std::string& fileName)
    {
        if (FAILED(file_.Open(fileName, &format_, DSP::WAVEFILE_WRITE)))
            return false;
        writer_.emplace(format_, file_, nullptr);
        return true;
    }

    // Samples times scale; false when they could not be written (the file
    // is then dropped).
    bool Write(const double* samples, std::size_t n, double scale)
    {
        for (std::size_t done = 0; done < n;) {
            const std::size_t m = std::min(kBlockFrames, n - done);
            block_[0].resize(m);
            double* out = block_[0].data();
            if (scale != 1.0)
                for (std::size_t i = 0; i < m; ++i)
                    out[i] = samples[done + i] * scale;
            else
                std::copy_n(samples + done, m, out);
            if (!writer_->WriteChannels(block_)) {
                Abort();
                return false;
            }
            total_ += m;
            done += m;
        }
        return true;
    }

    // Puts the file in place; an empty output is no sound and is dropped.
    bool Close()
    {
        if (total_ == 0) {
            Abort();
            return false;
        }
        return SUCCEEDED(file_.Close());
    }

    void Abort() { file_.Abort(); }

private:
    WAVEFORMATEX format_;
    DSP::CWaveFile file_;
    std::optional<WaveUtil::CWriteFile> writer_;
    std::vector<WaveUtil::CWaveFileEx::Channel> block_ = std::vector<WaveUtil::CWaveFileEx::Channel>(1);
    std::uint64_t total_ = 0;
};

// Streams the samples into the file; false when nothing or not all of it
// could be written.
bool WriteSamples(OutputSamples& samples, double scale, const std::string& fileName, const WAVEFORMATEX& format)
{
    SampleFile file(format);
    if (!file.Open(fileName))
        return false;
    std::vector<double> block(kBlockFrames);
    samples.Restart();
    while (const std::size_t n = samples.Next(block.data(), block.size()))
        if (!file.Write(block.data(), n, scale))
            return false;
    return file.Close();
}

} // namespace

bool ConvertDataset(std::span<const double> values, double dx, const std::string& fileName, bool pcm, bool standardRate)
{
    RateChoice choice;
    if (!ChooseSampleRate(dx, standardRate, choice))
        return false;
    const WAVEFORMATEX format = DSP::MakeWaveFormat(1, choice.rate, pcm ? 16 : 32);
    if (!DSP::IsSupportedWaveFormat(format) || values.empty())
        return false;
    // The new rate over the data's own.
    const double factor = choice.matching ? 1.0 : choice.rate * dx;
    if (!(factor >= 1e-16))
        return false;
    try {
        OutputSamples samples(values, factor);
        // Refused before any work when no WAV file could hold the output.
        const double frames = samples.ExpectedCount();
        if (!(frames * format.nBlockAlign <= static_cast<double>(DSP::CWaveFile::MaxDataSize(format))))
            return false;
        std::vector<double> block(kBlockFrames);
        double scale = 1.0;
        // The output is never held whole: the peak takes a pass of its own.
        if (pcm) {
            const double peak = PeakOf(samples, block);
            if (peak > 1e-16)
                scale = 1.0 / peak;
        }
        return WriteSamples(samples, scale, fileName, format);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

// Where the values cannot be streamed, or no file can take them: the answer
// then depends on whether they read.
ConvertEnd WriteFailedUnlessFaulty(const IValueSource& values)
{
    return AllValuesRead(values) ? ConvertEnd::WriteFailed : ConvertEnd::InvalidValues;
}

ConvertEnd ConvertHeld(const IValueSource& values, double dx, const std::string& fileName, bool pcm, bool standardRate)
{
    fast_stl::fast_vector<double> held;
    try {
        held.resize(values.Count());
    } catch (const std::bad_alloc&) {
        return WriteFailedUnlessFaulty(values);
    }
    double* out = held.data();
    const RunsEnd end = ForEachRun(
        values,
        [&](const double* run, std::size_t n) {
            out = std::copy_n(run, n, out);
            return true;
        },
        AfterRun::Release);
    if (end != RunsEnd::Done)
        return ConvertEnd::InvalidValues;
    return ConvertDataset(held, dx, fileName, pcm, standardRate) ? ConvertEnd::Written : ConvertEnd::WriteFailed;
}

} // namespace

ConvertEnd ConvertDataset(const IValueSource& values, double dx, const std::string& fileName, bool pcm,
                          bool standardRate)
{
    RateChoice choice;
    // Resampling works on all values at once.
    if (!ChooseSampleRate(dx, standardRate, choice) || !choice.matching)
        return ConvertHeld(values, dx, fileName, pcm, standardRate);
    const WAVEFORMATEX format = DSP::MakeWaveFormat(1, choice.rate, pcm ? 16 : 32);
    const double frames = static_cast<double>(values.Count());
    if (!DSP::IsSupportedWaveFormat(format) || values.Count() == 0 ||
        !(frames * format.nBlockAlign <= static_cast<double>(DSP::CWaveFile::MaxDataSize(format))))
        return WriteFailedUnlessFaulty(values);
    try {
        double scale = 1.0;
        if (pcm) {
            double peak = 0.0;
            const RunsEnd end = ForEachRun(values, [&](const double* run, std::size_t n) {
                for (std::size_t i = 0; i < n; ++i) {
                    const double a = std::fabs(run[i]);
                    peak = a > peak ? a : peak;
                }
                return true;
            });
            if (end != RunsEnd::Done)
                return ConvertEnd::InvalidValues;
            if (peak > 1e-16)
                scale = 1.0 / peak;
        }
        SampleFile file(format);
        if (!file.Open(fileName))
            return WriteFailedUnlessFaulty(values);
        const auto write = [&](const double* run, std::size_t n) { return file.Write(run, n, scale); };
        switch (ForEachRun(values, write, AfterRun::Release)) {
        case RunsEnd::Done:
            return file.Close() ? ConvertEnd::Written : ConvertEnd::WriteFailed;
        case RunsEnd::SourceFault:
            file.Abort();
            return ConvertEnd::InvalidValues;
        case RunsEnd::ConsumerFault:
            break;
        }
    } catch (const std::bad_alloc&) {
    }
    return WriteFailedUnlessFaulty(values);
}

} // namespace Dastrel
