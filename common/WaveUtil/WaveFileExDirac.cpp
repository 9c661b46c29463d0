// Time stretch and pitch change through the time-stretch library.
#include "common/WaveUtil/WaveFileEx.h"

#include "common/DSP/DiracApi.h"
#include "common/DSP/DiracInstance.h"
#include "common/DSP/DiracLibrary.h"

#include "common/GenericUtility/ProcessorInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace WaveUtil {

namespace {

// The channels' progress, reaching the caller's object one report at a time
// from whichever thread runs a channel.
class CSerialProgress : public DSP::IProgress {
public:
    // A null target is accepted because nothing is called through it here; Dirac then gives the
    // channels a null pointer instead of this object.
    explicit CSerialProgress(DSP::IProgress* target) : m_target(target) {}
    void Begin() override { Forward(&DSP::IProgress::Begin); }
    void End() override { Forward(&DSP::IProgress::End); }
    void SetTotal(std::uint64_t n) override { Forward(&DSP::IProgress::SetTotal, n); }
    void SetPos(std::uint64_t n) override { Forward(&DSP::IProgress::SetPos, n); }
    void Step(std::uint64_t n) override { Forward(&DSP::IProgress::Step, n); }

private:
    template <typename F, typename... A>
    void Forward(F f, A... a)
    {
        // The lock is held for the whole call, so two channels reporting at once cannot overlap
        // inside the target.
        std::lock_guard lock(m_mutex);
        (m_target->*f)(a...);
    }
    DSP::IProgress* m_target;
    std::mutex m_mutex;
};

} // namespace

// Works in place: each channel's buffer is both input and output, and the calling thread shares
// the channels with helper threads. An item at a rate other than 44100 or 48000 is taken to 48000
// first and brought back at the end.
bool CWaveFileEx::Dirac(double time, double pitch, std::int64_t lambda, std::int64_t quality, DSP::IProgress* progress)
{
    const DSP::CDiracLibrary& library = DSP::GetDiracLibrary();
    if (!library.module)
        return false;
    // The whole values, both ends: a huge value must not wrap into range.
    if (lambda < 0 || lambda > DSP::kDiracLambdaLast - DSP::kDiracLambdaFirst || quality < 0 ||
        quality > DSP::kDiracQualityLast - DSP::kDiracQualityFirst)
        return false;
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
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

    // Must follow the resampling, which changes the length: one second at 32000 Hz counts as 48000
    // samples here, so time 2 asks for 96000. The fraction is dropped by the cast below.
    const double wanted = static_cast<double>(GetLength()) * time;
    // A length beyond what memory can hold fails like an allocation.
    if (!(wanted < 9.0e18))
        return false;
    const auto outLen = static_cast<std::uint64_t>(wanted);
    if (progress) {
        progress->SetTotal(outLen * channels.size());
        progress->SetPos(0);
    }

    // One library instance per channel: each channel starts from a reset
    // anyway, so the samples are those of one instance taking the channels in
    // turn, and the channels can run side by side.
    const std::size_t count = channels.size();
    std::vector<std::unique_ptr<DSP::CDiracInstance>> instances;
    // All instances are made before a buffer is resized or a thread started, so an invalid one can
    // still end the call simply.
    for (std::size_t c = 0; c < count; ++c) {
        instances.push_back(std::make_unique<DSP::CDiracInstance>(
            library, static_cast<std::int32_t>(lambda) + DSP::kDiracLambdaFirst,
            static_cast<std::int32_t>(quality) + DSP::kDiracQualityFirst, static_cast<float>(rate)));
        if (!instances.back()->IsValid())
            return false;
    }
    std::vector<std::uint64_t> lengths(count);
    for (std::size_t c = 0; c < count; ++c) {
        lengths[c] = channels[c].size();
        // The buffer has to hold the longer of input and output. With 1000 samples, time 1.5 grows
        // it to 1500, while time 0.5 leaves it at 1000 until the final trim; lengths keeps the
        // input count for the library call.
        if (outLen > lengths[c])
            channels[c].resize(outLen);
    }

    CSerialProgress serial(progress);
    DSP::IProgress* const shared = progress ? &serial : nullptr;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr error;
    std::mutex errorLock;
    auto work = [&] {
        // The atomic increment hands each channel to one thread. After a failure no further
        // channel is taken, but those already running finish.
        for (std::size_t c; !failed && (c = next++) < count;) {
            try {
                const std::uint64_t written =
                    instances[c]->ProcessChannel(channels[c].data(), lengths[c], outLen, static_cast<float>(time),
                                                 static_cast<float>(pitch), shared);
                if (written != outLen)
                    failed = true;
            } catch (...) {
                // An exception leaving a thread function would terminate the program, so the first
                // one is kept for the calling thread.
                std::lock_guard lock(errorLock);
                if (!error)
                    error = std::current_exception();
                failed = true;
            }
        }
    };
    const std::size_t processors = std::max<std::size_t>(1, GenericUtility::GetProcessorInfo().maskBits);
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread works too: two channels on four processors start
    // one helper.
    for (std::size_t t = 1; t < std::min(count, processors); ++t)
        helpers.emplace_back(work);
    work();
    // After the joins no other thread touches error or the channels, so both are used below
    // without a lock.
    for (auto& helper : helpers)
        helper.join();
    // Comes before the test of failed, which is set for exceptions as well and would turn them
    // into a plain false.
    if (error)
        std::rethrow_exception(error);
    if (failed)
        return false;
    for (auto& ch : channels)
        ch.resize(outLen);
    if (resampled && !Resample(originalRate))
        return false;
    return true;
}

} // namespace WaveUtil
