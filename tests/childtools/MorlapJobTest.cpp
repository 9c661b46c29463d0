// The Morlap job: argument order and counts, names with and without the
// progress channel, the cached command line and the refusals.
#include "ChildTools/MorlapJob.h"

#include "common/GenericUtility/Utf8.h"
#include "common/Utils/ProgressChannel.h"
#include "platform/core/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Upper-case hex without leading zeros, built apart from the job's own code so that the tests
// check its format: 6700 gives 1A2C.
std::string Pid()
{
    char text[32];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(::getpid()));
    return text;
}

// Gives the job its folders but does not call Begin, so a test can take the channel's name first.
// That name depends on the pid alone, so every job in this process wants the same one.
struct JobFixture : ::testing::Test {
    void SetUp() override
    {
        job.toolFolder = "/opt/korvex/";
        job.workFolder = "/tmp/$Korvex$" + Pid() + "/";
    }
    // Occupies the channel's name so that the job cannot create it.
    void BlockChannel()
    {
        // A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_TRUE(Utils::ProgressChannel::Create(
            squatter, GenericUtility::Utf8ToWide(CMorlapJob::GetProgressMemoryName()).c_str()));
    }
    CMorlapJob job;
    // While it holds the channel's name, the job has to do without progress; closing it frees the
    // name.
    Utils::CSharedMemory squatter;
};

TEST(MorlapJobNames, PerProcessNamesUseUpperCaseHexPid)
{
    const std::string base = "$Korvex$" + Pid();
    EXPECT_EQ(CMorlapJob::GetProgressMemoryName(), base);
    EXPECT_EQ(CMorlapJob::GetInputName(3), base + "_i3.wav");
    // The index is formatted as 32 bits.
    EXPECT_EQ(CMorlapJob::GetInputName(0x100000007ull), base + "_i7.wav");
}

// One row of the argument test. The expected count covers the caller's options plus -Progress and
// -Verbose where present, but not the tool path: the first row has 2 + 1 + 1 = 4.
struct OrderCase {
    const char* name;
    bool verbose;
    bool channel;
    std::vector<std::string> options;
    std::size_t expectedOptionCount;
};

TEST_F(JobFixture, ArgumentOrderAndOptionCount)
{
    const std::string progress = "-Progress" + CMorlapJob::GetProgressMemoryName();
    const OrderCase cases[] = {
        {"channel, verbose, options", true, true, {"-A", "-B"}, 4},
        {"channel only", false, true, {}, 1},
        {"no channel, verbose", true, false, {"-A"}, 2},
        {"nothing", false, false, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CMorlapJob local;
        local.toolFolder = "/opt/korvex/";
        Utils::CSharedMemory blocker;
        if (!c.channel) {
            // Must come before Begin, which is where the job tries to create the channel.
            ASSERT_TRUE(Utils::ProgressChannel::Create(
                blocker, GenericUtility::Utf8ToWide(CMorlapJob::GetProgressMemoryName()).c_str()));
        }
        local.verbose = c.verbose;
        local.Begin(c.options);
        local.AddInput(2);
        local.AddCommand("Add");
        local.AddOutput(1, false);

        // The list is built in the order the job must keep: tool, caller's options, -Progress,
        // -Verbose, then the commands. Its entries are pieces of command-line text, so their
        // quotes are part of them.
        std::vector<std::string> expected{"\"/opt/korvex/Morlap\""};
        expected.insert(expected.end(), c.options.begin(), c.options.end());
        if (c.channel)
            expected.push_back(progress);
        if (c.verbose)
            expected.push_back("-Verbose");
        // The command and its name form one argument, so the outer quotes hold them together and
        // the inner ones are escaped.
        expected.push_back("\"Deserialize \\\"" + CMorlapJob::GetInputName(2) + "\\\"\"");
        expected.push_back("Add");
        // With a channel the result goes out through memory and the word is Serialize; without one
        // it is written to a file with Write.
        expected.push_back(c.channel ? "\"Serialize \\\"" + local.GetFirstOutputName() + "\\\"\""
                                     : "\"Write \\\"" + local.GetFirstOutputName() + "\\\"\"");
        EXPECT_EQ(local.arguments, expected);
        EXPECT_EQ(local.optionCount, c.expectedOptionCount);
        // The first command follows the options.
        EXPECT_EQ(local.arguments[local.optionCount + 1].rfind("\"Deserialize", 0), 0u);
        // Deserialize, Add and the output command; neither the options nor the tool path count.
        EXPECT_EQ(local.GetCommandCount(), 3u);
        EXPECT_EQ(local.IsProgressMemoryOpen(), c.channel);
        EXPECT_EQ(local.inputs, std::vector<std::uint64_t>{2});
    }
}

TEST_F(JobFixture, OutputsAreMemoryNamesWithChannelAndWorkFilesWithout)
{
    struct Case {
        bool channel;
        bool raw;
        const char* word;
    };
    for (const Case& c : {Case{true, false, "Serialize"}, Case{true, true, "SerializeRaw"}, Case{false, false, "Write"},
                          Case{false, true, "WriteRaw"}}) {
        SCOPED_TRACE(c.word);
        CMorlapJob local;
        // The tool folder stays unset because just the output name and its command are looked at
        // here.
        local.workFolder = job.workFolder;
        Utils::CSharedMemory blocker;
        if (!c.channel) {
            ASSERT_TRUE(Utils::ProgressChannel::Create(
                blocker, GenericUtility::Utf8ToWide(CMorlapJob::GetProgressMemoryName()).c_str()));
        }
        local.Begin({});
        local.AddOutput(2, c.raw);
        const std::string bare = CMorlapJob::GetProgressMemoryName() + "_o2.wav";
        // A memory name stands alone, while a file needs the work folder in front of it.
        const std::string name = c.channel ? bare : job.workFolder + bare;
        EXPECT_EQ(local.GetSecondOutputName(), name);
        EXPECT_EQ(local.arguments.back(), "\"" + std::string(c.word) + " \\\"" + name + "\\\"\"");
        // Morlap sees the command as one argument with the name in quotes.
        const auto argv = platform::SplitCommandLine("Morlap " + local.arguments.back());
        // Two parts, the program and a single command: the space between the word and the name
        // must not split it.
        ASSERT_EQ(argv.size(), 2u);
        EXPECT_EQ(argv[1], std::string(c.word) + " \"" + name + "\"");
    }
}

TEST_F(JobFixture, SecondBeginReusesTheChannelAndClearsItsFirstByte)
{
    job.Begin({});
    ASSERT_TRUE(job.IsProgressMemoryOpen());
    unsigned char* data = job.progressMemory.GetData();
    // A mark left in the channel, as if from an earlier run, which the next Begin must wipe.
    data[0] = '7';
    job.Begin({"-X"});
    // The same address shows that the mapping was kept and not created anew.
    EXPECT_EQ(job.progressMemory.GetData(), data);
    EXPECT_EQ(data[0], 0);
    EXPECT_EQ(job.arguments, (std::vector<std::string>{"\"/opt/korvex/Morlap\"", "-X",
                                                       "-Progress" + CMorlapJob::GetProgressMemoryName()}));
}

TEST_F(JobFixture, FailedChannelIsRetriedByTheNextBegin)
{
    BlockChannel();
    job.Begin({});
    EXPECT_FALSE(job.IsProgressMemoryOpen());
    // Without a channel there is no -Progress, so an empty option list counts 0; after the retry
    // below it counts 1.
    EXPECT_EQ(job.optionCount, 0u);
    squatter.Close();
    job.Begin({});
    EXPECT_TRUE(job.IsProgressMemoryOpen());
    EXPECT_EQ(job.optionCount, 1u);
}

TEST_F(JobFixture, CommandLineIsCachedUntilReset)
{
    job.Begin({"-A"});
    job.AddCommand("Add");
    const std::string first = job.GetCommandLine();
    EXPECT_EQ(first, "\"/opt/korvex/Morlap\" -A -Progress" + CMorlapJob::GetProgressMemoryName() + " Add");
    job.AddCommand("Pop");
    // The text was fixed by the first call, so Pop is in the arguments but not in the line.
    // Commands have to be added before the line is first asked for.
    EXPECT_EQ(job.GetCommandLine(), first);
    // Begin starts a new list and drops the stored line, so the next call builds it again.
    job.Begin({});
    job.AddCommand("Pop");
    EXPECT_EQ(job.GetCommandLine(), "\"/opt/korvex/Morlap\" -Progress" + CMorlapJob::GetProgressMemoryName() + " Pop");
    job.Reset();
    EXPECT_EQ(job.GetCommandLine(), "");
}

TEST_F(JobFixture, ResetDropsFilterAndListButKeepsChannel)
{
    job.Begin({"-A"});
    job.AddInput(1);
    // Set by hand to show that Reset releases it along with the lists.
    job.equalizerFilter = std::make_unique<DSP::CFrequencyFilter>(48000, 0.5, true);
    job.Reset();
    EXPECT_TRUE(job.arguments.empty());
    EXPECT_TRUE(job.inputs.empty());
    EXPECT_EQ(job.optionCount, 0u);
    EXPECT_EQ(job.equalizerFilter, nullptr);
    // The channel outlives Reset, so a later Begin can use it again.
    EXPECT_TRUE(job.IsProgressMemoryOpen());
}

TEST_F(JobFixture, Refusals)
{
    job.Begin({}); // tool path and -Progress
    // 2 + 253 = 255 arguments, the most that Check accepts; one more makes 256 and is refused.
    for (int i = 0; i < 253; ++i)
        job.AddCommand("Pop");
    EXPECT_EQ(job.arguments.size(), 255u);
    EXPECT_EQ(job.Check(), CMorlapJob::Refusal::None);
    job.AddCommand("Pop");
    EXPECT_EQ(job.Check(), CMorlapJob::Refusal::TooManyArguments);

    // Shortens the list again, so that the refusal below can come from the folder alone.
    job.Begin({});
    // Names are put in quotes on the command line, and a quote inside the folder would end them
    // early. Check looks at the folder as it is now, even when it was changed after Begin.
    job.workFolder = "/tmp/a\"b/";
    EXPECT_EQ(job.Check(), CMorlapJob::Refusal::QuoteInFolder);
}

} // namespace
