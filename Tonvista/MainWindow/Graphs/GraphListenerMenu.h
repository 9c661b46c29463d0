// Texts and placement of the graphs' context-menu items.
#pragma once

#include "platform/ui/Menu.h"
#include "ui/Control/GraphCtrl.h"

#include <initializer_list>
#include <string>

namespace Dialog::GraphMenu {

// The main window's fixed tabs: the live input and the recording target.
constexpr int kLiveTab = 0, kRecordTab = 1;

// True when the graph shows a series with values.
inline bool HasData(const Control::CGraphCtrl* g) { return g && g->series[0] && !g->series[0]->empty(); }

// A string of the string table.
std::wstring Text(UINT id);
// The text with its first "%s" replaced by value.
std::wstring WithValue(std::wstring text, const std::wstring& value);
// The string's printf directives (%d, %g, ...) filled in turn with the
// numbers; directives past the numbers stay as they are.
std::wstring WithNumbers(UINT id, std::initializer_list<double> numbers);
// "(%.3g)" or "(%.3g, %.3g)" of the numbers.
std::wstring ValueText(std::initializer_list<double> numbers);
// Puts an item right after the item `after`; nothing when that item is missing.
void InsertAfter(CMenu& menu, UINT after, UINT flags, UINT id, const std::wstring& text);
// Checked or not, as a flag.
inline UINT Checked(bool on) { return on ? MF_CHECKED : MF_UNCHECKED; }
inline UINT Greyed(bool greyed) { return greyed ? MF_GRAYED : MF_ENABLED; }

} // namespace Dialog::GraphMenu
