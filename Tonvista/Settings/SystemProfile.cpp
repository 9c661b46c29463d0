// The whole settings record: its process-wide state (the profile file and
// the environment), the value encoders, and the load, save and comparison
// that walk the sections in the file's order. Each section is in the source
// of its part (see SystemProfile.h).
#include "Settings/SystemProfile.h"

#include "Settings/SystemProfileKeys.h"
#include "common/Sound/DeviceList.h"
#include "platform/core/Guid.h"
#include "platform/core/Numbers.h"
#include "platform/core/Profile.h"
#include "platform/sound/SoundDevice.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <optional>

using platform::CIniFile;
using SystemProfileKeys::SaturateInt;

namespace {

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

std::string& ProfileFileName()
{
    static std::string name;
    return name;
}

bool& ProfileWritable()
{
    static bool writable = true;
    return writable;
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
void CSystemProfile::SetProfileWritable(bool writable) { ProfileWritable() = writable; }
bool CSystemProfile::IsProfileWritable() { return ProfileWritable(); }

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

void CSystemProfile::ConvertOldFFTKeys(double intervalMs, double blockMs, int& fftLine, double& overlapRatio)
{
    fftLine = RoundToIntSaturated(blockMs * 0.001 * TimingFormat.nSamplesPerSec);
    overlapRatio = 1 - intervalMs / blockMs;
}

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
        Play.Load(flags, ini);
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

bool CSystemProfile::Save(int flags, const char* path, platform::IniSaveFailure* failure)
{
    if (!path && !IsProfileWritable()) {
        if (failure)
            *failure = platform::IniSaveFailure::NotWritten;
        return false;
    }
    ProfileNameGuard guard(path);
    if (GetProfileFileName().empty()) {
        if (failure)
            *failure = platform::IniSaveFailure::NotWritten;
        return false;
    }
    CIniFile ini(GetProfileFileName());
    System.Save(flags, ini);
    ToolBar.Save(flags, ini);
    SaveAccelerators(flags, ini);
    Capture.Save(flags, ini);
    Record.Save(flags, ini); // Play is read but never written
    LevelMeter.Save(flags, ini);
    Analysis.Save(flags, ini);
    TimeGraph.Save(flags, ini);
    FrequencyGraph.Save(flags, ini);
    Sonograph.Save(flags, ini);
    View.Save(flags, ini);
    return ini.Save(failure);
}

bool CSystemProfile::IsEqual(const CSystemProfile& o) const
{
    return System.IsEqual(o.System) && ToolBar.IsEqual(o.ToolBar) && Accelerators == o.Accelerators &&
           Capture.IsEqual(o.Capture) && Record.IsEqual(o.Record) && Play.IsEqual(o.Play) &&
           LevelMeter.IsEqual(o.LevelMeter) && Analysis.IsEqual(o.Analysis) && TimeGraph.IsEqual(o.TimeGraph) &&
           FrequencyGraph.IsEqual(o.FrequencyGraph) && Sonograph.IsEqual(o.Sonograph);
}
