// The main analyser window, as far as start-up and the option sheet need it:
// a plain frame that opens the files it is given (for now it names them on
// standard output), receives the lists other instances forward, holds the
// option sheet and hears of settings changes. The full window replaces this.
#pragma once

#include "Options/OptionDlgOwner.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CSystemProfile;

namespace Dialog {

class COptionDlg;

class CTonvistaDlg : public CDialog, public IOptionDlgOwner {
public:
    CTonvistaDlg();
    ~CTonvistaDlg() override;

    // Names each followed by "\n"; opened once the window is up, then emptied.
    std::string startupFileList;

    // A forwarded message: a file list under tag 100 is opened; other tags
    // and malformed lists are ignored. True when a list was taken.
    bool OnCopyData(std::uint32_t tag, std::span<const std::uint8_t> data);
    // Splits at "\n" and opens each name.
    void OpenPathList(const std::string& joined);

    // The option sheet on the current settings, made hidden on first use.
    COptionDlg* GetOptionDlg();

    // Told after every applied settings change, with the settings before it
    // and the current ones.
    void ApplySystemProfile(const CSystemProfile& previous, const CSystemProfile& current) override;
    void ShowOptionDlg(bool show) override;
    bool IsOptionDlgShown() const override;
    CWnd* GetOwnerWindow() override { return this; }

protected:
    bool OnInitDialog() override;

private:
    std::shared_ptr<COptionDlg> optionDlg;
};

} // namespace Dialog
