#include "ChildTools/SharedNames.h"

#include "ChildTools/Mp3Import.h"
#include "ChildTools/PathList.h"
#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/SharedMemory.h"

#include <string_view>

namespace Utils {

namespace {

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
    platform::RemoveSharedObjectName(wide);
    for (const wchar_t* suffix : {L"$Mutex", L"$WriteEvent", L"$ReadEvent"})
        platform::RemoveSharedObjectName(wide + suffix);
}

int RemoveStaleProcessNames()
{
    const std::string bases[] = {ListedName(MakeWorkFileName(nullptr, false)), ListedName(Mp3ChannelName())};
    return platform::RemoveSharedObjectNames([&bases](std::string_view name) {
        for (const std::string& base : bases)
            if (BelongsTo(name, base))
                return true;
        return false;
    });
}

} // namespace Utils
