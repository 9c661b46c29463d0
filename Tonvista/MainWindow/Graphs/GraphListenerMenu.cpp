/*
 * Fills menu texts from the string table and places menu items. Text and WithNumbers load a
 * resource string as UTF-8 and widen it only on return, so the printf work is done on narrow text.
 * WithNumbers walks the pattern itself and passes FormatOne one directive at a time, because a
 * list of doubles cannot be handed to printf as it is.
 */
#include "MainWindow/Graphs/GraphListenerMenu.h"

#include "common/GenericUtility/AppUtility.h"
#include "common/GenericUtility/Utf8.h"
#include "platform/core/Numbers.h"

#include <cstdarg>
#include <cstring>

namespace Dialog::GraphMenu {

namespace {

// One directive the caller has checked, so that argument and conversion agree.
std::string FormatOne(const char* directive, ...)
{
    va_list args;
    va_start(args, directive);
    std::string text = platform::FormatCV(directive, args);
    va_end(args);
    return text;
}

} // namespace

std::wstring Text(UINT id) { return GenericUtility::Utf8ToWide(GenericUtility::LoadResourceString(id)); }

std::wstring WithValue(std::wstring text, const std::wstring& value)
{
    // Only the first match is replaced and the result is not searched again, so a "%s" inside
    // value stays as text.
    const std::size_t at = text.find(L"%s");
    if (at != std::wstring::npos)
        text.replace(at, 2, value);
    return text;
}

std::wstring WithNumbers(UINT id, std::initializer_list<double> numbers)
{
    const std::string pattern = GenericUtility::LoadResourceString(id);
    std::string out;
    const double* next = numbers.begin();
    for (std::size_t i = 0; i < pattern.size();) {
        // Once the numbers are used up, the rest is copied character by character: "%d of %d" with
        // {5} gives "5 of %d".
        if (pattern[i] != '%' || next == numbers.end()) {
            out += pattern[i++];
            continue;
        }
        // Flags, width and precision, then the conversion.
        std::size_t j = i + 1;
        while (j < pattern.size() && std::strchr("-+ #0123456789.", pattern[j]))
            ++j;
        // The pattern ended before a conversion letter, as in "50%"; the tail is copied as it
        // stands.
        if (j >= pattern.size()) {
            out += pattern.substr(i);
            break;
        }
        const std::string directive = pattern.substr(i, j - i + 1);
        const char conversion = pattern[j];
        // The cast makes the argument match %d and cuts the fraction, so 2.9 prints as 2.
        if (conversion == 'd')
            out += FormatOne(directive.c_str(), static_cast<int>(*next++));
        else if (std::strchr("gGfFeE", conversion))
            out += FormatOne(directive.c_str(), *next++);
        else
            out += directive; // "%%" and what takes no number
        i = j + 1;
    }
    return GenericUtility::Utf8ToWide(out);
}

std::wstring ValueText(std::initializer_list<double> numbers)
{
    std::string out = "(";
    for (double v : numbers) {
        // A length above 1 means a number already follows the bracket: {1, 2.5} gives "(1, 2.5)",
        // an empty list "()".
        if (out.size() > 1)
            out += ", ";
        out += platform::FormatC("%.3g", v);
    }
    return GenericUtility::Utf8ToWide(out + ")");
}

void InsertAfter(CMenu& menu, UINT after, UINT flags, UINT id, const std::wstring& text)
{
    for (int pos = 0; pos < menu.GetMenuItemCount(); ++pos)
        if (menu.GetMenuItemID(pos) == after) {
            menu.InsertMenu(static_cast<UINT>(pos + 1), flags | MF_BYPOSITION, id, text);
            return;
        }
}

} // namespace Dialog::GraphMenu
