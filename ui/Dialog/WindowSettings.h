// The settings that switch window behaviour, as the program binds them once
// to its settings record: each window copies the predicates when it is made
// and calls them at each use, so a changed setting acts at the next message.
// An empty predicate counts as off.
#pragma once

#include <boost/function.hpp>
#include <string>

namespace Dialog {

struct WindowSettingBindings {
    boost::function<bool()> clientAreaSimulatesCaption; // drag a dialog by its bare background
    boost::function<bool()> toolHelpEnabled;            // tool tips on the controls
};

void BindWindowSettings(const WindowSettingBindings& bindings);
const WindowSettingBindings& GetWindowSettings();

// The string-table entry numbered like a control id, from the resource module
// in use (the language library's when one is loaded); false when there is none.
bool LoadControlHelpText(unsigned id, std::wstring& text);

} // namespace Dialog
