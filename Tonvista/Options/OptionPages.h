// The pages of the option sheet, by page number: 0-3 capture, recording and
// analysis; 4-7 the graphs and the level meter; 8-10 mouse, tool bar and
// keyboard; 11-13 the hidden keys.
#pragma once

#include "Options/OptionDlgPage.h"
#include "Sound/DeviceList.h"
#include "platform/ui/ListView.h"
#include "ui/Control/AcceleratorEdit.h"

#include <memory>
#include <string>
#include <vector>

namespace Control {
// Declaring the name is enough here, since a shared_ptr member may point to an incomplete type.
class CColorBar;
}

namespace Dialog {

// Keeps combo box rows rather than values. ControlFormat turns the rows into a wave format, from
// which the shown figures are derived and which is passed on to the other pages through the sheet.
class COptionDlgCapture : public COptionDlgPage {
public:
    explicit COptionDlgCapture(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void UpdateControls() override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;
    // The devices the list shows: the default device (zero GUID) first.
    const std::vector<Sound::DeviceInfo>& Devices() const { return devices; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnControl(UINT id, UINT code) override;

private:
    // Falls back to mono, 8000 Hz and 8 bits for a row that is not selected, so there is a
    // complete format to compute with.
    WAVEFORMATEX ControlFormat() const;
    void RefreshDataRate();
    void RefreshResolution();

    // Filled by InitControls. Until then it is empty, and LoadFromProfile asks the sound layer for
    // the list itself.
    std::vector<Sound::DeviceInfo> devices;
    // Row numbers, with -1 for no selection, as when the profile holds a rate the list does not
    // offer.
    int device = -1, channels = -1, rate = -1, bits = -1;
    // Made by the two Refresh methods for display; StoreToProfile does not use them.
    std::wstring dataRate, fftPoints, resolution;
    // Taken from the profile and not edited on this page; it serves only to work out the
    // resolution.
    int fftLine = 2048;
};

// Works in whole seconds where the record holds milliseconds, and in tenths for the threshold and
// pre-trigger spins.
class COptionDlgRecord : public COptionDlgPage {
public:
    explicit COptionDlgRecord(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void UpdateControls() override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // Check boxes are ints, not bools, because the exchange works on int and AddCheckEnables keeps
    // an int pointer to read later.
    int limitTime = 0, seconds = 1, stopOnOver = 0, duplicate = 0, waitTrigger = 0;
    // The constructor gives the addresses of these to the value spins, so a page must not be
    // copied: the copy's spins would step the original's values.
    double threshold = 0, preTrigger = 0;
};

// Shows figures that depend on both its own choices and a wave format received from elsewhere, so
// SetWaveFormat refreshes them as well as the user's edits.
class COptionDlgAnalysis : public COptionDlgPage {
public:
    explicit COptionDlgAnalysis(COptionDlg* sheet);
    void SetWaveFormat(const WAVEFORMATEX& format, int source) override;
    void LoadFromProfile(const CSystemProfile& p) override;
    void UpdateControls() override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;
    const WAVEFORMATEX& ShownFormat() const { return shown; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnControl(UINT id, UINT code) override;

private:
    // Turns the selected row into a line count between 256 and 65536.
    int Lines() const;
    void RefreshFigures();

    int fftIndex = -1, overlap = 0, window = -1, stereo = -1;
    std::wstring rateText, blockText, resolutionText, overlapText, intervalText;
    // shown is what the figures are computed from; capturePage remembers the capture format while
    // a recording's format is shown instead.
    WAVEFORMATEX shown{}, capturePage{};
    // True while shown tracks capturePage. A recording's format clears it and a live capture's
    // sets it again.
    bool follow = true;
};

// Edits limits belonging to two records, the frequency graph and the sonograph, so storing it
// touches both.
class COptionDlgAnalysis2 : public COptionDlgPage {
public:
    explicit COptionDlgAnalysis2(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void UpdateControls() override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    // The two seconds fields are milliseconds in the profile; lookAhead and displaySize are
    // carried over unscaled.
    int freqLimit = 0, freqSeconds = 1, sonoLimit = 0, sonoSeconds = 1, nearCursor = 0, lookAhead = 0, displaySize = 0;
};

// Declares no UpdateControls, so the base's exchange, value spins and check enabling make up the
// whole refresh. The frequency page below does the same.
class COptionDlgTime : public COptionDlgPage {
public:
    explicit COptionDlgTime(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    int mode = -1;
    double maximum = 0;
};

class COptionDlgFreq : public COptionDlgPage {
public:
    explicit COptionDlgFreq(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    int mode = -1, valueScale = -1, frequencyScale = -1;
    double minimum = 0, maximum = 0, peak = 0;
};

class COptionDlgSonograph : public COptionDlgPage {
public:
    explicit COptionDlgSonograph(COptionDlg* sheet);
    ~COptionDlgSonograph() override;
    void LoadFromProfile(const CSystemProfile& p) override;
    void UpdateControls() override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;
    int ShownPalette() const;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnControl(UINT id, UINT code) override;

private:
    int frequencyScale = -1, valueScale = -1, display = -1, width = 0, height = 0, autoAdjust = 1, widthPerData = 1;
    double minimum = 0, maximum = 0;
    int widthLimit = 10, heightLimit = 10;
    // Shared ownership, so the bar lives at least as long as this page holds it.
    std::shared_ptr<Control::CColorBar> colorBar;
};

class COptionDlgLevelMeter : public COptionDlgPage {
public:
    explicit COptionDlgLevelMeter(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void UpdateControls() override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    bool OnControl(UINT id, UINT code) override;

private:
    int scale = -1;
    double minimum = 0, peak = 0, stopThreshold = 0;
    int deactivate = 0, reset = 0, autoStop = 0;
};

// Overrides neither InitControls nor UpdateControls, which leaves set-up and refresh to the base.
class COptionDlgMouse : public COptionDlgPage {
public:
    explicit COptionDlgMouse(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Runs before the base's default bindings; returning true keeps a notification from reaching
    // them.
    bool OnControl(UINT id, UINT code) override;

private:
    // 1180 .. 1187 in order: modifier and right button of indicate, range, move, zoom.
    int index[8] = {0, -1, -1, -1, -1, 0, -1, -1};
};

class COptionDlgToolBar : public COptionDlgPage {
public:
    explicit COptionDlgToolBar(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // List views report through WM_NOTIFY, which OnCommand does not receive, so the base's change
    // handling does not cover the list.
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    CListCtrl list;
    // The word struct makes the name mean the type even where a data member called ToolBar hides
    // it.
    struct CSystemProfile::ToolBar toolBar;
    bool itemChangeEnabled = true;
};

class COptionDlgHidden : public COptionDlgPage {
public:
    explicit COptionDlgHidden(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void UpdateControls() override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    int sampleDisplay = 0, samplingParameter = 8, actualTime = 0, digits = 1, sizeCriterion = -1, heightRatio = 2;
    double timeMargin = 0, freqMarginLower = 0, freqMarginUpper = 0, freqDiscardLower = 0, freqDiscardUpper = 0,
           sonoMarginLower = 0, sonoMarginUpper = 0, sonoDiscardLower = 0, sonoDiscardUpper = 0;
};

// Needs no set-up or refresh of its own beyond the base's; the same holds for COptionDlgHidden3.
class COptionDlgHidden2 : public COptionDlgPage {
public:
    explicit COptionDlgHidden2(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    int warnOverRange = 0, openSaved = 0, discardMs = 0, captureAuto = 0, captureBoost = 0, playAuto = 0, playBoost = 0;
    double overRange = 0, captureRatio = 0, playRatio = 0;
};

class COptionDlgHidden3 : public COptionDlgPage {
public:
    explicit COptionDlgHidden3(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void StoreToProfile(CSystemProfile& p) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    double hitMax = 1, hitResolution = 0.05;
    int sync = 0, snapping = 0, clientDrag = 0, console = 0, multiThread = 0, visualStyle = 0, toolHelp = 0;
};

// Unlike the other pages here, it declares no DoDataExchange, so UpdateData does not carry the key
// table between members and controls.
class COptionDlgAccelerator : public COptionDlgPage {
public:
    explicit COptionDlgAccelerator(COptionDlg* sheet);
    void LoadFromProfile(const CSystemProfile& p) override;
    void UpdateControls() override;
    void InitControls() override;
    void StoreToProfile(CSystemProfile& p) override;
    Control::CAcceleratorEdit& KeyEdit() { return edit; }

protected:
    bool OnControl(UINT id, UINT code) override;
    bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    void FillList();
    void ShowAssignment();
    void UpdateButtons();
    void Assign();
    void RemoveSelected();
    std::vector<int> SelectedRows();

    CListCtrl list;
    Control::CAcceleratorEdit edit;
    // Held by value as the page's working table, separate from the profile passed to
    // LoadFromProfile and StoreToProfile.
    GenericUtility::CAcceleratorTable table;
};

// Returns the base type, which is what COptionDlg::AddPage takes, so the caller need not name the
// concrete class.
std::shared_ptr<COptionDlgPage> MakeAcceleratorPage(COptionDlg* sheet);

} // namespace Dialog
