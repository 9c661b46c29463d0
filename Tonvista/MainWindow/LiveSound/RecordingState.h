// The bookkeeping of recordings beside the capture: the state of a
// sequential recording (the takes saved so far and their summary) and the
// names given to kept copies of unsaved recordings.
#pragma once

#include <string>
#include <vector>

namespace Dialog {

class SequentialRecordingState {
public:
    void Reset();
    void Start(int number);
    void AddSavedFile(int number, const std::string& path);
    // "保存したファイル数: n 個" and the first, the last and, for up to three
    // files, every path.
    std::wstring GetSummary() const;

    bool IsActive() const { return active; }
    int GetTakeNumber() const { return takeNumber; }
    const std::vector<std::string>& GetSavedFiles() const { return saved; }

private:
    bool active = false;
    int takeNumber = -1;
    std::vector<std::string> saved;
};

// "<base n>" names of kept recordings. Built by concatenation, so a base text
// holding "%" stays text.
std::wstring MakeDuplicateName(const std::wstring& base, int number);
// n for the next kept copy: one more than the largest number of the names of
// that form, at least 1.
int NextDuplicateNumber(const std::wstring& base, const std::vector<std::wstring>& names);

} // namespace Dialog
