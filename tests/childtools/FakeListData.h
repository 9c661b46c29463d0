// The window's data list for runs under a real progress window: no inputs
// to hand out, and the names of the items loaded, in order.
#pragma once

#include "ChildTools/EditJobRun.h"
#include "ChildTools/ImportData.h"

#include <string>
#include <vector>

struct FakeListData : Utils::IEditJobData, Utils::IImportData {
    bool SelectInput(std::uint64_t, std::string&, Utils::PcmBlockHeader&, Utils::ByteSegment&,
                     Utils::ByteSegment&) override
    {
        return false;
    }
    std::uint64_t LoadWaveIntoList(const std::string&, const std::string& dataName, bool,
                                   Utils::CSharedMemory*) override
    {
        loaded.push_back(dataName);
        return loaded.size();
    }
    void SelectItem(std::uint64_t) override {}
    void AddRecentFile(const std::string&) override {}
    void SaveRecentFiles() override {}
    std::vector<std::string> loaded;
};
