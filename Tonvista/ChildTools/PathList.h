// The list of paths that reaches the main window (its command line, a second
// instance, dropped files, the recent-file menu): split at line feeds and
// dispatched by extension. INI files go into the option sheet's pages at
// once; WAV files (and files without a known extension) open before MP3
// files, which are imported only when the WAV pass was not cancelled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Utils {

struct SplitPaths {
    std::vector<std::string> waves;
    std::vector<std::string> mp3s;
    std::vector<std::string> inis;
};

// Empty pieces are skipped; there is no quoting and no other separator.
SplitPaths SplitPathList(std::string_view list);

// What opening a path list needs of the main window.
class IPathListTarget {
public:
    virtual ~IPathListTarget() = default;
    virtual void LoadIniIntoOptionPages(const std::string& path) = 0;
    // Opens the files; true when the progress window was cancelled.
    virtual bool OpenWaveFiles(const std::vector<std::string>& paths) = 0;
    virtual void ImportMp3Files(const std::vector<std::string>& paths) = 0;
};

void OpenPathList(std::string_view list, IPathListTarget& target);

// A file under the work root of any analyser process (a tab dragged out of
// another window) opens as unsaved data without a recent-file entry. The
// comparison ignores the case of ASCII letters over the root's length.
bool IsUnderWorkRoot(std::string_view path, std::string_view workRoot);

// What the per-process work names start with; the process id follows.
inline constexpr char kWorkNameRoot[] = "$Korvex$";

// The per-process work file name "$Korvex$<pid>" with the extension, with
// the work folder in front when asked.
std::string MakeWorkFileName(const char* extension, bool inWorkFolder);

} // namespace Utils
