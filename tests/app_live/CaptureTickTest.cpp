// The capture tick against a fake window: what is recorded after a start
// (discard), what is displayed, and when capture must stop.
#include "LiveFakes.h"
#include "MainWindow/LiveSound/CaptureControl.h"
#include "MainWindow/LiveSound/LiveSegments.h"
#include "common/DSP/WaveFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>
#include <vector>

using Dialog::CaptureControl;
using Dialog::DisplayControl;

namespace {

// 8 kHz mono 8-bit: one byte per frame, 8 bytes per millisecond.
const WAVEFORMATEX kFormat = DSP::MakeWaveFormat(1, 8000, 8);

class RecordingSink : public Dialog::ICaptureSink {
public:
    void AppendRecordData(const WAVEFORMATEX&, const unsigned char* bytes, std::size_t size) override
    {
        recorded.emplace_back(bytes, bytes + size);
        // A box of the recording (a failed save) read for a while.
        if (timers)
            timers->HoldBox(boxHeldMs);
    }
    void DisplayRealtimeData(const WAVEFORMATEX&, const unsigned char*, std::size_t size) override
    {
        displayed.push_back(size);
        if (timers)
            timers->now += tickCost;
    }
    void OnCaptureFailed(UINT id) override
    {
        failures.push_back(id);
        if (control)
            control->StartCapture(false);
    }
    std::vector<std::vector<unsigned char>> recorded;
    std::vector<std::size_t> displayed;
    std::vector<UINT> failures;
    LiveTest::FakeTimers* timers = nullptr;
    std::uint64_t tickCost = 0;
    std::uint64_t boxHeldMs = 0;
    CaptureControl* control = nullptr;
};

class CaptureTick : public ::testing::Test {
protected:
    void Open(DWORD exitCode = 0, bool endAtOnce = false)
    {
        runnable = std::make_unique<LiveTest::IdleCapture>(exitCode, endAtOnce);
        control.SetTimerHost(&timers);
        control.Initialize(false, CaptureControl::kMonitorTimerId);
        control.SetFormat(kFormat);
        control.SetUpdateInterval(50);
        control.SetWeight(1);
        control.SetRunnable(runnable.get());
        control.SetSink(&sink);
        sink.timers = &timers;
        sink.control = &control;
        ASSERT_TRUE(control.StartCapture(true));
    }
    void TearDown() override { control.StartCapture(false); }

    // A chunk of n bytes numbered from `from` (mod 256), then a tick.
    void Tick(std::size_t n)
    {
        std::vector<unsigned char> bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<unsigned char>(next++);
        if (n)
            control.GetListener().OnData(bytes.data(), static_cast<DWORD>(n));
        control.OnTick();
    }

    std::unique_ptr<LiveTest::IdleCapture> runnable;
    LiveTest::FakeTimers timers;
    RecordingSink sink;
    CaptureControl control;
    unsigned next = 0;
};

TEST_F(CaptureTick, DiscardTouchesOnlyTheFirstChunkWhileRecording)
{
    struct Case {
        const char* name;
        int discardMs;
        bool recording;
        std::vector<std::size_t> chunks;
        std::vector<std::size_t> recorded;
        std::size_t firstRecordedByte;
    };
    const std::vector<Case> cases = {
        {"first chunk shorter than the discard", 100, true, {400, 400}, {400}, 400},
        {"empty ticks keep the first-chunk flag", 100, true, {0, 0, 1000, 400}, {200, 400}, 800},
        {"no discard", 0, true, {400, 400}, {400, 400}, 0},
        {"not recording: nothing recorded", 100, false, {400, 400}, {}, 0},
    };
    for (const Case& c : cases) {
        sink = RecordingSink{};
        next = 0;
        Open();
        control.SetDiscardTime(c.discardMs);
        control.SetRecording(c.recording);
        for (std::size_t n : c.chunks)
            Tick(n);
        std::vector<std::size_t> sizes;
        for (const auto& r : sink.recorded)
            sizes.push_back(r.size());
        EXPECT_EQ(sizes, c.recorded) << c.name;
        if (!sink.recorded.empty()) {
            EXPECT_EQ(sink.recorded.front().front(), static_cast<unsigned char>(c.firstRecordedByte % 256)) << c.name;
        }
        std::size_t nonEmpty = 0;
        for (std::size_t n : c.chunks)
            nonEmpty += n > 0;
        EXPECT_EQ(sink.displayed.size(), nonEmpty) << c.name << ": every chunk is displayed whole";
        EXPECT_FALSE(control.IsFirstChunk()) << c.name;
        control.StartCapture(false);
    }
}

TEST_F(CaptureTick, EmptyTickKeepsTheFirstChunkFlag)
{
    Open();
    Tick(0);
    EXPECT_TRUE(control.IsFirstChunk());
    EXPECT_TRUE(sink.displayed.empty());
}

TEST_F(CaptureTick, OnlyTheTicksOwnWorkCountsAgainstTheLimit)
{
    struct Case {
        const char* name;
        std::uint64_t workMs;
        std::uint64_t boxHeldMs;
        bool tooSlow;
    };
    const Case cases[] = {
        {"1500 ms of work is in time", 1500, 0, false},    {"1501 ms of work is too slow", 1501, 0, true},
        {"a box read for 2 s is no work", 0, 2000, false}, {"work in time beside a box held long", 1500, 60000, false},
        {"work too slow beside a box", 1501, 2000, true},
    };
    for (const Case& c : cases) {
        sink = RecordingSink{};
        Open();
        control.SetRecording(true);
        sink.tickCost = c.workMs;
        sink.boxHeldMs = c.boxHeldMs;
        Tick(100);
        EXPECT_EQ(sink.failures, c.tooSlow ? std::vector<UINT>{CaptureControl::kTooSlow} : std::vector<UINT>{})
            << c.name;
        EXPECT_EQ(control.IsCapturing(), !c.tooSlow) << c.name;
        control.StartCapture(false);
    }
}

// Scripts on a machine busier than a person's may move the limit; a value
// that is no plain number of milliseconds leaves it where it was.
TEST(TickLimit, TheVariableMovesTheLimitOnlyByAPlainNumber)
{
    const struct {
        const char* text;
        std::uint64_t limit;
    } cases[] = {
        {"", DisplayControl::kTickLimitMs},
        {"4000", 4000},
        {"0", std::numeric_limits<std::uint64_t>::max()},
        {"-1", DisplayControl::kTickLimitMs},
        {"1.5", DisplayControl::kTickLimitMs},
        {"20s", DisplayControl::kTickLimitMs},
        {"9999999999", DisplayControl::kTickLimitMs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayControl::TickLimitFrom(c.text), c.limit) << '"' << c.text << '"';
}

TEST_F(CaptureTick, FailedThreadStopsCapture)
{
    Open(7, true);
    control.GetListener().OnData(reinterpret_cast<const unsigned char*>("abcd"), 4);
    for (int i = 0; i < 2000 && sink.failures.empty(); ++i) {
        control.OnTick();
        if (sink.failures.empty()) {
            // Nothing failed yet: the chunk was displayed; keep feeding.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_EQ(sink.failures, std::vector<UINT>{CaptureControl::kCaptureFailed});
    EXPECT_FALSE(control.IsCapturing());
    EXPECT_FALSE(timers.timers.count(CaptureControl::kTimerId));
}

TEST_F(CaptureTick, ThreadEndingWithZeroGoesOnTicking)
{
    Open(0, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Tick(10);
    EXPECT_TRUE(sink.failures.empty());
    EXPECT_EQ(sink.displayed, std::vector<std::size_t>{10});
}

TEST_F(CaptureTick, CaptureBufferCoversTwoSecondsAndTimerFollowsTheInterval)
{
    Open();
    for (UINT ms : {1u, 7u, 46u, 125u, 999u, 1000u}) {
        control.SetUpdateInterval(ms);
        const int period = control.GetRunner().GetPeriod(), count = control.GetRunner().GetCount();
        EXPECT_GE(period * count, 2000) << ms;
        EXPECT_LT(period * count, 2000 + period) << ms;
        EXPECT_EQ(timers.timers.at(CaptureControl::kTimerId), std::max<UINT>(control.GetPeriod(), 10)) << ms;
    }
}

TEST(LiveSegments, HistoryBytesNeverWraps)
{
    const WAVEFORMATEX stereo = DSP::MakeWaveFormat(2, 44100, 16);
    EXPECT_EQ(Dialog::HistoryBytes(stereo, 92.88, 46),
              DSP::SecondsToBytes(stereo, 0.09288) - DSP::SecondsToBytes(stereo, 0.046));
    EXPECT_EQ(Dialog::HistoryBytes(stereo, 46, 46), 0u);
    EXPECT_EQ(Dialog::HistoryBytes(stereo, 20, 46), 0u);
}

TEST(LiveSegments, NewestBytesAreCutFromTheEndAcrossSegments)
{
    const unsigned char a[] = {1, 2, 3}, b[] = {4, 5}, c[] = {6, 7, 8, 9};
    const std::vector<Dialog::ByteSegment> segments = {{a, 3}, {b, 2}, {c, 4}};
    struct Case {
        std::size_t bytes;
        std::vector<std::vector<unsigned char>> expected;
    };
    for (const Case& k : std::vector<Case>{{0, {}},
                                           {3, {{7, 8, 9}}},
                                           {4, {{6, 7, 8, 9}}},
                                           {5, {{5}, {6, 7, 8, 9}}},
                                           {8, {{2, 3}, {4, 5}, {6, 7, 8, 9}}},
                                           {20, {{1, 2, 3}, {4, 5}, {6, 7, 8, 9}}}}) {
        std::vector<std::vector<unsigned char>> got;
        for (const Dialog::ByteSegment& s : Dialog::CutNewest(segments, k.bytes))
            got.emplace_back(s.data, s.data + s.size);
        EXPECT_EQ(got, k.expected) << k.bytes;
    }
}

TEST(PreTrigger, KeepsAtMostPreBytesBeforeTheTrigger)
{
    // Chunks of 10 bytes valued by their position in the stream.
    const auto chunk = [](int first) {
        std::vector<unsigned char> c(10);
        for (int i = 0; i < 10; ++i)
            c[static_cast<std::size_t>(i)] = static_cast<unsigned char>(first + i);
        return c;
    };
    struct Case {
        const char* name;
        std::size_t pre;
        std::vector<std::size_t> triggers; // per chunk; 10 = none
        std::vector<unsigned char> expected;
    };
    const std::vector<Case> cases = {
        {"pre within the triggering chunk", 3, {10, 6}, {13, 14, 15, 16, 17, 18, 19}},
        {"pre reaching into earlier chunks",
         12,
         {10, 10, 4},
         {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
        {"fewer bytes than pre since the wait began", 50, {10, 2}, {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                                    10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"trigger on the first frame, no pre", 0, {0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        Dialog::PreTriggerBuffer buffer;
        std::vector<unsigned char> out;
        bool found = false;
        for (std::size_t i = 0; i < c.triggers.size(); ++i) {
            const std::vector<unsigned char> bytes = chunk(static_cast<int>(i * 10));
            found = buffer.Feed(bytes.data(), bytes.size(), c.pre, c.triggers[i], out);
            EXPECT_EQ(found, i + 1 == c.triggers.size()) << c.name << " chunk " << i;
            if (!found) {
                EXPECT_LE(buffer.GetSize(), std::max<std::size_t>(c.pre, 0) + 10) << c.name;
            }
        }
        EXPECT_EQ(out, c.expected) << c.name;
        EXPECT_EQ(buffer.GetSize(), 0u) << c.name;
    }
}

} // namespace
