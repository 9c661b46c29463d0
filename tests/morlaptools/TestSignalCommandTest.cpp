// The test-signal command list, names and texts from the dialog's values,
// and the in-process generation used without a progress channel.
#include "Tools/TestSignalCommand.h"

#include "ToolStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Dialog::MorlapPlan;
using Dialog::MorlapStep;
using Dialog::TestSignalSettings;
using Dialog::TestSignalType;
using Words = std::vector<std::string>;

// Checks the test-signal logic without any dialog: settings go in, and command lists, names, texts
// or samples come out. Steps flattens a plan into words so that whole plans can be compared at
// once; an output step has no text of its own here and is shown as SerializeRaw or Serialize,
// depending on its raw flag. Of starts from the default settings, a sine of 440 Hz with one second
// at 44100 Hz, 16 bits and mono, and changes the type. The last tests generate samples in the
// process and compare them with a computed sine.
Words Steps(const MorlapPlan& plan)
{
    Words words;
    for (const MorlapStep& step : plan.steps) {
        if (step.kind == MorlapStep::Kind::Output)
            words.push_back(step.raw ? "SerializeRaw" : "Serialize");
        else
            words.push_back(step.text);
    }
    return words;
}

TestSignalSettings Of(TestSignalType type)
{
    TestSignalSettings s;
    s.type = type;
    return s;
}

TEST(TestSignalPlan, CommandsByType)
{
    struct Case {
        TestSignalSettings settings;
        Words options;
        Words steps;
    };
    TestSignalSettings stereo;
    // Index 1 means two channels. The signal is still generated once; Duplicate and CombineCh then
    // make the stereo pair from it.
    stereo.channelsIndex = 1;
    TestSignalSettings linear = Of(TestSignalType::LinearChirp);
    linear.sweepRate = -300;
    TestSignalSettings exponential = Of(TestSignalType::ExponentialChirp);
    exponential.sweepFactor = 2;
    TestSignalSettings square8k = Of(TestSignalType::Square);
    // Rate index 0 is 8000 Hz and bits index 0 is 8 bits. With half a second the sample count is
    // 0.5 * 8000 = 4000, which shows that the count and the rate are separate arguments.
    square8k.rateIndex = 0;
    square8k.bitsIndex = 0;
    square8k.length = 0.5;
    TestSignalSettings floats;
    // Index 3 selects 64 bits and rate index 14 selects 192000 Hz.
    floats.bitsIndex = 3;
    floats.rateIndex = 14;
    // Periodic signals and chirps need no option and are written raw. Both noises carry -n2 and
    // use Serialize, and pink noise is white noise with a filter step added. The first number of
    // GeneratePulse tells the shapes apart: 1 for the triangle, 2 for the square, 4 for the
    // reversed sawtooth.
    const Case cases[] = {
        {{}, {}, {"\"Generate 440 44100 44100 16\"", "SerializeRaw"}},
        {stereo, {}, {"\"Generate 440 44100 44100 16\"", "Duplicate", "CombineCh", "SerializeRaw"}},
        {linear, {}, {"\"GenerateLinear 440 -300 44100 44100 16\"", "SerializeRaw"}},
        {exponential, {}, {"\"GenerateExponential 440 2.000000 44100 44100 16\"", "SerializeRaw"}},
        {Of(TestSignalType::Triangle), {}, {"\"GeneratePulse 1 440 1 0 44100 44100 16\"", "SerializeRaw"}},
        {square8k, {}, {"\"GeneratePulse 2 440 1 0 4000 8000 8\"", "SerializeRaw"}},
        {Of(TestSignalType::ReverseSawtooth), {}, {"\"GeneratePulse 4 440 1 0 44100 44100 16\"", "SerializeRaw"}},
        {Of(TestSignalType::WhiteNoise), {"-n2"}, {"\"GenerateWhiteNoise 0.5 44100 44100 16\"", "Serialize"}},
        {Of(TestSignalType::PinkNoise),
         {"-n2"},
         {"\"GenerateWhiteNoise 0.5 44100 44100 16\"", "\"ColoredNoiseFilter -3.0103 20 100000\"", "Serialize"}},
        {floats, {}, {"\"Generate 440 192000 192000 64\"", "SerializeRaw"}},
    };
    for (const Case& c : cases) {
        const MorlapPlan plan = Dialog::BuildTestSignalPlan(c.settings);
        // The first step names the failing case in the output; each case has at least one.
        EXPECT_EQ(plan.options, c.options) << c.steps[0];
        EXPECT_EQ(Steps(plan), c.steps);
    }
}

TEST(TestSignalPlan, ImpulseIsCutSoThatItStandsAtItsPosition)
{
    // The impulse is generated in the middle of a longer signal, which is then cut on one side.
    // For position 0.25 the middle of 66150 samples is 33075; cutting 22050 from the start leaves
    // 44100 samples with the impulse at 11025, a quarter of them. Position 0.75 cuts the same
    // amount from the end, so 33075 becomes three quarters. At 0.5 nothing is cut. The second
    // argument is 44100 / 66150 = 0.666667, one impulse over the lengthened signal.
    const struct {
        double position;
        Words steps;
    } cases[] = {
        {0.25, {"\"GenerateImpulse 0.001000 0.666667 1 0 66150 44100 16\"", "\"Truncate 22050 0\"", "SerializeRaw"}},
        {0.75, {"\"GenerateImpulse 0.001000 0.666667 1 0 66150 44100 16\"", "\"Truncate 0 22050\"", "SerializeRaw"}},
        {0.5, {"\"GenerateImpulse 0.001000 1.000000 1 0 44100 44100 16\"", "SerializeRaw"}},
    };
    for (const auto& c : cases) {
        TestSignalSettings s = Of(TestSignalType::Impulse);
        s.impulsePosition = c.position;
        EXPECT_EQ(Steps(Dialog::BuildTestSignalPlan(s)), c.steps) << c.position;
    }
}

TEST(TestSignalPlan, ValuesAreLimitedByTheRate)
{
    TestSignalSettings s = Of(TestSignalType::LinearChirp);
    s.rateIndex = 0;
    s.frequency = 20000;
    s.sweepRate = -9000;
    s.length = 0.0001;
    // The plan is built from the corrected values: half of 8000 Hz limits the frequency to 4000,
    // the sweep becomes -4000, and the shortest length of 0.001 s gives 0.001 * 8000 = 8 samples.
    s.Clamp();
    EXPECT_EQ(s.frequency, 4000u);
    EXPECT_EQ(s.sweepRate, -4000);
    EXPECT_EQ(s.length, 0.001);
    EXPECT_EQ(Steps(Dialog::BuildTestSignalPlan(s))[0], "\"GenerateLinear 4000 -4000 8 8000 16\"");
}

TEST(TestSignalNames, NameFollowsTypeAndValues)
{
    // A chirp that does not move, with a rate of 0 or a factor of 1, is named as a plain sine. The
    // sweep appears in the name once it changes the frequency.
    const struct {
        TestSignalType type;
        int sweepRate;
        double factor;
        std::wstring name;
    } cases[] = {
        {TestSignalType::Sine, 0, 1, L"<正弦波 440Hz>"},
        {TestSignalType::LinearChirp, 0, 1, L"<正弦波 440Hz>"},
        {TestSignalType::LinearChirp, 100, 1, L"<チャープ波 440Hz (100Hz/s)>"},
        {TestSignalType::ExponentialChirp, 0, 1, L"<正弦波 440Hz>"},
        {TestSignalType::ExponentialChirp, 0, 1.5, L"<チャープ波 440Hz (1.5倍/s)>"},
        {TestSignalType::Triangle, 0, 1, L"<三角波 440Hz>"},
        {TestSignalType::Square, 0, 1, L"<矩形波 440Hz>"},
        {TestSignalType::Sawtooth, 0, 1, L"<のこぎり波 440Hz>"},
        {TestSignalType::ReverseSawtooth, 0, 1, L"<のこぎり波(逆) 440Hz>"},
        {TestSignalType::Impulse, 0, 1, L"<インパルス 0.001s幅>"},
        {TestSignalType::WhiteNoise, 0, 1, L"<ホワイトノイズ>"},
        {TestSignalType::PinkNoise, 0, 1, L"<ピンクノイズ>"},
    };
    for (const auto& c : cases) {
        TestSignalSettings s = Of(c.type);
        // Both sweep values are set for each type; a type that does not use them ignores them in
        // its name.
        s.sweepRate = c.sweepRate;
        s.sweepFactor = c.factor;
        EXPECT_EQ(Dialog::MakeTestSignalName(s), c.name);
    }
}

TEST(TestSignalNames, TextsBesideTheValues)
{
    TestSignalSettings s = Of(TestSignalType::LinearChirp);
    s.sweepRate = 100;
    s.length = 2;
    // The second number is the frequency at the end: 440 + 100 * 2 = 640.
    EXPECT_EQ(Dialog::TestSignalFrequencyText(s), L"(Hz) - 640 (Hz)");
    s = Of(TestSignalType::ExponentialChirp);
    s.sweepFactor = 2;
    s.length = 3;
    // The factor applies once per second, so three seconds give 440 * 2 * 2 * 2 = 3520.
    EXPECT_EQ(Dialog::TestSignalFrequencyText(s), L"(Hz) - 3520 (Hz)");
    EXPECT_EQ(Dialog::TestSignalFrequencyText(Of(TestSignalType::Impulse)), L"(s)");
    EXPECT_EQ(Dialog::TestSignalFrequencyText(Of(TestSignalType::Sine)), L"(Hz)");
    s = {};
    s.channelsIndex = 1;
    s.length = 2;
    // Stereo with 2 bytes per sample is 44100 * 4 = 176400 bytes a second, or 172.3 after division
    // by 1024. Two seconds are 352800 bytes, or 344.5 KB.
    EXPECT_EQ(Dialog::TestSignalDataRateText(s), L"172.3 (KB/s)");
    EXPECT_EQ(Dialog::TestSignalSizeText(s), L"344.5 (KB)");
}

TEST(TestSignalInProcess, SineAndChirpsAreMadeStereoWhenAsked)
{
    TestSignalSettings s;
    s.channelsIndex = 1;
    s.rateIndex = 0;
    s.frequency = 1000;
    s.length = 0.01;
    WaveUtil::CWaveFileEx wave;
    ASSERT_TRUE(Dialog::GenerateTestSignalInProcess(s, wave));
    EXPECT_EQ(wave.format.nChannels, 2);
    EXPECT_EQ(wave.format.nSamplesPerSec, 8000u);
    ASSERT_EQ(wave.GetLength(), 80u);
    for (std::size_t i = 0; i < 80; ++i) {
        const double expected = std::sin(2 * std::numbers::pi * 1000 * i / 8000.0);
        // The samples are floating point and not rounded to 16 bits, so the tolerance can be far
        // below one 16-bit step.
        EXPECT_NEAR(wave.channels[0][i], expected, 1e-9) << i;
        // The second channel has to be an exact copy, so it is compared without tolerance.
        EXPECT_EQ(wave.channels[1][i], wave.channels[0][i]);
    }
}

// Without Morlap a triangle or a noise cannot be made: no sine under its name.
TEST(TestSignalInProcess, TypesWithoutAGeneratorFail)
{
    for (const TestSignalType type :
         {TestSignalType::Triangle, TestSignalType::Square, TestSignalType::Sawtooth, TestSignalType::ReverseSawtooth,
          TestSignalType::Impulse, TestSignalType::WhiteNoise, TestSignalType::PinkNoise}) {
        // A new object for each type, so that the length of 0 below shows that the failed call
        // added no samples to it.
        WaveUtil::CWaveFileEx wave;
        EXPECT_FALSE(Dialog::GenerateTestSignalInProcess(Of(type), wave)) << static_cast<int>(type);
        EXPECT_EQ(wave.GetLength(), 0u);
    }
    // The counterpart to the loop above: these three types have a generator here and must succeed
    // with default values.
    for (const TestSignalType type :
         {TestSignalType::Sine, TestSignalType::LinearChirp, TestSignalType::ExponentialChirp}) {
        WaveUtil::CWaveFileEx wave;
        EXPECT_TRUE(Dialog::GenerateTestSignalInProcess(Of(type), wave)) << static_cast<int>(type);
    }
}

} // namespace
