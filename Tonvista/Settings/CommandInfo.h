// The menu commands that can get a tool-bar button or a keyboard shortcut:
// id, caption for lists, INI key, menu group and tool-bar flag. The sections
// [ToolBar] and [Accelerator] are keyed by the INI keys.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>
#include <vector>

class CCommandInfo {
public:
    CCommandInfo(WORD id, std::string caption, std::string key, int group, bool toolBarEnabled)
        : Id(id), Caption(std::move(caption)), Key(std::move(key)), Group(group), ToolBarEnabled(toolBarEnabled)
    {
    }
    CCommandInfo(const CCommandInfo&) = default;
    CCommandInfo& operator=(const CCommandInfo&) = default;
    virtual ~CCommandInfo() = default;

    // 0 "File" .. 5 "Help"; null for any other number.
    static const char* GetGroupName(int group);
    // "[menu]-[command]" from the string table; a missing string leaves its
    // brackets empty.
    static std::string FormatCaption(UINT menuStringId, UINT commandStringId);

    WORD Id;
    std::string Caption;
    std::string Key;
    int Group;
    bool ToolBarEnabled;
};

class CCommandInfoTable {
public:
    CCommandInfoTable() = default;
    virtual ~CCommandInfoTable() = default;

    // Built on the first call from the rows below; ViewDisplayRange is there
    // only when the current settings had the hidden profile on at that moment.
    static CCommandInfoTable& Get();
    // Fills an empty table with the rows (used by Get).
    void Build(bool withDisplayRange);

    // Refuses (false) a command whose caption or key another id already has;
    // overwrites the row of the same id; else appends.
    bool Add(const CCommandInfo& info);

    std::vector<CCommandInfo>::const_iterator begin() const { return rows.begin(); }
    std::vector<CCommandInfo>::const_iterator end() const { return rows.end(); }
    size_t size() const { return rows.size(); }
    const CCommandInfo& operator[](size_t i) const { return rows[i]; }
    const CCommandInfo* FindById(WORD id) const;

private:
    bool built = false;
    std::vector<CCommandInfo> rows;
};
