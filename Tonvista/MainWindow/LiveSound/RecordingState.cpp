/*
 * Tracks the takes of a sequential recording and turns them into a short text, and numbers the
 * kept copies of recordings. A number is found by parsing the existing names, so no counter is
 * stored.
 */
#include "MainWindow/LiveSound/RecordingState.h"

#include "common/GenericUtility/Utf8.h"

#include <algorithm>
#include <cwctype>

namespace Dialog {

void SequentialRecordingState::Reset()
{
    active = false;
    takeNumber = -1;
    saved.clear();
}

void SequentialRecordingState::Start(int number)
{
    active = true;
    takeNumber = number;
    saved.clear();
}

void SequentialRecordingState::AddSavedFile(int number, const std::string& path)
{
    takeNumber = number;
    saved.push_back(path);
}

std::wstring SequentialRecordingState::GetSummary() const
{
    std::wstring text = L"保存したファイル数: " + std::to_wstring(saved.size()) + L" 個";
    const auto line = [&text](const std::string& path) { text += L"\r\n  " + GenericUtility::Utf8ToWide(path); };
    if (saved.empty())
        return text;
    // Five files give the first path, "..." and the last; with two or three, the loop adds the
    // rest in order.
    line(saved.front());
    if (saved.size() <= 3) {
        for (std::size_t i = 1; i < saved.size(); ++i)
            line(saved[i]);
    } else {
        text += L"\r\n  ...";
        line(saved.back());
    }
    return text;
}

std::wstring MakeDuplicateName(const std::wstring& base, int number)
{
    return L"<" + base + L" " + std::to_wstring(number) + L">";
}

int NextDuplicateNumber(const std::wstring& base, const std::vector<std::wstring>& names)
{
    const std::wstring prefix = L"<" + base + L" ";
    int next = 1;
    for (const std::wstring& name : names) {
        // Demands at least one character between the prefix and the closing ">".
        if (name.size() <= prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0 || name.back() != L'>')
            continue;
        const std::wstring digits = name.substr(prefix.size(), name.size() - prefix.size() - 1);
        // Nine digits at most keep stoi and the added 1 within int. With base "A", the names "<A
        // 2>" and "<A 7>" give 8, while "<A x>" is passed over.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            continue;
        next = std::max(next, std::stoi(digits) + 1);
    }
    return next;
}

} // namespace Dialog
