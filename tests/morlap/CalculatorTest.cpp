// The command interpreter on the library: tokenising, argument conversion,
// dispatch and hooks, harmonising of two operands, and what each command
// leaves on the stack.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Morlap/WaveFileCalculator.h"
#include "TestSupport.h"

using MorlapTest::MakeWave;
using MorlapTest::RecordingProgress;
using MorlapTest::Samples;
using WaveUtil::CWaveFileCalculator;
using WaveUtil::CWaveFileEx;

namespace {

// Runs command lines one after the other; answers the index of the first
// that failed, or -1.
int RunAll(CWaveFileCalculator& calc, std::initializer_list<const char*> commands)
{
    // Counts the commands that have succeeded so far, so on a failure it is also the position of
    // the failing one. The rest of the list is not run, and the stack stays as the failing command
    // left it.
    int index = 0;
    for (const char* c : commands) {
        if (!calc.Execute(CWaveFileCalculator::SplitCommandString(c)))
            return index;
        ++index;
    }
    return -1;
}

std::vector<std::size_t> Lengths(const CWaveFileCalculator& calc)
{
    // The lengths run from the front of the stack, which is its top: after waves of 1, 2 and 3
    // samples are generated in that order, the answer is 3, 2, 1.
    std::vector<std::size_t> out;
    for (const CWaveFileEx& w : calc.Stack())
        out.push_back(w.GetLength());
    return out;
}

} // namespace

TEST(Tokeniser, SplitsAtBlanksAndTabsAndHonoursDoubleQuotes)
{
    using T = CWaveFileCalculator::Tokens;
    struct Case {
        const char* text;
        T tokens;
    };
    // A double quote ends the token before it as well as opening or closing its own, so a"b c"d
    // makes three tokens without any blank between them. An empty pair of quotes makes an empty
    // token, while blanks alone make none. A missing closing quote takes the rest of the line, and
    // a single quote is an ordinary character.
    const Case cases[] = {
        {"Read \"my file.wav\"", {"Read", "my file.wav"}},
        {"Read my file.wav", {"Read", "my", "file.wav"}},
        {"  Scale\t 0.5  ", {"Scale", "0.5"}},
        {"a\"b c\"d", {"a", "b c", "d"}},
        {"x\"\"y", {"x", "", "y"}},
        {"\"\"", {""}},
        {"Read \"open to the end", {"Read", "open to the end"}},
        {"", {}},
        {" \t ", {}},
        {"Write \"/tmp/a'b.wav\"", {"Write", "/tmp/a'b.wav"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWaveFileCalculator::SplitCommandString(c.text), c.tokens) << "[" << c.text << "]";
}

TEST(Arguments, ConvertLikeTheCLibraryAndNeverFail)
{
    struct IntCase {
        const char* token;
        std::int64_t value;
    };
    // The longest leading number counts and the rest is ignored; without one the value is 0.
    // Numbers too large for 64 bits stop at the nearest limit instead of wrapping round. Integers
    // are read in base ten, so 0x10 ends at the x and gives 0.
    for (const IntCase& c :
         {IntCase{"1x", 1}, IntCase{"  -5", -5}, IntCase{"abc", 0}, IntCase{"+7", 7},
          IntCase{"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
          IntCase{"-99999999999999999999", std::numeric_limits<std::int64_t>::min()}, IntCase{"0x10", 0}})
        EXPECT_EQ(CWaveFileCalculator::ToInteger(c.token), c.value) << c.token;
    struct RealCase {
        const char* token;
        double value;
    };
    // Unlike the integer conversion, this one reads hexadecimal, so 0x10 gives 16. A comma ends
    // the number: 1,5 gives 1.
    for (const RealCase& c : {RealCase{"1e-3", 0.001}, RealCase{"0.5", 0.5}, RealCase{"0x10", 16.0},
                              RealCase{"-2.5kHz", -2.5}, RealCase{"none", 0.0}, RealCase{"1,5", 1.0}})
        EXPECT_EQ(CWaveFileCalculator::ToReal(c.token), c.value) << c.token;
    // NaN is unequal to itself, so it can't stand in the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isinf(CWaveFileCalculator::ToReal("inf")));
    EXPECT_TRUE(std::isnan(CWaveFileCalculator::ToReal("nan")));
}

TEST(Arguments, ChooseCommonValue)
{
    struct Case {
        std::uint64_t x, y;
        int option;
        bool ok;
        std::uint64_t top, second;
    };
    // Option 0 chooses the larger value, 1 the smaller, and 2 refuses any difference; 9 acts like
    // 0. Each result is the value its operand has to be changed to, or 0 where it stays as it is.
    // With 3 on top and 7 second, option 0 gives 7 and 0 (raise the top to 7), option 1 gives 0
    // and 3 (lower the second to 3).
    const Case cases[] = {
        {5, 5, 2, true, 0, 0}, {3, 7, 1, true, 0, 3}, {7, 3, 1, true, 3, 0}, {3, 7, 2, false, 0, 0},
        {7, 3, 0, true, 0, 7}, {3, 7, 0, true, 7, 0}, {3, 7, 9, true, 7, 0},
    };
    for (const Case& c : cases) {
        // Both arguments are read and then overwritten with the answer, so the call works on
        // copies and the case keeps its inputs for the messages.
        std::uint64_t top = c.x, second = c.y;
        EXPECT_EQ(CWaveFileCalculator::ChooseCommonValue(top, second, c.option), c.ok);
        EXPECT_EQ(top, c.top) << c.x << " " << c.y << " " << c.option;
        EXPECT_EQ(second, c.second) << c.x << " " << c.y << " " << c.option;
    }
}

TEST(Dispatch, UnknownNamesAndWrongCountsFailWithTheRightHookCalls)
{
    struct Case {
        const char* command;
        bool ok;
        std::vector<std::string> hook;
    };
    // B is recorded once the name is known, even if the argument count is wrong or the stack is
    // too short; E follows only on success. Unknown names and an empty line leave no call at all.
    // Names are case-sensitive: pop is unknown, Pop is known.
    const Case cases[] = {
        {"MoveToTop 0", true, {"B", "E"}},
        {"pop", false, {}},
        {"Filter 1000 2000 100", false, {}},
        {"FIRFilter 1000 2000 100", false, {"B"}}, // known, fails on the empty stack
        {"AutoCorrelation", false, {"B"}},
        {"Scale", false, {"B"}},
        {"Scale 1 2", false, {"B"}},
        {"Pop", false, {"B"}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        // A new calculator for each case keeps the stack empty, which is why the well-formed Pop
        // and FIRFilter lines fail here.
        CWaveFileCalculator calc;
        RecordingProgress hook;
        calc.hook = &hook;
        EXPECT_EQ(calc.Execute(CWaveFileCalculator::SplitCommandString(c.command)), c.ok) << c.command;
        EXPECT_EQ(hook.calls, c.hook) << c.command;
    }
}

TEST(Commands, StackCommands)
{
    CWaveFileCalculator calc;
    // MoveToTop 0 succeeds even on the empty stack, where there is nothing to move.
    EXPECT_EQ(RunAll(calc, {"MoveToTop 0", "Generate 0 1 8000 16", "Generate 0 2 8000 16", "Generate 0 3 8000 16"}),
              -1);
    EXPECT_EQ(Lengths(calc), (std::vector<std::size_t>{3, 2, 1}));
    // Indexes count from 0 at the top, and 2x reads as 2. The wave of length 1 at index 2 goes to
    // the front and the other two move down: 3, 2, 1 becomes 1, 3, 2.
    EXPECT_EQ(RunAll(calc, {"MoveToTop 2x"}), -1);
    EXPECT_EQ(Lengths(calc), (std::vector<std::size_t>{1, 3, 2}));
    // With three waves the last valid index is 2. The 0 expected here is RunAll's position of the
    // failing command, not a success value.
    EXPECT_EQ(RunAll(calc, {"MoveToTop 3"}), 0);
    EXPECT_EQ(RunAll(calc, {"MoveToTop -1"}), 0) << "a negative index counts as a huge one";
    // Starting from 1, 3, 2, the copy makes 1, 1, 3, 2 and the two pops leave 3, 2. This also
    // shows that the refused moves changed nothing.
    EXPECT_EQ(RunAll(calc, {"Duplicate", "Pop", "Pop"}), -1);
    EXPECT_EQ(Lengths(calc), (std::vector<std::size_t>{3, 2}));
    EXPECT_EQ(RunAll(calc, {"Pop", "Pop", "Pop"}), 2);
    EXPECT_EQ(RunAll(calc, {"Duplicate"}), 0);
}

TEST(Commands, ArithmeticOnTheTop)
{
    CWaveFileCalculator calc;
    // Adding a wave to its own copy doubles it, so the values below are twice those of the pulse.
    // They reach 2, which shows that Add does not limit a 32-bit result to 1.
    ASSERT_EQ(RunAll(calc, {"GeneratePulse 3 1000 1 0 8 8000 32", "Duplicate", "Add"}), -1);
    EXPECT_EQ(Samples(calc.Stack().front()), (std::vector<double>{0, 0.5, 1, 1.5, 2, -1.5, -1, -0.5}));
    ASSERT_EQ(RunAll(calc, {"Scale 1e-3"}), -1);
    EXPECT_NEAR(calc.Stack().front().channels[0][4], 0.002, 1e-15);
    // Multiplying by the copy squares the samples. Reversing 8 samples takes index 4 to 7 - 4 = 3,
    // so the former peak of 0.002 is looked for there as 0.002 squared.
    ASSERT_EQ(RunAll(calc, {"Duplicate", "Multiply", "Reverse"}), -1);
    EXPECT_NEAR(calc.Stack().front().channels[0][3], 0.002 * 0.002, 1e-18);
    EXPECT_EQ(calc.Stack().size(), 1u);

    CWaveFileCalculator generated;
    // A negative or NaN first argument is accepted and gives a constant 1.0, not an error or NaN
    // samples.
    ASSERT_EQ(RunAll(generated, {"Generate -5 4 8000 16", "Generate nan 2 8000 16"}), -1);
    for (const CWaveFileEx& w : generated.Stack())
        EXPECT_EQ(Samples(w), std::vector<double>(w.GetLength(), 1.0));
}

TEST(Commands, NormalizeFollowsTheOption)
{
    struct Case {
        int option;
        std::vector<double> in, out;
    };
    // Option 0 scales only a wave whose peak exceeds 1: 2.0 and -0.5 are halved, 0.5 and -0.25
    // stay. Option 1 clips single samples, so -3.0 becomes -1.0 while -0.5 is kept. Option 2
    // brings the peak to 1 in either direction, here doubling 0.5 and -0.25.
    const Case cases[] = {
        {0, {0.5, -0.25}, {0.5, -0.25}},
        {0, {2.0, -0.5}, {1.0, -0.25}},
        {1, {2.0, -0.5, -3.0}, {1.0, -0.5, -1.0}},
        {2, {0.5, -0.25}, {1.0, -0.5}},
    };
    for (const Case& c : cases) {
        CWaveFileCalculator calc;
        calc.normalize = c.option;
        calc.Stack().push_front(MakeWave({c.in}, 8000, 32));
        ASSERT_TRUE(calc.Execute({"Normalize"}));
        EXPECT_EQ(Samples(calc.Stack().front()), c.out) << "-n" << c.option;
    }
}

TEST(Harmonise, AddBringsBothOperandsToOneFormat)
{
    CWaveFileCalculator calc;
    // Pushed first, this becomes the second operand. The two differ in channels, rate, sample
    // format and length, and with the options left at their defaults the result takes the larger
    // of each.
    calc.Stack().push_front(MakeWave({std::vector<double>(480, 0.25), std::vector<double>(480, -0.25)}, 48000, 32));
    calc.Stack().push_front(MakeWave({std::vector<double>(100, 0.5)}, 44100, 16));
    ASSERT_TRUE(calc.Execute({"Add"}));
    ASSERT_EQ(calc.Stack().size(), 1u);
    const CWaveFileEx& sum = calc.Stack().front();
    EXPECT_EQ(sum.format.nChannels, 2);
    EXPECT_EQ(sum.format.nSamplesPerSec, 48000u);
    EXPECT_EQ(sum.format.wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(sum.format.wBitsPerSample, 32);
    EXPECT_EQ(sum.GetLength(), 480u);
    // The mono top was copied to both channels, resampled (108 samples
    // below its last) and padded with zeros.
    EXPECT_DOUBLE_EQ(sum.channels[0][0], 0.75);
    EXPECT_DOUBLE_EQ(sum.channels[1][0], 0.25);
    // The last of the 100 samples lies at 99 * 48000 / 44100 = 107.76 at the new rate, so index
    // 107 is the last one filled. From 108 on the second operand's 0.25 stands alone.
    EXPECT_DOUBLE_EQ(sum.channels[0][107], 0.75);
    EXPECT_DOUBLE_EQ(sum.channels[0][108], 0.25);
    EXPECT_DOUBLE_EQ(sum.channels[1][479], -0.25);
}

TEST(Harmonise, OptionsDecideOrRefuse)
{
    struct Case {
        const char* what;
        int expand, stereo, interpolate, accuracy;
        std::vector<std::vector<double>> top, second;
        unsigned topRate, secondRate, topBits, secondBits;
        const char* command;
        bool ok;
        std::size_t length; // of the result when ok
        std::size_t channels;
    };
    const std::vector<double> three = {0.1, 0.2, 0.3}, five = {0.1, 0.2, 0.3, 0.4, 0.5};
    // As a rule 0 raises, 1 lowers and 2 refuses, for length (-e), channels (-s), rate (-i) and
    // bits (-a). With -i1, five samples at 16000 become (5 - 1) / 2 + 1 = 3 at 8000, as long as
    // the top. CombineCh wants mono operands, so stereo ones fail unless -s1 drops a channel from
    // each. Concatenate ignores -e, since lengths need not agree: 3 + 5 = 8.
    const Case cases[] = {
        {"-e0 pads", 0, 0, 0, 0, {three}, {five}, 8000, 8000, 16, 16, "Add", true, 5, 1},
        {"-e1 cuts", 1, 0, 0, 0, {three}, {five}, 8000, 8000, 16, 16, "Add", true, 3, 1},
        {"-e2 refuses", 2, 0, 0, 0, {three}, {five}, 8000, 8000, 16, 16, "Add", false, 0, 0},
        {"-s2 refuses", 0, 2, 0, 0, {three}, {three, three}, 8000, 8000, 16, 16, "Multiply", false, 0, 0},
        {"-s1 drops", 0, 1, 0, 0, {three}, {three, three}, 8000, 8000, 16, 16, "Multiply", true, 3, 1},
        {"-i2 refuses", 0, 0, 2, 0, {three}, {three}, 8000, 16000, 16, 16, "Add", false, 0, 0},
        {"-i1 lowers", 0, 0, 1, 0, {three}, {five}, 8000, 16000, 16, 16, "Add", true, 3, 1},
        {"-a2 refuses", 0, 0, 0, 2, {three}, {three}, 8000, 8000, 16, 8, "Add", false, 0, 0},
        {"CombineCh stereo", 0, 0, 0, 0, {three, three}, {three, three}, 8000, 8000, 16, 16, "CombineCh", false, 0, 0},
        {"CombineCh -s1", 0, 1, 0, 0, {three, three}, {three, three}, 8000, 8000, 16, 16, "CombineCh", true, 3, 2},
        {"CombineCh pads", 0, 0, 0, 0, {three}, {five}, 8000, 8000, 16, 16, "CombineCh", true, 5, 2},
        {"CombineCh -e2", 2, 0, 0, 0, {three}, {five}, 8000, 8000, 16, 16, "CombineCh", false, 0, 0},
        {"Concatenate lengths", 2, 0, 0, 0, {three}, {five}, 8000, 8000, 16, 16, "Concatenate", true, 8, 1},
        {"Concatenate -s2", 0, 2, 0, 0, {three}, {five, five}, 8000, 8000, 16, 16, "Concatenate", false, 0, 0},
    };
    for (const Case& c : cases) {
        CWaveFileCalculator calc;
        calc.expand = c.expand;
        calc.stereo = c.stereo;
        calc.interpolate = c.interpolate;
        calc.accuracy = c.accuracy;
        CWaveFileEx top, second;
        top.format = DSP::MakeWaveFormat(c.top.size(), c.topRate, c.topBits);
        second.format = DSP::MakeWaveFormat(c.second.size(), c.secondRate, c.secondBits);
        for (const auto& ch : c.top)
            top.channels.emplace_back(ch.data(), ch.data() + ch.size());
        for (const auto& ch : c.second)
            second.channels.emplace_back(ch.data(), ch.data() + ch.size());
        // This one-sample wave lies beneath the operands as a marker. After a success it is the
        // second entry; after a refusal it must be the only one left, unchanged.
        calc.Stack().push_front(MakeWave({{9.0}}));
        calc.Stack().push_front(second);
        calc.Stack().push_front(top);
        EXPECT_EQ(calc.Execute({c.command}), c.ok) << c.what;
        if (c.ok) {
            ASSERT_EQ(calc.Stack().size(), 2u) << c.what;
            EXPECT_EQ(calc.Stack().front().GetLength(), c.length) << c.what;
            EXPECT_EQ(calc.Stack().front().channels.size(), c.channels) << c.what;
            // The channel count in the format and the number of channel vectors are stored
            // separately, so both are checked.
            EXPECT_EQ(calc.Stack().front().format.nChannels, c.channels) << c.what;
        } else {
            ASSERT_EQ(calc.Stack().size(), 1u) << c.what << ": both operands are gone";
            EXPECT_EQ(Samples(calc.Stack().front()), std::vector<double>{9.0});
        }
    }
}

TEST(Commands, CombineAndConcatenateOrder)
{
    CWaveFileCalculator calc;
    calc.Stack().push_front(MakeWave({{0.2, 0.2}}));
    calc.Stack().push_front(MakeWave({{0.1, 0.1}}));
    ASSERT_TRUE(calc.Execute({"Duplicate"}));
    ASSERT_TRUE(calc.Execute({"MoveToTop", "2"}));
    ASSERT_TRUE(calc.Execute({"Duplicate"}));
    ASSERT_TRUE(calc.Execute({"MoveToTop", "2"}));
    // Stack now: 0.1, 0.2, 0.2, 0.1
    ASSERT_TRUE(calc.Execute({"CombineCh"}));
    // The top operand becomes channel 0 and the second one channel 1.
    EXPECT_EQ(Samples(calc.Stack().front(), 0), (std::vector<double>{0.1, 0.1}));
    EXPECT_EQ(Samples(calc.Stack().front(), 1), (std::vector<double>{0.2, 0.2}));
    ASSERT_TRUE(calc.Execute({"Pop"}));
    // CombineCh took the upper two waves and Pop removed their result, leaving 0.2 above 0.1. The
    // top one comes first in the joined wave.
    ASSERT_TRUE(calc.Execute({"Concatenate"}));
    EXPECT_EQ(Samples(calc.Stack().front()), (std::vector<double>{0.2, 0.2, 0.1, 0.1}));
}

TEST(Commands, ChannelSelection)
{
    struct Case {
        int stereo;
        std::size_t channelsIn;
        const char* command;
        bool ok;
        std::vector<double> firstChannel;
    };
    // A mono wave passes GetCh 2 and SwapCh under -s0 but not under -s1, and GetCh 1 fails on it
    // even under -s0. On two channels -1 selects the second one. SwapCh under -s2 refuses mono but
    // still swaps a real stereo wave.
    const Case cases[] = {
        {0, 1, "GetCh 1", false, {}},    {0, 1, "GetCh 2", true, {1, 2}},  {1, 1, "GetCh 2", false, {}},
        {0, 1, "GetCh 0", true, {1, 2}}, {0, 2, "GetCh -1", true, {3, 4}}, {0, 2, "GetCh 2", false, {}},
        {0, 1, "SwapCh", true, {1, 2}},  {1, 1, "SwapCh", false, {}},      {2, 1, "SwapCh", false, {}},
        {2, 2, "SwapCh", true, {3, 4}},
    };
    for (const Case& c : cases) {
        CWaveFileCalculator calc;
        calc.stereo = c.stereo;
        calc.Stack().push_front(c.channelsIn == 1 ? MakeWave({{1, 2}}) : MakeWave({{1, 2}, {3, 4}}));
        EXPECT_EQ(calc.Execute(CWaveFileCalculator::SplitCommandString(c.command)), c.ok)
            << c.command << " -s" << c.stereo;
        // A refused channel command leaves its operand in place, unlike the refused two-operand
        // commands, which consume theirs.
        ASSERT_EQ(calc.Stack().size(), 1u) << "nothing is removed";
        if (c.ok) {
            EXPECT_EQ(Samples(calc.Stack().front()), c.firstChannel) << c.command;
        }
    }
}

TEST(Commands, RateAndLengthChanges)
{
    struct Case {
        const char* command;
        bool ok;
        std::size_t length;    // when ok
        unsigned rate;         // when ok
        std::size_t stackSize; // after the command
    };
    // Resampling keeps the first sample and spaces the rest anew, so 1000 samples give floor(999 *
    // ratio) + 1: 1999 for 2 to 1, 500 for 1 to 2, 1499 for 3 to 2. Equal arguments change
    // nothing, even 0 0. SetSamplesPerSec changes the rate but keeps the samples;
    // ModifySamplesPerSec resamples as well. Truncate 10 20 leaves 1000 - 30 = 970. The refused
    // commands here have already removed the wave, hence the stack size 0.
    const Case cases[] = {
        {"ScaleRate 2 1", true, 1999, 44100, 1},
        {"ScaleRate 1 2", true, 500, 44100, 1},
        {"ScaleRate 3 2", true, 1499, 44100, 1},
        {"ScaleRate 5 5", true, 1000, 44100, 1},
        {"ScaleRate 0 0", true, 1000, 44100, 1},
        {"ScaleRate 0 1", false, 0, 0, 0},
        {"ScaleRate -1 1", false, 0, 0, 0},
        {"ScaleRate 9223372036854775807 1", false, 0, 0, 0},
        {"SetSamplesPerSec 22050", true, 1000, 22050, 1},
        {"SetSamplesPerSec 0", false, 0, 0, 0},
        {"SetSamplesPerSec -1", false, 0, 0, 0},
        {"ModifySamplesPerSec 88200", true, 1999, 88200, 1},
        {"ModifySamplesPerSec 0", false, 0, 0, 0},
        {"ModifySamplesPerSec -44100", false, 0, 0, 0},
        {"Truncate 10 20", true, 970, 44100, 1},
        {"Truncate -1 0", true, 0, 44100, 1},
    };
    for (const Case& c : cases) {
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeWave({std::vector<double>(1000, 0.1), std::vector<double>(1000, 0.2)}));
        EXPECT_EQ(calc.Execute(CWaveFileCalculator::SplitCommandString(c.command)), c.ok) << c.command;
        ASSERT_EQ(calc.Stack().size(), c.stackSize) << c.command;
        if (c.ok) {
            const CWaveFileEx& w = calc.Stack().front();
            EXPECT_EQ(w.GetLength(), c.length) << c.command;
            // The second channel is measured too, so a change that reached just the first one
            // would show.
            EXPECT_EQ(w.channels[1].size(), c.length) << c.command;
            EXPECT_EQ(w.format.nSamplesPerSec, c.rate) << c.command;
            EXPECT_TRUE(DSP::IsSupportedWaveFormat(w.format)) << c.command;
        }
    }
    CWaveFileCalculator empty;
    for (const char* c : {"ScaleRate 2 1", "SetSamplesPerSec 8000", "ModifySamplesPerSec 8000", "Truncate 1 1"})
        EXPECT_FALSE(empty.Execute(CWaveFileCalculator::SplitCommandString(c))) << c;
}

TEST(Commands, GeneratorsPushOrFailCleanly)
{
    struct Case {
        const char* command;
        bool ok;
        std::size_t length;
    };
    // GeneratePulse accepts 2 as its first argument but refuses 5 with otherwise like values.
    // 4294967296 is 2 to the 32nd and would become 0 if cut to 32 bits; it has to be refused as
    // well. A length or rate of zero or less and 24 bits are refused too, and for the noise 1e300
    // fails just as inf does.
    const Case cases[] = {
        {"Generate 1000 44100 44100 16", true, 44100},
        {"GenerateLinear 100 50 10 8000 8", true, 10},
        {"GenerateExponential 100 2 10 8000 64", true, 10},
        {"GeneratePulse 2 100 1 0 10 8000 32", true, 10},
        {"GenerateImpulse 0.001 100 1 0 10 8000 16", true, 10},
        {"GenerateWhiteNoise 0.1 10 8000 16", true, 10},
        {"GeneratePulse 5 100 1 0 10 8000 16", false, 0},
        {"GeneratePulse 4294967296 100 1 0 10 8000 16", false, 0},
        {"Generate 1000 0 44100 16", false, 0},
        {"Generate 1000 -1 44100 16", false, 0},
        {"Generate 1000 10 44100 24", false, 0},
        {"Generate 1000 10 0 16", false, 0},
        {"Generate 1000 10 -8000 16", false, 0},
        {"GenerateWhiteNoise 1e300 10 8000 16", false, 0},
        {"GenerateWhiteNoise inf 10 8000 16", false, 0},
    };
    for (const Case& c : cases) {
        CWaveFileCalculator calc;
        calc.Stack().push_front(MakeWave({{0.5}}));
        EXPECT_EQ(calc.Execute(CWaveFileCalculator::SplitCommandString(c.command)), c.ok) << c.command;
        // A generator takes nothing from the stack: it adds one wave on success and none on
        // failure, so the 0.5 wave is on top again after a refusal.
        ASSERT_EQ(calc.Stack().size(), c.ok ? 2u : 1u) << c.command;
        if (c.ok) {
            EXPECT_EQ(calc.Stack().front().GetLength(), c.length) << c.command;
            EXPECT_EQ(calc.Stack().front().format.nChannels, 1) << c.command;
        } else {
            EXPECT_EQ(Samples(calc.Stack().front()), std::vector<double>{0.5}) << c.command;
        }
    }
}
