/*
 * Loads texts by id and checks or formats what the tool windows show and read. The loaders try the
 * string table first and fall back on a text given by the caller, converting UTF-8 to wide text
 * where a window needs it.
 */
#include "Tools/ToolText.h"

#include "common/GenericUtility/Utf8.h"
#include "platform/core/Numbers.h"
#include "platform/core/Resource.h"
#include "platform/ui/Window.h"

namespace Dialog {

namespace {
constexpr UINT kNameTooLong = 191;
} // namespace

std::wstring LoadToolString(UINT id, const wchar_t* fallback)
{
    std::string utf8;
    return platform::LoadString(id, utf8) ? GenericUtility::Utf8ToWide(utf8) : std::wstring(fallback);
}

void AddTrailingSlash(std::wstring& folder)
{
    // A second call adds nothing. A backslash at the end does not count as the slash.
    if (!folder.empty() && folder.back() != L'/')
        folder += L'/';
}

UINT CheckPrefixAndFolder(const std::wstring& prefix, const std::wstring& folder)
{
    if (prefix.empty() || folder.empty())
        return 11;
    if (prefix.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos ||
        folder.find_first_of(L"*?\"<>|") != std::wstring::npos)
        return 12;
    return 0;
}

std::wstring FormatLevel(double value)
{
    return platform::ui::FormatCW("%.3g", value >= 0 ? value : 0.0); // NaN fails the test too
}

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
    // A printf-style call cannot check its arguments, so a table entry is checked against the
    // conversions the caller will supply. The built-in text is returned unchecked above and must
    // itself match them.
    return platform::ui::CheckedFormat(text, conversions, builtIn);
}

std::wstring NameTooLongText(const std::string& path)
{
    const std::string format = LoadToolFormat(
        kNameTooLong, "s",
        "ファイル名が長すぎるため、ファイルを作成できません。\nファイル名またはフォルダ名を短くしてください。\n\n%s");
    return GenericUtility::Utf8ToWide(platform::FormatC(format.c_str(), path.c_str()));
}

} // namespace Dialog
