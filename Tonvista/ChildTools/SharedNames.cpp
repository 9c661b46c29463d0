#include "ChildTools/SharedNames.h"

#include "ChildTools/Mp3Import.h"
#include "ChildTools/PathList.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/SharedMemory.h"

#include <dirent.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string_view>

namespace Utils {

namespace {

void Unlink(const std::wstring& name) { shm_unlink(platform::SharedObjectName(name).c_str()); }

// The POSIX name of a base without its leading "/", as /dev/shm lists it.
std::string ListedName(const std::string& base)
{
    return platform::SharedObjectName(GenericUtility::Utf8ToWide(base)).substr(1);
}

// A name of `base` itself or of a name built on it ("_i1.wav", ".csv",
// "$Mutex"), but not of a longer process id that starts with the same digits.
bool BelongsTo(std::string_view entry, std::string_view base)
{
    if (entry.substr(0, base.size()) != base)
        return false;
    if (entry.size() == base.size())
        return true;
    const char next = entry[base.size()];
    return next == '_' || next == '.' || next == '$' || next == '%';
}

} // namespace

void RemoveBlockNames(const std::string& name)
{
    const std::wstring wide = GenericUtility::Utf8ToWide(name);
    Unlink(wide);
    for (const wchar_t* suffix : {L"$Mutex", L"$WriteEvent", L"$ReadEvent"})
        Unlink(wide + suffix);
}

int RemoveStaleProcessNames()
{
    const std::string bases[] = {ListedName(MakeWorkFileName(nullptr, false)), ListedName(Mp3ChannelName())};
    DIR* dir = opendir("/dev/shm");
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        for (const std::string& base : bases) {
            if (BelongsTo(entry->d_name, base) && shm_unlink(("/" + std::string(entry->d_name)).c_str()) == 0) {
                ++removed;
                break;
            }
        }
    }
    closedir(dir);
    return removed;
}

} // namespace Utils
