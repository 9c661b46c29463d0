// A copy of the settings record normalised section by section, as the
// option sheet does after every change in a page. Goal: < 50 µs with 50
// capture devices listed, and no device enumeration per call when the
// system lists none.
#include "Settings/SystemProfile.h"
#include "common/Sound/DeviceList.h"

#include <benchmark/benchmark.h>

namespace {

GUID DeviceGuid(std::uint32_t n)
{
    GUID g = GUID_NULL;
    g.Data1 = 0x1000 + n;
    g.Data4[7] = static_cast<unsigned char>(n);
    return g;
}

CSystemProfile NormalizedCopy(const CSystemProfile& current)
{
    CSystemProfile p = current;
    p.System.Normalize();
    p.Capture.Normalize();
    p.Record.Normalize();
    p.Play.Validate();
    p.LevelMeter.Normalize();
    p.Analysis.Normalize();
    p.TimeGraph.Normalize();
    p.FrequencyGraph.Normalize();
    p.Sonograph.Normalize();
    return p;
}

void BM_NormalizeWith50Devices(benchmark::State& state)
{
    auto& devices = Sound::GetCaptureDevices();
    devices.clear();
    devices.push_back({GUID_NULL, L"Default capture device", L""});
    for (std::uint32_t i = 1; i < 50; ++i)
        devices.push_back({DeviceGuid(i), L"Device " + std::to_wstring(i), L"dev" + std::to_wstring(i)});
    CSystemProfile current;
    current.Capture.CaptureDevice = DeviceGuid(49); // the last one: the whole list is searched
    for (auto _ : state) {
        CSystemProfile p = NormalizedCopy(current);
        benchmark::DoNotOptimize(p);
    }
    if (!(NormalizedCopy(current).Capture.CaptureDevice == DeviceGuid(49)))
        state.SkipWithError("the listed device was dropped");
}
BENCHMARK(BM_NormalizeWith50Devices)->Unit(benchmark::kMicrosecond);

// No devices: the list is asked again at most once a second, not per call.
void BM_NormalizeWithNoDevices(benchmark::State& state)
{
    Sound::GetCaptureDevices().clear();
    CSystemProfile current;
    current.Capture.CaptureDevice = DeviceGuid(7);
    for (auto _ : state) {
        CSystemProfile p = NormalizedCopy(current);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_NormalizeWithNoDevices)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
