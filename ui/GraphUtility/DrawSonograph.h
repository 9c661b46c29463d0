// The sonograph engine: one spectrum per column, reduced at once to pixel
// rows and kept in a ring of columns inside one 32-bit DIB section, drawn with
// one or two block copies over a cached image of axes, labels and grid.
#pragma once

#include "common/fast_stl/fast_vector.h"
#include "platform/ui/Gdi.h"
#include "ui/GraphUtility/GraphText.h"
#include "ui/GraphUtility/Ticks.h"

#include <boost/noncopyable.hpp>
#include <cstdint>
#include <vector>

namespace GraphUtility {

class CDrawSonograph : public CGraphText, boost::noncopyable {
public:
    CDrawSonograph();
    virtual ~CDrawSonograph();

    // Empties the ring and fills the column image white.
    void ClearColumns();
    // One spectrum: bins evenly spaced from freqDataLo (bin 0) to freqDataHi
    // (bin n - 1). Does nothing without a column image or with fewer than 2 bins.
    void AddColumn(const fast_stl::fast_vector<double>& spectrum);
    // Installs a new column image of width columns and height rows; on failure
    // the old image and its columns stay.
    bool CreateColumnImage(int width, int height);

    void SetFreqDataRange(double lo, double hi, bool force);
    void SetFreqStoredRange(double lo, double hi, bool force);
    void SetFreqRange(double lo, double hi, bool force);
    void ResetTimeRange(bool force);
    // The owner writes the other fields directly and calls this when a value changed.
    void InvalidateAxis() { axisBuffer.valid = false; }

    void Draw(CDC* dc, const RECT& rect);
    RECT GetPlotRect(const RECT& rect, bool evenIfEmpty) const;
    SIZE GetFittingBufferSize(const RECT& rect) const;
    int GetTimeView(int plotWidth, double& lo, double& hi) const;
    double TimeToPixel(const RECT& plot, double t) const;
    // Columns that cover pixels at the column width, the last one perhaps cut.
    int ColumnsAcross(int pixels) const;

    // The first visible row and the number of visible rows for R rows, and
    // the frequencies at their outer edges.
    void GetVisibleRows(std::uint32_t R, int& first, int& count, double* edgeLo = nullptr,
                        double* edgeHi = nullptr) const;

    CPen majorGridPen;
    CPen minorGridPen;
    CFont labelFont;
    CRgn clipRegion;
    ImageBuffer axisBuffer;
    std::int32_t firstColumn = -1;
    std::int32_t nextColumn = 0;
    WindowUtility::CScreenShot columnImage;
    double freqDataLo = 0, freqDataHi = 10;
    double freqStoredLo = 1, freqStoredHi = 10;
    double freqLo = 1, freqHi = 10;
    std::uint32_t rowCount = 10;
    std::uint32_t freqKind = 0; // 0 logarithmic rows, 1 linear
    bool freqLabels = false, freqGrid = false;
    std::uint32_t freqUnit = 0; // 0 plain, 1 note names (logarithmic rows only)
    std::int32_t columnWidth = 5;
    double secondsPerColumn = 1.0;
    double timeLo = -1, timeHi = -1;
    bool timeLabels = false, timeGrid = false;
    double colorLo = 1e-4, colorHi = 0.1;
    std::uint32_t colorScale = 0; // 0 logarithmic, 1 linear
    std::int32_t palette = 1;
    std::uint32_t minRowCount = 10;
    std::int32_t minColumnWidth = 1;

    int axisRedraws = 0; // how many times the axis image was drawn
    // When set, the ticks of the next axis drawing are appended (frequency, then time).
    std::vector<TickRecord>* tickRecord = nullptr;

private:
    bool DrawColumns(CDC& dc, const RECT& plot, int s, int n, bool xorMode);
    void DrawAxisImage(CDC& dc, const RECT& rect, const RECT& plot, int s, int n);
    double RowPosition(std::uint32_t R, double f) const;
};

} // namespace GraphUtility
