/*
 * Keeps the work folder usable and turns each failure into a finished message, with an empty
 * string for success. A drag settles the file's path first and leaves making the folder and the
 * file to a callback that the drag runs. The callback's message outlives the drag and is shown
 * after it.
 */
#include "ChildTools/WorkFiles.h"

#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "common/GenericUtility/WorkDirectory.h"
#include "common/ui/GenericUtility/DragDropFile.h"
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <vector>

namespace Utils {

namespace {

enum : UINT { kWriteFailed = 42, kWorkFolderFailed = 930, kCheckSpaceAndRights = 931 };

// A page, as the smallest file takes on most file systems.
constexpr std::size_t kProbeBytes = 4096;

std::string WriteFailedText(const std::string& path)
{
    return GenericUtility::FormatResourceString(kWriteFailed, path.c_str()) + "\n\n" +
           GenericUtility::LoadResourceString(kCheckSpaceAndRights);
}

} // namespace

std::string PrepareWorkFolder(const std::string& folder)
{
    if (GenericUtility::RestoreWorkDirectory(folder))
        return {};
    return GenericUtility::FormatResourceString(kWorkFolderFailed, folder.c_str());
}

std::string CheckWorkFolderTakesFiles(const std::string& folder)
{
    // "/tmp/w" and "/tmp/w/" both give "/tmp/w/.write-probe".
    const std::string probe = folder + (!folder.empty() && folder.back() == '/' ? "" : "/") + ".write-probe";
    std::FILE* file = std::fopen(probe.c_str(), "wb");
    bool written = false;
    if (file) {
        const std::vector<char> page(kProbeBytes, 0);
        written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
        // The close stands first in the condition so that it runs even after a short write.
        // Buffered bytes may reach the disk only here, so a full disk can show as a failed close.
        written = std::fclose(file) == 0 && written;
        std::remove(probe.c_str());
    }
    return written ? std::string() : WriteFailedText(folder);
}

bool DragWorkFileOut(CWnd* owner, const std::string& name, const std::string& extension,
                     const std::function<bool(const std::string& path)>& write)
{
    const std::string folder = GenericUtility::GetWorkDirectory();
    // No slash is put between the two parts, so the folder has to come with its own.
    const std::string path = folder + GenericUtility::FitFileName(GenericUtility::MakeValidFileName(name), extension);
    std::string failure;
    const bool dropped = GenericUtility::DragDropFile(path, [&] {
        // A folder failure skips write and keeps its own message.
        failure = PrepareWorkFolder(folder);
        if (failure.empty() && !write(path))
            failure = WriteFailedText(path);
        return failure.empty();
    });
    // Told once the drag is over: the box needs the pointer and the keys.
    if (!failure.empty())
        MessageBox(owner, GenericUtility::Utf8ToWide(failure), GenericUtility::Utf8ToWide(GenericUtility::kProductName),
                   MB_OK | MB_ICONEXCLAMATION);
    return dropped;
}

} // namespace Utils
