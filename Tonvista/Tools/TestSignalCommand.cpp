/*
 * Turns the test-signal settings into a Morlap command plan, into the texts shown for them, or
 * directly into a wave. The plan builder and the in-process generator each clamp a private copy of
 * the settings, then derive the format and from it the frame count, so the caller's values stay as
 * they were. The text functions use the settings unclamped and rely on the fallbacks for indices
 * outside the tables. Stereo is made from a single generated channel in both ways of generating.
 */
#include "Tools/TestSignalCommand.h"

#include "Tools/ToolText.h"

#include "common/DSP/TestSignal.h"
#include "common/DSP/WaveFormat.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Numbers.h"
#include "platform/core/Resource.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Dialog {

namespace {

constexpr std::array<std::uint32_t, kTestSignalRates> kRates{8000,  11025, 12000, 16000, 22050,  24000,  32000, 44100,
                                                             48000, 64000, 88200, 96000, 128000, 176400, 192000};

std::wstring Wide(const std::string& text) { return GenericUtility::Utf8ToWide(text); }

bool IsNoise(TestSignalType type) { return type == TestSignalType::WhiteNoise || type == TestSignalType::PinkNoise; }

void AddImpulse(const TestSignalSettings& s, const WAVEFORMATEX& format, std::uint32_t rate, std::uint32_t bits,
                MorlapPlan& plan)
{
    using platform::FormatC;
    // The impulse stands in the middle of 2E seconds; cutting the ends
    // moves it to its position in a signal of the length asked for.
    const double w = s.impulseWidth, p = s.impulsePosition, length = s.length;
    // Half the generated length, enough to reach both ends from the centred impulse. With p = 0.5
    // and length = 2, e is 1.5: 3 s are made with the impulse at 1.5 s, and cutting 1 s from the
    // front leaves 2 s with it at 0.5 s. With p = 3 and length = 1, e is 3 and 5 s go from the
    // back, so the impulse itself is cut off.
    const double e = std::max({w / 2, p, length - p});
    plan.Quoted(
        FormatC("GenerateImpulse %f %f 1 0 %u %u %u", w, 1.0 / (2 * e), FramesOfSeconds(format, 2 * e), rate, bits));
    const double front = std::max(e - p, 0.0);
    const double back = std::max(e - (length - p), 0.0);
    const std::uint32_t frontFrames = FramesOfSeconds(format, front);
    const std::uint32_t backFrames = FramesOfSeconds(format, back);
    if (frontFrames != 0 || backFrames != 0)
        plan.Quoted(FormatC("Truncate %u %u", frontFrames, backFrames));
}

} // namespace

void TestSignalSettings::Clamp()
{
    const int half = static_cast<int>(TestSignalSampleRate(rateIndex) / 2);
    int t = std::clamp(static_cast<int>(type), 0, 9);
    type = static_cast<TestSignalType>(t);
    frequency = std::min(frequency, static_cast<unsigned>(half));
    sweepRate = std::clamp(sweepRate, -half, half);
    // std::clamp would hand a NaN back unchanged, as its comparisons are all false, so NaN becomes
    // the lower limit.
    auto limit = [](double& v, double low, double high) { v = std::isnan(v) ? low : std::clamp(v, low, high); };
    limit(impulseWidth, 1e-5, 0.1);
    limit(sweepFactor, 1e-4, 1e4);
    limit(impulsePosition, 0.001, 1000);
    limit(length, 0.001, 1000);
    channelsIndex = std::clamp(channelsIndex, 0, 1);
    rateIndex = std::clamp(rateIndex, 0, kTestSignalRates - 1);
    bitsIndex = std::clamp(bitsIndex, 0, 3);
}

std::uint32_t TestSignalSampleRate(int rateIndex)
{
    return rateIndex >= 0 && rateIndex < kTestSignalRates ? kRates[rateIndex] : 8000;
}

WAVEFORMATEX TestSignalFormat(const TestSignalSettings& s)
{
    static constexpr std::array<unsigned, 4> kBits{8, 16, 32, 64};
    // An index outside the table falls back to 8 bits, which lets the text functions call this
    // with settings that were not clamped.
    const unsigned bits = s.bitsIndex >= 0 && s.bitsIndex < 4 ? kBits[s.bitsIndex] : 8;
    return DSP::MakeWaveFormat(s.channelsIndex == 1 ? 2 : 1, TestSignalSampleRate(s.rateIndex), bits);
}

std::uint32_t FramesOfSeconds(const WAVEFORMATEX& format, double seconds)
{
    // Written as a negated test so that NaN gives 0 as well; a zero block size would divide by
    // zero below.
    if (!(seconds > 0) || format.nBlockAlign == 0)
        return 0;
    // The bytes need 64 bits: an impulse can take 2000 s at 192000 Hz, and at 16 bytes a frame
    // that is 6,144,000,000 bytes, while its 384,000,000 frames fit the 32-bit result. A started
    // frame counts as a whole one: 10 bytes at 4 a frame give 13 / 4 = 3.
    const std::uint64_t bytes = DSP::SecondsToBytes(format, seconds);
    return static_cast<std::uint32_t>((bytes + format.nBlockAlign - 1) / format.nBlockAlign);
}

std::wstring MakeTestSignalName(const TestSignalSettings& s)
{
    using platform::FormatC;
    const int f = static_cast<int>(s.frequency);
    // A chirp that does not sweep (rate 0 or factor 1) is a plain tone, so it breaks out of the
    // switch and takes the sine's name at the end. The letters passed to LoadToolFormat must match
    // the arguments of the FormatC around it in number, type and order.
    switch (s.type) {
    case TestSignalType::LinearChirp:
        if (s.sweepRate != 0)
            return Wide(FormatC(LoadToolFormat(108, "dd", "<チャープ波 %dHz (%dHz/s)>").c_str(), f, s.sweepRate));
        break;
    case TestSignalType::ExponentialChirp:
        if (s.sweepFactor != 1.0)
            return Wide(FormatC(LoadToolFormat(109, "dg", "<チャープ波 %dHz (%g倍/s)>").c_str(), f, s.sweepFactor));
        break;
    case TestSignalType::Triangle:
        return Wide(FormatC(LoadToolFormat(110, "d", "<三角波 %dHz>").c_str(), f));
    case TestSignalType::Square:
        return Wide(FormatC(LoadToolFormat(111, "d", "<矩形波 %dHz>").c_str(), f));
    case TestSignalType::Sawtooth:
        return Wide(FormatC(LoadToolFormat(112, "d", "<のこぎり波 %dHz>").c_str(), f));
    case TestSignalType::ReverseSawtooth:
        return Wide(FormatC(LoadToolFormat(113, "d", "<のこぎり波(逆) %dHz>").c_str(), f));
    case TestSignalType::Impulse:
        return Wide(FormatC(LoadToolFormat(114, "g", "<インパルス %gs幅>").c_str(), s.impulseWidth));
    case TestSignalType::WhiteNoise:
        return Wide(LoadToolFormat(115, "", "<ホワイトノイズ>"));
    case TestSignalType::PinkNoise:
        return Wide(LoadToolFormat(116, "", "<ピンクノイズ>"));
    case TestSignalType::Sine:
        break;
    }
    return Wide(FormatC(LoadToolFormat(107, "d", "<正弦波 %dHz>").c_str(), f));
}

std::wstring TestSignalFrequencyText(const TestSignalSettings& s)
{
    using platform::FormatC;
    // The end frequency is start + rate * length: 440 Hz at 100 Hz/s for 2 s ends at 640 Hz.
    if (s.type == TestSignalType::LinearChirp && s.sweepRate != 0)
        return Wide(FormatC("(Hz) - %g (Hz)", s.frequency + static_cast<double>(s.sweepRate) * s.length));
    // The factor applies once per second, so the end is frequency * factor ^ length: 440 Hz with
    // factor 2 for 3 s ends at 440 * 8 = 3520 Hz.
    if (s.type == TestSignalType::ExponentialChirp && s.sweepFactor != 1.0)
        return Wide(FormatC("(Hz) - %g (Hz)", s.frequency * std::exp(std::log(s.sweepFactor) * s.length)));
    if (s.type == TestSignalType::Impulse)
        return L"(s)";
    return L"(Hz)";
}

std::wstring TestSignalDataRateText(const TestSignalSettings& s)
{
    const WAVEFORMATEX format = TestSignalFormat(s);
    // 16-bit stereo at 44100 Hz has 4-byte frames: 4 * 44100 / 1024 shows as 172.3.
    return Wide(
        platform::FormatC("%.1f (KB/s)", format.nBlockAlign * static_cast<double>(format.nSamplesPerSec) / 1024));
}

std::wstring TestSignalSizeText(const TestSignalSettings& s)
{
    const WAVEFORMATEX format = TestSignalFormat(s);
    return Wide(platform::FormatC("%.1f (KB)",
                                  format.nBlockAlign * static_cast<double>(format.nSamplesPerSec) * s.length / 1024));
}

MorlapPlan BuildTestSignalPlan(const TestSignalSettings& settings)
{
    using platform::FormatC;
    TestSignalSettings s = settings;
    s.Clamp();
    const WAVEFORMATEX format = TestSignalFormat(s);
    const std::uint32_t frames = FramesOfSeconds(format, s.length);
    const std::uint32_t rate = format.nSamplesPerSec;
    const std::uint32_t bits = format.wBitsPerSample;
    const unsigned f = s.frequency;
    MorlapPlan plan;
    if (IsNoise(s.type))
        plan.options.emplace_back("-n2");
    switch (s.type) {
    case TestSignalType::Sine:
        plan.Quoted(FormatC("Generate %u %u %u %u", f, frames, rate, bits));
        break;
    case TestSignalType::LinearChirp:
        plan.Quoted(FormatC("GenerateLinear %u %d %u %u %u", f, s.sweepRate, frames, rate, bits));
        break;
    case TestSignalType::ExponentialChirp:
        plan.Quoted(FormatC("GenerateExponential %u %f %u %u %u", f, s.sweepFactor, frames, rate, bits));
        break;
    case TestSignalType::Triangle:
    case TestSignalType::Square:
    case TestSignalType::Sawtooth:
    case TestSignalType::ReverseSawtooth:
        // The waveform number is the enum value less 2, giving 1 for Triangle up to 4 for
        // ReverseSawtooth, so renumbering the enum would change the command.
        plan.Quoted(FormatC("GeneratePulse %d %u 1 0 %u %u %u", static_cast<int>(s.type) - 2, f, frames, rate, bits));
        break;
    case TestSignalType::Impulse:
        AddImpulse(s, format, rate, bits, plan);
        break;
    case TestSignalType::WhiteNoise:
    case TestSignalType::PinkNoise:
        plan.Quoted(FormatC("GenerateWhiteNoise 0.5 %u %u %u", frames, rate, bits));
        // Pink noise is the same white noise with a filter step after it.
        if (s.type == TestSignalType::PinkNoise)
            plan.Quoted("ColoredNoiseFilter -3.0103 20 100000");
        break;
    }
    // The generator steps carry no channel count, so a second channel is added afterwards by
    // copying the first.
    if (format.nChannels == 2) {
        plan.Bare("Duplicate");
        plan.Bare("CombineCh");
    }
    plan.Output(1, !IsNoise(s.type));
    return plan;
}

bool CanGenerateInProcess(TestSignalType type)
{
    return type == TestSignalType::Sine || type == TestSignalType::LinearChirp ||
           type == TestSignalType::ExponentialChirp;
}

bool GenerateTestSignalInProcess(const TestSignalSettings& settings, WaveUtil::CWaveFileEx& wave)
{
    TestSignalSettings s = settings;
    s.Clamp();
    if (!CanGenerateInProcess(s.type))
        return false;
    const WAVEFORMATEX target = TestSignalFormat(s);
    // One generator call serves three types: a ratio of 1 and a chirp of 0 leave the frequency
    // constant, and each chirp type replaces just its own neutral value.
    const double ratio = s.type == TestSignalType::ExponentialChirp ? s.sweepFactor : 1.0;
    const double chirp = s.type == TestSignalType::LinearChirp ? s.sweepRate : 0.0;
    // The signal is built in a local wave and swapped in at the end, so a failure leaves the
    // caller's wave untouched.
    WaveUtil::CWaveFileEx made;
    if (!DSP::GenerateSweep(s.frequency, ratio, chirp, FramesOfSeconds(target, s.length), target.nSamplesPerSec,
                            target.wBitsPerSample, made.format, made.channels))
        return false;
    if (target.nChannels == 2 && !made.AppendChannel(made))
        return false;
    wave.Swap(made);
    return true;
}

} // namespace Dialog
