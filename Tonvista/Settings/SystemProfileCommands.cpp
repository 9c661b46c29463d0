// The sections that the command table keys: ToolBar (the commands with a
// button, by group) and Accelerator (each command's shortcut key).
#include "Settings/SystemProfile.h"

#include "Settings/CommandInfo.h"
#include "platform/core/Profile.h"

using platform::CIniFile;

// ---- ToolBar --------------------------------------------------------------

namespace {
// Load and Save both walk this list, so it decides which groups have a key and in what order the
// keys are written. Commands of a group missing here would not be saved, and Load would drop them
// from the set.
constexpr const char* kGroupOrder[] = {"File", "Edit", "View", "Sound", "Tool", "Help"};
} // namespace

CSystemProfile::ToolBar::ToolBar() : Commands{57601, 57604, 33105, 33106, 33107, 33301, 33302, 33303, 33304} {}

// Joins the keys of the selected commands per group, in command table order: with A and C selected
// out of A, B and C, the text is "A|C".
std::map<std::string, std::string> CSystemProfile::ToolBar::BuildGroupTexts() const
{
    std::map<std::string, std::string> texts;
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        if (!c.ToolBarEnabled)
            continue;
        const char* group = CCommandInfo::GetGroupName(c.Group);
        if (!group)
            continue;
        // The lookup creates the entry even when no command of the group is selected, so Save then
        // writes an empty text over the previous one.
        std::string& text = texts[group];
        if (Commands.count(c.Id)) {
            if (!text.empty())
                text += '|';
            text += c.Key;
        }
    }
    return texts;
}

void CSystemProfile::ToolBar::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    // Has to be built before Commands is cleared below, because it supplies the default for each
    // group whose key is missing.
    const auto current = BuildGroupTexts();
    std::map<std::string, std::string> texts;
    for (const char* group : kGroupOrder) {
        auto it = current.find(group);
        // The bars at both ends let the search below match whole keys only: "|Open|" is not found
        // in "|OpenAll|Save|", though "Open" alone would be.
        texts[group] = "|" + ini.GetString("ToolBar", group, it == current.end() ? std::string() : it->second) + "|";
    }
    Commands.clear();
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        const char* group = CCommandInfo::GetGroupName(c.Group);
        if (!c.ToolBarEnabled || !group)
            continue;
        if (texts[group].find("|" + c.Key + "|") != std::string::npos)
            Commands.insert(c.Id);
    }
}

void CSystemProfile::ToolBar::Save(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    const auto texts = BuildGroupTexts();
    for (const char* group : kGroupOrder) {
        auto it = texts.find(group);
        if (it != texts.end())
            ini.WriteString("ToolBar", group, it->second);
    }
}

// ---- Accelerator ----------------------------------------------------------

void CSystemProfile::LoadAccelerators(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    // The copy outlives the reset on the next line and supplies the defaults. Only a command's
    // first shortcut is carried over; further ones are lost by a load.
    const GenericUtility::CAcceleratorTable before = Accelerators;
    Accelerators = GenericUtility::CAcceleratorTable();
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        const auto old = before.GetByCommand(c.Id);
        const std::string text =
            ini.GetString("Accelerator", c.Key, old.empty() ? std::string() : GenericUtility::AccelToString(old[0]));
        // An empty text leaves the command without a shortcut, whether it came from the file or
        // from a command that had none before.
        if (text.empty())
            continue;
        ACCEL a{FVIRTKEY, 0, 0};
        // Text that does not parse or cannot be displayed also leaves the command without a
        // shortcut; the earlier one is not restored.
        if (GenericUtility::ParseAccel(a, text) && GenericUtility::IsDisplayableAccel(a))
            Accelerators.Set(a.fVirt, a.key, c.Id);
    }
}

void CSystemProfile::SaveAccelerators(int flags, CIniFile& ini) const
{
    if (!(flags & kSections))
        return;
    for (const CCommandInfo& c : CCommandInfoTable::Get()) {
        const auto entries = Accelerators.GetByCommand(c.Id);
        // Commands without a shortcut get an empty value, so that their key is present and Load
        // does not treat it as missing.
        ini.WriteString("Accelerator", c.Key,
                        entries.empty() ? std::string() : GenericUtility::AccelToString(entries[0]));
    }
}
