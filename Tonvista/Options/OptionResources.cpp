/*
 * Parses the option templates and turns string-table texts from UTF-8 into wide strings.
 */
#include "Options/OptionResources.h"
#include "common/GenericUtility/Utf8.h"

namespace Dialog {

bool LoadOptionResources(platform::ui::ResourceFile& into, std::string* error)
{
    return into.Load(kOptionResourcePath, error);
}

std::wstring OptionString(unsigned id)
{
    const platform::ui::ResourceFile* res = platform::ui::GetResources();
    // GetResources may give null, so the look-up is skipped then.
    const std::string* text = res ? res->FindString(id) : nullptr;
    return text ? GenericUtility::Utf8ToWide(*text) : std::wstring();
}

} // namespace Dialog
