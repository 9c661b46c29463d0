/*
 * Sorts a list of paths by extension and hands the groups to the main window in a fixed order:
 * INI, then wave, then MP3. It also builds the per-process work names and recognises paths under a
 * work root.
 */
#include "ChildTools/PathList.h"

#include "ChildTools/ForwardedList.h"
#include "common/GenericUtility/AppUtility.h"
#include "platform/core/System.h"

namespace Utils {

namespace {

std::string LowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

SplitPaths SplitPathList(std::string_view list)
{
    SplitPaths split;
    for (std::string& path : Startup::SplitFileList(std::string(list))) {
        // Read before the path is moved into its group. Lowering the case lets "A.MP3" match
        // ".mp3".
        const std::string extension = LowerAscii(GenericUtility::CSplitPath(path).extension);
        if (extension == ".mp3")
            split.mp3s.push_back(std::move(path));
        else if (extension == ".ini")
            split.inis.push_back(std::move(path));
        else
            split.waves.push_back(std::move(path));
    }
    return split;
}

void OpenPathList(std::string_view list, IPathListTarget& target)
{
    const SplitPaths split = SplitPathList(list);
    for (const std::string& ini : split.inis)
        target.LoadIniIntoOptionPages(ini);
    // With no wave files nothing is opened and this stays false, so the MP3 files are still
    // imported.
    const bool cancelled = !split.waves.empty() && target.OpenWaveFiles(split.waves);
    if (!cancelled && !split.mp3s.empty())
        target.ImportMp3Files(split.mp3s);
}

bool IsUnderWorkRoot(std::string_view path, std::string_view workRoot)
{
    // An empty root has to be excluded, as its zero-length prefix would match every path.
    return !workRoot.empty() && path.size() >= workRoot.size() &&
           LowerAscii(std::string(path.substr(0, workRoot.size()))) == LowerAscii(std::string(workRoot));
}

std::string MakeWorkFileName(const char* extension, bool inWorkFolder)
{
    std::string name =
        GenericUtility::Format("%s%lX", kWorkNameRoot, static_cast<unsigned long>(platform::GetCurrentProcessId()));
    if (extension)
        name += extension;
    // The folder and the name are joined without adding a separator.
    return inWorkFolder ? GenericUtility::GetWorkDirectory() + name : name;
}

} // namespace Utils
