// The WAV processing command list from dialog state: which commands, in
// which order, with which numbers.
#include "Tools/WaveProcessingCommand.h"

#include "common/DSP/WaveFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Dialog::MorlapPlan;
using Dialog::MorlapStep;
using Dialog::WaveProcessingInput;
using Dialog::WaveProcessingSettings;
using Kind = MorlapStep::Kind;

// The steps as short words: "D3" input 3, "O1" / "O1raw" output, "EQ 0.5"
// the equaliser, other commands by their text without the quote marks.
std::vector<std::string> Words(const MorlapPlan& plan)
{
    std::vector<std::string> words;
    for (const MorlapStep& step : plan.steps) {
        switch (step.kind) {
        case Kind::Input:
            words.push_back("D" + std::to_string(step.dataIndex));
            break;
        case Kind::Output:
            words.push_back("O" + std::to_string(step.output) + (step.raw ? "raw" : ""));
            break;
        case Kind::Equalizer:
            // std::to_string writes a double with six decimals, so a smoothing of 0.3 reads "EQ
            // 0.300000" in the expected lists.
            words.push_back("EQ " + std::to_string(step.smoothing));
            break;
        case Kind::Command: {
            std::string text = step.text;
            // The quote marks are checked before they are cut off. Otherwise a command without
            // them would lose its own first and last character.
            EXPECT_TRUE(text.size() >= 2 && text.front() == '"' && text.back() == '"') << text;
            words.push_back(text.substr(1, text.size() - 2));
            break;
        }
        }
    }
    return words;
}

// A plan with steps must hand these on unchanged, while an empty plan drops them.
const std::vector<std::string> kOptions{"-s0", "-e0", "-i0", "-a0", "-n0"};

// Without inputs of its own a test gets one recording with index 3, which is why most expected
// lists begin with "D3". The last argument of the plan call is false here, so the output reads
// "O1"; with true and a step to write it becomes "O1raw".
std::vector<std::string> Build(const WaveProcessingSettings& s, std::vector<WaveProcessingInput> inputs = {{3}},
                               bool timeStretch = false)
{
    return Words(Dialog::BuildWaveProcessingPlan(s, inputs, kOptions, timeStretch, false));
}

using Words_ = std::vector<std::string>;

TEST(WaveProcessingPlan, OneRecordingAllSwitchesOffIsInputAndOutputOnly)
{
    // The input gives only its index, so its scale and cuts are the defaults, and these must add
    // no command.
    const MorlapPlan plan = Dialog::BuildWaveProcessingPlan({}, {{3}}, kOptions, false, false);
    EXPECT_EQ(plan.options, kOptions);
    EXPECT_EQ(Words(plan), (Words_{"D3", "O1"}));
    EXPECT_FALSE(plan.equalizer);
}

TEST(WaveProcessingPlan, NothingTickedGivesAnEmptyPlan)
{
    // Without inputs there is not even an output step, and the raw flag set here makes no
    // difference.
    const MorlapPlan plan = Dialog::BuildWaveProcessingPlan({}, {}, kOptions, false, true);
    EXPECT_TRUE(plan.steps.empty());
    EXPECT_TRUE(plan.options.empty());
}

TEST(WaveProcessingPlan, TickedRowsAreAddedWithTheirOwnScaleAndCuts)
{
    // The fields are index, scale, cut at the start and cut at the end, both cuts in frames. A
    // scale of 1 and a pair of zero cuts write nothing. Each row after the first is finished with
    // its own commands and then added at once, so three rows give two "Add" and the scale of row 2
    // never touches row 0.
    const std::vector<WaveProcessingInput> inputs{{0, 1.0, 0, 0}, {2, 0.5, 22050, 0}, {5, 1.0, 0, 7}};
    EXPECT_EQ(Build({}, inputs),
              (Words_{"D0", "D2", "Scale 0.5", "Truncate 22050 0", "Add", "D5", "Truncate 0 7", "Add", "O1"}));
}

// A scale "%f" would write as 0.000000 (silence) must read back as the value.
TEST(WaveProcessingPlan, ScaleIsWrittenSoThatItReadsBackAsTheValue)
{
    // 1e-7 and 4.9e-7 are the values that six decimals would lose, and 123456789 would lose digits
    // at six significant ones. Zero and a negative scale are written like others; of the scales in
    // these tests only 1 is left out.
    for (const double scale : {1e-7, 4.9e-7, 0.333333, 2.0, 0.0, -1.5, 123456789.0}) {
        const Words_ words = Build({}, {{1, scale}});
        // The three words are input, scale and output. The check stops the test before words[1] is
        // read from a shorter list.
        ASSERT_EQ(words.size(), 3u) << scale;
        // rfind with position 0 tests the start of the text only. The next check can then skip the
        // six characters of "Scale " and parse the bare number.
        ASSERT_EQ(words[1].rfind("Scale ", 0), 0u) << words[1];
        EXPECT_EQ(std::strtod(words[1].c_str() + 6, nullptr), scale) << words[1];
    }
}

struct SpeedCase {
    const char* name;
    bool speedOn, pitchOn, reverse, timeStretch;
    // Speed is n/m and pitch is p/q; 2, 1, 1, 1 means twice as fast at an unchanged pitch.
    unsigned n, m, p, q;
    Words_ expected;
};

TEST(WaveProcessingPlan, SpeedAndPitch)
{
    // ScaleRate takes the speed fraction upside down: speed 2/1 gives "1 2". To keep the pitch,
    // PitchShift gets p/q divided by n/m, so 1/1 at speed 2/1 gives 0.5 and at 1/2 gives 2. The
    // shift follows the rate change when going faster and precedes it when going slower. Dirac
    // does both at once: its first number is m/n, its second p/q without the division. It is used
    // only with the pitch switch on; otherwise ScaleRate stays.
    const SpeedCase cases[] = {
        {"faster", true, false, false, false, 2, 1, 1, 1, {"D3", "ScaleRate 1 2", "O1"}},
        {"slower", true, false, false, false, 1, 2, 1, 1, {"D3", "ScaleRate 2 1", "O1"}},
        {"faster, pitch kept",
         true,
         true,
         false,
         false,
         2,
         1,
         1,
         1,
         {"D3", "ScaleRate 1 2", "PitchShift 0.5 2048 16", "O1"}},
        {"slower, pitch kept",
         true,
         true,
         false,
         false,
         1,
         2,
         1,
         1,
         {"D3", "PitchShift 2 2048 16", "ScaleRate 2 1", "O1"}},
        {"pitch 1/1 alone", false, true, false, false, 1, 1, 1, 1, {"D3", "O1"}},
        {"pitch 3/2 alone", false, true, false, false, 1, 1, 3, 2, {"D3", "PitchShift 1.5 2048 16", "O1"}},
        {"reverse", true, false, true, false, 1, 1, 1, 1, {"D3", "Reverse", "O1"}},
        {"reverse needs the speed switch", false, false, true, false, 1, 1, 1, 1, {"D3", "O1"}},
        {"time stretch, pitch 3/2", false, true, false, true, 1, 1, 3, 2, {"D3", "Dirac 1 1.5 3 1", "O1"}},
        {"time stretch, speed and reverse",
         true,
         true,
         true,
         true,
         2,
         1,
         1,
         1,
         {"D3", "Dirac 0.5 1 3 1", "Reverse", "O1"}},
        {"time stretch without pitch", true, false, false, true, 2, 1, 1, 1, {"D3", "ScaleRate 1 2", "O1"}},
    };
    for (const SpeedCase& c : cases) {
        WaveProcessingSettings s;
        // The defaults come first so that they cannot overwrite the case's own values. They also
        // choose use and quality: 3 and 1 with time stretch, as at the end of the Dirac commands,
        // or 2 and 2 without, which give "2048 16".
        s.SetDefaults(c.timeStretch);
        s.speedOn = c.speedOn;
        s.pitchOn = c.pitchOn;
        s.reverse = c.reverse;
        s.speedNumerator = c.n;
        s.speedDenominator = c.m;
        s.pitchNumerator = c.p;
        s.pitchDenominator = c.q;
        EXPECT_EQ(Build(s, {{3}}, c.timeStretch), c.expected) << c.name;
    }
}

TEST(WaveProcessingPlan, PitchShiftFrameAndOversamplingFollowUseAndQuality)
{
    // From 0 to 4 each step doubles a number: the frame is 512 shifted left by the index, the
    // oversampling 4 shifted left by it, so index 3 gives 4096 and 32. Values outside that range,
    // such as 5 and 9, fall back to 2048 and 16.
    const struct {
        int use, quality;
        const char* command;
    } cases[] = {{0, 0, "PitchShift 2 512 4"},   {1, 1, "PitchShift 2 1024 8"},  {2, 2, "PitchShift 2 2048 16"},
                 {3, 3, "PitchShift 2 4096 32"}, {4, 4, "PitchShift 2 8192 64"}, {5, 9, "PitchShift 2 2048 16"}};
    for (const auto& c : cases) {
        WaveProcessingSettings s;
        s.pitchOn = true;
        // Only the numerator is set. The denominator keeps its default of 1, and with the speed
        // switch off the factor is plainly 2.
        s.pitchNumerator = 2;
        s.use = c.use;
        s.quality = c.quality;
        EXPECT_EQ(Build(s), (Words_{"D3", c.command, "O1"})) << c.use;
    }
}

TEST(WaveProcessingPlan, ChannelSwitchesAndFilterTypes)
{
    WaveProcessingSettings s;
    s.channelOn = true;
    s.swapChannels = s.leftOnly = true;
    // The swap is written before the channel is picked, so channel 0 is taken from the already
    // swapped pair.
    EXPECT_EQ(Build(s), (Words_{"D3", "SwapCh", "GetCh 0", "O1"}));
    // The group switch alone silences both commands, although their own flags are still set.
    s.channelOn = false;
    EXPECT_EQ(Build(s), (Words_{"D3", "O1"}));

    using Dialog::MorlapFilterType;
    // A cut-off the type does not use is written as -1, and the averaging filter takes only the
    // order, 100 by default. Band reject differs from band pass just by the order of its two
    // numbers. For crossed cut-offs of 5000 and 3000 the lower becomes 3000 - 1 = 2999. Low pass
    // ignores the lower one, so crossing changes nothing there.
    const struct {
        MorlapFilterType type;
        unsigned lower, upper;
        const char* command;
    } filters[] = {{MorlapFilterType::LowPass, 200, 3000, "FIRFilterFFT -1 3000 100"},
                   {MorlapFilterType::HighPass, 200, 3000, "FIRFilterFFT 200 -1 100"},
                   {MorlapFilterType::BandPass, 200, 3000, "FIRFilterFFT 200 3000 100"},
                   {MorlapFilterType::BandReject, 200, 3000, "FIRFilterFFT 3000 200 100"},
                   {MorlapFilterType::Averaging, 200, 3000, "AverageFilter 100"},
                   // Crossed cut-offs of a band: the lower gives way, and the
                   // rejected band is still written upper first.
                   {MorlapFilterType::BandPass, 5000, 3000, "FIRFilterFFT 2999 3000 100"},
                   {MorlapFilterType::BandReject, 5000, 3000, "FIRFilterFFT 3000 2999 100"},
                   {MorlapFilterType::LowPass, 5000, 3000, "FIRFilterFFT -1 3000 100"}};
    for (const auto& f : filters) {
        WaveProcessingSettings fs;
        fs.filterOn = true;
        fs.filterType = f.type;
        fs.lowerCutoff = f.lower;
        fs.upperCutoff = f.upper;
        EXPECT_EQ(Build(fs), (Words_{"D3", f.command, "O1"})) << f.command;
    }
}

TEST(WaveProcessingPlan, CrossedCutOffsLeftAfterTheLowerRaiseTheUpperOfABand)
{
    using Dialog::MorlapFilterType;
    // The edit just left wins: a lower cut-off of 5000 stays and the upper rises to 5000 + 1. Low
    // pass has no band to keep open, so its upper stays at 3000.
    const struct {
        MorlapFilterType type;
        unsigned upper;
    } cases[] = {
        {MorlapFilterType::BandPass, 5001}, {MorlapFilterType::BandReject, 5001}, {MorlapFilterType::LowPass, 3000}};
    for (const auto& c : cases) {
        WaveProcessingSettings s;
        s.filterOn = true;
        s.filterType = c.type;
        s.lowerCutoff = 5000;
        s.upperCutoff = 3000;
        s.CoupleCutoffs(Dialog::CutoffEdit::Lower);
        EXPECT_EQ(s.lowerCutoff, 5000u) << static_cast<int>(c.type);
        EXPECT_EQ(s.upperCutoff, c.upper) << static_cast<int>(c.type);
    }
}

TEST(WaveProcessingPlan, EqualizerAllZeroWritesNothing)
{
    WaveProcessingSettings s;
    s.equalizerOn = true;
    // A switched-on equaliser with every band at zero gives neither a step nor a curve.
    const MorlapPlan plan = Dialog::BuildWaveProcessingPlan(s, {{3}}, kOptions, false, false);
    EXPECT_EQ(Words(plan), (Words_{"D3", "O1"}));
    EXPECT_FALSE(plan.equalizer);
}

TEST(WaveProcessingPlan, EqualizerCurveAndCommandStandBeforeTheFilter)
{
    WaveProcessingSettings s;
    s.equalizerOn = s.filterOn = true;
    s.filterType = Dialog::MorlapFilterType::Averaging;
    // A band value b becomes the ratio 10^(-b/100): -100 gives 10, 0 gives 1 and 100 gives 0.1.
    // The smoothing is a percentage, so 30 is written as 0.3.
    s.bands = {-100, 0, 0, 0, 0, 0, 0, 0, 0, 100};
    s.smoothing = 30;
    MorlapPlan plan = Dialog::BuildWaveProcessingPlan(s, {{3}}, kOptions, false, true);
    EXPECT_EQ(Words(plan), (Words_{"D3", "EQ 0.300000", "AverageFilter 100", "O1raw"}));
    ASSERT_TRUE(plan.equalizer);
    ASSERT_EQ(plan.equalizer->size(), 10u);
    EXPECT_EQ(plan.equalizer->front(), (Dialog::EqualizerPoint{31.5, 10.0, false}));
    EXPECT_DOUBLE_EQ((*plan.equalizer)[9].ratio, 0.1);
    EXPECT_EQ((*plan.equalizer)[9].frequency, 16000.0);
    EXPECT_DOUBLE_EQ((*plan.equalizer)[5].ratio, 1.0);

    // Flat bands are listed by where they start, not by their centre. The last point moves from
    // 16000 down to 11313.6, about 16000 divided by the square root of two, and the first from
    // 31.5 to 16.
    s.flatPerBand = true;
    plan = Dialog::BuildWaveProcessingPlan(s, {{3}}, kOptions, false, true);
    ASSERT_TRUE(plan.equalizer);
    EXPECT_EQ(plan.equalizer->front().frequency, 16.0);
    EXPECT_EQ((*plan.equalizer)[9].frequency, 11313.6);
    EXPECT_TRUE((*plan.equalizer)[9].flat);
}

TEST(WaveProcessingDetail, OptionsInOrderWithFftwWhenEnabled)
{
    // The first five fields become the five options in order. The sixth is true, yet no "-FFTW"
    // appears because the argument is false; with true it is put last, as the second check shows.
    Dialog::MorlapDetailRules rules{1, 2, 0, 1, 2, true};
    EXPECT_EQ(rules.BuildOptions(false), (Words_{"-s1", "-e2", "-i0", "-a1", "-n2"}));
    EXPECT_EQ(Dialog::MorlapDetailRules{}.BuildOptions(true), (Words_{"-s0", "-e0", "-i0", "-a0", "-n0", "-FFTW"}));
}

TEST(WaveProcessingSettings, DefaultsKeepTheChannelOptionsAndFollowTheTimeStretchLibrary)
{
    WaveProcessingSettings s;
    s.swapChannels = true;
    s.filterOn = true;
    s.filterOrder = 7;
    s.bands[4] = 50;
    // The reset clears the filter, its order and the bands, but must leave the channel options
    // alone.
    s.SetDefaults(true);
    EXPECT_TRUE(s.swapChannels);
    EXPECT_FALSE(s.filterOn);
    EXPECT_EQ(s.filterOrder, 100u);
    EXPECT_EQ(s.bands[4], 0);
    EXPECT_EQ(s.use, 3);
    EXPECT_EQ(s.quality, 1);
    // A second call on the same record must replace use and quality, not keep the pair chosen for
    // the time stretch library.
    s.SetDefaults(false);
    EXPECT_EQ(s.use, 2);
    EXPECT_EQ(s.quality, 2);
}

TEST(WaveProcessingCells, TextsBecomeScalesAndFrames)
{
    // At 44100 frames a second, 0.5 s is 22050 frames. 0.00001 s is only 0.441 of a frame and
    // still counts as one, so a small cut that was asked for does not vanish.
    const WAVEFORMATEX f44 = DSP::MakeWaveFormat(2, 44100, 16);
    EXPECT_EQ(Dialog::ReadScaleCell(L"1.0"), 1.0);
    // Text that is no number reads as a scale of zero, not as the neutral 1.
    EXPECT_EQ(Dialog::ReadScaleCell(L"abc"), 0.0);
    EXPECT_EQ(Dialog::ReadScaleCell(L"1e-07"), 1e-7);
    EXPECT_EQ(Dialog::FramesOfSecondsCell(L"0.5", f44), 22050u);
    EXPECT_EQ(Dialog::FramesOfSecondsCell(L"0.00001", f44), 1u);
    // A negative cut would wrap into a huge unsigned count: it is no cut.
    EXPECT_EQ(Dialog::FramesOfSecondsCell(L"-2", f44), 0u);
    // Reading stops at the first character that is no digit and keeps what came before it.
    EXPECT_EQ(Dialog::ReadFramesCell(L"123x4"), 123u);
    EXPECT_EQ(Dialog::ReadFramesCell(L"-5"), 0u);
    // The shown text is one that ReadScaleCell takes back exactly, as "1e-07" does above.
    EXPECT_EQ(Dialog::ShowCellNumber(1e-7), L"1e-07");
    EXPECT_EQ(Dialog::ShowCellNumber(0.5), L"0.5");
}

} // namespace
