/*
 * Turns the wave format, the analysis choices and the recording state into pane texts and puts
 * them on the status bar. The formatting functions need no window, and Create also uses them to
 * measure how wide the two fixed panes must be. The setters and the help text do nothing while the
 * bar has no window, so callers need not check. Help text covers the panes in simple mode, and
 * leaving that mode brings them back.
 */
#include "MainWindow/Bars/MainStatusBar.h"

#include "MainWindow/Frame/TonvistaDlg.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Resource.h"
#include "platform/ui/Gdi.h"

#include <array>

namespace Dialog {

namespace {

// The fallback serves only when the lookup fails. Callers that pass "" give the built-in text to
// CheckedFormat instead.
std::string LoadUtf8(UINT id, const char* fallback)
{
    std::string text;
    return platform::LoadString(id, text) ? text : std::string(fallback);
}

std::wstring Wide(const std::string& utf8) { return GenericUtility::Utf8ToWide(utf8); }

const char* FormatName(WORD tag)
{
    switch (tag) {
    case 1:
        return "PCM";
    case 3:
        return "Float";
    default:
        return "Unknown";
    }
}

std::uint64_t SampleCount(const WAVEFORMATEX& format, std::uint64_t bytes)
{
    // A block size of 0 counts as 1, which avoids a division by zero.
    const std::uint64_t block = format.nBlockAlign ? format.nBlockAlign : 1;
    // Rounds up, so a partial block counts as a sample: 10 bytes in blocks of 4 give (10 + 3) / 4
    // = 3.
    return (bytes + block - 1) / block;
}

double Seconds(const WAVEFORMATEX& format, std::uint64_t bytes)
{
    // A rate of 0 gives 0 seconds. At 44100 Hz with blocks of 4, 176400 bytes are 44100 samples,
    // or 1 second.
    return format.nSamplesPerSec ? static_cast<double>(SampleCount(format, bytes)) / format.nSamplesPerSec : 0.0;
}

std::string StereoText(int op)
{
    // Values without a case of their own, 2 among them, read as the average.
    switch (op) {
    case 0:
        return "L";
    case 1:
        return "R";
    case 3:
        return LoadUtf8(158, "差");
    default:
        return LoadUtf8(157, "平均");
    }
}

std::string WindowText(int fn)
{
    switch (fn) {
    case 0:
        return LoadUtf8(152, "方形");
    case 2:
        return LoadUtf8(154, "ハミング");
    case 3:
        return LoadUtf8(156, "ブラックマン");
    case 4:
        return LoadUtf8(155, "フラットトップ");
    default:
        return LoadUtf8(153, "ハニング");
    }
}

} // namespace

std::wstring FormatWaveFormatText(const WAVEFORMATEX& f, std::uint64_t bytes)
{
    // The rate is made a double before it is multiplied, so the product cannot overflow an
    // integer: 44100 Hz with blocks of 4 shows 172.3 KB/s.
    std::string text =
        platform::FormatC("%d ch / %d Hz / %d bits %s (%.1f KB/s)", static_cast<int>(f.nChannels),
                          static_cast<int>(f.nSamplesPerSec), static_cast<int>(f.wBitsPerSample),
                          FormatName(f.wFormatTag), static_cast<double>(f.nSamplesPerSec) * f.nBlockAlign / 1024.0);
    if (bytes != 0)
        text += platform::FormatC(" : %.3f s (%.1f KB, %llu samples)", Seconds(f, bytes),
                                  static_cast<double>(bytes) / 1024.0,
                                  static_cast<unsigned long long>(SampleCount(f, bytes)));
    return Wide(text);
}

std::wstring FormatAnalysisText(int stereoOperation, int windowFunction)
{
    return Wide(StereoText(stereoOperation) + " / " + WindowText(windowFunction));
}

std::wstring FormatRecordingText(const WAVEFORMATEX* format, std::uint64_t bytes, bool recording, int take)
{
    using platform::ui::CheckedFormat;
    // Data comes before the recording flag: once there are bytes the elapsed time is shown, and
    // the flag only chooses between waiting and stopped.
    const bool hasData = format && bytes != 0;
    if (take < 0) {
        if (hasData)
            return Wide(platform::FormatC(CheckedFormat(LoadUtf8(159, ""), "f", "録音中 %.3f s").c_str(),
                                          Seconds(*format, bytes)));
        return Wide(recording ? LoadUtf8(160, "録音待機中") : LoadUtf8(161, "録音停止中"));
    }
    // The letters follow the types of the arguments behind them, here the int take and the double
    // seconds, so change both together.
    if (hasData)
        return Wide(platform::FormatC(CheckedFormat(LoadUtf8(200, ""), "df", "連続録音中(%d) %.3f s").c_str(), take,
                                      Seconds(*format, bytes)));
    if (recording)
        return Wide(platform::FormatC(CheckedFormat(LoadUtf8(201, ""), "d", "連続録音待機中(%d)").c_str(), take));
    return Wide(LoadUtf8(161, "録音停止中"));
}

bool MainStatusBar::Create(const WAVEFORMATEX& format, int stereoOperation, int windowFunction)
{
    statusBar = std::make_shared<CStatusBarEx>();
    if (!statusBar->CreateEx(dlg, SBARS_SIZEGRIP, WS_CHILD | WS_VISIBLE | CCS_BOTTOM, kBarId)) {
        // Dropping the bar makes IsAlive false, so later calls on this object do nothing.
        statusBar.reset();
        return false;
    }
    // The widest texts the two fixed panes ever show, measured once.
    static const std::array<int, 2> widths = [this] {
        // Runs at the first successful Create only; later bars reuse these widths.
        CClientDC dc(statusBar.get());
        // 2 selects the average and 4 the flat-top window, the longest of the built-in window
        // names.
        const int analysis = dc.GetTextExtent(FormatAnalysisText(2, 4)).cx;
        WAVEFORMATEX f{};
        // 1000 one-byte samples a second turn the 999999 bytes below into 999.999 s, shown with
        // take 9999.
        f.nSamplesPerSec = 1000;
        f.nBlockAlign = 1;
        const int recording = dc.GetTextExtent(FormatRecordingText(&f, 999999, true, 9999)).cx;
        return std::array<int, 2>{analysis + 16, recording + 16};
    }();
    statusBar->SetPaneWidths({-1, widths[0], widths[1]});
    // Kept for GetWidthForFormatText, which adds it to the width of pane 0's text.
    fixedPanesWidth = widths[0] + widths[1];
    SetFormatText(format, 0);
    SetAnalysisText(stereoOperation, windowFunction);
    SetRecordingText(nullptr, 0, false, -1);
    return true;
}

bool MainStatusBar::IsAlive() const { return statusBar && statusBar->GetSafeHwnd(); }

int MainStatusBar::GetWidthForFormatText() const
{
    if (!IsAlive())
        return 0;
    CClientDC dc(statusBar.get());
    const int text = dc.GetTextExtent(statusBar->GetText(0)).cx;
    // 16 is the same margin that Create adds to the measured texts.
    return text + 16 + fixedPanesWidth + platform::ui::SizeGripSide();
}

void MainStatusBar::SetFormatText(const WAVEFORMATEX& format, std::uint64_t bytes)
{
    if (IsAlive())
        statusBar->SetText(0, FormatWaveFormatText(format, bytes));
}

void MainStatusBar::SetAnalysisText(int stereoOperation, int windowFunction)
{
    if (IsAlive())
        statusBar->SetText(1, FormatAnalysisText(stereoOperation, windowFunction));
}

void MainStatusBar::SetRecordingText(const WAVEFORMATEX* format, std::uint64_t bytes, bool recording, int take)
{
    if (!IsAlive())
        return;
    const std::wstring text = FormatRecordingText(format, bytes, recording, take);
    // The flag alone chooses the blinking call, so a recording still waiting for its first data
    // uses it too.
    if (recording)
        statusBar->SetBlinkingText(text);
    else
        statusBar->SetText(CStatusBarEx::kBlinkPane, text);
}

void MainStatusBar::ShowHelpText(const std::optional<std::wstring>& text)
{
    if (!IsAlive())
        return;
    // An empty string still counts as a text; only nullopt brings the panes back. The text is set
    // before the mode changes, so an older help text does not flash up.
    if (text) {
        statusBar->SetText(*text, SB_SIMPLEID);
        statusBar->SetSimple(true);
    } else {
        statusBar->SetSimple(false);
    }
}

} // namespace Dialog
