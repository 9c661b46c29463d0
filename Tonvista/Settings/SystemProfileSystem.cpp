// The System section: the hidden-profile switch, program-wide switches and
// the mouse operations.
#include "Settings/SystemProfileKeys.h"

#include <array>
#include <filesystem>

using namespace SystemProfileKeys;

namespace {
// Version and EnableHiddenProfile come first and are handled by Load, Save
// and IsEqual themselves.
constexpr auto kSystemKeys = [](auto&& v, auto&... s) {
    // Hidden() must already give its final answer when the walk gets here, so Load settles
    // EnableHiddenProfile first.
    if (v.Hidden()) {
        v.Bool("EnableDebugConsole", s.EnableDebugConsole...);
        v.Bool("EnableMultiThread", s.EnableMultiThread...);
        v.Bool("EnableVisualStyle", s.EnableVisualStyle...);
        v.Double("HitTestMaxSize", s.HitTestMaxSize...);
        v.Double("HitTestResolution", s.HitTestResolution...);
        v.Bool("EnableToolHelp", s.EnableToolHelp...);
        v.Text("Resource", s.Resource...);
        Unwritten(v).Bool("EnableFFTW", s.EnableFFTW...);
        Unwritten(v).Bool("EnableDIRAC", s.EnableDIRAC...);
        v.Bool("EnableSyncWindows", s.EnableSyncWindows...);
        v.Int("SnappingThreshold", s.SnappingThreshold...);
        v.Bool("ClientAreaSimulatesCaption", s.ClientAreaSimulatesCaption...);
    }
    // From here on the keys are walked in both profiles.
    Uncompared(v).Text("FileDialogLastVisited", s.FileDialogLastVisited...);
    v.Int("OperationIndicate", s.OperationIndicate...);
    v.Int("OperationRange", s.OperationRange...);
    v.Int("OperationMove", s.OperationMove...);
    v.Int("OperationZoom", s.OperationZoom...);
};
} // namespace

void CSystemProfile::System::Load(int flags, const CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    // The reader is given the address of the flag, not its value, because the flag is itself read
    // through this reader two steps later.
    const Reader r(ini, "System", &EnableHiddenProfile);
    r.Text("Version", Version);
    r.Bool("EnableHiddenProfile", EnableHiddenProfile);
    // Has to come before the key walk: with the flag cleared, the hidden keys are skipped and
    // their fields keep their values.
    if (EnableHiddenProfile && GetEnvironment().isCtrlDown())
        EnableHiddenProfile = false; // Ctrl held at the load: off for this run only
    kSystemKeys(r, *this);
    Normalize();
}

void CSystemProfile::System::Save(int flags, CIniFile& ini)
{
    if (!(flags & kSections))
        return;
    const Writer w(ini, "System", &EnableHiddenProfile);
    // Save is not const because it stamps the running program's version into the record.
    // VersionNumber is not updated here and changes only in Normalize.
    Version = FormatVersion(GetExeVersion());
    w.Text("Version", Version);
    kSystemKeys(w, *this); // EnableHiddenProfile is never written
}

bool CSystemProfile::System::IsEqual(const System& o) const
{
    // Version takes no part, so two records that differ only in it are equal.
    return EnableHiddenProfile == o.EnableHiddenProfile && SameKeys(*this, o, kSystemKeys);
}

namespace {
// The top bit of an operation word, kept apart from the button combination in the low three bits.
constexpr unsigned kRightButtonMenu = 0x80000000u;
// The two overloads convert in opposite directions, so masks are applied to unsigned values. A
// word with the top bit set is negative as an int.
int Bits(unsigned v) { return static_cast<int>(v); }
unsigned Bits(int v) { return static_cast<unsigned>(v); }
} // namespace

void CSystemProfile::System::Normalize()
{
    VersionNumber = ParseVersion(Version);
    HitTestMaxSize = ClampHighThenLow(HitTestMaxSize, 500, 1);
    HitTestResolution = ClampHighThenLow(HitTestResolution, 10, 0.05);
    // Ends up in 0 to 50: 80 becomes 50 and -3 becomes 0.
    SnappingThreshold = std::min(SnappingThreshold, 50);
    if (SnappingThreshold <= 0)
        SnappingThreshold = 0;
    // Folders end in the separator, so file names can be appended directly.
    if (!FileDialogLastVisited.empty() && FileDialogLastVisited.back() != '/')
        FileDialogLastVisited += '/';
    // Only the menu bit of OperationIndicate survives, while OperationMove loses just that bit.
    // NormalizeOperations never sets the bit, so it stays cleared there.
    OperationIndicate = Bits(Bits(OperationIndicate) & kRightButtonMenu);
    OperationMove = Bits(Bits(OperationMove) & ~kRightButtonMenu);
    NormalizeOperations(OperationRange, OperationMove, OperationZoom);
}

// Gives the three words different combinations from 1 to 3. The first pass lets valid ones keep
// theirs, with range before move before zoom; the second gives the rest the lowest free ones.
// Combinations 2, 2, 0 become 2, 1, 3.
void CSystemProfile::System::NormalizeOperations(int& range, int& move, int& zoom)
{
    std::array<int*, 3> words{&range, &move, &zoom};
    bool isFree[4] = {false, true, true, true};
    bool marked[3] = {false, false, false};
    for (size_t i = 0; i < words.size(); ++i) {
        // Bits other than the menu bit and the low three are dropped, even from a word that keeps
        // its combination.
        unsigned w = Bits(*words[i]) & (kRightButtonMenu | 7u);
        *words[i] = Bits(w);
        unsigned combo = w & 7u;
        if (combo >= 1 && combo <= 3 && isFree[combo])
            isFree[combo] = false;
        else
            marked[i] = true;
    }
    for (size_t i = 0; i < words.size(); ++i) {
        if (!marked[i])
            continue;
        unsigned combo = 1;
        // Always stops by 3: there are as many combinations as words, so one is free for each
        // marked word.
        while (!isFree[combo])
            ++combo;
        isFree[combo] = false;
        *words[i] = Bits((Bits(*words[i]) & kRightButtonMenu) | combo);
    }
}

std::string CSystemProfile::System::GetFileDialogLastVisited() const
{
    if (!FileDialogLastVisited.empty())
        return FileDialogLastVisited;
    // No per-program last-folder list exists on this system: the current
    // directory is the fallback.
    std::error_code ec;
    // With an error code the call does not throw. On failure the path is empty and the result is
    // "/".
    std::string dir = std::filesystem::current_path(ec).string();
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}
