// The sections of live sound and its analysis: Capture, Record, Play,
// LevelMeter and Analysis.
#include "Settings/SystemProfileKeys.h"

#include <cstdint>

using namespace SystemProfileKeys;

// ---- what Capture and Analysis share --------------------------------------

namespace {
// Hidden in both.
constexpr auto kDisplayKeys = [](auto&& v, auto&... s) {
    // Each s.Field... expands to one field per section passed in: one section for a load or save,
    // both for a comparison, so a single list serves them all.
    v.Bool("AutoDisplaySetting", s.AutoDisplaySetting...);
    v.Bool("BoostDisplay", s.BoostDisplay...);
    v.Double("DisplayUpdateRatio", s.DisplayUpdateRatio...);
};

// FFT length, overlap and the interval and block length they give, at the
// timing format.
void NormalizeFFT(int& fftLine, double& overlap, double& effective, int& interval, double& blockMs)
{
    // The clamp comes before the rounding, so 10 gives 256 and 1000 gives 1024. The upper bound is
    // itself a power of two, so rounding up cannot pass 65536.
    int n = std::min(std::max(fftLine, 256), 65536);
    fftLine = static_cast<int>(DSP::CeilPowerOfTwo(static_cast<std::uint64_t>(n)));
    // The cap stays below 1, since a full overlap would leave no advance from one block to the
    // next.
    overlap = ClampHighThenLow(overlap, 0.99, 0);
    // The step is computed from a copy, so whatever ratio comes out in effective, overlap keeps
    // the requested one.
    effective = overlap;
    std::uint32_t step = 0;
    DSP::ComputeColumnStep(CSystemProfile::TimingFormat, static_cast<std::uint32_t>(fftLine), effective, step, blockMs);
    interval = static_cast<int>(step);
}
} // namespace

// ---- Capture --------------------------------------------------------------

CSystemProfile::Capture::Capture() : Format(DSP::MakeWaveFormat(2, 44100, 16)) { Normalize(); }

namespace {
// Format and FFT get no key name here, and FFT takes whole sections instead of single fields.
constexpr auto kCaptureKeys = [](auto&& v, auto&... s) {
    v.Guid("CaptureDevice", s.CaptureDevice...);
    v.Format(s.Format...);
    v.FFT(s...);
    // While Hidden() is false these keys are not visited at all, so a load leaves the fields at
    // the values they already had.
    if (v.Hidden()) {
        v.Bool("WarnOverRange", s.WarnOverRange...);
        v.Double("OverRangeThreshold", s.OverRangeThreshold...);
        kDisplayKeys(v, s...);
    }
};
} // namespace

KEYED_SECTION(Capture, kCaptureKeys)

void CSystemProfile::Capture::Normalize()
{
    // The default device (zero GUID) needs no look-up, so normalising the
    // usual record never enumerates devices.
    if (CaptureDevice != GUID_NULL) {
        // A stored device that the environment does not know falls back to the default one, and
        // the record no longer holds the old choice.
        if (!GetEnvironment().isCaptureDevice(CaptureDevice))
            CaptureDevice = GUID_NULL;
    }
    // EffectiveOverlap, Interval and FFTBlockSize are results, overwritten on each call. They
    // depend on TimingFormat too, so after it changes they stay stale until the section is
    // normalised again.
    NormalizeFFT(FFTLine, OverlapRatio, EffectiveOverlap, Interval, FFTBlockSize);
    OverRangeThreshold = ClampHighThenLow(OverRangeThreshold, 1, 0);
    DisplayUpdateRatio = ClampHighThenLow(DisplayUpdateRatio, 100, 0);
}

// ---- Record ---------------------------------------------------------------

namespace {
// A field added here also needs its range in Normalize below if not every value of it is valid.
constexpr auto kRecordKeys = [](auto&& v, auto&... s) {
    v.Bool("LimitTime", s.LimitTime...);
    v.Bool("StopOnOverTimeLimit", s.StopOnOverTimeLimit...);
    v.Int("MaxTime", s.MaxTime...);
    v.Bool("DuplicateUnSavedData", s.DuplicateUnSavedData...);
    v.Bool("WaitForTriggered", s.WaitForTriggered...);
    v.Double("ThresholdToTrigger", s.ThresholdToTrigger...);
    v.Double("PreTriggerTime", s.PreTriggerTime...);
    if (v.Hidden()) {
        v.Bool("OpenSavedRecordData", s.OpenSavedRecordData...);
        v.Int("DiscardTimeOnStartCapturing", s.DiscardTimeOnStartCapturing...);
    }
};
} // namespace

KEYED_SECTION(Record, kRecordKeys)

void CSystemProfile::Record::Normalize()
{
    // ClampInt takes the low bound first, ClampHighThenLow the high one. A MaxTime of 500 becomes
    // 1000, and one of 200000 becomes 120000.
    MaxTime = ClampInt(MaxTime, 1000, 120000);
    ThresholdToTrigger = ClampHighThenLow(ThresholdToTrigger, 1, 0);
    PreTriggerTime = ClampHighThenLow(PreTriggerTime, 10, 0);
    // Applied even when the hidden keys were not read, so the field is in range in either profile.
    DiscardTimeOnStartCapturing = ClampInt(DiscardTimeOnStartCapturing, 0, 100);
}

// ---- Play -----------------------------------------------------------------

namespace {
// Read but never written: the device is chosen by editing the INI file.
constexpr auto kPlayKeys = [](auto&& v, auto&... s) { v.Guid("PlayDevice", s.PlayDevice...); };
} // namespace

void CSystemProfile::Play::Load(int flags, const CIniFile& ini)
{
    // Without the kSections bit nothing is read, and the device keeps its present value without
    // being validated.
    if (!(flags & kSections))
        return;
    kPlayKeys(Reader(ini, "Play"), *this);
    Validate();
}

// Walks the same list as Load, so a key added there is compared as well.
bool CSystemProfile::Play::IsEqual(const Play& o) const { return SameKeys(*this, o, kPlayKeys); }

// Follows the rule of Capture::Normalize: the zero GUID means the default device and skips the
// look-up, and an unknown device is replaced by it.
void CSystemProfile::Play::Validate()
{
    if (PlayDevice == GUID_NULL)
        return;
    if (!GetEnvironment().isPlayDevice(PlayDevice))
        PlayDevice = GUID_NULL;
}

// ---- LevelMeter -----------------------------------------------------------

namespace {
constexpr auto kLevelMeterKeys = [](auto&& v, auto&... s) {
    v.Name("ValueScale", kValueScaleNames, s.ValueScale...);
    v.Double("MinValue", s.MinValue...);
    v.Bool("DeactivateAfterRecording", s.DeactivateAfterRecording...);
    v.Bool("ResetOnRecording", s.ResetOnRecording...);
    v.Bool("AutoStopRecording", s.AutoStopRecording...);
    v.Double("StopRecordingThreshold", s.StopRecordingThreshold...);
    v.Double("PeakLevelAcceleration", s.PeakLevelAcceleration...);
    // This key comes last and is the only one here that depends on the hidden profile.
    if (v.Hidden())
        v.Bool("ActivateWhileRecordingOnly", s.ActivateWhileRecordingOnly...);
};
} // namespace

KEYED_SECTION(LevelMeter, kLevelMeterKeys)

void CSystemProfile::LevelMeter::Normalize()
{
    // The lower bound is above zero, so a MinValue of 0 becomes 1e-6 and its logarithm stays
    // finite.
    MinValue = ClampHighThenLow(MinValue, 0.1, 1e-6);
    StopRecordingThreshold = ClampHighThenLow(StopRecordingThreshold, 1, 0);
    PeakLevelAcceleration = ClampHighThenLow(PeakLevelAcceleration, 10, 0);
}

// ---- Analysis -------------------------------------------------------------

namespace {
// Serves both the WindowFunction key and ParseWindowFunction, so a changed name changes what both
// of them accept.
const EnumNames kWindowFunctionNames{{"Rectangular", "Hanning", "Hamming", "Blackman", "FlatTop"}, 0, 1};
const EnumNames kStereoOperationNames{{"L", "R", "Average", "Difference"}, 0, 2};

constexpr auto kAnalysisKeys = [](auto&& v, auto&... s) {
    v.FFT(s...);
    v.Name("WindowFunction", kWindowFunctionNames, s.WindowFunction...);
    v.Name("StereoOperation", kStereoOperationNames, s.StereoOperation...);
    if (v.Hidden())
        kDisplayKeys(v, s...);
};
} // namespace

KEYED_SECTION(Analysis, kAnalysisKeys)

void CSystemProfile::Analysis::Normalize()
{
    // Uses the same helper as Capture, so equal FFT settings give equal intervals and block
    // lengths in both sections.
    NormalizeFFT(FFTLine, OverlapRatio, EffectiveOverlap, Interval, FFTBlockSize);
    DisplayUpdateRatio = ClampHighThenLow(DisplayUpdateRatio, 100, 0);
}

int CSystemProfile::ParseWindowFunction(const std::string& text) { return ParseName(kWindowFunctionNames, text); }
