#include "ui/DialogUtility/ClampedExchange.h"

#include "common/GenericUtility/Utf8.h"
#include "platform/core/Numbers.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace DialogUtility {

namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The integer of an integer field, held at [lo, hi] however many digits it
// has; none when the text is no integer. Digits are checked as ASCII ranges:
// the text is wide and may hold any character.
std::optional<long long> ParseInteger(const std::wstring& text, long long lo, long long hi)
{
    std::size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    while (n > i && IsBlank(text[n - 1]))
        --n;
    const bool negative = i < n && text[i] == L'-';
    if (negative)
        ++i;
    if (i == n)
        return std::nullopt;
    // Past every bound the field's types have, and far from overflow.
    constexpr long long kBeyond = 1LL << 40;
    long long v = 0;
    for (; i < n; ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return std::nullopt;
        v = std::min(v * 10 + (text[i] - L'0'), kBeyond);
    }
    return std::clamp(negative ? -v : v, lo, hi);
}

} // namespace

int ReadClampedInt(const std::wstring& text, int min, int max)
{
    const long long v = ParseInteger(text, INT_MIN, INT_MAX).value_or(0);
    return ClampMaxThenMin(static_cast<int>(v), min, max);
}

unsigned ReadClampedUInt(const std::wstring& text, unsigned min, unsigned max)
{
    const long long v = ParseInteger(text, 0, UINT_MAX).value_or(0);
    return ClampMaxThenMin(static_cast<unsigned>(v), min, max);
}

double ReadClampedDouble(const std::wstring& text, double min, double max)
{
    // The leading number as the C library reads it (hexadecimal too), in the
    // "C" locale whatever the user's.
    return ClampMaxThenMin(platform::ParseDoubleC(GenericUtility::WideToUtf8(text)), min, max);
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
