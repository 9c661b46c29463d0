// The main analyser window, as far as start-up and the option sheet need it:
// a plain frame that opens the files it is given (for now it names them on
// standard output), receives the lists other instances forward, holds the
// option sheet and hears of settings changes. The full window replaces this.
#pragma once

#include "platform/ui/Dialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

class CSystemProfile;

namespace Dialog {

class COptionDlg;

class CTonvistaDlg : public CDialog {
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

    // The option sheet, made on first use by the maker the sheet registers;
    // null while there is none.
    COptionDlg* GetOptionDlg();
    using OptionDlgMaker = std::function<std::shared_ptr<COptionDlg>(CTonvistaDlg& owner)>;
    static void SetOptionDlgMaker(OptionDlgMaker maker);

    // Told after every applied settings change, with the settings before it
    // and the current ones.
    void ApplySystemProfile(const CSystemProfile& previous, const CSystemProfile& current);

protected:
    bool OnInitDialog() override;

private:
    std::shared_ptr<COptionDlg> optionDlg;
};

} // namespace Dialog
