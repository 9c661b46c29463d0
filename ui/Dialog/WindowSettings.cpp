#include "ui/Dialog/WindowSettings.h"

#include "platform/core/Resource.h"

#include <QString>

#include <string>

namespace Dialog {

namespace {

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
    text = QString::fromStdString(utf8).toStdWString();
    return true;
}

} // namespace Dialog
