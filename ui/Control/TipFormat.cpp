/*
 * Checks printf-style formats against the arguments a tip will pass, and only then formats with
 * them. Conversions reduces a format to a signature of letters, Expected gives the signature for
 * each kind of arguments, and the two must be equal. FormatTip repeats the check itself, so
 * callers need not ask first.
 */
#include "ui/Control/TipFormat.h"

#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Window.h"

#include <cstring>

namespace Control {

namespace {

// The conversions of a format as a string of 'g' (any floating conversion)
// and 's'; false for anything else (integers, pointers, %n, '*', positions).
bool Conversions(const std::string& f, std::string& out)
{
    // "%.6g (%s)" yields "gs" and "%5.1f%%" yields "g"; a lone % at the end is refused.
    out.clear();
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%')
            continue;
        if (++i < f.size() && f[i] == '%')
            continue;
        while (i < f.size() && std::strchr("-+ #0", f[i]))
            ++i;
        while (i < f.size() && ((f[i] >= '0' && f[i] <= '9') || f[i] == '.'))
            ++i;
        // "%lf" is the same as "%f", but "%ls" would expect wide text, while FormatTip passes the
        // name as UTF-8 bytes.
        bool longModifier = false;
        if (i < f.size() && f[i] == 'l') {
            longModifier = true;
            ++i;
        }
        if (i >= f.size())
            return false;
        const char c = f[i];
        if (std::strchr("eEfFgGaA", c))
            out += 'g';
        else if (c == 's' && !longModifier)
            out += 's';
        else
            return false;
    }
    return true;
}

const char* Expected(TipArgs args)
{
    switch (args) {
    case TipArgs::Value:
        return "g";
    case TipArgs::TwoValues:
        return "gg";
    case TipArgs::ValueAndName:
        return "gs";
    }
    return "";
}

std::string ToUtf8(const std::wstring& s) { return GenericUtility::WideToUtf8(s); }

} // namespace

bool IsTipFormatUsable(const std::wstring& format, TipArgs args)
{
    std::string conv;
    // Order and number both count: a surplus conversion would read an argument that was never
    // passed.
    return !format.empty() && Conversions(ToUtf8(format), conv) && conv == Expected(args);
}

std::wstring FormatTip(const std::wstring& format, TipArgs args, double a, double b, const std::wstring& name)
{
    if (!IsTipFormatUsable(format, args))
        return {};
    const std::string f = ToUtf8(format);
    switch (args) {
    case TipArgs::Value:
        return platform::ui::FormatCW(f.c_str(), a);
    case TipArgs::TwoValues:
        return platform::ui::FormatCW(f.c_str(), a, b);
    case TipArgs::ValueAndName:
        // The temporary UTF-8 name lives until the full expression ends, so its pointer holds
        // during the call.
        return platform::ui::FormatCW(f.c_str(), a, ToUtf8(name).c_str());
    }
    return {};
}

} // namespace Control
