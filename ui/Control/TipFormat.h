// Data-tip texts from formats that the owner takes from a replaceable string
// table. A format is used only when its conversions are exactly the ones the
// tip passes, so a faulty translation cannot read a number as a text.
#pragma once

#include <string>

namespace Control {

enum class TipArgs {
    Value,        // one floating conversion
    TwoValues,    // two floating conversions
    ValueAndName, // a floating conversion, then %s
};

// True when format holds exactly the conversions of args ("%%" aside).
bool IsTipFormatUsable(const std::wstring& format, TipArgs args);

// The text of format (printf-style, "C" locale) with the arguments that args
// names; empty when the format is empty or not usable.
std::wstring FormatTip(const std::wstring& format, TipArgs args, double a, double b = 0, const std::wstring& name = {});

} // namespace Control
