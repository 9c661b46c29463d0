// The View section: the window's geometry and the graph panes it shows.
#include "Settings/SystemProfileKeys.h"

using namespace SystemProfileKeys;

namespace {
const EnumNames kDialogModeNames{{"Normal", "Minimized", "Maximized"}, 1, 1};

// View takes no part in equality: only Reader and Writer walk these.
constexpr const char* kOldDialogKeys[4] = {"DialogLeft", "DialogTop", "DialogRight", "DialogBottom"};

// Takes one section instead of a pack, so this list cannot serve a comparison of two.
constexpr auto kViewGeometryKeys = [](auto&& v, auto& s) {
    v.Int("TimeGraphHeight", s.TimeGraphHeight);
    v.Int("FrequencyGraphHeight", s.FrequencyGraphHeight);
    v.Int("SonographHeight", s.SonographHeight);
    v.Name("DialogMode", kDialogModeNames, s.DialogMode);
    v.RectWithOldKeys("DialogRect", kOldDialogKeys, s.DialogRect);
    v.Bool("OptionDlg", s.OptionDlg);
    v.Rect("OptionDlgRect", s.OptionDlgRect);
    v.Bool("ViewSettingDlg", s.ViewSettingDlg);
    v.Rect("ViewSettingDlgRect", s.ViewSettingDlgRect);
    // The switch and its rectangle are skipped together, so neither is loaded or saved without the
    // other.
    if (v.Hidden()) {
        v.Bool("GraphRangeDlg", s.GraphRangeDlg);
        v.Rect("GraphRangeDlgRect", s.GraphRangeDlgRect);
    }
    v.Bool("LevelMeterDlg", s.LevelMeterDlg);
    v.Rect("LevelMeterDlgRect", s.LevelMeterDlgRect);
};

constexpr auto kViewGraphKeys = [](auto&& v, auto& s) {
    // A pane is handled as one unit with its scale and grid, so the three fields must belong to
    // the same graph.
    v.Pane("TimeGraph", s.TimeGraph, s.TimeGraphScale, s.TimeGraphGrid);
    v.Pane("FrequencyGraph", s.FrequencyGraph, s.FrequencyGraphScale, s.FrequencyGraphGrid);
    v.Pane("Sonograph", s.Sonograph, s.SonographScale, s.SonographGrid);
};

// Load and Save both come through here, so they walk the same keys in the same order. S is deduced
// as const View in Save.
template <class V, class S>
void ViewKeys(int flags, V&& v, S& s)
{
    // The two groups are independent: flags may ask for either, both or neither.
    if (flags & CSystemProfile::kViewGeometry)
        kViewGeometryKeys(v, s);
    // One bit of kViewGraphFlags is enough, and then all the panes are walked.
    if (flags & CSystemProfile::kViewGraphFlags)
        kViewGraphKeys(v, s);
}
} // namespace

void CSystemProfile::View::Load(int flags, const CIniFile& ini) { ViewKeys(flags, Reader(ini, "View"), *this); }

void CSystemProfile::View::Save(int flags, CIniFile& ini) const { ViewKeys(flags, Writer(ini, "View"), *this); }
