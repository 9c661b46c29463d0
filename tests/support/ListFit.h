// Whether a list's columns end inside its rows' area once it is laid out, so
// that it shows no horizontal scroll bar it need not show.
#pragma once

#include "platform/ui/ListView.h"
#include "platform/ui/Window.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

namespace korvex_test {

// "" when the columns fit; else their widths against the rows' area.
inline std::string ColumnsPastTheRows(CListCtrl& list)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(list.GetWidget());
    if (!area)
        return "not a list";
    const auto columnsWidth = [&] {
        int sum = 0;
        for (int c = 0; c < list.GetHeaderCtrl()->GetItemCount(); ++c)
            sum += list.GetColumnWidth(c);
        return sum;
    };
    // The scroll bars follow the layout a turn of the event loop later.
    const auto settled = [&] {
        return area->horizontalScrollBar()->maximum() == std::max(0, columnsWidth() - area->viewport()->width());
    };
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    platform::ui::PumpEvents();
    while (!settled() && std::chrono::steady_clock::now() < guard)
        platform::ui::PumpEvents();
    if (columnsWidth() <= area->viewport()->width() && !area->horizontalScrollBar()->isVisible())
        return {};
    std::ostringstream out;
    out << "columns";
    for (int c = 0; c < list.GetHeaderCtrl()->GetItemCount(); ++c)
        out << ' ' << list.GetColumnWidth(c);
    out << " = " << columnsWidth() << " px in rows " << area->viewport()->width() << " px wide"
        << (area->verticalScrollBar()->isVisible() ? " beside the vertical bar" : "");
    return out.str();
}

// The shown lists and trees of a window that show a horizontal scroll bar,
// one line each, once laid out; "" when none does.
inline std::string HorizontalBarsIn(CWnd& window)
{
    platform::ui::PumpEvents();
    std::ostringstream out;
    for (QAbstractItemView* view : window.GetWidget()->findChildren<QAbstractItemView*>()) {
        if (!view->isVisible())
            continue;
        if (view->horizontalScrollBar()->isVisible())
            out << view->metaObject()->className() << ' ' << view->viewport()->width() << " px wide, contents "
                << view->viewport()->width() + view->horizontalScrollBar()->maximum() << " px\n";
    }
    return out.str();
}

} // namespace korvex_test
