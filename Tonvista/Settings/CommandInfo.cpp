/*
 * Holds the fixed list of menu commands and serves it as one table shared by the whole process.
 * The first Get reads the hidden switch from the current settings and has Build turn the rows into
 * entries, each with a caption from FormatCaption, and pass them to Add. Later calls return the
 * same table, so the settings have to be loaded before the first call for their switch to count.
 */
#include "Settings/CommandInfo.h"

#include "Settings/CommandStrings.h"
#include "Settings/SystemProfile.h"
#include "platform/core/Resource.h"

namespace {

// The values index the name list in GetGroupName, so both must keep the same order.
enum Group { File, Edit, View, Sound, Tool, Help };

struct Row {
    WORD id;
    const char* key;
    int group;
    bool toolBar;
    // The rows of one group share one menu string, for example 146 for File.
    UINT menuString;
    // Equal to the id except for FileExit, whose id 2 takes its text from string 198.
    UINT commandString;
};

constexpr WORD kDisplayRangeId = 33203;

// Table order is the order of the lists and of the INI keys.
constexpr Row kRows[] = {
    {57601, "FileOpen", File, true, 146, 57601},
    {57602, "FileClose", File, true, 146, 57602},
    {33000, "FileCloseAll", File, true, 146, 33000},
    {57604, "FileSaveAs", File, true, 146, 57604},
    {33001, "FileSaveAndOpen", File, true, 146, 33001},
    {33002, "FileSaveFreq", File, true, 146, 33002},
    {33003, "FileImportUff", File, true, 146, 33003},
    {33004, "FileImportMp3", File, true, 146, 33004},
    {2, "FileExit", File, false, 146, 198}, // the dialog's cancel command
    {33100, "EditCopyTimeGraph", Edit, false, 147, 33100},
    {33101, "EditCopyTimeGraph2", Edit, false, 147, 33101},
    {33102, "EditCopyFreqGraph", Edit, false, 147, 33102},
    {33103, "EditCopyFreqGraph2", Edit, false, 147, 33103},
    {33104, "EditCopySonograph", Edit, false, 147, 33104},
    {33105, "EditRange", Edit, true, 147, 33105},
    {33106, "EditMove", Edit, true, 147, 33106},
    {33107, "EditZoom", Edit, true, 147, 33107},
    {33108, "EditCopyRange", Edit, false, 147, 33108},
    {33109, "EditPasteRange", Edit, false, 147, 33109},
    {33110, "EditCopySetting", Edit, false, 147, 33110},
    {33200, "ViewViewSetting", View, true, 148, 33200},
    {33201, "ViewOption", View, true, 148, 33201},
    {kDisplayRangeId, "ViewDisplayRange", View, true, 148, 33203}, // hidden profile only
    {33202, "ViewLevelMeter", View, true, 148, 33202},
    {33301, "SoundPlay", Sound, true, 149, 33301},
    {33302, "SoundPause", Sound, true, 149, 33302},
    {33303, "SoundStop", Sound, true, 149, 33303},
    {33304, "SoundRecord", Sound, true, 149, 33304},
    {33305, "SoundRecordSequential", Sound, true, 149, 33305},
    {33306, "SoundClear", Sound, true, 149, 33306},
    {33400, "ToolDataList", Tool, true, 150, 33400},
    {33401, "ToolCorrelation", Tool, true, 150, 33401},
    {33402, "ToolSineWave", Tool, true, 150, 33402},
    {33403, "ToolMorlap", Tool, true, 150, 33403},
    {33404, "ToolPickUp", Tool, true, 150, 33404},
    {33405, "ToolDeviceSetting", Tool, false, 150, 33405},
    {33406, "ToolPlayVolume", Tool, false, 150, 33406},
    {33407, "ToolRecordVolume", Tool, false, 150, 33407},
    {57670, "HelpHelp", Help, true, 197, 57670},
    {33500, "HelpLatest", Help, true, 197, 33500},
    {33501, "HelpVersion", Help, true, 197, 33501},
};

} // namespace

const char* CCommandInfo::GetGroupName(int group)
{
    static const char* const kNames[] = {"File", "Edit", "View", "Sound", "Tool", "Help"};
    // The bound is the number of names: 5 gives "Help", while 6 and -1 give null.
    return group >= 0 && group < 6 ? kNames[group] : nullptr;
}

std::string CCommandInfo::FormatCaption(UINT menuStringId, UINT commandStringId)
{
    // The entries must be registered before the two look-ups below can find them.
    RegisterCommandStrings();
    // The program's own table: captions never follow a language library.
    std::string menu, command;
    platform::LoadOwnString(menuStringId, menu);
    platform::LoadOwnString(commandStringId, command);
    return "[" + menu + "]-[" + command + "]";
}

CCommandInfoTable& CCommandInfoTable::Get()
{
    static CCommandInfoTable table;
    if (!table.built)
        table.Build(CSystemProfile::GetCurrent().System.EnableHiddenProfile);
    return table;
}

void CCommandInfoTable::Build(bool withDisplayRange)
{
    for (const Row& r : kRows) {
        if (r.id == kDisplayRangeId && !withDisplayRange)
            continue;
        // The result of Add is not checked, so a new row needs a caption and key of its own or it
        // will be missing from the table.
        Add(CCommandInfo(r.id, CCommandInfo::FormatCaption(r.menuString, r.commandString), r.key, r.group, r.toolBar));
    }
    built = true;
}

bool CCommandInfoTable::Add(const CCommandInfo& info)
{
    // The whole table is searched for a clash before anything changes, so a refusal leaves it as
    // it was. The row with the same id is exempt, which lets a command be replaced under its own
    // key.
    for (const CCommandInfo& row : rows)
        if (row.Id != info.Id && (row.Caption == info.Caption || row.Key == info.Key))
            return false;
    for (CCommandInfo& row : rows) {
        if (row.Id == info.Id) {
            // Overwriting in place keeps the command's position in the lists.
            row = info;
            return true;
        }
    }
    rows.push_back(info);
    return true;
}

// The pointer refers into the vector, so an Add that appends a row may invalidate it.
const CCommandInfo* CCommandInfoTable::FindById(WORD id) const
{
    for (const CCommandInfo& row : rows)
        if (row.Id == id)
            return &row;
    return nullptr;
}
