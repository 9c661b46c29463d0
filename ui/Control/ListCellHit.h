// Finding the cell of a report list under a point by walking the visible
// rows and adding up the column widths.
#pragma once

#include "platform/ui/Gdi.h"

#include <functional>

namespace Control {

struct ListCell {
    int item = -1; // -1: no cell
    int column = 0;
};

struct ListRows {
    int topIndex = 0;
    int perPage = 0;
    int count = 0;
    // The bounds of an existing row; false when they cannot be had.
    std::function<bool(int item, RECT& bounds)> itemBounds;
    int columnCount = 0;
    std::function<int(int column)> columnWidth;
};

// Walks the rows from the top index through the last visible one, never
// past the last row that exists. Within the row whose bounds hold the point,
// the column whose span [left, left + width] (both ends included) holds
// point.x is the cell's; a row whose columns miss the point is passed over.
ListCell FindListCell(const ListRows& rows, POINT point);

} // namespace Control
