// The display-rate control: the period formula and the CPU monitor's weight
// adaptation, driven by a scripted load and a fake timer host.
#include "LiveFakes.h"
#include "MainWindow/LiveSound/CpuMonitor.h"
#include "MainWindow/LiveSound/DisplayControl.h"
#include "Settings/SystemProfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Dialog::CpuMonitor;
using Dialog::DisplayControl;
using Dialog::ILoadSource;

namespace {

class ScriptedLoad : public ILoadSource {
public:
    explicit ScriptedLoad(std::vector<int>* loads) : loads(loads) {}
    bool Open() override { return true; }
    int GetLoad() override
    {
        if (loads->empty())
            return -1;
        const int l = loads->front();
        loads->erase(loads->begin());
        return l;
    }

private:
    std::vector<int>* loads;
};

// A control whose tick timer is a window timer with id 1.
class TestControl : public DisplayControl {
public:
    void StartTimer() override { Timers().SetTimer(1, GetTimerPeriod()); }
    void StopTimer() override { Timers().KillTimer(1); }
    void Start()
    {
        StartTimers();
        SetRunning(true);
    }
};

struct Fixture : ::testing::Test {
    Fixture()
    {
        control.SetTimerHost(&timers);
        control.Initialize(true, 3);
        control.GetMonitor().SetSource(std::make_unique<ScriptedLoad>(&loads));
    }
    LiveTest::FakeTimers timers;
    std::vector<int> loads;
    TestControl control;
};

TEST(DisplayPeriod, FollowsTheFormula)
{
    struct Case {
        UINT interval;
        double weight;
        UINT period;
    };
    for (const Case& c : std::vector<Case>{{100, 1.05, 105},
                                           {100, 0, 0},
                                           {46, 1.1, 51},
                                           {46, 1.3, 60},
                                           {10, 1, 10},
                                           {10, 0.5, 10},
                                           {1, 1, 16},
                                           {16, 0, 16},
                                           {17, 0, 0},
                                           {5, 1, 15},
                                           {5, 4, 20},
                                           {1000, 100, 100000}})
        EXPECT_EQ(DisplayControl::ComputePeriod(c.interval, c.weight), c.period) << c.interval << " x " << c.weight;
}

TEST_F(Fixture, WindowTimerNeverRunsBelowTenMilliseconds)
{
    control.SetInterval(100);
    control.SetWeight(0);
    control.Start();
    EXPECT_EQ(control.GetPeriod(), 0u);
    EXPECT_EQ(timers.timers.at(1), 10u);
    EXPECT_EQ(timers.timers.at(3), 3000u);
}

TEST_F(Fixture, LoadSequenceSetsThePeriods)
{
    control.SetInterval(46);
    control.SetWeight(1);
    control.Start();
    loads = {-1, 96, 96, 70, 70, 70};
    std::vector<UINT> periods, timerPeriods;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(control.OnCpuMonitorTimer(3));
        periods.push_back(control.GetPeriod());
        timerPeriods.push_back(timers.timers.at(1));
    }
    EXPECT_EQ(periods, (std::vector<UINT>{46, 51, 60, 55, 51, 46}));
    EXPECT_EQ(timerPeriods, periods);
    EXPECT_EQ(control.GetWeight(), 1.0);
}

TEST_F(Fixture, MonitorAnswersOnlyItsOwnTimer)
{
    control.SetInterval(46);
    control.SetWeight(1);
    control.Start();
    loads = {99, 99};
    for (UINT_PTR tick : {UINT_PTR{1}, UINT_PTR{2}, UINT_PTR{4}})
        EXPECT_FALSE(control.OnCpuMonitorTimer(tick));
    EXPECT_EQ(loads.size(), 2u);
    EXPECT_EQ(control.GetWeight(), 1.0);
}

TEST(CpuMonitorSteps, WeightStepsAndCounts)
{
    struct Step {
        int load;
        double weightBefore;
        double weightAfter;
        Dialog::LoadState state;
        unsigned count;
    };
    using S = Dialog::LoadState;
    struct Run {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Run> runs = {
        {"first sample has no load", {{-1, 2, 2, S::Normal, 0}}},
        {"overload twice: +0.1 then +0.2", {{96, 1, 1.1, S::Overload, 0}, {100, 1.1, 1.3, S::Overload, 0}}},
        {"raised to 4, not beyond", {{96, 3.95, 4, S::Overload, 0}, {96, 4, 4, S::Overload, 0}}},
        {"95 and 75 are normal and reset the count",
         {{70, 2, 1.9, S::Underload, 1}, {95, 1.9, 1.9, S::Normal, 0}, {75, 1.9, 1.9, S::Normal, 0}}},
        {"never below 1", {{10, 1.05, 1, S::Underload, 1}, {10, 1, 1, S::Underload, 2}}},
    };
    CSystemProfile::GetCurrent() = CSystemProfile();
    for (const Run& run : runs) {
        CpuMonitor monitor;
        monitor.SetSource(nullptr);
        double weight = run.steps.front().weightBefore;
        for (const Step& s : run.steps) {
            weight = s.weightBefore;
            monitor.Evaluate(s.load, weight, false, false);
            EXPECT_NEAR(weight, s.weightAfter, 1e-9) << run.name << " load " << s.load;
            EXPECT_EQ(monitor.GetState(), s.state) << run.name;
            EXPECT_EQ(monitor.GetUnderloadCount(), s.count) << run.name;
        }
    }
}

TEST(CpuMonitorSteps, RequiredCountGrowsWhenIdleRunsEndInOverload)
{
    CpuMonitor monitor;
    double weight = 2;
    monitor.Evaluate(50, weight, false, false); // count 1 > r 0: lowered
    monitor.Evaluate(99, weight, false, false); // idle run ended by overload
    EXPECT_EQ(monitor.GetRequiredCount(), 1u);
    const double before = weight;
    monitor.Evaluate(50, weight, false, false); // count 1, r 1: not yet
    EXPECT_EQ(weight, before);
    monitor.Evaluate(50, weight, false, false); // count 2 > r 1
    EXPECT_LT(weight, before);
}

} // namespace
