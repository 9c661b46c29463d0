// The progress window of every long operation on the UI thread: a message
// line, the elapsed time, a bar for the current step and, with several
// steps, one for the whole. It shows itself only after a second, keeps the
// program alive by pumping messages at most every 100 ms, disables its
// owner meanwhile, and Cancel, Esc or the close box stop the operation.
#pragma once

#include "ChildTools/RunProgress.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Dialog {

class CProgressDlg : public CDialog, public Utils::IRunProgress {
public:
    enum { IDD = 125 };
    enum : UINT { IDC_MESSAGE = 1133, IDC_ELAPSED = 1323, IDC_TOTAL_BAR = 1134, IDC_STEP_BAR = 1135 };

    static constexpr std::uint64_t kShowDelayMs = 1000;
    static constexpr std::uint64_t kPumpPeriodMs = 100;
    static constexpr std::uint64_t kTextPeriodMs = 1000;

    // The owner is disabled while the window is open; null: no owner.
    explicit CProgressDlg(CWnd* owner = nullptr);
    ~CProgressDlg() override;

    // "Korvex - " and the caption as title; text, when given, in the message line.
    void StartWithTitle(const std::string& caption, std::int64_t stepCount, const char* text = nullptr);
    void Start(const std::string& title, std::int64_t stepCount);
    void Close();

    void BeginStep(std::int64_t units) override;
    bool Progress(std::int64_t position) override;
    void EndStep() override;
    void SetMessage(const std::string& text) override;
    bool IsCancelled() const override { return cancelled; }
    void SetStepCount(std::int64_t count) override;

    // A quit of the program while an operation runs: the operation stops
    // as cancelled (no failure to report while quitting), and the window's
    // owner closes once it has returned.
    void RequestQuit()
    {
        quitRequested = true;
        cancelled = true;
    }
    // The innermost progress window now open, if any.
    static CProgressDlg* Active() { return active; }

    bool IsOpen() const { return open; }
    bool IsShown() const { return shown; }

    // Test seam: called with each window once it has started; an empty
    // function removes it.
    static void SetStartHook(std::function<void(CProgressDlg&)> hook);

    // Time and message pumping, replaceable so that tests set the clock.
    std::function<std::uint64_t()> tickCount;
    std::function<void()> pumpMessages;

protected:
    void OnOK() override {} // Enter does not end the window
    void OnCancel() override;
    bool OnInitDialog() override;
    // Enter on the focused Cancel button would click it: Enter does nothing here.
    bool PreTranslateMessage(MSG* msg) override;

private:
    void SetBar(UINT id, std::int64_t position);
    void SetBarRange(UINT id, std::int64_t range);
    void CloseUpTotalBar();
    void ShowTexts(std::uint64_t now, std::int64_t position);

    CWnd* ownerWnd;
    bool open = false;
    bool parentDisabled = false;
    bool cancelled = false;
    bool shown = false;
    bool quitRequested = false;
    // The window that was active when this one opened.
    CProgressDlg* outer = nullptr;
    static inline CProgressDlg* active = nullptr;
    std::int64_t stepCount = 1;
    std::int64_t stepIndex = -1;
    std::int64_t stepUnits = 1;
    std::uint64_t startTime = 0;
    std::uint64_t stepStartTime = 0;
    std::uint64_t lastPumpTime = 0;
    std::uint64_t lastTextTime = 0;
};

} // namespace Dialog
