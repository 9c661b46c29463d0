#include "ChildTools/SharedNames.h"

#include "ChildTools/Mp3Import.h"
#include "ChildTools/PathList.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/SharedMemory.h"
#include "platform/core/System.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>

namespace Utils {

namespace {

// The POSIX name of a base without its leading "/", as /dev/shm lists it.
std::string ListedName(const std::string& base)
{
    return platform::SharedObjectName(GenericUtility::Utf8ToWide(base)).substr(1);
}

// The process id of a name made of root, the id as the names are made
// ("%lX"), and nothing or a name built on it ("_i1.wav", ".csv", "$Mutex");
// nothing for another name.
std::optional<DWORD> ProcessOf(std::string_view entry, std::string_view root)
{
    if (!entry.starts_with(root))
        return std::nullopt;
    entry.remove_prefix(root.size());
    const std::size_t digits = std::min(entry.find_first_not_of("0123456789ABCDEF"), entry.size());
    if (digits == 0 || digits > 8)
        return std::nullopt;
    if (digits < entry.size() && std::string_view("_.$%").find(entry[digits]) == std::string_view::npos)
        return std::nullopt;
    return static_cast<DWORD>(std::stoul(std::string(entry.substr(0, digits)), nullptr, 16));
}

// Removes the names of the analyser's and its children's roots whose process `gone` picks.
int RemoveProcessNames(const std::function<bool(DWORD pid)>& gone)
{
    const std::string roots[] = {ListedName(kWorkNameRoot), ListedName(kMp3ChannelRoot)};
    return platform::RemoveSharedObjectNames([&](std::string_view name) {
        for (const std::string& root : roots)
            if (const std::optional<DWORD> pid = ProcessOf(name, root))
                return gone(*pid);
        return false;
    });
}

} // namespace

void RemoveBlockNames(const std::string& name)
{
    const std::wstring wide = GenericUtility::Utf8ToWide(name);
    platform::RemoveSharedObjectName(wide);
    for (const wchar_t* suffix : {L"$Mutex", L"$WriteEvent", L"$ReadEvent"})
        platform::RemoveSharedObjectName(wide + suffix);
}

int RemoveStaleProcessNames()
{
    const DWORD own = platform::GetCurrentProcessId();
    return RemoveProcessNames([own](DWORD pid) { return pid == own; });
}

int RemoveDeadProcessNames()
{
    // This process has made none yet: any of its id are a predecessor's.
    const DWORD own = platform::GetCurrentProcessId();
    return RemoveProcessNames([own](DWORD pid) { return pid == own || !platform::IsProcessAlive(pid); });
}

} // namespace Utils
