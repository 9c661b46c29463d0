#include "Tools/ToolText.h"

#include "common/GenericUtility/Utf8.h"
#include "platform/core/Resource.h"
#include "platform/ui/Window.h"

namespace Dialog {

std::wstring LoadToolText(UINT id, const char* builtIn)
{
    std::string text;
    return GenericUtility::Utf8ToWide(platform::LoadString(id, text) ? text : builtIn);
}

std::string LoadToolFormat(UINT id, const char* conversions, const char* builtIn)
{
    std::string text;
    if (!platform::LoadString(id, text))
        return builtIn;
    return platform::ui::CheckedFormat(text, conversions, builtIn);
}

} // namespace Dialog
