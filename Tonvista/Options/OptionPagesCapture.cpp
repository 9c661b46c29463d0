// Pages 0-3: capture device and format, recording, analysis, display limits.
#include "Options/OptionDlg.h"
#include "Options/OptionPages.h"
#include "Options/OptionResources.h"
#include "common/DSP/WaveFormat.h"

#include <algorithm>
#include <cmath>

namespace Dialog {

namespace {

// The order must match the rows added to 1023, because rate indexes both. ControlFormat also
// checks against the count of 15, so a new rate means changing three places.
constexpr int kRates[] = {8000,  11025, 12000, 16000, 22050,  24000,  32000, 44100,
                          48000, 64000, 88200, 96000, 128000, 176400, 192000};
// Parallel to the rows of 1024 in the same way: row 1 is 16 bits.
constexpr int kBits[] = {8, 16, 32, 64};
constexpr unsigned kDefaultDeviceString = 97;

// Gives the position of the value, or -1 when it is absent, which a combo box takes as no
// selection.
int IndexOf(const int* begin, const int* end, int value)
{
    const int* it = std::find(begin, end, value);
    return it == end ? -1 : static_cast<int>(it - begin);
}

std::wstring Text(const char* format, double value) { return platform::ui::FormatCW(format, value); }

} // namespace

// ---------------------------------------------------------------- page 0

COptionDlgCapture::COptionDlgCapture(COptionDlg* s) : COptionDlgPage(s, 111)
{
    AddComboItems(1022, {L"1 (モノラル)", L"2 (ステレオ)"});
    AddComboItems(1023, {L"8000", L"11025", L"12000", L"16000", L"22050", L"24000", L"32000", L"44100", L"48000",
                         L"64000", L"88200", L"96000", L"128000", L"176400", L"192000"});
    AddComboItems(1024, {L"8 (PCM)", L"16 (PCM)", L"32 (Float)", L"64 (Float)"});
}

void COptionDlgCapture::InitControls()
{
    devices = Sound::GetCaptureDevices();
    // The first row stands for the default device whatever the sound layer lists, so opening
    // and storing the page never turns "default" into the device that happens to be first.
    // It reads in the page's language, not in the sound layer's words.
    if (!devices.empty() && devices.front().guid != GUID_NULL)
        devices.insert(devices.begin(), Sound::DeviceInfo{GUID_NULL, L"", L""});
    if (!devices.empty())
        devices.front().description = OptionString(kDefaultDeviceString);
    CWnd* combo = GetDlgItem(1349);
    if (!combo)
        return;
    for (const Sound::DeviceInfo& d : devices)
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.description.c_str()));
    // The placeholder row is only text: devices stays empty, so storing with that row selected
    // still writes the zero GUID.
    if (devices.empty()) {
        const std::wstring none = OptionString(95);
        combo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
    }
    // The list was empty when the values were first shown.
    ShowValues();
}

void COptionDlgCapture::LoadFromProfile(const CSystemProfile& p)
{
    const GUID& g = p.Capture.CaptureDevice;
    device = 0;
    if (g != GUID_NULL) {
        const int at = Sound::FindDeviceIndex(devices.empty() ? Sound::GetCaptureDevices() : devices, g);
        // A negative index, for a device that was not found, falls back to row 0, the default
        // device.
        device = std::max(at, 0);
    }
    const WAVEFORMATEX& f = p.Capture.Format;
    // One channel is row 0 and two are row 1; other counts select nothing.
    channels = f.nChannels == 1 ? 0 : f.nChannels == 2 ? 1 : -1;
    rate = IndexOf(std::begin(kRates), std::end(kRates), static_cast<int>(f.nSamplesPerSec));
    bits = IndexOf(std::begin(kBits), std::end(kBits), f.wBitsPerSample);
    fftLine = p.Capture.FFTLine;
}

WAVEFORMATEX COptionDlgCapture::ControlFormat() const
{
    // Rows 1, 7 and 1 for channels, rate and bits give stereo, 44100 Hz, 16 bits. Row 0 and no
    // selection both come out as 8 bits.
    const unsigned b = bits >= 1 && bits <= 3 ? static_cast<unsigned>(kBits[bits]) : 8;
    const DWORD r = rate >= 0 && rate < 15 ? static_cast<DWORD>(kRates[rate]) : 8000;
    const unsigned c = channels == 1 ? 2 : 1;
    return DSP::MakeWaveFormat(c, r, b);
}

void COptionDlgCapture::RefreshDataRate()
{
    const WAVEFORMATEX f = ControlFormat();
    // Stereo 16-bit at 44100 Hz has 4 bytes a block, so 176400 bytes a second show as 172.3
    // (KB/s).
    dataRate = Text("%.1f (KB/s)", double(f.nSamplesPerSec) * f.nBlockAlign / 1024);
}

void COptionDlgCapture::RefreshResolution()
{
    const WAVEFORMATEX f = ControlFormat();
    fftPoints = platform::ui::FormatCW("%d", fftLine);
    // 44100 Hz over 2048 lines shows as 21.5 (Hz). The test avoids dividing by a zero line count.
    resolution = Text("%.1f (Hz)", fftLine > 0 ? double(f.nSamplesPerSec) / fftLine : 0.0);
    // Source 0 marks this as the capture page's format, which the analysis page remembers even
    // while it shows a recording.
    if (sheet)
        sheet->BroadcastWaveFormat(f, 0);
}

void COptionDlgCapture::UpdateControls()
{
    if (!IsInitialized())
        return;
    // Both texts must be ready before the base call, which writes them to the controls.
    RefreshDataRate();
    RefreshResolution();
    COptionDlgPage::UpdateControls();
}

void COptionDlgCapture::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, 1349, device);
    DDX_CBIndex(dx, 1022, channels);
    DDX_CBIndex(dx, 1023, rate);
    DDX_CBIndex(dx, 1024, bits);
    DDX_Text(dx, 1025, dataRate);
    DDX_Text(dx, 1032, fftPoints);
    DDX_Text(dx, 1033, resolution);
}

bool COptionDlgCapture::OnControl(UINT id, UINT code)
{
    // Other notifications, a new device among them, go to the base, which reports the change
    // without recomputing figures.
    if (code != CBN_SELCHANGE || (id != 1022 && id != 1023 && id != 1024))
        return false;
    if (UpdateData(true)) {
        RefreshDataRate();
        // The resolution depends on the rate and the line count, not on channels or bits.
        if (id == 1023)
            RefreshResolution();
        ShowValues();
    }
    OnChange();
    return true;
}

void COptionDlgCapture::StoreToProfile(CSystemProfile& p)
{
    // A page that has not been opened has no controls to read, so it leaves the record as it was
    // given.
    if (!IsInitialized() || !UpdateData(true))
        return;
    // The row is checked against the list because it may be -1, or 0 when there are no devices.
    const bool listed = device >= 0 && device < static_cast<int>(devices.size());
    p.Capture.CaptureDevice = listed ? devices[static_cast<std::size_t>(device)].guid : GUID_NULL;
    p.Capture.Format = ControlFormat();
    p.Capture.Normalize();
}

// ---------------------------------------------------------------- page 1

COptionDlgRecord::COptionDlgRecord(COptionDlg* s) : COptionDlgPage(s, 114)
{
    // Typing 0.5 as the threshold has to move its spin to position 5, which a plain edit leave
    // would not do.
    SetLeaveUpdates(true);
    // Positions 0 to 10 in tenths cover 0 to 1.0, the same limits as the exchange for 1058. The
    // pre-trigger spin likewise matches 0 to 10.0.
    AddValueSpin({1059, SpinKind::Tenths, 0, 10, &threshold});
    AddCheckEnables(1052, &limitTime, {1053, 1054, 1055});
    AddCheckEnables(1057, &waitTrigger, {1058, 1059, 1060, 1061});
    AddValueSpin({1061, SpinKind::Tenths, 0, 100, &preTrigger});
}

void COptionDlgRecord::InitControls()
{
    // The casts are used without a null test, so the page's template must contain these spins. The
    // range 1 to 120 repeats the one in DoDataExchange.
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1054))->SetRange32(1, 120);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1059))->SetRange32(0, 10);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1061))->SetRange32(0, 100);
}

void COptionDlgRecord::LoadFromProfile(const CSystemProfile& p)
{
    const auto& r = p.Record;
    limitTime = r.LimitTime;
    // Integer division drops part seconds: 2500 ms loads as 2 and is stored back as 2000.
    seconds = r.MaxTime / 1000;
    stopOnOver = r.StopOnOverTimeLimit;
    duplicate = r.DuplicateUnSavedData;
    waitTrigger = r.WaitForTriggered;
    threshold = r.ThresholdToTrigger;
    preTrigger = r.PreTriggerTime;
}

void COptionDlgRecord::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, 1052, limitTime);
    DDX_ClampedInt(dx, 1053, seconds, 1, 120);
    DDX_Check(dx, 1055, stopOnOver);
    DDX_Check(dx, 1056, duplicate);
    DDX_Check(dx, 1057, waitTrigger);
    DDX_ClampedDouble(dx, 1058, threshold, 0, 1.0);
    DDX_ClampedDouble(dx, 1060, preTrigger, 0, 10.0);
}

void COptionDlgRecord::UpdateControls()
{
    if (!IsInitialized())
        return;
    COptionDlgPage::UpdateControls();
    // This spin counts whole seconds and is not a value spin, so PlaceValueSpins does not reach
    // it.
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1054))->SetPos32(seconds);
}

void COptionDlgRecord::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    // UpdateData has already clamped the numbers, so seconds is 1 to 120 here and MaxTime becomes
    // 1000 to 120000.
    auto& r = p.Record;
    r.LimitTime = limitTime != 0;
    r.MaxTime = seconds * 1000;
    r.StopOnOverTimeLimit = stopOnOver != 0;
    r.DuplicateUnSavedData = duplicate != 0;
    r.WaitForTriggered = waitTrigger != 0;
    r.ThresholdToTrigger = threshold;
    r.PreTriggerTime = preTrigger;
    r.Normalize();
}

// ---------------------------------------------------------------- page 2

COptionDlgAnalysis::COptionDlgAnalysis(COptionDlg* s) : COptionDlgPage(s, 116)
{
    AddComboItems(1396, {L"256", L"512", L"1024", L"2048", L"4096", L"8192", L"16384", L"32768", L"65536"});
    AddComboItems(1074, {L"方形窓", L"ハニング窓", L"ハミング窓", L"ブラックマン窓", L"フラットトップ窓"});
    AddComboItems(1075, {L"L のみ", L"R のみ", L"平均 (L+R)/2", L"差 (L-R)/2"});
}

// Row 3 gives 1 << 11, or 2048. With no selection, -1 is clamped to row 0 and gives 256, so the
// result can be used as a divisor.
int COptionDlgAnalysis::Lines() const { return 1 << (std::clamp(fftIndex, 0, 8) + 8); }

void COptionDlgAnalysis::InitControls() { static_cast<CSpinButtonCtrl*>(GetDlgItem(1069))->SetRange32(0, 99); }

void COptionDlgAnalysis::SetWaveFormat(const WAVEFORMATEX& format, int source)
{
    switch (source) {
    case 1:
        follow = true;
        // A live capture only supplies a format when the remembered one is not supported, as it is
        // while still zeroed; otherwise the capture page's choice stands.
        if (!DSP::IsSupportedWaveFormat(capturePage))
            capturePage = format;
        break;
    case 2:
        // The recording's format goes straight into shown, leaving capturePage intact for when
        // following resumes.
        follow = false;
        shown = format;
        break;
    case 0:
        // Remembered even while a recording is shown; it becomes visible below only if follow is
        // set.
        capturePage = format;
        break;
    default:
        break;
    }
    if (follow)
        shown = capturePage;
    // Before the page is opened this writes nothing, but the format stays in shown for the first
    // refresh.
    Refresh();
}

void COptionDlgAnalysis::LoadFromProfile(const CSystemProfile& p)
{
    const auto& a = p.Analysis;
    // Rounds up to the next offered size: 3000 lines become 4096, whose logarithm 12 gives row 4.
    // Values above 65536 stop at the last row.
    int lines = 256;
    while (lines < a.FFTLine && lines < 65536)
        lines <<= 1;
    fftIndex = static_cast<int>(std::log2(lines)) - 8;
    overlap = static_cast<int>(std::lround(a.OverlapRatio * 100));
    // Keeps the percentage within 0 to 99, the limits of the edit and its spin, so a ratio of 1.0
    // loads as 99.
    overlap = overlap < 1 ? 0 : std::min(overlap, 99);
    window = a.WindowFunction;
    stereo = a.StereoOperation;
}

void COptionDlgAnalysis::RefreshFigures()
{
    double effective = overlap * 0.01, blockMs = 0;
    std::uint32_t stepMs = 0;
    // shown starts zeroed, so until a format arrives the step is not computed and both times read
    // 0.
    if (shown.nSamplesPerSec > 0)
        DSP::ComputeColumnStep(shown, static_cast<std::uint32_t>(Lines()), effective, stepMs, blockMs);
    rateText = platform::ui::FormatCW("%d (Hz)", static_cast<int>(shown.nSamplesPerSec));
    blockText = Text("%.1f (ms)", blockMs);
    // 48000 Hz over 4096 lines shows as 11.7 (Hz).
    resolutionText = Text("%.1f (Hz)", double(shown.nSamplesPerSec) / Lines());
    overlapText = Text("%.1f (%%)", effective * 100);
    intervalText = platform::ui::FormatCW("%d (ms)", static_cast<int>(stepMs));
}

void COptionDlgAnalysis::UpdateControls()
{
    if (!IsInitialized())
        return;
    // Recomputed before the base call because its exchange is what puts these texts on the page.
    RefreshFigures();
    COptionDlgPage::UpdateControls();
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1069))->SetPos32(overlap);
}

void COptionDlgAnalysis::DoDataExchange(CDataExchange* dx)
{
    DDX_CBIndex(dx, 1396, fftIndex);
    DDX_ClampedInt(dx, 1068, overlap, 0, 99);
    DDX_CBIndex(dx, 1074, window);
    DDX_CBIndex(dx, 1075, stereo);
    DDX_Text(dx, 1379, rateText);
    DDX_Text(dx, 1397, blockText);
    DDX_Text(dx, 1073, resolutionText);
    DDX_Text(dx, 1071, overlapText);
    DDX_Text(dx, 1072, intervalText);
}

bool COptionDlgAnalysis::OnControl(UINT id, UINT code)
{
    // Overlap is followed on each change of its text, so the figures move while the user types or
    // uses the spin.
    const bool changed = (id == 1396 && code == CBN_SELCHANGE) || (id == 1068 && code == EN_CHANGE);
    if (changed) {
        if (IsInitialized() && UpdateData(true)) {
            RefreshFigures();
            // Rewriting the overlap edit raises EN_CHANGE again; ShowValues is quiet, so the
            // base's OnCommand drops it before it can come back here.
            ShowValues();
        }
        OnChange();
        return true;
    }
    // Returning true replaces the base's edit leave, which would show the clamped overlap but not
    // recompute the figures.
    if (id == 1068 && code == EN_KILLFOCUS) {
        UpdateData(true);
        RefreshFigures();
        ShowValues();
        return true;
    }
    return false;
}

void COptionDlgAnalysis::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    const int n = Lines();
    // Line count and overlap go to both the capture and the analysis settings, while the window
    // and stereo choice belong to analysis alone. An overlap of 50 is stored as the ratio 0.5.
    p.Capture.SetFFTLine(n);
    p.Capture.SetOverlapRatio(overlap * 0.01);
    p.Capture.Normalize();
    p.Analysis.SetFFTLine(n);
    p.Analysis.SetOverlapRatio(overlap * 0.01);
    p.Analysis.SetWindowFunction(window);
    p.Analysis.StereoOperation = stereo;
    p.Analysis.Normalize();
}

// ---------------------------------------------------------------- page 3

COptionDlgAnalysis2::COptionDlgAnalysis2(COptionDlg* s) : COptionDlgPage(s, 128)
{
    AddCheckEnables(1169, &freqLimit, {1170, 1171});
    // While the sonograph limit is clear, everything that refines it is disabled, including the
    // near-cursor box and both size fields.
    AddCheckEnables(1172, &sonoLimit, {1173, 1174, 1175, 1176, 1177, 1178, 1179});
}

void COptionDlgAnalysis2::InitControls()
{
    // These ranges repeat the limits in DoDataExchange; if they differed, a spin could reach a
    // number that the exchange then clamps back.
    for (UINT id : {1171u, 1174u})
        static_cast<CSpinButtonCtrl*>(GetDlgItem(id))->SetRange32(1, 120);
    for (UINT id : {1177u, 1179u})
        static_cast<CSpinButtonCtrl*>(GetDlgItem(id))->SetRange32(0, 1000);
}

void COptionDlgAnalysis2::LoadFromProfile(const CSystemProfile& p)
{
    freqLimit = p.FrequencyGraph.LimitTime;
    // Part seconds are dropped here as on the recording page, so 1999 ms loads as 1.
    freqSeconds = p.FrequencyGraph.MaxTime / 1000;
    sonoLimit = p.Sonograph.LimitTime;
    sonoSeconds = p.Sonograph.MaxTime / 1000;
    nearCursor = p.Sonograph.DisplayOnTimeLimited;
    displaySize = p.Sonograph.DisplaySizeOnTimeLimited;
    lookAhead = p.Sonograph.LookAheadSizeOnTimeLimited;
}

void COptionDlgAnalysis2::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, 1169, freqLimit);
    DDX_ClampedInt(dx, 1170, freqSeconds, 1, 120);
    DDX_Check(dx, 1172, sonoLimit);
    DDX_ClampedInt(dx, 1173, sonoSeconds, 1, 120);
    DDX_Check(dx, 1175, nearCursor);
    // The unsigned form shows a negative stored size as 0.
    DDX_ClampedUInt(dx, 1176, lookAhead, 0, 1000);
    DDX_ClampedUInt(dx, 1178, displaySize, 0, 1000);
}

void COptionDlgAnalysis2::UpdateControls()
{
    if (!IsInitialized())
        return;
    COptionDlgPage::UpdateControls();
    // Set after the base call, once the texts are written. These spins hold plain integers, so the
    // page positions them itself.
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1171))->SetPos32(freqSeconds);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1174))->SetPos32(sonoSeconds);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1179))->SetPos32(displaySize);
    static_cast<CSpinButtonCtrl*>(GetDlgItem(1177))->SetPos32(lookAhead);
}

void COptionDlgAnalysis2::StoreToProfile(CSystemProfile& p)
{
    if (!IsInitialized() || !UpdateData(true))
        return;
    // The check values are reduced to true or false, and seconds go back to milliseconds: 120
    // becomes 120000. Each of the two records is normalised after its own fields are set.
    p.FrequencyGraph.LimitTime = freqLimit != 0;
    p.FrequencyGraph.MaxTime = freqSeconds * 1000;
    p.FrequencyGraph.Normalize();
    auto& s = p.Sonograph;
    s.LimitTime = sonoLimit != 0;
    s.MaxTime = sonoSeconds * 1000;
    s.DisplayOnTimeLimited = nearCursor != 0;
    s.DisplaySizeOnTimeLimited = displaySize;
    s.LookAheadSizeOnTimeLimited = lookAhead;
    s.Normalize();
}

} // namespace Dialog
