// The main window's recordings and tabs as the child tools see them: inputs
// of a Morlap job and new unsaved items from results and imports. The front
// end owns the interfaces; the window implements them here, so the front end
// never knows the window.
#pragma once

#include "ChildTools/EditJobRun.h"
#include "ChildTools/ImportData.h"

namespace Dialog {

class CTonvistaDlg;

class CWindowToolData : public Utils::IEditJobData, public Utils::IImportData {
public:
    explicit CWindowToolData(CTonvistaDlg& window) : window(window) {}

    bool SelectInput(std::uint64_t dataIndex, std::string& tabName, Utils::PcmBlockHeader& header,
                     Utils::ByteSegment& first, Utils::ByteSegment& second) override;
    std::uint64_t LoadWaveIntoList(const std::string& name, const std::string& dataName, bool select,
                                   Utils::CSharedMemory* block) override;
    std::uint64_t LoadWaveWithProgress(const std::string& name, const std::string& dataName, bool select,
                                       Utils::CSharedMemory* block,
                                       GenericUtility::CProgressListener* listener) override;
    void RestoreShownItem() override;
    void SelectItem(std::uint64_t index) override;
    void AddRecentFile(const std::string& path) override;
    void SaveRecentFiles() override;

private:
    CTonvistaDlg& window;
};

} // namespace Dialog
