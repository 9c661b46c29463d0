// Time stretch and pitch change of interleaved float audio behind five C entry
// points, on Rubber Band's real-time engine. The caller pulls output; input is
// pulled from the caller through the read callback as the engine needs it.
//
// Output lines up with input: after a reset the engine is first fed its
// preferred start pad of silence, and the start delay it reports is dropped
// from its output, so output frame k belongs to input time k / time factor.
// Runs on the calling thread only, so results repeat.

#include "common/DSP/DiracApi.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cstddef>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#define KORVEX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using RubberBand::RubberBandStretcher;

// Largest block handed to the engine at once.
constexpr std::size_t kBlock = 1024;
// Engine calls in a row without output after which Process gives up, so a
// stuck engine cannot hang the caller.
constexpr int kMaxIdleCalls = 256;

struct Stretcher {
    std::unique_ptr<RubberBandStretcher> engine;
    std::size_t rate = 44100;
    RubberBandStretcher::Options options = 0;
    DSP::DiracReadCallback read = nullptr;
    std::size_t channels = 1;
    double time = 1.0;
    double pitch = 1.0;
    bool started = false;      // pad fed, delay known
    std::size_t dropLeft = 0;  // output frames still to discard
    std::deque<float> surplus; // interleaved frames produced but not yet asked for
    std::vector<float> inInterleaved, outInterleaved;
    std::vector<std::vector<float>> in, out;
};

// The options and why each is chosen. Nearly all the time of a stretch is
// spent inside the engine (its FFTs and the polar conversions of every bin
// of every frame, or the finer engine's bin classification); the feeding
// below costs next to nothing, whatever the block size.
//
// - Real-time mode: input arrives through the read callback with no end
//   known in advance and no study pass possible. The offline mode's ratio
//   comes from that study; without one it does not stretch at all.
// - Threading never: a mono stream gains nothing from the engine's
//   per-channel threads, and one thread keeps results repeatable. The
//   caller runs the channels of an item side by side, an instance each.
// - Channels apart: the binding always makes one-channel instances.
// - Quality, cheapest first (per second of sound the finer engine with
//   short frames costs about what the fast engine does):
//   0: the fast engine, short frames, phases advanced per bin independently.
//      The preview: pure tones waver a little; laminar phases would cost
//      about 15% more for a smoother tone.
//   1: the finer engine, short frames: better tones at the same speed.
//   2 and above: the finer engine, standard frames: the best result, about
//      three times the cost.
// - Pitch, high-quality resampler: with the faster one the finer engine
//   misreports its start delay for pitch factors above 1, and the output
//   would no longer line up. At pitch 1 no resampler runs, so it costs
//   nothing then.
// - Formants shifted (the default): preserving them costs an extra
//   spectral envelope per frame and the binding has no way to ask for it.
// - Transients crisp: phases reset at onsets; without that a tone after
//   silence comes out weakened when sped up.
// - Lambda picks the onset detector for the kind of material (general,
//   percussive, soft); the upper three also keep phases per bin, which
//   suits dense tonal material.
RubberBandStretcher::Options MapOptions(std::int32_t lambda, std::int32_t quality)
{
    using R = RubberBandStretcher;
    R::Options o = R::OptionProcessRealTime | R::OptionThreadingNever | R::OptionChannelsApart |
                   R::OptionPitchHighQuality | R::OptionTransientsCrisp;
    switch (quality - DSP::kDiracQualityFirst) {
    case 0:
        o |= R::OptionEngineFaster | R::OptionWindowShort | R::OptionPhaseIndependent;
        break;
    case 1:
        o |= R::OptionEngineFiner | R::OptionWindowShort;
        break;
    default:
        o |= R::OptionEngineFiner;
        break;
    }
    const int kind = lambda - DSP::kDiracLambdaFirst;
    switch (kind % 3) {
    case 0:
        o |= R::OptionDetectorCompound;
        break;
    case 1:
        o |= R::OptionDetectorPercussive;
        break;
    default:
        o |= R::OptionDetectorSoft;
        break;
    }
    if (kind >= 3)
        o |= R::OptionPhaseIndependent;
    return o;
}

// Feeds `frames` frames taken from the caller (or silence) to the engine.
void Feed(Stretcher& s, std::size_t frames, void* userData, bool silence)
{
    const std::size_t ch = s.channels;
    s.inInterleaved.assign(frames * ch, 0.0f);
    if (!silence && frames > 0) {
        const std::int32_t got = s.read(s.inInterleaved.data(), static_cast<std::int32_t>(frames), userData);
        // A short read leaves silence behind it.
        if (got < static_cast<std::int32_t>(frames))
            std::fill(s.inInterleaved.begin() + static_cast<std::ptrdiff_t>(std::max<std::int32_t>(got, 0) * ch),
                      s.inInterleaved.end(), 0.0f);
    }
    std::vector<float*> ptrs(ch);
    for (std::size_t c = 0; c < ch; ++c) {
        s.in[c].resize(frames);
        for (std::size_t i = 0; i < frames; ++i)
            s.in[c][i] = s.inInterleaved[i * ch + c];
        ptrs[c] = s.in[c].data();
    }
    s.engine->process(ptrs.data(), frames, false);
}

// Moves what the engine has ready into the surplus queue, less the start delay.
std::size_t Drain(Stretcher& s)
{
    const int avail = s.engine->available();
    if (avail <= 0)
        return 0;
    const std::size_t n = static_cast<std::size_t>(avail);
    const std::size_t ch = s.channels;
    std::vector<float*> ptrs(ch);
    for (std::size_t c = 0; c < ch; ++c) {
        s.out[c].resize(n);
        ptrs[c] = s.out[c].data();
    }
    const std::size_t got = s.engine->retrieve(ptrs.data(), n);
    std::size_t i = std::min(got, s.dropLeft);
    s.dropLeft -= i;
    for (; i < got; ++i)
        for (std::size_t c = 0; c < ch; ++c)
            s.surplus.push_back(s.out[c][i]);
    return got;
}

void Start(Stretcher& s, void* userData)
{
    s.started = true;
    // A fresh engine built for the factors: the engine sizes its frames
    // from the ratios it is made with.
    s.engine = std::make_unique<RubberBandStretcher>(s.rate, s.channels, s.options, s.time, s.pitch);
    s.engine->setMaxProcessSize(kBlock);
    const std::size_t pad = s.engine->getPreferredStartPad();
    s.dropLeft = s.engine->getStartDelay();
    for (std::size_t done = 0; done < pad;) {
        const std::size_t n = std::min(kBlock, pad - done);
        Feed(s, n, userData, true);
        done += n;
    }
}

} // namespace

KORVEX_EXPORT void* DiracCreateInterleaved(std::int32_t lambda, std::int32_t quality, std::int32_t channels,
                                           float sampleRate, DSP::DiracReadCallback read)
{
    if (lambda < DSP::kDiracLambdaFirst || lambda > DSP::kDiracLambdaLast || quality < DSP::kDiracQualityFirst ||
        quality > DSP::kDiracQualityLast || channels < 1 || channels > 64 || !(sampleRate >= 1.0f) ||
        sampleRate > 1e7f || !read)
        return nullptr;
    try {
        auto s = std::make_unique<Stretcher>();
        s->read = read;
        s->channels = static_cast<std::size_t>(channels);
        s->in.resize(s->channels);
        s->out.resize(s->channels);
        s->rate = static_cast<std::size_t>(sampleRate);
        s->options = MapOptions(lambda, quality);
        s->engine = std::make_unique<RubberBandStretcher>(s->rate, s->channels, s->options, 1.0, 1.0);
        return s.release();
    } catch (...) {
        return nullptr;
    }
}

KORVEX_EXPORT std::int32_t DiracSetProperty(std::int32_t property, double value, void* handle)
{
    auto* s = static_cast<Stretcher*>(handle);
    // The factors take effect at the next start, so a stream never changes
    // speed half way.
    if (!s || !(value > 0.0) || !(value < 1e300))
        return -1;
    if (property == DSP::kDiracPropertyTimeFactor)
        s->time = value;
    else if (property == DSP::kDiracPropertyPitchFactor)
        s->pitch = value;
    else
        return -1;
    return 0;
}

KORVEX_EXPORT void DiracReset(bool /*clear*/, void* handle)
{
    auto* s = static_cast<Stretcher*>(handle);
    if (!s)
        return;
    s->engine->reset();
    s->started = false;
    s->dropLeft = 0;
    s->surplus.clear();
}

KORVEX_EXPORT std::int32_t DiracProcessInterleaved(float* data, std::int32_t frames, void* userData, void* handle)
{
    auto* s = static_cast<Stretcher*>(handle);
    if (!s || !data || frames <= 0)
        return 0;
    try {
        if (!s->started)
            Start(*s, userData);
        const std::size_t want = static_cast<std::size_t>(frames) * s->channels;
        int idle = 0;
        while (s->surplus.size() < want && idle < kMaxIdleCalls) {
            if (Drain(*s) > 0)
                continue;
            const std::size_t need = std::clamp<std::size_t>(s->engine->getSamplesRequired(), 1, kBlock);
            Feed(*s, need, userData, false);
            idle = Drain(*s) > 0 ? 0 : idle + 1;
        }
        const std::size_t n = std::min(want, s->surplus.size()) / s->channels * s->channels;
        std::copy_n(s->surplus.begin(), n, data);
        s->surplus.erase(s->surplus.begin(), s->surplus.begin() + static_cast<std::ptrdiff_t>(n));
        return static_cast<std::int32_t>(n / s->channels);
    } catch (...) {
        return 0;
    }
}

KORVEX_EXPORT void DiracDestroy(void* handle) { delete static_cast<Stretcher*>(handle); }
