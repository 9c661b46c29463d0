// The recording list of WAV processing: scale and cut cells edited in
// place, the cut shown both as seconds and (with hidden settings) as sample
// counts kept in step, and unticked rows greyed.
#pragma once

#include "platform/core/WinTypes.h"
#include "ui/Control/ListCtrlEx.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Dialog {

// One recording offered for adding.
struct MorlapRow {
    std::uint64_t dataIndex = 0;
    std::wstring name;
    WAVEFORMATEX format{};
    std::uint64_t length = 0; // frames of the shown range
    double scale = 1.0;
    std::uint64_t frontCut = 0;
    std::uint64_t backCut = 0;
};

class CListCtrlMorlap : public Control::CListCtrlEx {
public:
    enum Column : int {
        kNumber = 0,
        kName,
        kScale,
        kFrontSeconds,
        kBackSeconds,
        kSeconds,
        kFormat,
        kFrontSamples,
        kBackSamples,
        kSamples,
    };
    static constexpr COLORREF kUncheckedText = 0xA0A0A0;

    CListCtrlMorlap(const std::vector<MorlapRow>* rows, bool showSamples) : rows(rows), showSamples(showSamples) {}

    // Columns (when the header has none yet) and one item per row.
    void Fill();
    // The cell's text after an edit ended with text: numbers written back as
    // the cells show them, the seconds and samples of a cut kept in step.
    void NormalizeCell(int item, int column);
    // The input of a ticked item as its cells give it.
    std::uint64_t FrontFrames(int item);
    std::uint64_t BackFrames(int item);

    bool GetCellColor(int item, int subItem, COLORREF* textColor, COLORREF* backColor) override;

protected:
    // The end of a cell edit reaches the owner and is reflected here first.
    bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    const MorlapRow* RowOf(int item);
    std::uint64_t CutFrames(int item, int secondsColumn, int samplesColumn);
    void WidenToTheCells();

    const std::vector<MorlapRow>* rows;
    bool showSamples;
};

} // namespace Dialog
