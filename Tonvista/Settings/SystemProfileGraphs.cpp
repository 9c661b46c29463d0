// The sections of the three graphs: TimeGraph, FrequencyGraph and Sonograph.
#include "Settings/SystemProfileKeys.h"

using namespace SystemProfileKeys;

// ---- what FrequencyGraph and Sonograph share ---------------------------

namespace {
// The names stand for 0, 1 and 2. An unknown name is read as 0, and an unknown value is written as
// "Logarithmic".
const EnumNames kFrequencyScaleNames{{"Logarithmic", "Linear", "Pitch"}, 0, 0};

// Hidden in both.
constexpr auto kAutoRangeKeys = [](auto&& v, auto&... s) {
    v.Double("AutoRangeMarginUpper", s.AutoRangeMarginUpper...);
    v.Double("AutoRangeMarginLower", s.AutoRangeMarginLower...);
    v.Double("AutoRangeDiscardUpper", s.AutoRangeDiscardUpper...);
    v.Double("AutoRangeDiscardLower", s.AutoRangeDiscardLower...);
    v.Int("AutoRangeSignificantDigits", s.AutoRangeSignificantDigits...);
};

// Works on either graph's record, as both use the same field names. Margins end within -0.45 to 1
// and discards within 0 to 0.45, so the two discards together stay at 0.9 or less. A NaN ends at
// the lower bound.
template <class S>
void NormalizeAutoRange(S& s)
{
    s.AutoRangeMarginLower = ClampHighThenLow(s.AutoRangeMarginLower, 1, -0.45);
    s.AutoRangeMarginUpper = ClampHighThenLow(s.AutoRangeMarginUpper, 1, -0.45);
    s.AutoRangeDiscardLower = ClampHighThenLow(s.AutoRangeDiscardLower, 0.45, 0);
    s.AutoRangeDiscardUpper = ClampHighThenLow(s.AutoRangeDiscardUpper, 0.45, 0);
    s.AutoRangeSignificantDigits = ClampInt(s.AutoRangeSignificantDigits, 1, 8);
}

// MinValue and MaxValue.
void NormalizeValueRange(double& minValue, double& maxValue)
{
    // The minimum is limited against the already capped maximum, which leaves room for the gap of
    // 1e-8. With a minimum of 5 and a maximum of 2, the minimum becomes 1.99999999 and the maximum
    // stays at about 2.
    const double top = std::min(maxValue, 10000.0);
    // The lower bound is applied last and wins when the two conflict: a maximum of 0 gives 1e-8
    // here and 2e-8 on the next line, so both stay positive and in order.
    minValue = ClampHighThenLow(minValue, top - 1e-8, 1e-8);
    maxValue = ClampHighThenLow(maxValue, 10000, minValue + 1e-8);
}
} // namespace

int CSystemProfile::ParseFrequencyScale(const std::string& text) { return ParseName(kFrequencyScaleNames, text); }

// ---- TimeGraph ------------------------------------------------------------

namespace {
const EnumNames kTimeGraphModeNames{{"Graph", "GraphCursor"}, 0, 0};

constexpr auto kTimeGraphKeys = [](auto&& v, auto&... s) {
    v.Name("Mode", kTimeGraphModeNames, s.Mode...);
    v.Double("MaxValue", s.MaxValue...);
    // With the switch off, a load leaves these fields as they are and a save leaves their keys in
    // the file untouched.
    if (v.Hidden()) {
        v.Bool("SampleDisplay", s.SampleDisplay...);
        v.Int("SamplingParameter", s.SamplingParameter...);
        v.Double("AutoRangeMargin", s.AutoRangeMargin...);
        v.Int("AutoRangeSignificantDigits", s.AutoRangeSignificantDigits...);
        v.Bool("DisplayActualTimeInCursor", s.DisplayActualTimeInCursor...);
    }
};
} // namespace

// Defines Load, Save and IsEqual. Load ends in Normalize, so the limits below apply to whatever
// the file held. The type's name is also the section's name in the file, so renaming the type
// would lose existing settings.
KEYED_SECTION(TimeGraph, kTimeGraphKeys)

void CSystemProfile::TimeGraph::Normalize()
{
    // Zero, a negative value or a NaN ends at 1e-8, so the maximum is always positive.
    MaxValue = ClampHighThenLow(MaxValue, 10000, 1e-8);
    SamplingParameter = ClampInt(SamplingParameter, 8, 9128);
    AutoRangeMargin = ClampHighThenLow(AutoRangeMargin, 1, -0.45);
    AutoRangeSignificantDigits = ClampInt(AutoRangeSignificantDigits, 1, 8);
}

// ---- FrequencyGraph -------------------------------------------------------

namespace {
const EnumNames kFrequencyGraphModeNames{{"Amplitude", "AmplitudePhase", "RealImaginary"}, 0, 0};

constexpr auto kFrequencyGraphKeys = [](auto&& v, auto&... s) {
    v.Name("Mode", kFrequencyGraphModeNames, s.Mode...);
    v.Name("ValueScale", kValueScaleNames, s.ValueScale...);
    v.Name("FrequencyScale", kFrequencyScaleNames, s.FrequencyScale...);
    v.Double("MinValue", s.MinValue...);
    v.Double("MaxValue", s.MaxValue...);
    // Two records that differ only in these two frequencies count as equal, so IsEqual cannot be
    // used to notice a change of them.
    Uncompared(v).Int("MinFrequency", s.MinFrequency...);
    Uncompared(v).Int("MaxFrequency", s.MaxFrequency...);
    v.Double("PeakLevelAcceleration", s.PeakLevelAcceleration...);
    v.Bool("LimitTime", s.LimitTime...);
    v.Int("MaxTime", s.MaxTime...);
    if (v.Hidden())
        kAutoRangeKeys(v, s...);
};
} // namespace

KEYED_SECTION(FrequencyGraph, kFrequencyGraphKeys)

void CSystemProfile::FrequencyGraph::Normalize()
{
    NormalizeValueRange(MinValue, MaxValue);
    // In 64 bits: MaxFrequency - 1 must not overflow for INT_MIN.
    long long minF =
        std::max<long long>(std::min<long long>(MinFrequency, static_cast<long long>(MaxFrequency) - 1), 1);
    // Keeps the maximum at least 1 above the minimum. For 500 and 300 the minimum has become 299
    // and the maximum stays 300; for a maximum of 0 or less the pair becomes 1 and 2.
    long long maxF = std::max<long long>(MaxFrequency, minF + 1);
    MinFrequency = SaturateInt(minF);
    MaxFrequency = SaturateInt(maxF);
    PeakLevelAcceleration = ClampHighThenLow(PeakLevelAcceleration, 10, 0);
    MaxTime = ClampInt(MaxTime, 1000, 120000);
    NormalizeAutoRange(*this);
}

// ---- Sonograph ------------------------------------------------------------

CSystemProfile::Sonograph::Sonograph()
{
    // The criterion and the ratio must be set before GetScreenSize, which reads both. On a 1920 x
    // 1080 monitor it returns 1920 x 2160, and half of that height gives 1080.
    SizeCriterion = SizeMaxMonitor;
    MaxHeightRatio = 2;
    const SIZE screen = GetScreenSize();
    Width = screen.cx;
    Height = screen.cy / 2; // the screen height: GetScreenSize doubled it
    Normalize();
}

// The result is the largest size allowed for the graph, not the plain screen size: the height is
// multiplied by MaxHeightRatio, so 1080 with a ratio of 3 gives 3240.
SIZE CSystemProfile::Sonograph::GetScreenSize() const
{
    // An unknown criterion is replaced for this query only; the field keeps its value.
    const int criterion =
        SizeCriterion == SizeDesktop || SizeCriterion == SizeAllMonitors ? SizeCriterion : SizeMaxMonitor;
    SIZE s = GetEnvironment().screenSize(criterion);
    // Multiplied in 64 bits and then saturated, so a ratio that Normalize has not limited yet
    // cannot overflow the height.
    s.cy = SaturateInt(static_cast<long long>(s.cy) * MaxHeightRatio);
    return s;
}

namespace {
// The fallback is 1, not the first entry: an unknown name is read as "Color2".
const EnumNames kDisplayNames{{"Color", "Color2", "GrayScale", "GrayScale2"}, 0, 1};
const EnumNames kSizeCriterionNames{{"Desktop", "AllMonitors", "MaxMonitor"}, 0, 2};

constexpr auto kSonographKeys = [](auto&& v, auto&... s) {
    v.Int("Width", s.Width...);
    v.Int("Height", s.Height...);
    v.Bool("AutoAdjustBufferSize", s.AutoAdjustBufferSize...);
    v.Int("WidthPerData", s.WidthPerData...);
    v.Name("ValueScale", kValueScaleNames, s.ValueScale...);
    v.Name("FrequencyScale", kFrequencyScaleNames, s.FrequencyScale...);
    v.Name("Display", kDisplayNames, s.Display...);
    v.Double("MinValue", s.MinValue...);
    v.Double("MaxValue", s.MaxValue...);
    v.Bool("LimitTime", s.LimitTime...);
    v.Int("MaxTime", s.MaxTime...);
    v.Bool("DisplayOnTimeLimited", s.DisplayOnTimeLimited...);
    v.Int("DisplaySizeOnTimeLimited", s.DisplaySizeOnTimeLimited...);
    v.Int("LookAheadSizeOnTimeLimited", s.LookAheadSizeOnTimeLimited...);
    if (v.Hidden()) {
        kAutoRangeKeys(v, s...);
        v.Name("SizeCriterion", kSizeCriterionNames, s.SizeCriterion...);
        v.Int("MaxHeightRatio", s.MaxHeightRatio...);
    }
};
} // namespace

// The three methods are written out instead of using KEYED_SECTION because Load has a conversion
// to do between reading the keys and normalizing.
void CSystemProfile::Sonograph::Save(int flags, CIniFile& ini) const
{
    SaveSection(flags, ini, "Sonograph", *this, kSonographKeys);
}

bool CSystemProfile::Sonograph::IsEqual(const Sonograph& o) const { return SameKeys(*this, o, kSonographKeys); }

void CSystemProfile::Sonograph::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    kSonographKeys(Reader(ini, "Sonograph"), *this);
    // Files of versions before 3 meant other things by these two values.
    if (GetCurrent().System.VersionNumber.major < 3) {
        // The version comes from the current settings, not from ini, so System must be loaded
        // before this section. "Color" is read as 0 and becomes 1 here, which is saved as
        // "Color2". The test sees the field alone, so a 0 that was only the default is converted
        // too.
        if (Display == 0)
            Display = 1;
        if (DisplaySizeOnTimeLimited == 1)
            DisplaySizeOnTimeLimited = 0;
    }
    Normalize();
}

void CSystemProfile::Sonograph::Normalize()
{
    // Must come before GetScreenSize, which multiplies by this ratio: a ratio of 50 becomes 10
    // first, so a 1080 high screen allows a height of 10800.
    MaxHeightRatio = ClampInt(MaxHeightRatio, 1, 10);
    const SIZE screen = GetScreenSize();
    // The lower bound is the outer call, so the size is at least 10 even if the screen size comes
    // back smaller than that.
    Width = std::max(std::min(Width, static_cast<int>(screen.cx)), 10);
    Height = std::max(std::min(Height, static_cast<int>(screen.cy)), 10);
    WidthPerData = ClampInt(WidthPerData, 1, 50);
    NormalizeValueRange(MinValue, MaxValue);
    MaxTime = ClampInt(MaxTime, 1000, 120000);
    DisplaySizeOnTimeLimited = ClampInt(DisplaySizeOnTimeLimited, 0, 1000);
    LookAheadSizeOnTimeLimited = ClampInt(LookAheadSizeOnTimeLimited, 0, 1000);
    NormalizeAutoRange(*this);
}
