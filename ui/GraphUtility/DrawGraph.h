// The line-graph engine: up to two series of evenly spaced doubles on linear
// or logarithmic axes, drawn through two cached images (background, and
// background plus series) into any device context.
#pragma once

#include "common/fast_stl/fast_vector.h"
#include "platform/ui/Gdi.h"
#include "ui/GraphUtility/GraphMath.h"
#include "ui/GraphUtility/GraphText.h"
#include "ui/GraphUtility/Ticks.h"

#include <boost/noncopyable.hpp>

namespace GraphUtility {

struct Axis {
    double lo = 0, hi = 1; // the visible range, lo <= hi
    int kind = 1;          // 1 linear, 0 logarithmic
    bool labels = false;   // tick labels and their margin
    bool grid = false;
    int unit = 0; // 0 plain, 1 pi, 2 dB, 3 note names (x only)
};

class CDrawGraph : public CGraphText, boost::noncopyable {
public:
    CDrawGraph();
    virtual ~CDrawGraph();

    void Draw(CDC& target, const RECT& client);
    void GetPlotRect(RECT& plot, const RECT& client) const;
    bool IsSeriesDrawable(int i) const;

    void SetDataXRange(double lo, double hi, int i, bool force);
    void SetXRange(double lo, double hi, bool force);
    void SetYRange(double lo, double hi, bool force);
    void SetColorRange(double lo, double hi, bool force);
    // A change of a series or of the style redraws only the series.
    void SetSeries(int i, const fast_stl::fast_vector_ref<double>* values);
    void SetStyle(int flags);
    // The owner writes the other fields directly and calls this when a value changed.
    void InvalidateBackground() { background.valid = false; }

    void MakeXValueToPixel(const RECT& plot, ValueToPixel& map, KindOverride* kind = nullptr) const;
    void MakeYValueToPixel(const RECT& plot, ValueToPixel& map, KindOverride* kind = nullptr) const;
    void MakeXPixelToValue(const RECT& plot, PixelToValue& map, KindOverride* kind = nullptr) const;
    void MakeYPixelToValue(const RECT& plot, PixelToValue& map, KindOverride* kind = nullptr) const;

    CPen seriesPen[2];
    CPen minMaxPen[2];
    CPen majorGridPen;
    CPen minorGridPen;
    CPen referencePen[2];
    COLORREF dotColor[2];
    CFont labelFont;
    CRgn clipRegion;
    ImageBuffer composite;
    ImageBuffer background;
    const fast_stl::fast_vector_ref<double>* series[2] = {nullptr, nullptr};
    double seriesXStart[2] = {0, 0};
    double seriesXEnd[2] = {1, 1};
    Axis xAxis;
    Axis yAxis;
    bool referenceLineOn[2] = {false, false};
    double referenceLineValue[2] = {0, 0};
    int style = 3;      // 1 line or column averages, 2 min-max strokes, 4 dots
    double colorLo = 0; // colorLo >= colorHi: no colour background
    double colorHi = 0;
    int colorScale = 0; // 0 logarithmic, other linear
    int palette = 1;

    // How many times each image was redrawn (a paint without changes redraws none).
    int backgroundRedraws = 0;
    int compositeRedraws = 0;
    // When set, the ticks of the next background drawing are appended (x axis, then y axis).
    std::vector<TickRecord>* tickRecord = nullptr;

protected:
    void DrawLabelsAndGrid(CDC& dc, const RECT& plot, bool xLinear, bool xLog, bool yLinear, bool yLog);

private:
    void DrawColorBackground(CDC& dc, const RECT& plot, bool yLog);
    void DrawSeries(CDC& dc, int i, const RECT& plot, bool xLinear, bool xLog, bool yLinear, bool yLog);
};

} // namespace GraphUtility
