/*
 * Holds the one program-wide set of window setting predicates and reads control help texts from
 * the string table.
 */
#include "ui/Dialog/WindowSettings.h"

#include "common/GenericUtility/Utf8.h"
#include "platform/core/Resource.h"

#include <string>

namespace Dialog {

namespace {

// Built on first use with empty predicates, so reading before binding is valid.
WindowSettingBindings& Bindings()
{
    static WindowSettingBindings bindings;
    return bindings;
}

} // namespace

void BindWindowSettings(const WindowSettingBindings& bindings) { Bindings() = bindings; }

const WindowSettingBindings& GetWindowSettings() { return Bindings(); }

bool LoadControlHelpText(unsigned id, std::wstring& text)
{
    std::string utf8;
    if (!platform::LoadString(id, utf8))
        return false;
    text = GenericUtility::Utf8ToWide(utf8);
    return true;
}

} // namespace Dialog
