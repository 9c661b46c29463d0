#include "Settings/SystemProfile.h"

#include "Settings/CommandInfo.h"
#include "common/DSP/WaveFormat.h"
#include "common/Sound/DeviceList.h"
#include "platform/sound/SoundDevice.h"
#include "platform/core/Guid.h"
#include "platform/core/Profile.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <filesystem>
#include <initializer_list>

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

// ---- reading and writing keys ------------------------------------------
// Every key is read with the field's current value as the default, so a
// missing key leaves the field as it was.
class Reader {
public:
    Reader(const CIniFile& ini, const char* section) : ini_(ini), section_(section) {}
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
    void Name(const char* key, int& v, const EnumNames& e) const
    {
        v = ParseName(e, ini_.GetString(section_, key, FormatName(e, v)));
    }

private:
    const CIniFile& ini_;
    const char* section_;
};

class Writer {
public:
    Writer(CIniFile& ini, const char* section) : ini_(ini), section_(section) {}
    void Bool(const char* key, bool v) const { ini_.WriteString(section_, key, CSystemProfile::FormatYesNo(v)); }
    void Int(const char* key, int v) const { ini_.WriteInt(section_, key, v); }
    void Double(const char* key, double v) const { ini_.WriteString(section_, key, CSystemProfile::FormatDouble(v)); }
    void Text(const char* key, const std::string& v) const { ini_.WriteString(section_, key, v); }
    void Rect(const char* key, const RECT& v) const { ini_.WriteString(section_, key, CSystemProfile::FormatRect(v)); }
    void Guid(const char* key, const GUID& v) const { ini_.WriteString(section_, key, CSystemProfile::FormatGuid(v)); }
    void Name(const char* key, int v, const EnumNames& e) const { ini_.WriteString(section_, key, FormatName(e, v)); }
    void Delete(const char* key) const { ini_.DeleteKey(section_, key); }

private:
    CIniFile& ini_;
    const char* section_;
};

// Hidden keys of every section after System follow the current settings'
// switch, also when a copy is loaded or saved.
bool HiddenOn() { return CSystemProfile::GetCurrent().System.EnableHiddenProfile; }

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
    DSP::ComputeColumnStep(CSystemProfile::TimingFormat, static_cast<std::uint32_t>(fftLine), effective, step,
                           blockMs);
    interval = static_cast<int>(step);
}

// The older millisecond keys give the defaults of FFTLine and OverlapRatio.
void ReadFFTKeys(const Reader& r, int& fftLine, double& overlap, int& interval, double& blockMs)
{
    r.Int("Interval", interval);
    double windowRatio = 1;
    r.Double("FFTWindowRatio", windowRatio);
    blockMs = static_cast<double>(interval) * windowRatio;
    r.Double("FFTBlockSize", blockMs);
    CSystemProfile::ConvertOldFFTKeys(interval, blockMs, fftLine, overlap);
    r.Int("FFTLine", fftLine);
    r.Double("OverlapRatio", overlap);
}

void WriteFFTKeys(const Writer& w, int fftLine, double overlap, int interval, double blockMs)
{
    w.Int("FFTLine", fftLine);
    w.Double("OverlapRatio", overlap);
    w.Int("Interval", interval);
    w.Double("FFTBlockSize", blockMs);
    w.Delete("FFTWindowRatio");
}

bool OverlapEqual(double a, double b) { return a == b || std::fabs(a - b) < 1e-12; }

// MinValue/MaxValue of the frequency graph and the sonograph.
void NormalizeValueRange(double& minValue, double& maxValue)
{
    const double top = std::min(maxValue, 10000.0);
    minValue = ClampHighThenLow(minValue, top - 1e-8, 1e-8);
    maxValue = ClampHighThenLow(maxValue, 10000, minValue + 1e-8);
}

void NormalizeAutoRange(double& marginLower, double& marginUpper, double& discardLower, double& discardUpper,
                        int& digits)
{
    marginLower = ClampHighThenLow(marginLower, 1, -0.45);
    marginUpper = ClampHighThenLow(marginUpper, 1, -0.45);
    discardLower = ClampHighThenLow(discardLower, 0.45, 0);
    discardUpper = ClampHighThenLow(discardUpper, 0.45, 0);
    digits = ClampInt(digits, 1, 8);
}

std::string& ProfileFileName()
{
    static std::string name;
    return name;
}

// The play list is the settings' own, like the capture list of the sound
// engine: filled when empty at a look-up, then kept for the run.
bool IsListedPlayDevice(const GUID& guid)
{
    static std::vector<Sound::DeviceInfo> devices;
    if (devices.empty())
        platform::SoundPlaybackEnumerate(&Sound::AddEnumeratedDevice, &devices);
    return Sound::FindDeviceIndex(devices, guid) >= 0;
}

CSystemProfile::Environment WithDefaults(CSystemProfile::Environment env)
{
    if (!env.isCtrlDown)
        env.isCtrlDown = [] { return false; };
    if (!env.screenSize)
        env.screenSize = [](int) { return SIZE{1920, 1080}; };
    if (!env.isCaptureDevice)
        env.isCaptureDevice = [](const GUID& g) { return Sound::FindDeviceIndex(Sound::GetCaptureDevices(), g) >= 0; };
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
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
           + std::to_string(r.bottom);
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

void CSystemProfile::System::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Reader r(ini, "System");
    r.Text("Version", Version);
    r.Bool("EnableHiddenProfile", EnableHiddenProfile);
    if (EnableHiddenProfile && GetEnvironment().isCtrlDown())
        EnableHiddenProfile = false; // Ctrl held at the load: off for this run only
    if (EnableHiddenProfile) {
        r.Bool("EnableDebugConsole", EnableDebugConsole);
        r.Bool("EnableMultiThread", EnableMultiThread);
        r.Bool("EnableVisualStyle", EnableVisualStyle);
        r.Double("HitTestMaxSize", HitTestMaxSize);
        r.Double("HitTestResolution", HitTestResolution);
        r.Bool("EnableToolHelp", EnableToolHelp);
        r.Text("Resource", Resource);
        r.Bool("EnableFFTW", EnableFFTW);
        r.Bool("EnableDIRAC", EnableDIRAC);
        r.Bool("EnableSyncWindows", EnableSyncWindows);
        r.Int("SnappingThreshold", SnappingThreshold);
        r.Bool("ClientAreaSimulatesCaption", ClientAreaSimulatesCaption);
    }
    r.Text("FileDialogLastVisited", FileDialogLastVisited);
    r.Int("OperationIndicate", OperationIndicate);
    r.Int("OperationRange", OperationRange);
    r.Int("OperationMove", OperationMove);
    r.Int("OperationZoom", OperationZoom);
    Normalize();
}

void CSystemProfile::System::Save(int flags, CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "System");
    Version = FormatVersion(GetExeVersion());
    w.Text("Version", Version);
    if (EnableHiddenProfile) {
        w.Bool("EnableDebugConsole", EnableDebugConsole);
        w.Bool("EnableMultiThread", EnableMultiThread);
        w.Bool("EnableVisualStyle", EnableVisualStyle);
        w.Double("HitTestMaxSize", HitTestMaxSize);
        w.Double("HitTestResolution", HitTestResolution);
        w.Bool("EnableToolHelp", EnableToolHelp);
        w.Text("Resource", Resource);
        w.Bool("EnableSyncWindows", EnableSyncWindows);
        w.Int("SnappingThreshold", SnappingThreshold);
        w.Bool("ClientAreaSimulatesCaption", ClientAreaSimulatesCaption);
    }
    w.Text("FileDialogLastVisited", FileDialogLastVisited);
    w.Int("OperationIndicate", OperationIndicate);
    w.Int("OperationRange", OperationRange);
    w.Int("OperationMove", OperationMove);
    w.Int("OperationZoom", OperationZoom);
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

bool CSystemProfile::System::IsEqual(const System& o) const
{
    return EnableHiddenProfile == o.EnableHiddenProfile && EnableDebugConsole == o.EnableDebugConsole
           && EnableMultiThread == o.EnableMultiThread && EnableVisualStyle == o.EnableVisualStyle
           && HitTestMaxSize == o.HitTestMaxSize && HitTestResolution == o.HitTestResolution
           && EnableToolHelp == o.EnableToolHelp && Resource == o.Resource && EnableFFTW == o.EnableFFTW
           && EnableDIRAC == o.EnableDIRAC && EnableSyncWindows == o.EnableSyncWindows
           && SnappingThreshold == o.SnappingThreshold && ClientAreaSimulatesCaption == o.ClientAreaSimulatesCaption
           && OperationIndicate == o.OperationIndicate && OperationRange == o.OperationRange
           && OperationMove == o.OperationMove && OperationZoom == o.OperationZoom;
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
        ini.WriteString("Accelerator", c.Key, entries.empty() ? std::string() : GenericUtility::AccelToString(entries[0]));
    }
}

// ---- Capture --------------------------------------------------------------

CSystemProfile::Capture::Capture() : Format(DSP::MakeWaveFormat(2, 44100, 16)) { Normalize(); }

void CSystemProfile::Capture::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Reader r(ini, "Capture");
    r.Guid("CaptureDevice", CaptureDevice);
    int channels = ini.GetInt("Capture", "Channels", Format.nChannels);
    if (channels != 1 && channels != 2)
        channels = 1;
    int rate = ini.GetInt("Capture", "SamplesPerSec", static_cast<int>(Format.nSamplesPerSec));
    static constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100,
                                     48000, 64000, 88200, 96000, 128000, 176400, 192000};
    if (std::find(std::begin(kRates), std::end(kRates), rate) == std::end(kRates))
        rate = 8000;
    int bits = ini.GetInt("Capture", "BitsPerSample", Format.wBitsPerSample);
    if (bits != 8 && bits != 16 && bits != 32 && bits != 64)
        bits = 8;
    Format = DSP::MakeWaveFormat(static_cast<unsigned>(channels), static_cast<DWORD>(rate), static_cast<unsigned>(bits));
    ReadFFTKeys(r, FFTLine, OverlapRatio, Interval, FFTBlockSize);
    if (HiddenOn()) {
        r.Bool("WarnOverRange", WarnOverRange);
        r.Double("OverRangeThreshold", OverRangeThreshold);
        r.Bool("AutoDisplaySetting", AutoDisplaySetting);
        r.Bool("BoostDisplay", BoostDisplay);
        r.Double("DisplayUpdateRatio", DisplayUpdateRatio);
    }
    Normalize();
}

void CSystemProfile::Capture::Save(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "Capture");
    w.Guid("CaptureDevice", CaptureDevice);
    w.Int("Channels", Format.nChannels);
    w.Int("SamplesPerSec", static_cast<int>(Format.nSamplesPerSec));
    w.Int("BitsPerSample", Format.wBitsPerSample);
    WriteFFTKeys(w, FFTLine, OverlapRatio, Interval, FFTBlockSize);
    if (HiddenOn()) {
        w.Bool("WarnOverRange", WarnOverRange);
        w.Double("OverRangeThreshold", OverRangeThreshold);
        w.Bool("AutoDisplaySetting", AutoDisplaySetting);
        w.Bool("BoostDisplay", BoostDisplay);
        w.Double("DisplayUpdateRatio", DisplayUpdateRatio);
    }
}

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

bool CSystemProfile::Capture::IsEqual(const Capture& o) const
{
    return DSP::IsSameWaveFormat(Format, o.Format) && CaptureDevice == o.CaptureDevice && FFTLine == o.FFTLine
           && Interval == o.Interval && FFTBlockSize == o.FFTBlockSize && WarnOverRange == o.WarnOverRange
           && OverRangeThreshold == o.OverRangeThreshold && AutoDisplaySetting == o.AutoDisplaySetting
           && BoostDisplay == o.BoostDisplay && DisplayUpdateRatio == o.DisplayUpdateRatio
           && OverlapEqual(OverlapRatio, o.OverlapRatio);
}

// ---- Record ---------------------------------------------------------------

void CSystemProfile::Record::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Reader r(ini, "Record");
    r.Bool("LimitTime", LimitTime);
    r.Bool("StopOnOverTimeLimit", StopOnOverTimeLimit);
    r.Int("MaxTime", MaxTime);
    r.Bool("DuplicateUnSavedData", DuplicateUnSavedData);
    r.Bool("WaitForTriggered", WaitForTriggered);
    r.Double("ThresholdToTrigger", ThresholdToTrigger);
    r.Double("PreTriggerTime", PreTriggerTime);
    if (HiddenOn()) {
        r.Bool("OpenSavedRecordData", OpenSavedRecordData);
        r.Int("DiscardTimeOnStartCapturing", DiscardTimeOnStartCapturing);
    }
    Normalize();
}

void CSystemProfile::Record::Save(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "Record");
    w.Bool("LimitTime", LimitTime);
    w.Bool("StopOnOverTimeLimit", StopOnOverTimeLimit);
    w.Int("MaxTime", MaxTime);
    w.Bool("DuplicateUnSavedData", DuplicateUnSavedData);
    w.Bool("WaitForTriggered", WaitForTriggered);
    w.Double("ThresholdToTrigger", ThresholdToTrigger);
    w.Double("PreTriggerTime", PreTriggerTime);
    if (HiddenOn()) {
        w.Bool("OpenSavedRecordData", OpenSavedRecordData);
        w.Int("DiscardTimeOnStartCapturing", DiscardTimeOnStartCapturing);
    }
}

void CSystemProfile::Record::Normalize()
{
    MaxTime = ClampInt(MaxTime, 1000, 120000);
    ThresholdToTrigger = ClampHighThenLow(ThresholdToTrigger, 1, 0);
    PreTriggerTime = ClampHighThenLow(PreTriggerTime, 10, 0);
    DiscardTimeOnStartCapturing = ClampInt(DiscardTimeOnStartCapturing, 0, 100);
}

bool CSystemProfile::Record::IsEqual(const Record& o) const
{
    return LimitTime == o.LimitTime && StopOnOverTimeLimit == o.StopOnOverTimeLimit && MaxTime == o.MaxTime
           && DuplicateUnSavedData == o.DuplicateUnSavedData && WaitForTriggered == o.WaitForTriggered
           && ThresholdToTrigger == o.ThresholdToTrigger && PreTriggerTime == o.PreTriggerTime
           && OpenSavedRecordData == o.OpenSavedRecordData
           && DiscardTimeOnStartCapturing == o.DiscardTimeOnStartCapturing;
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

void CSystemProfile::LevelMeter::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Reader r(ini, "LevelMeter");
    r.Name("ValueScale", ValueScale, kValueScaleNames);
    r.Double("MinValue", MinValue);
    r.Bool("DeactivateAfterRecording", DeactivateAfterRecording);
    r.Bool("ResetOnRecording", ResetOnRecording);
    r.Bool("AutoStopRecording", AutoStopRecording);
    r.Double("StopRecordingThreshold", StopRecordingThreshold);
    r.Double("PeakLevelAcceleration", PeakLevelAcceleration);
    if (HiddenOn())
        r.Bool("ActivateWhileRecordingOnly", ActivateWhileRecordingOnly);
    Normalize();
}

void CSystemProfile::LevelMeter::Save(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "LevelMeter");
    w.Name("ValueScale", ValueScale, kValueScaleNames);
    w.Double("MinValue", MinValue);
    w.Bool("DeactivateAfterRecording", DeactivateAfterRecording);
    w.Bool("ResetOnRecording", ResetOnRecording);
    w.Bool("AutoStopRecording", AutoStopRecording);
    w.Double("StopRecordingThreshold", StopRecordingThreshold);
    w.Double("PeakLevelAcceleration", PeakLevelAcceleration);
    if (HiddenOn())
        w.Bool("ActivateWhileRecordingOnly", ActivateWhileRecordingOnly);
}

void CSystemProfile::LevelMeter::Normalize()
{
    MinValue = ClampHighThenLow(MinValue, 0.1, 1e-6);
    StopRecordingThreshold = ClampHighThenLow(StopRecordingThreshold, 1, 0);
    PeakLevelAcceleration = ClampHighThenLow(PeakLevelAcceleration, 10, 0);
}

bool CSystemProfile::LevelMeter::IsEqual(const LevelMeter& o) const
{
    return ValueScale == o.ValueScale && MinValue == o.MinValue
           && ActivateWhileRecordingOnly == o.ActivateWhileRecordingOnly
           && DeactivateAfterRecording == o.DeactivateAfterRecording && ResetOnRecording == o.ResetOnRecording
           && AutoStopRecording == o.AutoStopRecording && StopRecordingThreshold == o.StopRecordingThreshold
           && PeakLevelAcceleration == o.PeakLevelAcceleration;
}

// ---- Analysis -------------------------------------------------------------

void CSystemProfile::Analysis::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Reader r(ini, "Analysis");
    ReadFFTKeys(r, FFTLine, OverlapRatio, Interval, FFTBlockSize);
    r.Name("WindowFunction", WindowFunction, kWindowFunctionNames);
    r.Name("StereoOperation", StereoOperation, kStereoOperationNames);
    if (HiddenOn()) {
        r.Bool("AutoDisplaySetting", AutoDisplaySetting);
        r.Bool("BoostDisplay", BoostDisplay);
        r.Double("DisplayUpdateRatio", DisplayUpdateRatio);
    }
    Normalize();
}

void CSystemProfile::Analysis::Save(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "Analysis");
    WriteFFTKeys(w, FFTLine, OverlapRatio, Interval, FFTBlockSize);
    w.Name("WindowFunction", WindowFunction, kWindowFunctionNames);
    w.Name("StereoOperation", StereoOperation, kStereoOperationNames);
    if (HiddenOn()) {
        w.Bool("AutoDisplaySetting", AutoDisplaySetting);
        w.Bool("BoostDisplay", BoostDisplay);
        w.Double("DisplayUpdateRatio", DisplayUpdateRatio);
    }
}

void CSystemProfile::Analysis::Normalize()
{
    NormalizeFFT(FFTLine, OverlapRatio, EffectiveOverlap, Interval, FFTBlockSize);
    DisplayUpdateRatio = ClampHighThenLow(DisplayUpdateRatio, 100, 0);
}

bool CSystemProfile::Analysis::IsEqual(const Analysis& o) const
{
    return FFTLine == o.FFTLine && OverlapEqual(OverlapRatio, o.OverlapRatio) && Interval == o.Interval
           && FFTBlockSize == o.FFTBlockSize && WindowFunction == o.WindowFunction
           && StereoOperation == o.StereoOperation && AutoDisplaySetting == o.AutoDisplaySetting
           && BoostDisplay == o.BoostDisplay && DisplayUpdateRatio == o.DisplayUpdateRatio;
}

// ---- TimeGraph ------------------------------------------------------------

void CSystemProfile::TimeGraph::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Reader r(ini, "TimeGraph");
    r.Name("Mode", Mode, kTimeGraphModeNames);
    r.Double("MaxValue", MaxValue);
    if (HiddenOn()) {
        r.Bool("SampleDisplay", SampleDisplay);
        r.Int("SamplingParameter", SamplingParameter);
        r.Double("AutoRangeMargin", AutoRangeMargin);
        r.Int("AutoRangeSignificantDigits", AutoRangeSignificantDigits);
        r.Bool("DisplayActualTimeInCursor", DisplayActualTimeInCursor);
    }
    Normalize();
}

void CSystemProfile::TimeGraph::Save(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "TimeGraph");
    w.Name("Mode", Mode, kTimeGraphModeNames);
    w.Double("MaxValue", MaxValue);
    if (HiddenOn()) {
        w.Bool("SampleDisplay", SampleDisplay);
        w.Int("SamplingParameter", SamplingParameter);
        w.Double("AutoRangeMargin", AutoRangeMargin);
        w.Int("AutoRangeSignificantDigits", AutoRangeSignificantDigits);
        w.Bool("DisplayActualTimeInCursor", DisplayActualTimeInCursor);
    }
}

void CSystemProfile::TimeGraph::Normalize()
{
    MaxValue = ClampHighThenLow(MaxValue, 10000, 1e-8);
    SamplingParameter = ClampInt(SamplingParameter, 8, 9128);
    AutoRangeMargin = ClampHighThenLow(AutoRangeMargin, 1, -0.45);
    AutoRangeSignificantDigits = ClampInt(AutoRangeSignificantDigits, 1, 8);
}

bool CSystemProfile::TimeGraph::IsEqual(const TimeGraph& o) const
{
    return Mode == o.Mode && MaxValue == o.MaxValue && SampleDisplay == o.SampleDisplay
           && SamplingParameter == o.SamplingParameter && AutoRangeMargin == o.AutoRangeMargin
           && AutoRangeSignificantDigits == o.AutoRangeSignificantDigits
           && DisplayActualTimeInCursor == o.DisplayActualTimeInCursor;
}

// ---- FrequencyGraph -------------------------------------------------------

void CSystemProfile::FrequencyGraph::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Reader r(ini, "FrequencyGraph");
    r.Name("Mode", Mode, kFrequencyGraphModeNames);
    r.Name("ValueScale", ValueScale, kValueScaleNames);
    r.Name("FrequencyScale", FrequencyScale, kFrequencyScaleNames);
    r.Double("MinValue", MinValue);
    r.Double("MaxValue", MaxValue);
    r.Int("MinFrequency", MinFrequency);
    r.Int("MaxFrequency", MaxFrequency);
    r.Double("PeakLevelAcceleration", PeakLevelAcceleration);
    r.Bool("LimitTime", LimitTime);
    r.Int("MaxTime", MaxTime);
    if (HiddenOn()) {
        r.Double("AutoRangeMarginUpper", AutoRangeMarginUpper);
        r.Double("AutoRangeMarginLower", AutoRangeMarginLower);
        r.Double("AutoRangeDiscardUpper", AutoRangeDiscardUpper);
        r.Double("AutoRangeDiscardLower", AutoRangeDiscardLower);
        r.Int("AutoRangeSignificantDigits", AutoRangeSignificantDigits);
    }
    Normalize();
}

void CSystemProfile::FrequencyGraph::Save(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "FrequencyGraph");
    w.Name("Mode", Mode, kFrequencyGraphModeNames);
    w.Name("ValueScale", ValueScale, kValueScaleNames);
    w.Name("FrequencyScale", FrequencyScale, kFrequencyScaleNames);
    w.Double("MinValue", MinValue);
    w.Double("MaxValue", MaxValue);
    w.Int("MinFrequency", MinFrequency);
    w.Int("MaxFrequency", MaxFrequency);
    w.Double("PeakLevelAcceleration", PeakLevelAcceleration);
    w.Bool("LimitTime", LimitTime);
    w.Int("MaxTime", MaxTime);
    if (HiddenOn()) {
        w.Double("AutoRangeMarginUpper", AutoRangeMarginUpper);
        w.Double("AutoRangeMarginLower", AutoRangeMarginLower);
        w.Double("AutoRangeDiscardUpper", AutoRangeDiscardUpper);
        w.Double("AutoRangeDiscardLower", AutoRangeDiscardLower);
        w.Int("AutoRangeSignificantDigits", AutoRangeSignificantDigits);
    }
}

void CSystemProfile::FrequencyGraph::Normalize()
{
    NormalizeValueRange(MinValue, MaxValue);
    // In 64 bits: MaxFrequency - 1 must not overflow for INT_MIN.
    long long minF = std::max<long long>(std::min<long long>(MinFrequency, static_cast<long long>(MaxFrequency) - 1), 1);
    long long maxF = std::max<long long>(MaxFrequency, minF + 1);
    MinFrequency = SaturateInt(minF);
    MaxFrequency = SaturateInt(maxF);
    PeakLevelAcceleration = ClampHighThenLow(PeakLevelAcceleration, 10, 0);
    MaxTime = ClampInt(MaxTime, 1000, 120000);
    NormalizeAutoRange(AutoRangeMarginLower, AutoRangeMarginUpper, AutoRangeDiscardLower, AutoRangeDiscardUpper,
                       AutoRangeSignificantDigits);
}

bool CSystemProfile::FrequencyGraph::IsEqual(const FrequencyGraph& o) const
{
    return Mode == o.Mode && ValueScale == o.ValueScale && FrequencyScale == o.FrequencyScale
           && MinValue == o.MinValue && MaxValue == o.MaxValue && PeakLevelAcceleration == o.PeakLevelAcceleration
           && LimitTime == o.LimitTime && MaxTime == o.MaxTime && AutoRangeMarginLower == o.AutoRangeMarginLower
           && AutoRangeMarginUpper == o.AutoRangeMarginUpper && AutoRangeDiscardLower == o.AutoRangeDiscardLower
           && AutoRangeDiscardUpper == o.AutoRangeDiscardUpper
           && AutoRangeSignificantDigits == o.AutoRangeSignificantDigits;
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
    const int criterion = SizeCriterion == SizeDesktop || SizeCriterion == SizeAllMonitors ? SizeCriterion
                                                                                           : SizeMaxMonitor;
    SIZE s = GetEnvironment().screenSize(criterion);
    s.cy = SaturateInt(static_cast<long long>(s.cy) * MaxHeightRatio);
    return s;
}

void CSystemProfile::Sonograph::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Reader r(ini, "Sonograph");
    r.Int("Width", Width);
    r.Int("Height", Height);
    r.Bool("AutoAdjustBufferSize", AutoAdjustBufferSize);
    r.Int("WidthPerData", WidthPerData);
    r.Name("ValueScale", ValueScale, kValueScaleNames);
    r.Name("FrequencyScale", FrequencyScale, kFrequencyScaleNames);
    r.Name("Display", Display, kDisplayNames);
    r.Double("MinValue", MinValue);
    r.Double("MaxValue", MaxValue);
    r.Bool("LimitTime", LimitTime);
    r.Int("MaxTime", MaxTime);
    r.Bool("DisplayOnTimeLimited", DisplayOnTimeLimited);
    r.Int("DisplaySizeOnTimeLimited", DisplaySizeOnTimeLimited);
    r.Int("LookAheadSizeOnTimeLimited", LookAheadSizeOnTimeLimited);
    // Files of versions before 3 meant other things by these two values.
    if (GetCurrent().System.VersionNumber.major < 3) {
        if (Display == 0)
            Display = 1;
        if (DisplaySizeOnTimeLimited == 1)
            DisplaySizeOnTimeLimited = 0;
    }
    if (HiddenOn()) {
        r.Double("AutoRangeMarginUpper", AutoRangeMarginUpper);
        r.Double("AutoRangeMarginLower", AutoRangeMarginLower);
        r.Double("AutoRangeDiscardUpper", AutoRangeDiscardUpper);
        r.Double("AutoRangeDiscardLower", AutoRangeDiscardLower);
        r.Int("AutoRangeSignificantDigits", AutoRangeSignificantDigits);
        r.Name("SizeCriterion", SizeCriterion, kSizeCriterionNames);
        r.Int("MaxHeightRatio", MaxHeightRatio);
    }
    Normalize();
}

void CSystemProfile::Sonograph::Save(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "Sonograph");
    w.Int("Width", Width);
    w.Int("Height", Height);
    w.Bool("AutoAdjustBufferSize", AutoAdjustBufferSize);
    w.Int("WidthPerData", WidthPerData);
    w.Name("ValueScale", ValueScale, kValueScaleNames);
    w.Name("FrequencyScale", FrequencyScale, kFrequencyScaleNames);
    w.Name("Display", Display, kDisplayNames);
    w.Double("MinValue", MinValue);
    w.Double("MaxValue", MaxValue);
    w.Bool("LimitTime", LimitTime);
    w.Int("MaxTime", MaxTime);
    w.Bool("DisplayOnTimeLimited", DisplayOnTimeLimited);
    w.Int("DisplaySizeOnTimeLimited", DisplaySizeOnTimeLimited);
    w.Int("LookAheadSizeOnTimeLimited", LookAheadSizeOnTimeLimited);
    if (HiddenOn()) {
        w.Double("AutoRangeMarginUpper", AutoRangeMarginUpper);
        w.Double("AutoRangeMarginLower", AutoRangeMarginLower);
        w.Double("AutoRangeDiscardUpper", AutoRangeDiscardUpper);
        w.Double("AutoRangeDiscardLower", AutoRangeDiscardLower);
        w.Int("AutoRangeSignificantDigits", AutoRangeSignificantDigits);
        w.Name("SizeCriterion", SizeCriterion, kSizeCriterionNames);
        w.Int("MaxHeightRatio", MaxHeightRatio);
    }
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
    NormalizeAutoRange(AutoRangeMarginLower, AutoRangeMarginUpper, AutoRangeDiscardLower, AutoRangeDiscardUpper,
                       AutoRangeSignificantDigits);
}

bool CSystemProfile::Sonograph::IsEqual(const Sonograph& o) const
{
    return Width == o.Width && Height == o.Height && AutoAdjustBufferSize == o.AutoAdjustBufferSize
           && WidthPerData == o.WidthPerData && ValueScale == o.ValueScale && FrequencyScale == o.FrequencyScale
           && Display == o.Display && MinValue == o.MinValue && MaxValue == o.MaxValue && LimitTime == o.LimitTime
           && MaxTime == o.MaxTime && DisplayOnTimeLimited == o.DisplayOnTimeLimited
           && DisplaySizeOnTimeLimited == o.DisplaySizeOnTimeLimited
           && LookAheadSizeOnTimeLimited == o.LookAheadSizeOnTimeLimited
           && AutoRangeMarginUpper == o.AutoRangeMarginUpper && AutoRangeMarginLower == o.AutoRangeMarginLower
           && AutoRangeDiscardUpper == o.AutoRangeDiscardUpper && AutoRangeDiscardLower == o.AutoRangeDiscardLower
           && AutoRangeSignificantDigits == o.AutoRangeSignificantDigits && SizeCriterion == o.SizeCriterion
           && MaxHeightRatio == o.MaxHeightRatio;
}

// ---- View -----------------------------------------------------------------

namespace {
struct Pane {
    const char* key;
    bool CSystemProfile::View::*shown;
    bool CSystemProfile::View::*scale;
    bool CSystemProfile::View::*grid;
};
using V = struct CSystemProfile::View;
const Pane kPanes[] = {
    {"TimeGraph", &V::TimeGraph, &V::TimeGraphScale, &V::TimeGraphGrid},
    {"FrequencyGraph", &V::FrequencyGraph, &V::FrequencyGraphScale, &V::FrequencyGraphGrid},
    {"Sonograph", &V::Sonograph, &V::SonographScale, &V::SonographGrid},
};
} // namespace

void CSystemProfile::View::Load(int flags, const CIniFile& ini)
{
    const Reader r(ini, "View");
    if (flags & kViewGeometry) {
        r.Int("TimeGraphHeight", TimeGraphHeight);
        r.Int("FrequencyGraphHeight", FrequencyGraphHeight);
        r.Int("SonographHeight", SonographHeight);
        // The four older keys are defaults of DialogRect.
        r.Int("DialogLeft", DialogRect.left);
        r.Int("DialogTop", DialogRect.top);
        r.Int("DialogRight", DialogRect.right);
        r.Int("DialogBottom", DialogRect.bottom);
        r.Name("DialogMode", DialogMode, kDialogModeNames);
        r.Rect("DialogRect", DialogRect);
        r.Bool("OptionDlg", OptionDlg);
        r.Rect("OptionDlgRect", OptionDlgRect);
        r.Bool("ViewSettingDlg", ViewSettingDlg);
        r.Rect("ViewSettingDlgRect", ViewSettingDlgRect);
        if (HiddenOn()) {
            r.Bool("GraphRangeDlg", GraphRangeDlg);
            r.Rect("GraphRangeDlgRect", GraphRangeDlgRect);
        }
        r.Bool("LevelMeterDlg", LevelMeterDlg);
        r.Rect("LevelMeterDlgRect", LevelMeterDlgRect);
    }
    if (flags & kViewGraphFlags) {
        for (const Pane& p : kPanes) {
            const std::string key = p.key;
            r.Bool(p.key, this->*p.shown);
            r.Bool((key + "Grid").c_str(), this->*p.grid);
            this->*p.scale = this->*p.grid; // no Scale key: the scale follows the grid
            r.Bool((key + "Scale").c_str(), this->*p.scale);
        }
    }
}

void CSystemProfile::View::Save(int flags, CIniFile& ini) const
{
    const Writer w(ini, "View");
    if (flags & kViewGeometry) {
        w.Int("TimeGraphHeight", TimeGraphHeight);
        w.Int("FrequencyGraphHeight", FrequencyGraphHeight);
        w.Int("SonographHeight", SonographHeight);
        w.Name("DialogMode", DialogMode, kDialogModeNames);
        w.Rect("DialogRect", DialogRect);
        w.Delete("DialogLeft");
        w.Delete("DialogTop");
        w.Delete("DialogRight");
        w.Delete("DialogBottom");
        w.Bool("OptionDlg", OptionDlg);
        w.Rect("OptionDlgRect", OptionDlgRect);
        w.Bool("ViewSettingDlg", ViewSettingDlg);
        w.Rect("ViewSettingDlgRect", ViewSettingDlgRect);
        if (HiddenOn()) {
            w.Bool("GraphRangeDlg", GraphRangeDlg);
            w.Rect("GraphRangeDlgRect", GraphRangeDlgRect);
        }
        w.Bool("LevelMeterDlg", LevelMeterDlg);
        w.Rect("LevelMeterDlgRect", LevelMeterDlgRect);
    }
    if (flags & kViewGraphFlags) {
        for (const Pane& p : kPanes) {
            const std::string key = p.key;
            w.Bool(p.key, this->*p.shown);
            w.Bool((key + "Scale").c_str(), this->*p.scale);
            w.Bool((key + "Grid").c_str(), this->*p.grid);
        }
    }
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
    return System.IsEqual(o.System) && ToolBar.IsEqual(o.ToolBar) && Accelerators == o.Accelerators
           && Capture.IsEqual(o.Capture) && Record.IsEqual(o.Record) && Play.PlayDevice == o.Play.PlayDevice
           && LevelMeter.IsEqual(o.LevelMeter) && Analysis.IsEqual(o.Analysis) && TimeGraph.IsEqual(o.TimeGraph)
           && FrequencyGraph.IsEqual(o.FrequencyGraph) && Sonograph.IsEqual(o.Sonograph);
}
