// The graph part's spans and value ranges: the time span (edits in seconds,
// spins in milliseconds), the frequency span (whole Hz) and the five value
// ranges (logarithmic spins), set from the data and typed or spun back.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "MainWindow/Graphs/Graph.h"
#include "MainWindow/Graphs/NumberText.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "ui/WindowUtility/SpinValues.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Dialog {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr UINT kAmplitudeTip = 120, kAmplitudeDbTip = 121, kPhaseTip = 122, kPhasePiTip = 123;
constexpr int kLinear = 1, kLogarithmic = 0;
constexpr int kUnitPlain = 0, kUnitPi = 1;
constexpr int kFreqModeRealImaginary = 2;
constexpr int kScaleLinear = 1;

struct SpinRange {
    int lo = 0, hi = 0;
};

SpinRange RangeOf(CSpinButtonCtrl& spin)
{
    SpinRange r;
    spin.GetRange32(r.lo, r.hi);
    return r;
}

// The spin positions are the working state of every range here: whole milliseconds for time, whole
// hertz for frequency, a logarithmic position for values. The edits only display them or feed
// them.
int PosOf(CSpinButtonCtrl& spin) { return spin.GetPos32(); }

// `changed` is only ever set, never cleared, so one flag can be passed through several calls and
// tells at the end whether any of them altered a spin.
void SetRangeIfChanged(CSpinButtonCtrl& spin, int lo, int hi, bool& changed)
{
    const SpinRange r = RangeOf(spin);
    if (r.lo != lo || r.hi != hi) {
        spin.SetRange32(lo, hi);
        changed = true;
    }
}

void SetPosIfChanged(CSpinButtonCtrl& spin, int pos, bool& changed)
{
    if (PosOf(spin) != pos) {
        spin.SetPos32(pos);
        changed = true;
    }
}

// The modify flag is this part's record of whether an edit holds unread input, and the Apply
// methods do nothing without it. It is set after the text, so whatever the text change does to the
// flag does not count.
void SetEditText(CEdit& edit, const std::string& text, bool modified)
{
    edit.SetWindowText(GenericUtility::Utf8ToWide(text));
    edit.SetModify(modified);
}

std::string EditText(const CEdit& edit) { return GenericUtility::WideToUtf8(edit.GetWindowText()); }

int ClampInt(long long v, int lo, int hi) { return static_cast<int>(std::clamp<long long>(v, lo, hi)); }

std::wstring Tip(UINT id) { return GenericUtility::Utf8ToWide(GenericUtility::LoadResourceString(id)); }

// The edit shows the value; its spin takes the position of what is shown.
void ShowValueInEdit(CEdit& edit, CSpinButtonCtrl& spin, double value)
{
    // The value is rounded to three significant digits first and the spin is placed from that
    // text. For 0.12345 the edit shows 0.123 and the spin takes the position of 0.123, so the next
    // spin step starts from what the user sees.
    const std::string text = NumberText::Format3g(value);
    SetEditText(edit, text, false);
    const SpinRange r = RangeOf(spin);
    spin.SetPos32(std::clamp(WindowUtility::ValueToLogPosition(NumberText::ParseDouble(text)), r.lo, r.hi));
}

// A negative (or NaN) profile value follows the settings.
double ProfileOrSettings(double profileValue, double settingsValue, bool* follows)
{
    // Zero counts as a value of the profile's own. The test is written as >= 0 because a
    // comparison with NaN is false, which sends NaN to the settings together with the negatives.
    const bool useProfile = profileValue >= 0;
    if (follows)
        *follows = !useProfile;
    return useProfile ? profileValue : settingsValue;
}

} // namespace

// ---- time span ----------------------------------------------------------------

void Graph::SetTimeRange(double start, double end, double duration)
{
    timeGraph->SetDataXRange(start, end, 0, false);
    timeGraph->SetXRange(start, end, false);
    dataStart = start;
    dataEnd = end;
    // A rate of 0 is replaced by 1 so that the divisions below stay finite.
    const double r = format.nSamplesPerSec ? format.nSamplesPerSec : 1.0;
    // The ends move inwards by one sample and are then widened to whole milliseconds. At 8000 Hz a
    // span of 0 to 2 s gives floor(0.125) = 0 and ceil(1999.875) = 2000. Whole milliseconds
    // therefore come through unchanged at such a rate, and committing a span does not make it
    // creep.
    const int startMs = static_cast<int>(std::floor(start * 1000 + 1000 / r));
    const int endMs = static_cast<int>(std::ceil((end - 1 / r) * 1000));
    const int durationMs = static_cast<int>(std::ceil((duration - 1 / r) * 1000));
    const int lowMs = static_cast<int>(std::floor(1000 / r));
    bool changed = false;
    // Each range is set before its position, since an up-down control limits a position to its
    // current range. Every range also stops one millisecond short of the other end: with 0 and
    // 2000 in a 2000 ms recording, the start may spin over 0 to 1999 and the end over 1 to 2000.
    SetRangeIfChanged(timeStartSpin, lowMs, std::max(lowMs, endMs - 1), changed);
    SetPosIfChanged(timeStartSpin, startMs, changed);
    SetRangeIfChanged(timeEndSpin, std::min(startMs + 1, durationMs), durationMs, changed);
    SetPosIfChanged(timeEndSpin, endMs, changed);
    if (changed)
        ShowTimeSpinValues();
}

// Checks a start and end against the outer limits, the low end of the start spin and the high end
// of the end spin, and requires start < end. The pair 0, 0 is let through as the empty span. The
// const_cast is there because RangeOf takes a non-const spin, though it only reads it.
bool Graph::TimeSpinsConsistent(int a, int b) const
{
    auto& self = const_cast<Graph&>(*this);
    return a >= RangeOf(self.timeStartSpin).lo && (a < b || (a == 0 && b == 0)) && b <= RangeOf(self.timeEndSpin).hi;
}

void Graph::ShowTimeSpinValues()
{
    const int a = PosOf(timeStartSpin), b = PosOf(timeEndSpin);
    if (!TimeSpinsConsistent(a, b))
        return;
    // Shown, not typed: leaving the edit must not apply the rounded text.
    SetEditText(timeStartEdit, NumberText::FormatG(a / 1000.0), false);
    SetEditText(timeEndEdit, NumberText::FormatG(b / 1000.0), false);
}

void Graph::SetTimeRangeEdits(double start, double end, bool snap)
{
    const double r = format.nSamplesPerSec ? format.nSamplesPerSec : 1.0;
    long long a = 0, b = 0;
    if (snap) {
        a = static_cast<long long>(std::floor((start + 1 / r) * 1000));
        b = static_cast<long long>(std::ceil((end - 1 / r) * 1000));
    } else {
        a = static_cast<long long>(std::floor(start * 1000 + 0.5));
        b = static_cast<long long>(std::floor(end * 1000 + 0.5));
    }
    // Both ends on the same millisecond leave no span to show, so the current one is kept.
    if (a == b)
        return;
    // The milliseconds are applied as they are: from 1000 s on the "%g"
    // texts have fewer digits, and reading them back would move the span.
    SetEditText(timeStartEdit, NumberText::FormatG(a / 1000.0), false);
    SetEditText(timeEndEdit, NumberText::FormatG(b / 1000.0), false);
    ApplyTimeMilliseconds(a, b, true);
}

void Graph::ApplyTimeRangeEdits(bool linked)
{
    const bool startTyped = timeStartEdit.GetModify(), endTyped = timeEndEdit.GetModify();
    if (!startTyped && !endTyped)
        return;
    // An edit nobody typed in keeps its spin's exact position: its text is
    // rounded to "%g" and would move the range by milliseconds.
    auto typedMs = [](CEdit& edit, bool typed, int current) -> long long {
        // Text that does not start with a number parses as 0, so it asks for 0 ms and is then
        // limited by ApplyTimeMilliseconds like any other input.
        return typed ? std::llround(NumberText::ParseDouble(EditText(edit)) * 1000) : current;
    };
    const long long a = typedMs(timeStartEdit, startTyped, PosOf(timeStartSpin));
    const long long b = typedMs(timeEndEdit, endTyped, PosOf(timeEndSpin));
    // The flags are cleared before applying, so a further call, for instance when the edit loses
    // the focus, finds nothing typed and returns at once.
    timeStartEdit.SetModify(false);
    timeEndEdit.SetModify(false);
    ApplyTimeMilliseconds(a, b, linked);
}

// Unlinked, each end is held within its own spin's range, which the other end limits. Linked, both
// ends may move together anywhere in the recording. With 2000 to 3000 shown out of 0 to 10000,
// applying 5000 and 6000 gives 2999 and 6000 unlinked, but 5000 and 6000 linked.
void Graph::ApplyTimeMilliseconds(long long a, long long b, bool linked)
{
    // The old positions must be read before the spins are touched, because they decide below
    // whether there is anything to commit.
    const int oldA = PosOf(timeStartSpin), oldB = PosOf(timeEndSpin);
    const SpinRange sr = RangeOf(timeStartSpin), er = RangeOf(timeEndSpin);
    int s = 0, e = 0;
    if (!linked) {
        s = ClampInt(a, sr.lo, sr.hi);
        e = ClampInt(b, er.lo, er.hi);
        if (!TimeSpinsConsistent(s, e)) {
            // Not committed: the edits show the span as it was.
            ShowTimeSpinValues();
            return;
        }
    } else {
        // The start is limited to one millisecond before the end of the recording, and the end is
        // pushed to at least one after the start. A reversed pair such as 5000 and 3000 becomes
        // 5000 and 5001.
        s = ClampInt(std::max<long long>(std::min<long long>(a, er.hi - 1LL), sr.lo), INT32_MIN, INT32_MAX);
        e = ClampInt(std::max<long long>(std::min<long long>(b, er.hi), s + 1LL), INT32_MIN, INT32_MAX);
        // The ranges are cut anew before the positions are set; under the old ranges the spins
        // would refuse a span lying beyond the previous one.
        timeStartSpin.SetRange32(sr.lo, e - 1);
        timeEndSpin.SetRange32(s + 1, er.hi);
    }
    timeStartSpin.SetPos32(s);
    timeEndSpin.SetPos32(e);
    // An unchanged span stops here, which spares the recording another analysis.
    if (s == oldA && e == oldB) {
        // Normalises what was typed.
        ShowTimeSpinValues();
        return;
    }
    CommitTimeRange();
}

// Takes the span from the spins, not from the edits, so the rounding of the texts never reaches
// the shown range. An inconsistent pair changes neither shownStart nor shownEnd.
void Graph::CommitTimeRange()
{
    const int a = PosOf(timeStartSpin), b = PosOf(timeEndSpin);
    if (!TimeSpinsConsistent(a, b)) {
        ShowTimeSpinValues();
        return;
    }
    shownStart = a / 1000.0;
    shownEnd = b / 1000.0;
    SetTimeRange(shownStart, shownEnd, storedDuration);
    // SetTimeRange rewrites the edits only for a spin it moved; a linked
    // commit has moved them itself, past an edge the edits still show.
    ShowTimeSpinValues();
    // The window sets the recording's range and has it analysed again.
    if (dlg)
        dlg->SetShownRange(shownStart, shownEnd);
}

// The edits become read-only instead of disabled, so their text can still be selected and copied,
// while the spins are switched off outright.
void Graph::EnableTimeRangeEdits(bool on)
{
    timeStartEdit.SetReadOnly(!on);
    timeEndEdit.SetReadOnly(!on);
    timeStartSpin.EnableWindow(on);
    timeEndSpin.EnableWindow(on);
}

// ---- frequency span -------------------------------------------------------------

void Graph::SetFrequencyRange(const WAVEFORMATEX& fmt, int a, int b)
{
    format = fmt;
    // The lower bound of 2 keeps both spin ranges non-empty even for a rate of 0: the minimum gets
    // 1 to 1 and the maximum 2 to 2.
    const int nyquist = std::max(static_cast<int>(fmt.nSamplesPerSec / 2), 2);
    for (Control::CGraphCtrl* g : {frequencyGraph.get(), frequencyGraph2.get()})
        g->SetDataXRange(0, nyquist, 0, false);
    sonograph->SetFreqDataRange(0, nyquist, false);
    sonograph->SetFreqStoredRange(1, nyquist, false);
    // The spins get their widest ranges first, because earlier calls of ApplyFrequencySpins have
    // narrowed them around the old span and would limit the new positions.
    frequencyMinSpin.SetRange32(1, nyquist - 1);
    frequencyMaxSpin.SetRange32(2, nyquist);
    if (b < a)
        std::swap(a, b);
    // A zero low end stands for 20 Hz and a zero high end for half the sample rate, so 0 and 0 at
    // 44100 Hz give 20 to 22050. Other values are held within the spectrum, and the high end stays
    // at least 1 Hz above the low one.
    const int low = std::max(a == 0 ? 20 : std::min(a, nyquist - 1), 1);
    const int high = std::max(b == 0 ? nyquist : std::min(b, nyquist), low + 1);
    frequencyMinSpin.SetPos32(low);
    frequencyMaxSpin.SetPos32(high);
    ApplyFrequencySpins();
}

void Graph::SetFrequencyRangeEdits(int minimum, int maximum)
{
    const std::string a = std::to_string(minimum), b = std::to_string(maximum);
    if (a == b)
        return;
    // Both texts are marked as modified because ApplyFrequencyRangeEdits returns at once when
    // neither edit is.
    SetEditText(frequencyMinEdit, a, true);
    SetEditText(frequencyMaxEdit, b, true);
    ApplyFrequencyRangeEdits(true);
}

// One modified edit is enough to read both. Unlike the time texts, whole hertz are shown without
// rounding, so reading back an untouched edit returns its exact value.
void Graph::ApplyFrequencyRangeEdits(bool linked)
{
    if (!frequencyMinEdit.GetModify() && !frequencyMaxEdit.GetModify())
        return;
    const long long typedA = NumberText::ParseInteger(EditText(frequencyMinEdit));
    const long long typedB = NumberText::ParseInteger(EditText(frequencyMaxEdit));
    const SpinRange lr = RangeOf(frequencyMinSpin), hr = RangeOf(frequencyMaxSpin);
    if (!linked) {
        frequencyMinSpin.SetPos32(ClampInt(typedA, lr.lo, lr.hi));
        frequencyMaxSpin.SetPos32(ClampInt(typedB, hr.lo, hr.hi));
    } else {
        // Works as the linked case of the time span: the low end may go up to 1 Hz below the
        // spectrum's end and the high end is pushed above it. Typing 5000 and 3000 gives 5000 and
        // 5001. The ranges are again set before the positions.
        const int a =
            ClampInt(std::max<long long>(std::min<long long>(typedA, hr.hi - 1), lr.lo), INT32_MIN, INT32_MAX);
        const int b = ClampInt(std::max<long long>(std::min<long long>(typedB, hr.hi), a + 1LL), INT32_MIN, INT32_MAX);
        frequencyMinSpin.SetRange32(lr.lo, b - 1);
        frequencyMaxSpin.SetRange32(a + 1, hr.hi);
        frequencyMinSpin.SetPos32(a);
        frequencyMaxSpin.SetPos32(b);
    }
    ApplyFrequencySpins();
    frequencyMinEdit.SetModify(false);
    frequencyMaxEdit.SetModify(false);
}

// The common end of each frequency change: it carries the spin positions to the edits, the graphs,
// the sonograph, the shown data's profile and, for live data, the settings. The spins must already
// hold the wanted span.
void Graph::ApplyFrequencySpins()
{
    const int lo = PosOf(frequencyMinSpin), hi = PosOf(frequencyMaxSpin);
    const SpinRange lr = RangeOf(frequencyMinSpin), hr = RangeOf(frequencyMaxSpin);
    // A pair that crosses or leaves the limits is only echoed in the edits; graphs, profile and
    // settings keep the previous span.
    if (lo < lr.lo || lo >= hi || hi > hr.hi) {
        SetEditText(frequencyMinEdit, std::to_string(lo), false);
        SetEditText(frequencyMaxEdit, std::to_string(hi), false);
        return;
    }
    // Each spin is limited to 1 Hz short of the other, so spinning cannot make them meet. The
    // outer limits lr.lo and hr.hi are carried over unchanged.
    frequencyMinSpin.SetRange32(lr.lo, hi - 1);
    frequencyMaxSpin.SetRange32(lo + 1, hr.hi);
    SetEditText(frequencyMinEdit, std::to_string(lo), false);
    SetEditText(frequencyMaxEdit, std::to_string(hi), false);
    for (Control::CGraphCtrl* g : {frequencyGraph.get(), frequencyGraph2.get()})
        g->SetXRange(lo, hi, true);
    RedrawGraph(kFrequencyGraph | kFrequencyGraph2, true, false);
    sonograph->SetFreqRange(lo, hi, true);
    RedrawGraph(kSonograph, true, false);

    SoundData::CDataProfile& profile = ShownProfile();
    profile.MinFrequency = lo;
    profile.MaxFrequency = hi;
    // Only the live display changes the settings; zooming into stored data stays with that data's
    // profile. Both the current system profile and this part's own copy are written, so that they
    // agree.
    if (!storedDataShown) {
        // The full span follows whatever rate is captured next.
        const int nyquist = static_cast<int>(CSystemProfile::GetCurrent().Capture.Format.nSamplesPerSec / 2);
        const int stored = hi == nyquist ? kNyquistMarker : hi;
        // The `struct` keyword is required: CSystemProfile has a member with the same name as the
        // type, and the member hides it.
        for (struct CSystemProfile::FrequencyGraph* section :
             {&CSystemProfile::GetCurrent().FrequencyGraph, &frequencyGraphSettings}) {
            section->MinFrequency = lo;
            section->MaxFrequency = stored;
        }
    }
    dlg->RequestSonographBufferAdjust();
}

// ---- value ranges ---------------------------------------------------------------

double Graph::GetTimeGraphMaxValue(bool* follows) const
{
    return ProfileOrSettings(ShownProfile().TimeGraphMaxValue, timeGraphSettings.MaxValue, follows);
}

double Graph::GetFrequencyGraphMinValue(bool* follows) const
{
    return ProfileOrSettings(ShownProfile().FrequencyGraphMinValue, frequencyGraphSettings.MinValue, follows);
}

double Graph::GetFrequencyGraphMaxValue(bool* follows) const
{
    return ProfileOrSettings(ShownProfile().FrequencyGraphMaxValue, frequencyGraphSettings.MaxValue, follows);
}

double Graph::GetSonographMinValue(bool* follows) const
{
    return ProfileOrSettings(ShownProfile().SonographMinValue, sonographSettings.MinValue, follows);
}

double Graph::GetSonographMaxValue(bool* follows) const
{
    return ProfileOrSettings(ShownProfile().SonographMaxValue, sonographSettings.MaxValue, follows);
}

void Graph::SetCodomainRangeTime()
{
    const double x = GetTimeGraphMaxValue();
    ShowValueInEdit(timeMaxValueEdit, timeMaxValueSpin, x);
    // The axis takes the exact value while the edit shows it rounded to three digits. It is
    // symmetric about zero, which is why time graphs have a maximum but no minimum.
    for (Control::CGraphCtrl* g : {timeGraph.get(), timeGraph2.get()})
        g->SetYRange(-x, x, false);
    RedrawGraph(kTimeGraph | kTimeGraph2, true, false);
}

void Graph::SetCodomainRangeFrequency()
{
    const bool realImaginary = frequencyGraphSettings.Mode == kFreqModeRealImaginary;
    // The real and imaginary parts have signs, which a logarithmic axis cannot show, so that mode
    // is linear whatever the value scale says.
    const bool linear = realImaginary || frequencyGraphSettings.ValueScale == kScaleLinear;
    Control::CGraphCtrl& g = *frequencyGraph;
    Control::CGraphCtrl& g2 = *frequencyGraph2;
    g.yAxis.kind = linear ? kLinear : kLogarithmic;
    g.InvalidateBackground();
    const double lo = GetFrequencyGraphMinValue(), hi = GetFrequencyGraphMaxValue();
    ShowValueInEdit(frequencyMinValueEdit, frequencyMinValueSpin, lo);
    ShowValueInEdit(frequencyMaxValueEdit, frequencyMaxValueSpin, hi);
    // In real/imaginary mode both graphs share the symmetric range from -hi to hi. Otherwise the
    // second graph shows a phase with the fixed range -pi to pi, and the value edits affect the
    // first graph only. Axis unit and tip formats have to change along with the range.
    if (linear && realImaginary) {
        g.SetYRange(-hi, hi, true);
        g2.SetYRange(-hi, hi, true);
        g2.yAxis.unit = kUnitPlain;
        g2.SetYDataTipFormats(Tip(kAmplitudeTip).c_str(), L"", Tip(kAmplitudeDbTip).c_str());
    } else {
        // A linear axis starts at 0 and ignores the minimum, which is still shown in its edit; a
        // logarithmic axis needs it, since it cannot begin at zero.
        if (linear)
            g.SetYRange(0, hi, true);
        else
            g.SetYRange(lo, hi, true);
        g2.SetYRange(-kPi, kPi, true);
        g2.yAxis.unit = kUnitPi;
        g2.SetYDataTipFormats(Tip(kPhaseTip).c_str(), Tip(kPhasePiTip).c_str(), L"");
    }
    g2.InvalidateBackground();
    RedrawGraph(kFrequencyGraph | kFrequencyGraph2, true, false);
}

void Graph::SetCodomainRangeSonograph()
{
    const double lo = GetSonographMinValue(), hi = GetSonographMaxValue();
    ShowValueInEdit(sonographMinValueEdit, sonographMinValueSpin, lo);
    ShowValueInEdit(sonographMaxValueEdit, sonographMaxValueSpin, hi);
    // The two limits are set independently and may be the wrong way round, so they are put in
    // order here; the stored values stay as entered.
    sonograph->colorLo = std::min(lo, hi);
    sonograph->colorHi = std::max(lo, hi);
    // When the sonograph's colours form the frequency graph's background, that graph must follow
    // the same scale, palette and limits, or the two would colour one value differently.
    if (sonographColorBackground) {
        Control::CGraphCtrl& g = *frequencyGraph;
        g.colorScale = sonographSettings.ValueScale == kScaleLinear ? 1 : 0;
        g.palette = sonographSettings.Display;
        g.SetColorRange(std::min(lo, hi), std::max(lo, hi), true);
        RedrawGraph(kFrequencyGraph, false, colorEditor.IsDragging());
    }
}

void Graph::RefreshGraphRanges()
{
    SetCodomainRangeTime();
    SetCodomainRangeFrequency();
    SetCodomainRangeSonograph();
    dlg->RefreshCodomainDlg(kTimeMax | kFrequencyMin | kFrequencyMax | kSonographMin | kSonographMax);
}

// The mask is tested in order: frequency graphs, then the sonograph, and anything else means the
// time graphs, for which `maximum` is ignored. The value goes to the window with its type, and
// this method writes no profile itself.
void Graph::ApplyCodomainRangeEdit(std::uint32_t mask, bool maximum, bool fromSpin)
{
    CEdit* edit = nullptr;
    CSpinButtonCtrl* spin = nullptr;
    std::uint32_t type = 0;
    if (mask & (kFrequencyGraph | kFrequencyGraph2)) {
        edit = maximum ? &frequencyMaxValueEdit : &frequencyMinValueEdit;
        spin = maximum ? &frequencyMaxValueSpin : &frequencyMinValueSpin;
        type = maximum ? kFrequencyMax : kFrequencyMin;
    } else if (!(mask & kSonograph)) {
        edit = &timeMaxValueEdit;
        spin = &timeMaxValueSpin;
        type = kTimeMax;
    } else {
        edit = maximum ? &sonographMaxValueEdit : &sonographMinValueEdit;
        spin = maximum ? &sonographMaxValueSpin : &sonographMinValueSpin;
        type = maximum ? kSonographMax : kSonographMin;
    }
    double value = 0;
    if (fromSpin) {
        // A spin's position is the value, so no modify flag is asked for; an edit counts only when
        // something was typed.
        value = WindowUtility::LogPositionToValue(PosOf(*spin));
    } else {
        if (!edit->GetModify())
            return;
        value = NumberText::ParseDouble(EditText(*edit));
    }
    dlg->SetCodomainValue(type, value);
}

// ---- the shown data and the display-range window ---------------------------------

void Graph::ShowStoredData(const WAVEFORMATEX& fmt, double duration, double start, double end)
{
    // Must be worked out before the members below are overwritten. The same data shown again only
    // gets a new time span, and its frequency span and value ranges stay as they are.
    const bool otherData = !storedDataShown || dataReset || std::memcmp(&fmt, &storedFormat, sizeof fmt) != 0;
    dataReset = false;
    // Set before SetFrequencyRange runs, because ApplyFrequencySpins reads it and would otherwise
    // write this data's span into the settings.
    storedDataShown = true;
    storedFormat = fmt;
    storedDuration = duration;
    // The span is held within the recording, and a negative end means its full length. For a 10 s
    // recording, 2 to 15 becomes 2 to 10.
    shownStart = std::clamp(start, 0.0, std::max(duration, 0.0));
    shownEnd = end < 0 ? duration : std::clamp(end, shownStart, std::max(duration, 0.0));
    format = fmt;
    // The last sample lies one sample period before the end: 10 s at 8000 Hz gives 9.999875. It is
    // kept from falling before the start.
    const double last = std::max(shownStart, shownEnd - (fmt.nSamplesPerSec ? 1.0 / fmt.nSamplesPerSec : 0.0));
    SetTimeRange(shownStart, last, duration);
    if (otherData) {
        SetFrequencyRange(fmt, ShownProfile().MinFrequency, ShownProfile().MaxFrequency);
        RefreshGraphRanges();
    }
}

void Graph::ShowLiveData()
{
    // Cleared first, so that the frequency span applied below is also written to the settings.
    storedDataShown = false;
    storedDuration = 0;
    const CSystemProfile& settings = CSystemProfile::GetCurrent();
    SetFrequencyRange(settings.Capture.Format, frequencyGraphSettings.MinFrequency,
                      frequencyGraphSettings.MaxFrequency);
    RefreshGraphRanges();
}

SoundData::CDataProfile& Graph::ShownProfile() { return dlg->GetCurrentDataProfile(); }

const SoundData::CDataProfile& Graph::ShownProfile() const { return dlg->GetCurrentDataProfile(); }

// Stores the value in the shown data's profile, not in the settings. A negative value therefore
// makes the graph follow the settings again, through ProfileOrSettings.
void Graph::SetCodomainValue(std::uint32_t type, double value)
{
    SoundData::CDataProfile& p = ShownProfile();
    switch (type) {
    case kTimeMax:
        p.TimeGraphMaxValue = value;
        SetCodomainRangeTime();
        break;
    case kFrequencyMin:
        p.FrequencyGraphMinValue = value;
        SetCodomainRangeFrequency();
        break;
    case kFrequencyMax:
        p.FrequencyGraphMaxValue = value;
        SetCodomainRangeFrequency();
        break;
    case kSonographMin:
        // The 0 is a filler: SetCodomainRange takes only the limit whose bit is set. It also
        // refreshes the range window itself, hence the return instead of a break.
        SetCodomainRange(kSonographMin, value, 0);
        return;
    case kSonographMax:
        SetCodomainRange(kSonographMax, 0, value);
        return;
    default:
        return;
    }
    dlg->RefreshCodomainDlg(type);
}

void Graph::SetCodomainRange(std::uint32_t types, double lo, double hi)
{
    if (!(types & (kSonographMin | kSonographMax)))
        return;
    SoundData::CDataProfile& p = ShownProfile();
    if (types & kSonographMin)
        p.SonographMinValue = lo;
    if (types & kSonographMax)
        p.SonographMaxValue = hi;
    SetCodomainRangeSonograph();
    // As the display-range window does: playback, which draws the
    // sonograph, stops before the columns are coloured again.
    dlg->StopPlay(false, false);
    RepaintSonograph();
    dlg->RefreshCodomainDlg(kSonographMin | kSonographMax);
}

// Timing that is refused leaves all members set here as they were. On success the interval and
// block length are copied from analysis.timing and not from the arguments, so the graphs use the
// same figures as the analysis.
bool Graph::SetAnalysisTiming(DWORD rate, double intervalMs, double blockMs)
{
    if (!analysis.timing.Set(rate, intervalMs, blockMs))
        return false;
    timingRate = rate;
    interval = analysis.timing.interval;
    blockSeconds = analysis.timing.blockSeconds;
    SetCursorGraphRange(false);
    RedrawGraph(kTimeGraph2, false, false);
    if (sonograph)
        sonograph->secondsPerColumn = interval;
    return true;
}

} // namespace Dialog
