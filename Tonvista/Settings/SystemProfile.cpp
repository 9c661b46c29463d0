#include "Settings/SystemProfile.h"

#include "Settings/CommandInfo.h"
#include "common/DSP/WaveFormat.h"
#include "common/Sound/DeviceList.h"
#include "platform/core/Guid.h"
#include "platform/core/Numbers.h"
#include "platform/core/Profile.h"
#include "platform/sound/SoundDevice.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <type_traits>

using platform::CIniFile;

namespace {

// ---- clamps -------------------------------------------------------------
// "min(v, hi), then lo when not above lo": written with negated comparisons
// so that a NaN ends at the lower bound.
double ClampHighThenLow(double v, double hi, double lo)
{
    if (v > hi)
        v = hi;
    if (!(v > lo))
        v = lo;
    return v;
}
int ClampInt(int v, int lo, int hi) { return std::max(std::min(v, hi), lo); }

// Rounds half away from zero and saturates to the int range; NaN gives 0.
int RoundToIntSaturated(double v)
{
    if (std::isnan(v))
        return 0;
    double r = std::round(v);
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

int SaturateInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// ---- enumeration names -------------------------------------------------
struct EnumNames {
    std::initializer_list<const char*> names; // for values first, first+1, ...
    int first;
    int fallback; // value written for an unknown value and read for an unknown name
};

const EnumNames kValueScaleNames{{"Logarithmic", "Linear"}, 0, 0};
const EnumNames kWindowFunctionNames{{"Rectangular", "Hanning", "Hamming", "Blackman", "FlatTop"}, 0, 1};
const EnumNames kStereoOperationNames{{"L", "R", "Average", "Difference"}, 0, 2};
const EnumNames kTimeGraphModeNames{{"Graph", "GraphCursor"}, 0, 0};
const EnumNames kFrequencyGraphModeNames{{"Amplitude", "AmplitudePhase", "RealImaginary"}, 0, 0};
const EnumNames kFrequencyScaleNames{{"Logarithmic", "Linear", "Pitch"}, 0, 0};
const EnumNames kDisplayNames{{"Color", "Color2", "GrayScale", "GrayScale2"}, 0, 1};
const EnumNames kSizeCriterionNames{{"Desktop", "AllMonitors", "MaxMonitor"}, 0, 2};
const EnumNames kDialogModeNames{{"Normal", "Minimized", "Maximized"}, 1, 1};

const char* FormatName(const EnumNames& e, int value)
{
    const int count = static_cast<int>(e.names.size());
    if (value < e.first || value >= e.first + count)
        value = e.fallback;
    return e.names.begin()[value - e.first];
}

int ParseName(const EnumNames& e, const std::string& text)
{
    int v = e.first;
    for (const char* n : e.names) {
        if (text == n)
            return v;
        ++v;
    }
    return e.fallback;
}

// ---- reading, writing and comparing keys -------------------------------
// Each section lists its keys once, in the order they are written, as a
// generic function `(v, s...)` that calls v.Kind("Key", s.Field...) per key.
// A Reader gets one record and reads into it, a Writer one record and writes
// it, a Comparer two records and compares them; so the three can never
// disagree on the keys. Hidden keys stand under `if (v.Hidden())`.

// Hidden keys of every section after System follow the current settings'
// switch, also when a copy is loaded or saved.
bool HiddenOn() { return CSystemProfile::GetCurrent().System.EnableHiddenProfile; }

// The key names of the wave format and of the FFT group (Capture and Analysis).
constexpr const char* kChannels = "Channels";
constexpr const char* kSamplesPerSec = "SamplesPerSec";
constexpr const char* kBitsPerSample = "BitsPerSample";
constexpr const char* kFFTWindowRatio = "FFTWindowRatio"; // of older files: read, then deleted

// What Reader and Writer share: the section and the hidden-profile switch.
class SectionKeys {
public:
    // `ownSwitch`: the record's own switch (System), else the current
    // settings' one.
    SectionKeys(const char* section, const bool* ownSwitch) : section_(section), ownSwitch_(ownSwitch) {}
    bool Hidden() const { return ownSwitch_ ? *ownSwitch_ : HiddenOn(); }

protected:
    const char* section_;

private:
    const bool* ownSwitch_;
};

// Every key is read with the field's current value as the default, so a
// missing key leaves the field as it was.
class Reader : public SectionKeys {
public:
    Reader(const CIniFile& ini, const char* section, const bool* ownSwitch = nullptr)
        : SectionKeys(section, ownSwitch), ini_(ini)
    {
    }

    void Bool(const char* key, bool& v) const
    {
        v = CSystemProfile::ParseYesNo(ini_.GetString(section_, key, CSystemProfile::FormatYesNo(v)), v);
    }
    void Int(const char* key, int& v) const { v = ini_.GetInt(section_, key, v); }
    void Double(const char* key, double& v) const
    {
        v = CSystemProfile::ParseDouble(ini_.GetString(section_, key, CSystemProfile::FormatDouble(v)));
    }
    void Text(const char* key, std::string& v) const { v = ini_.GetString(section_, key, v); }
    void Rect(const char* key, RECT& v) const
    {
        v = CSystemProfile::ParseRect(ini_.GetString(section_, key, CSystemProfile::FormatRect(v)), v);
    }
    void Guid(const char* key, GUID& v) const
    {
        v = CSystemProfile::ParseGuid(ini_.GetString(section_, key, CSystemProfile::FormatGuid(v)));
    }
    void Name(const char* key, const EnumNames& e, int& v) const
    {
        v = ParseName(e, ini_.GetString(section_, key, FormatName(e, v)));
    }
    // The four older integer keys (left, top, right, bottom) are the defaults
    // of the rectangle key.
    void RectWithOldKeys(const char* key, const char* const (&oldKeys)[4], RECT& v) const
    {
        Int(oldKeys[0], v.left);
        Int(oldKeys[1], v.top);
        Int(oldKeys[2], v.right);
        Int(oldKeys[3], v.bottom);
        Rect(key, v);
    }
    // A graph pane: shown, "Scale" and "Grid"; without a Scale key the scale
    // follows the grid.
    void Pane(const char* key, bool& shown, bool& scale, bool& grid) const
    {
        const std::string k = key;
        Bool(key, shown);
        Bool((k + "Grid").c_str(), grid);
        scale = grid;
        Bool((k + "Scale").c_str(), scale);
    }
    // An unsupported channel count, rate or sample size falls back to 1, 8000
    // or 8.
    void Format(WAVEFORMATEX& f) const
    {
        int channels = f.nChannels;
        Int(kChannels, channels);
        if (channels != 1 && channels != 2)
            channels = 1;
        int rate = static_cast<int>(f.nSamplesPerSec);
        Int(kSamplesPerSec, rate);
        static constexpr int kRates[] = {8000,  11025, 12000, 16000, 22050,  24000,  32000, 44100,
                                         48000, 64000, 88200, 96000, 128000, 176400, 192000};
        if (std::find(std::begin(kRates), std::end(kRates), rate) == std::end(kRates))
            rate = 8000;
        int bits = f.wBitsPerSample;
        Int(kBitsPerSample, bits);
        if (bits != 8 && bits != 16 && bits != 32 && bits != 64)
            bits = 8;
        f = DSP::MakeWaveFormat(static_cast<unsigned>(channels), static_cast<DWORD>(rate), static_cast<unsigned>(bits));
    }
    // The older millisecond keys give the defaults of FFTLine and OverlapRatio.
    template <class S>
    void FFT(S& s) const
    {
        Int("Interval", s.Interval);
        double windowRatio = 1;
        Double(kFFTWindowRatio, windowRatio);
        s.FFTBlockSize = static_cast<double>(s.Interval) * windowRatio;
        Double("FFTBlockSize", s.FFTBlockSize);
        CSystemProfile::ConvertOldFFTKeys(s.Interval, s.FFTBlockSize, s.FFTLine, s.OverlapRatio);
        Int("FFTLine", s.FFTLine);
        Double("OverlapRatio", s.OverlapRatio);
    }

private:
    const CIniFile& ini_;
};

class Writer : public SectionKeys {
public:
    Writer(CIniFile& ini, const char* section, const bool* ownSwitch = nullptr)
        : SectionKeys(section, ownSwitch), ini_(ini)
    {
    }

    void Bool(const char* key, bool v) const { ini_.WriteString(section_, key, CSystemProfile::FormatYesNo(v)); }
    void Int(const char* key, int v) const { ini_.WriteInt(section_, key, v); }
    void Double(const char* key, double v) const { ini_.WriteString(section_, key, CSystemProfile::FormatDouble(v)); }
    void Text(const char* key, const std::string& v) const { ini_.WriteString(section_, key, v); }
    void Rect(const char* key, const RECT& v) const { ini_.WriteString(section_, key, CSystemProfile::FormatRect(v)); }
    void Guid(const char* key, const GUID& v) const { ini_.WriteString(section_, key, CSystemProfile::FormatGuid(v)); }
    void Name(const char* key, const EnumNames& e, int v) const { ini_.WriteString(section_, key, FormatName(e, v)); }
    void Delete(const char* key) const { ini_.DeleteKey(section_, key); }
    void RectWithOldKeys(const char* key, const char* const (&oldKeys)[4], const RECT& v) const
    {
        Rect(key, v);
        for (const char* old : oldKeys)
            Delete(old);
    }
    void Pane(const char* key, bool shown, bool scale, bool grid) const
    {
        const std::string k = key;
        Bool(key, shown);
        Bool((k + "Scale").c_str(), scale);
        Bool((k + "Grid").c_str(), grid);
    }
    void Format(const WAVEFORMATEX& f) const
    {
        Int(kChannels, f.nChannels);
        Int(kSamplesPerSec, static_cast<int>(f.nSamplesPerSec));
        Int(kBitsPerSample, f.wBitsPerSample);
    }
    template <class S>
    void FFT(const S& s) const
    {
        Int("FFTLine", s.FFTLine);
        Double("OverlapRatio", s.OverlapRatio);
        Int("Interval", s.Interval);
        Double("FFTBlockSize", s.FFTBlockSize);
        Delete(kFFTWindowRatio);
    }

private:
    CIniFile& ini_;
};

bool OverlapEqual(double a, double b) { return a == b || std::fabs(a - b) < 1e-12; }

// Equal when every key's field is; hidden fields count whatever the switch.
class Comparer {
public:
    bool Hidden() const { return true; }
    bool Equal() const { return equal_; }

    template <class T>
    void Bool(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    template <class T>
    void Int(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    template <class T>
    void Double(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    template <class T>
    void Text(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    template <class T>
    void Guid(const char*, const T& a, const T& b)
    {
        Same(a, b);
    }
    void Name(const char*, const EnumNames&, int a, int b) { Same(a, b); }
    void Format(const WAVEFORMATEX& a, const WAVEFORMATEX& b) { equal_ = equal_ && DSP::IsSameWaveFormat(a, b); }
    // The overlap ratios match within 1e-12.
    template <class S>
    void FFT(const S& a, const S& b)
    {
        Same(a.FFTLine, b.FFTLine);
        equal_ = equal_ && OverlapEqual(a.OverlapRatio, b.OverlapRatio);
        Same(a.Interval, b.Interval);
        Same(a.FFTBlockSize, b.FFTBlockSize);
    }

private:
    template <class T>
    void Same(const T& a, const T& b)
    {
        equal_ = equal_ && a == b;
    }

    bool equal_ = true;
};

// Passes over a key: see Unwritten and Uncompared.
struct Skip {
    template <class... A>
    void Bool(A&&...) const
    {
    }
    template <class... A>
    void Int(A&&...) const
    {
    }
    template <class... A>
    void Text(A&&...) const
    {
    }
};

// The visitor itself, or a Skip when it is the one that passes over the key.
template <class Skipped, class V>
decltype(auto) Except(V& v)
{
    if constexpr (std::is_same_v<std::remove_cv_t<V>, Skipped>)
        return Skip{};
    else
        return (v);
}

// A key that is read (and compared) but never written.
template <class V>
decltype(auto) Unwritten(V& v)
{
    return Except<Writer>(v);
}

// A key that is read and written but takes no part in equality.
template <class V>
decltype(auto) Uncompared(V& v)
{
    return Except<Comparer>(v);
}

// Load, Save and IsEqual from a section's key list.
template <class S, class Keys>
void LoadSection(int flags, const CIniFile& ini, const char* section, S& record, Keys keys)
{
    if (!(flags & CSystemProfile::kSections))
        return;
    keys(Reader(ini, section), record);
    record.Normalize();
}

template <class S, class Keys>
void SaveSection(int flags, CIniFile& ini, const char* section, const S& record, Keys keys)
{
    if (flags & CSystemProfile::kSections)
        keys(Writer(ini, section), record);
}

template <class S, class Keys>
bool SameKeys(const S& a, const S& b, Keys keys)
{
    Comparer c;
    keys(c, a, b);
    return c.Equal();
}

// Load, Save and IsEqual of a section that is its key list alone; the INI
// section is named after the record.
#define KEYED_SECTION(Type, keys)                                                                                      \
    void CSystemProfile::Type::Load(int flags, const CIniFile& ini) { LoadSection(flags, ini, #Type, *this, keys); }   \
    void CSystemProfile::Type::Save(int flags, CIniFile& ini) const { SaveSection(flags, ini, #Type, *this, keys); }   \
    bool CSystemProfile::Type::IsEqual(const Type& o) const { return SameKeys(*this, o, keys); }

// ---- key groups shared by sections ---------------------------------------

// Capture and Analysis (hidden in both).
constexpr auto kDisplayKeys = [](auto&& v, auto&... s) {
    v.Bool("AutoDisplaySetting", s.AutoDisplaySetting...);
    v.Bool("BoostDisplay", s.BoostDisplay...);
    v.Double("DisplayUpdateRatio", s.DisplayUpdateRatio...);
};

// FrequencyGraph and Sonograph (hidden in both).
constexpr auto kAutoRangeKeys = [](auto&& v, auto&... s) {
    v.Double("AutoRangeMarginUpper", s.AutoRangeMarginUpper...);
    v.Double("AutoRangeMarginLower", s.AutoRangeMarginLower...);
    v.Double("AutoRangeDiscardUpper", s.AutoRangeDiscardUpper...);
    v.Double("AutoRangeDiscardLower", s.AutoRangeDiscardLower...);
    v.Int("AutoRangeSignificantDigits", s.AutoRangeSignificantDigits...);
};

template <class S>
void NormalizeAutoRange(S& s)
{
    s.AutoRangeMarginLower = ClampHighThenLow(s.AutoRangeMarginLower, 1, -0.45);
    s.AutoRangeMarginUpper = ClampHighThenLow(s.AutoRangeMarginUpper, 1, -0.45);
    s.AutoRangeDiscardLower = ClampHighThenLow(s.AutoRangeDiscardLower, 0.45, 0);
    s.AutoRangeDiscardUpper = ClampHighThenLow(s.AutoRangeDiscardUpper, 0.45, 0);
    s.AutoRangeSignificantDigits = ClampInt(s.AutoRangeSignificantDigits, 1, 8);
}

constexpr const char* kGroupOrder[] = {"File", "Edit", "View", "Sound", "Tool", "Help"};

// FFT length, overlap and the interval and block length they give, at the
// timing format (shared by Capture and Analysis).
void NormalizeFFT(int& fftLine, double& overlap, double& effective, int& interval, double& blockMs)
{
    int n = std::min(std::max(fftLine, 256), 65536);
    fftLine = static_cast<int>(DSP::CeilPowerOfTwo(static_cast<std::uint64_t>(n)));
    overlap = ClampHighThenLow(overlap, 0.99, 0);
    effective = overlap;
    std::uint32_t step = 0;
    DSP::ComputeColumnStep(CSystemProfile::TimingFormat, static_cast<std::uint32_t>(fftLine), effective, step, blockMs);
    interval = static_cast<int>(step);
}

// MinValue/MaxValue of the frequency graph and the sonograph.
void NormalizeValueRange(double& minValue, double& maxValue)
{
    const double top = std::min(maxValue, 10000.0);
    minValue = ClampHighThenLow(minValue, top - 1e-8, 1e-8);
    maxValue = ClampHighThenLow(maxValue, 10000, minValue + 1e-8);
}

std::string& ProfileFileName()
{
    static std::string name;
    return name;
}

// A list that is filled when empty is asked again at every look-up while
// the system has no devices, and each asking is a round trip to the sound
// server; the pages normalise the record at every keystroke. An empty list
// is therefore asked again at most once a second.
class EmptyListRetry {
public:
    bool MayAsk() { return !lastEmpty || std::chrono::steady_clock::now() - *lastEmpty >= std::chrono::seconds(1); }
    void Answered(bool empty)
    {
        if (empty)
            lastEmpty = std::chrono::steady_clock::now();
        else
            lastEmpty.reset();
    }

private:
    std::optional<std::chrono::steady_clock::time_point> lastEmpty;
};

bool IsListedCaptureDevice(const GUID& guid)
{
    static EmptyListRetry retry;
    if (!retry.MayAsk())
        return false;
    const std::vector<Sound::DeviceInfo>& devices = Sound::GetCaptureDevices();
    retry.Answered(devices.empty());
    return Sound::FindDeviceIndex(devices, guid) >= 0;
}

// The play list is the settings' own, like the capture list of the sound
// engine: filled when empty at a look-up, then kept for the run.
bool IsListedPlayDevice(const GUID& guid)
{
    static std::vector<Sound::DeviceInfo> devices;
    static EmptyListRetry retry;
    if (devices.empty() && retry.MayAsk()) {
        platform::SoundPlaybackEnumerate(&Sound::AddEnumeratedDevice, &devices);
        retry.Answered(devices.empty());
    }
    return Sound::FindDeviceIndex(devices, guid) >= 0;
}

CSystemProfile::Environment WithDefaults(CSystemProfile::Environment env)
{
    if (!env.isCtrlDown)
        env.isCtrlDown = [] { return false; };
    if (!env.screenSize)
        env.screenSize = [](int) { return SIZE{1920, 1080}; };
    if (!env.isCaptureDevice)
        env.isCaptureDevice = IsListedCaptureDevice;
    if (!env.isPlayDevice)
        env.isPlayDevice = IsListedPlayDevice;
    return env;
}

CSystemProfile::Environment& Env()
{
    static CSystemProfile::Environment env = WithDefaults({});
    return env;
}

} // namespace

// ---- process-wide state ------------------------------------------------

void CSystemProfile::SetEnvironment(Environment env) { Env() = WithDefaults(std::move(env)); }
const CSystemProfile::Environment& CSystemProfile::GetEnvironment() { return Env(); }
void CSystemProfile::SetProfileFileName(std::string path) { ProfileFileName() = std::move(path); }
const std::string& CSystemProfile::GetProfileFileName() { return ProfileFileName(); }

CSystemProfile::ProfileNameGuard::ProfileNameGuard(const char* path)
{
    if (path) {
        saved_ = ProfileFileName();
        ProfileFileName() = path;
    }
}

CSystemProfile::ProfileNameGuard::~ProfileNameGuard()
{
    if (saved_)
        ProfileFileName() = std::move(*saved_);
}

// ---- encoders -----------------------------------------------------------

bool CSystemProfile::ParseYesNo(const std::string& text, bool current)
{
    if (text == "Yes")
        return true;
    if (text == "No")
        return false;
    return current;
}

std::string CSystemProfile::FormatDouble(double value) { return platform::FormatDoubleC(value); }
double CSystemProfile::ParseDouble(const std::string& text) { return platform::ParseDoubleC(text); }

std::string CSystemProfile::FormatGuid(const GUID& guid)
{
    return guid == GUID_NULL ? std::string() : platform::GuidToString(guid);
}

GUID CSystemProfile::ParseGuid(const std::string& text)
{
    GUID g = GUID_NULL;
    if (text.size() != 38 || text.front() != '{' || !platform::GuidFromString(text, g))
        return GUID_NULL;
    return g;
}

std::string CSystemProfile::FormatRect(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

namespace {
// One "%d" of scanf: blanks, an optional sign, at least one digit.
bool ScanInt(std::string_view& s, long long& out)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        neg = s[i++] == '-';
    size_t digits = i;
    long long v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (v < (1LL << 40))
            v = v * 10 + (s[i] - '0');
        ++i;
    }
    if (i == digits)
        return false;
    out = neg ? -v : v;
    s.remove_prefix(i);
    return true;
}

// Scans "%d<sep>%d<sep>..." and answers how many numbers were converted.
int ScanInts(std::string_view s, char sep, long long* out, int count)
{
    for (int n = 0; n < count; ++n) {
        if (n > 0) {
            if (s.empty() || s.front() != sep)
                return n;
            s.remove_prefix(1);
        }
        if (!ScanInt(s, out[n]))
            return n;
    }
    return count;
}
} // namespace

RECT CSystemProfile::ParseRect(const std::string& text, const RECT& current)
{
    long long v[4];
    if (ScanInts(text, ',', v, 4) != 4)
        return current;
    return RECT{SaturateInt(v[0]), SaturateInt(v[1]), SaturateInt(v[2]), SaturateInt(v[3])};
}

std::string CSystemProfile::FormatVersion(const ProgramVersion& v)
{
    return std::to_string(static_cast<int>(v.major)) + "." + std::to_string(static_cast<int>(v.minor));
}

ProgramVersion CSystemProfile::ParseVersion(const std::string& text)
{
    long long v[2];
    if (ScanInts(text, '.', v, 2) != 2)
        return ProgramVersion{};
    ProgramVersion out;
    out.major = static_cast<DWORD>(SaturateInt(v[0]));
    out.minor = static_cast<DWORD>(SaturateInt(v[1]));
    return out;
}

ProgramVersion CSystemProfile::GetExeVersion()
{
    ProgramVersion v;
    v.major = kProgramVersionMajor;
    v.minor = kProgramVersionMinor;
    return v;
}

int CSystemProfile::ParseWindowFunction(const std::string& text) { return ParseName(kWindowFunctionNames, text); }
int CSystemProfile::ParseFrequencyScale(const std::string& text) { return ParseName(kFrequencyScaleNames, text); }

void CSystemProfile::ConvertOldFFTKeys(double intervalMs, double blockMs, int& fftLine, double& overlapRatio)
{
    fftLine = RoundToIntSaturated(blockMs * 0.001 * TimingFormat.nSamplesPerSec);
    overlapRatio = 1 - intervalMs / blockMs;
}

// ---- System ---------------------------------------------------------------

namespace {
// Version and EnableHiddenProfile come first and are handled by Load, Save
// and IsEqual themselves.
constexpr auto kSystemKeys = [](auto&& v, auto&... s) {
    if (v.Hidden()) {
        v.Bool("EnableDebugConsole", s.EnableDebugConsole...);
        v.Bool("EnableMultiThread", s.EnableMultiThread...);
        v.Bool("EnableVisualStyle", s.EnableVisualStyle...);
        v.Double("HitTestMaxSize", s.HitTestMaxSize...);
        v.Double("HitTestResolution", s.HitTestResolution...);
        v.Bool("EnableToolHelp", s.EnableToolHelp...);
        v.Text("Resource", s.Resource...);
        Unwritten(v).Bool("EnableFFTW", s.EnableFFTW...);
        Unwritten(v).Bool("EnableDIRAC", s.EnableDIRAC...);
        v.Bool("EnableSyncWindows", s.EnableSyncWindows...);
        v.Int("SnappingThreshold", s.SnappingThreshold...);
        v.Bool("ClientAreaSimulatesCaption", s.ClientAreaSimulatesCaption...);
    }
    Uncompared(v).Text("FileDialogLastVisited", s.FileDialogLastVisited...);
    v.Int("OperationIndicate", s.OperationIndicate...);
    v.Int("OperationRange", s.OperationRange...);
    v.Int("OperationMove", s.OperationMove...);
    v.Int("OperationZoom", s.OperationZoom...);
};
} // namespace

void CSystemProfile::System::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Reader r(ini, "System", &EnableHiddenProfile);
    r.Text("Version", Version);
    r.Bool("EnableHiddenProfile", EnableHiddenProfile);
    if (EnableHiddenProfile && GetEnvironment().isCtrlDown())
        EnableHiddenProfile = false; // Ctrl held at the load: off for this run only
    kSystemKeys(r, *this);
    Normalize();
}

void CSystemProfile::System::Save(int flags, CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "System", &EnableHiddenProfile);
    Version = FormatVersion(GetExeVersion());
    w.Text("Version", Version);
    kSystemKeys(w, *this); // EnableHiddenProfile is never written
}

bool CSystemProfile::System::IsEqual(const System& o) const
{
    return EnableHiddenProfile == o.EnableHiddenProfile && SameKeys(*this, o, kSystemKeys);
}

namespace {
constexpr unsigned kRightButtonMenu = 0x80000000u;
int Bits(unsigned v) { return static_cast<int>(v); }
unsigned Bits(int v) { return static_cast<unsigned>(v); }
} // namespace

void CSystemProfile::System::Normalize()
{
    VersionNumber = ParseVersion(Version);
    HitTestMaxSize = ClampHighThenLow(HitTestMaxSize, 500, 1);
    HitTestResolution = ClampHighThenLow(HitTestResolution, 10, 0.05);
    SnappingThreshold = std::min(SnappingThreshold, 50);
    if (SnappingThreshold <= 0)
        SnappingThreshold = 0;
    // Folders end in the separator, so file names can be appended directly.
    if (!FileDialogLastVisited.empty() && FileDialogLastVisited.back() != '/')
        FileDialogLastVisited += '/';
    OperationIndicate = Bits(Bits(OperationIndicate) & kRightButtonMenu);
    OperationMove = Bits(Bits(OperationMove) & ~kRightButtonMenu);
    NormalizeOperations(OperationRange, OperationMove, OperationZoom);
}

void CSystemProfile::System::NormalizeOperations(int& range, int& move, int& zoom)
{
    std::array<int*, 3> words{&range, &move, &zoom};
    bool isFree[4] = {false, true, true, true};
    bool marked[3] = {false, false, false};
    for (size_t i = 0; i < words.size(); ++i) {
        unsigned w = Bits(*words[i]) & (kRightButtonMenu | 7u);
        *words[i] = Bits(w);
        unsigned combo = w & 7u;
        if (combo >= 1 && combo <= 3 && isFree[combo])
            isFree[combo] = false;
        else
            marked[i] = true;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        if (!marked[i])
            continue;
        unsigned combo = 1;
        while (!isFree[combo])
            ++combo;
        isFree[combo] = false;
        *words[i] = Bits((Bits(*words[i]) & kRightButtonMenu) | combo);
    }
}

std::string CSystemProfile::System::GetFileDialogLastVisited() const
{
    if (!FileDialogLastVisited.empty())
        return FileDialogLastVisited;
    // No per-program last-folder list exists on this system: the current
    // directory is the fallback.
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

// ---- ToolBar --------------------------------------------------------------

CSystemProfile::ToolBar::ToolBar() : Commands{57601, 57604, 33105, 33106, 33107, 33301, 33302, 33303, 33304} {}

std::map<std::string, std::string> CSystemProfile::ToolBar::BuildGroupTexts() const
{
    std::map<std::string, std::string> texts;
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        if (!c.ToolBarEnabled)
            continue;
        const char* group = CCommandInfo::GetGroupName(c.Group);
        if (!group)
            continue;
        std::string& text = texts[group];
        if (Commands.count(c.Id)) {
            if (!text.empty())
                text += '|';
            text += c.Key;
        }
    }
    return texts;
}

void CSystemProfile::ToolBar::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const auto current = BuildGroupTexts();
    std::map<std::string, std::string> texts;
    for (const char* group : kGroupOrder) {
        auto it = current.find(group);
        texts[group] = "|" + ini.GetString("ToolBar", group, it == current.end() ? std::string() : it->second) + "|";
    }
    Commands.clear();
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        const char* group = CCommandInfo::GetGroupName(c.Group);
        if (!c.ToolBarEnabled || !group)
            continue;
        if (texts[group].find("|" + c.Key + "|") != std::string::npos)
            Commands.insert(c.Id);
    }
}

void CSystemProfile::ToolBar::Save(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    const auto texts = BuildGroupTexts();
    for (const char* group : kGroupOrder) {
        auto it = texts.find(group);
        if (it != texts.end())
            ini.WriteString("ToolBar", group, it->second);
    }
}

// ---- Accelerator ----------------------------------------------------------

void CSystemProfile::LoadAccelerators(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const GenericUtility::CAcceleratorTable before = Accelerators;
    Accelerators = GenericUtility::CAcceleratorTable();
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        const auto old = before.GetByCommand(c.Id);
        const std::string text =
            ini.GetString("Accelerator", c.Key, old.empty() ? std::string() : GenericUtility::AccelToString(old[0]));
        if (text.empty())
            continue;
        ACCEL a{FVIRTKEY, 0, 0};
        if (GenericUtility::ParseAccel(a, text) && GenericUtility::IsDisplayableAccel(a))
            Accelerators.Set(a.fVirt, a.key, c.Id);
    }
}

void CSystemProfile::SaveAccelerators(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        const auto entries = Accelerators.GetByCommand(c.Id);
        ini.WriteString("Accelerator", c.Key,
                        entries.empty() ? std::string() : GenericUtility::AccelToString(entries[0]));
    }
}

// ---- Capture --------------------------------------------------------------

CSystemProfile::Capture::Capture() : Format(DSP::MakeWaveFormat(2, 44100, 16)) { Normalize(); }

namespace {
constexpr auto kCaptureKeys = [](auto&& v, auto&... s) {
    v.Guid("CaptureDevice", s.CaptureDevice...);
    v.Format(s.Format...);
    v.FFT(s...);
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
        if (!GetEnvironment().isCaptureDevice(CaptureDevice))
            CaptureDevice = GUID_NULL;
    }
    NormalizeFFT(FFTLine, OverlapRatio, EffectiveOverlap, Interval, FFTBlockSize);
    OverRangeThreshold = ClampHighThenLow(OverRangeThreshold, 1, 0);
    DisplayUpdateRatio = ClampHighThenLow(DisplayUpdateRatio, 100, 0);
}

// ---- Record ---------------------------------------------------------------

namespace {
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
    MaxTime = ClampInt(MaxTime, 1000, 120000);
    ThresholdToTrigger = ClampHighThenLow(ThresholdToTrigger, 1, 0);
    PreTriggerTime = ClampHighThenLow(PreTriggerTime, 10, 0);
    DiscardTimeOnStartCapturing = ClampInt(DiscardTimeOnStartCapturing, 0, 100);
}

// ---- Play -----------------------------------------------------------------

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
    if (v.Hidden())
        v.Bool("ActivateWhileRecordingOnly", s.ActivateWhileRecordingOnly...);
};
} // namespace

KEYED_SECTION(LevelMeter, kLevelMeterKeys)

void CSystemProfile::LevelMeter::Normalize()
{
    MinValue = ClampHighThenLow(MinValue, 0.1, 1e-6);
    StopRecordingThreshold = ClampHighThenLow(StopRecordingThreshold, 1, 0);
    PeakLevelAcceleration = ClampHighThenLow(PeakLevelAcceleration, 10, 0);
}

// ---- Analysis -------------------------------------------------------------

namespace {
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
    NormalizeFFT(FFTLine, OverlapRatio, EffectiveOverlap, Interval, FFTBlockSize);
    DisplayUpdateRatio = ClampHighThenLow(DisplayUpdateRatio, 100, 0);
}

// ---- TimeGraph ------------------------------------------------------------

namespace {
constexpr auto kTimeGraphKeys = [](auto&& v, auto&... s) {
    v.Name("Mode", kTimeGraphModeNames, s.Mode...);
    v.Double("MaxValue", s.MaxValue...);
    if (v.Hidden()) {
        v.Bool("SampleDisplay", s.SampleDisplay...);
        v.Int("SamplingParameter", s.SamplingParameter...);
        v.Double("AutoRangeMargin", s.AutoRangeMargin...);
        v.Int("AutoRangeSignificantDigits", s.AutoRangeSignificantDigits...);
        v.Bool("DisplayActualTimeInCursor", s.DisplayActualTimeInCursor...);
    }
};
} // namespace

KEYED_SECTION(TimeGraph, kTimeGraphKeys)

void CSystemProfile::TimeGraph::Normalize()
{
    MaxValue = ClampHighThenLow(MaxValue, 10000, 1e-8);
    SamplingParameter = ClampInt(SamplingParameter, 8, 9128);
    AutoRangeMargin = ClampHighThenLow(AutoRangeMargin, 1, -0.45);
    AutoRangeSignificantDigits = ClampInt(AutoRangeSignificantDigits, 1, 8);
}

// ---- FrequencyGraph -------------------------------------------------------

namespace {
constexpr auto kFrequencyGraphKeys = [](auto&& v, auto&... s) {
    v.Name("Mode", kFrequencyGraphModeNames, s.Mode...);
    v.Name("ValueScale", kValueScaleNames, s.ValueScale...);
    v.Name("FrequencyScale", kFrequencyScaleNames, s.FrequencyScale...);
    v.Double("MinValue", s.MinValue...);
    v.Double("MaxValue", s.MaxValue...);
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
    SizeCriterion = SizeMaxMonitor;
    MaxHeightRatio = 2;
    const SIZE screen = GetScreenSize();
    Width = screen.cx;
    Height = screen.cy / 2; // the screen height: GetScreenSize doubled it
    Normalize();
}

SIZE CSystemProfile::Sonograph::GetScreenSize() const
{
    const int criterion =
        SizeCriterion == SizeDesktop || SizeCriterion == SizeAllMonitors ? SizeCriterion : SizeMaxMonitor;
    SIZE s = GetEnvironment().screenSize(criterion);
    s.cy = SaturateInt(static_cast<long long>(s.cy) * MaxHeightRatio);
    return s;
}

namespace {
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
        if (Display == 0)
            Display = 1;
        if (DisplaySizeOnTimeLimited == 1)
            DisplaySizeOnTimeLimited = 0;
    }
    Normalize();
}

void CSystemProfile::Sonograph::Normalize()
{
    MaxHeightRatio = ClampInt(MaxHeightRatio, 1, 10);
    const SIZE screen = GetScreenSize();
    Width = std::max(std::min(Width, static_cast<int>(screen.cx)), 10);
    Height = std::max(std::min(Height, static_cast<int>(screen.cy)), 10);
    WidthPerData = ClampInt(WidthPerData, 1, 50);
    NormalizeValueRange(MinValue, MaxValue);
    MaxTime = ClampInt(MaxTime, 1000, 120000);
    DisplaySizeOnTimeLimited = ClampInt(DisplaySizeOnTimeLimited, 0, 1000);
    LookAheadSizeOnTimeLimited = ClampInt(LookAheadSizeOnTimeLimited, 0, 1000);
    NormalizeAutoRange(*this);
}

// ---- View -----------------------------------------------------------------

namespace {
// View takes no part in equality: only Reader and Writer walk these.
constexpr const char* kOldDialogKeys[4] = {"DialogLeft", "DialogTop", "DialogRight", "DialogBottom"};

constexpr auto kViewGeometryKeys = [](auto&& v, auto& s) {
    v.Int("TimeGraphHeight", s.TimeGraphHeight);
    v.Int("FrequencyGraphHeight", s.FrequencyGraphHeight);
    v.Int("SonographHeight", s.SonographHeight);
    v.Name("DialogMode", kDialogModeNames, s.DialogMode);
    v.RectWithOldKeys("DialogRect", kOldDialogKeys, s.DialogRect);
    v.Bool("OptionDlg", s.OptionDlg);
    v.Rect("OptionDlgRect", s.OptionDlgRect);
    v.Bool("ViewSettingDlg", s.ViewSettingDlg);
    v.Rect("ViewSettingDlgRect", s.ViewSettingDlgRect);
    if (v.Hidden()) {
        v.Bool("GraphRangeDlg", s.GraphRangeDlg);
        v.Rect("GraphRangeDlgRect", s.GraphRangeDlgRect);
    }
    v.Bool("LevelMeterDlg", s.LevelMeterDlg);
    v.Rect("LevelMeterDlgRect", s.LevelMeterDlgRect);
};

constexpr auto kViewGraphKeys = [](auto&& v, auto& s) {
    v.Pane("TimeGraph", s.TimeGraph, s.TimeGraphScale, s.TimeGraphGrid);
    v.Pane("FrequencyGraph", s.FrequencyGraph, s.FrequencyGraphScale, s.FrequencyGraphGrid);
    v.Pane("Sonograph", s.Sonograph, s.SonographScale, s.SonographGrid);
};

template <class V, class S>
void ViewKeys(int flags, V&& v, S& s)
{
    if (flags & CSystemProfile::kViewGeometry)
        kViewGeometryKeys(v, s);
    if (flags & CSystemProfile::kViewGraphFlags)
        kViewGraphKeys(v, s);
}
} // namespace

void CSystemProfile::View::Load(int flags, const CIniFile& ini) { ViewKeys(flags, Reader(ini, "View"), *this); }

void CSystemProfile::View::Save(int flags, CIniFile& ini) const { ViewKeys(flags, Writer(ini, "View"), *this); }

#undef KEYED_SECTION

// ---- the whole record -----------------------------------------------------

CSystemProfile::CSystemProfile()
{
    Accelerators.Set(FCONTROL, 'O', 57601); // FileOpen
    Accelerators.Set(FCONTROL, 'S', 57604); // FileSaveAs
}

CSystemProfile& CSystemProfile::GetCurrent()
{
    static CSystemProfile current;
    return current;
}

const CSystemProfile& CSystemProfile::GetDefault()
{
    static const CSystemProfile defaults;
    return defaults;
}

void CSystemProfile::Load(int flags, const char* path)
{
    ProfileNameGuard guard(path);
    if (!GetProfileFileName().empty()) {
        const CIniFile ini(GetProfileFileName());
        // System first: the hidden switch and the version that the later
        // sections consult are those just read.
        System.Load(flags, ini);
        ToolBar.Load(flags, ini);
        LoadAccelerators(flags, ini);
        Capture.Load(flags, ini);
        Record.Load(flags, ini);
        if (flags & kSections) {
            Reader(ini, "Play").Guid("PlayDevice", Play.PlayDevice);
            Play.Validate();
        }
        LevelMeter.Load(flags, ini);
        Analysis.Load(flags, ini);
        TimeGraph.Load(flags, ini);
        FrequencyGraph.Load(flags, ini);
        Sonograph.Load(flags, ini);
        View.Load(flags, ini);
    }
    // Capture and Analysis always leave a load with the same FFT size and
    // overlap.
    Capture.SetFFTLine(Analysis.FFTLine);
    Capture.SetOverlapRatio(Analysis.OverlapRatio);
    Capture.Normalize();
}

bool CSystemProfile::Save(int flags, const char* path)
{
    ProfileNameGuard guard(path);
    if (GetProfileFileName().empty())
        return false;
    CIniFile ini(GetProfileFileName());
    System.Save(flags, ini);
    ToolBar.Save(flags, ini);
    SaveAccelerators(flags, ini);
    Capture.Save(flags, ini);
    Record.Save(flags, ini);
    LevelMeter.Save(flags, ini);
    Analysis.Save(flags, ini);
    TimeGraph.Save(flags, ini);
    FrequencyGraph.Save(flags, ini);
    Sonograph.Save(flags, ini);
    View.Save(flags, ini);
    return ini.Save();
}

bool CSystemProfile::IsEqual(const CSystemProfile& o) const
{
    return System.IsEqual(o.System) && ToolBar.IsEqual(o.ToolBar) && Accelerators == o.Accelerators &&
           Capture.IsEqual(o.Capture) && Record.IsEqual(o.Record) && Play.PlayDevice == o.Play.PlayDevice &&
           LevelMeter.IsEqual(o.LevelMeter) && Analysis.IsEqual(o.Analysis) && TimeGraph.IsEqual(o.TimeGraph) &&
           FrequencyGraph.IsEqual(o.FrequencyGraph) && Sonograph.IsEqual(o.Sonograph);
}
