#include "ui/DialogUtility/ClampedExchange.h"

#include "common/GenericUtility/Utf8.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

namespace DialogUtility {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The integer of an integer field, or false. Digits are checked as ASCII
// ranges: the text is wide and may hold any character.
bool ParseInteger(const std::wstring& text, bool allowSign, long long limitLo, long long limitHi, long long& out)
{
    std::size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    while (n > i && IsBlank(text[n - 1]))
        --n;
    bool negative = false;
    if (allowSign && i < n && text[i] == L'-') {
        negative = true;
        ++i;
    }
    if (i == n)
        return false;
    long long v = 0;
    for (; i < n; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        v = v * 10 + (text[i] - L'0');
        if (v > limitHi + 1) // keeps v far from overflow; -(hi + 1) is still allowed
            return false;
    }
    v = negative ? -v : v;
    if (v < limitLo || v > limitHi)
        return false;
    out = v;
    return true;
}

} // namespace

int ReadClampedInt(const std::wstring& text, int min, int max)
{
    long long v = 0;
    if (!ParseInteger(text, true, INT_MIN, INT_MAX, v))
        v = 0;
    return ClampMaxThenMin(static_cast<int>(v), min, max);
}

unsigned ReadClampedUInt(const std::wstring& text, unsigned min, unsigned max)
{
    long long v = 0;
    if (!ParseInteger(text, false, 0, UINT_MAX, v))
        v = 0;
    return ClampMaxThenMin(static_cast<unsigned>(v), min, max);
}

double ReadClampedDouble(const std::wstring& text, double min, double max)
{
    // The leading number as the C library reads it, whatever the locale:
    // from_chars never looks at it, but takes neither blanks nor a '+'.
    const std::string utf8 = GenericUtility::WideToUtf8(text);
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v'))
        ++p;
    if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-')
        ++p;
    double v = 0;
    const auto result = std::from_chars(p, end, v);
    if (result.ec == std::errc::invalid_argument)
        v = 0;
    else if (result.ec == std::errc::result_out_of_range) {
        // Too large gives infinity and too small 0, as the C library does.
        const std::string_view number(p, static_cast<std::size_t>(result.ptr - p));
        const auto e = number.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        v = tiny ? 0.0 : (number.front() == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    return ClampMaxThenMin(v, min, max);
}

std::wstring ShowClampedInt(int value, int min, int max)
{
    return platform::ui::FormatCW("%d", ClampMaxThenMin(value, min, max));
}

std::wstring ShowClampedUInt(unsigned value, unsigned min, unsigned max)
{
    return platform::ui::FormatCW("%u", ClampMaxThenMin(value, min, max));
}

std::wstring ShowClampedDouble(double value, double min, double max)
{
    return platform::ui::FormatCW("%.15g", ClampMaxThenMin(value, min, max));
}

namespace {

// The field's text when saving, after it was shown when loading.
template <class T, class Read, class Show>
void ExchangeClamped(CDataExchange* pDX, int id, T& value, T min, T max, Read read, Show show)
{
    CWnd* dialog = pDX ? pDX->m_pDlgWnd : nullptr;
    CWnd* control = dialog ? dialog->GetDlgItem(static_cast<UINT>(id)) : nullptr;
    if (!control)
        return;
    if (pDX->m_bSaveAndValidate)
        value = read(control->GetWindowText(), min, max);
    else
        control->SetWindowText(show(value, min, max));
}

} // namespace

void DDX_ClampedInt(CDataExchange* pDX, int id, int& value, int min, int max)
{
    ExchangeClamped(pDX, id, value, min, max, ReadClampedInt, ShowClampedInt);
}

void DDX_ClampedUInt(CDataExchange* pDX, int id, unsigned& value, unsigned min, unsigned max)
{
    ExchangeClamped(pDX, id, value, min, max, ReadClampedUInt, ShowClampedUInt);
}

void DDX_ClampedDouble(CDataExchange* pDX, int id, double& value, double min, double max)
{
    ExchangeClamped(pDX, id, value, min, max, ReadClampedDouble, ShowClampedDouble);
}

} // namespace DialogUtility
