// The mouse and tool-bar pages as a person sees them once laid out.
#include "OptionFixture.h"

#include "platform/ui/ListView.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QScrollBar>
#include <QString>

using namespace options_test;

namespace {

// The commands are more than the list shows at once: its one column takes the
// rows' area beside the vertical scroll bar, and nothing scrolls sideways.
TEST_F(OptionFixture, ToolBarColumnEndsBesideTheVerticalScrollBar)
{
    auto& dlg = Open();
    owner.window.ShowWindow(true);
    dlg.ShowWindow(true);
    auto* list = static_cast<CListCtrl*>(Page(9).GetDlgItem(1137));
    ASSERT_GT(list->GetItemCount(), 0);
    const auto* area = qobject_cast<const QAbstractScrollArea*>(list->GetWidget());
    ASSERT_NE(area, nullptr);
    ASSERT_TRUE(platform::ui::PumpUntil([&] { return area->verticalScrollBar()->isVisible(); }, 20000));
    platform::ui::PumpEvents();
    EXPECT_EQ(list->GetColumnWidth(0), area->viewport()->width());
    EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
    // Still wide enough for every command's name.
    const QFontMetrics metrics(list->GetWidget()->font());
    for (int i = 0; i < list->GetItemCount(); ++i)
        EXPECT_LT(metrics.horizontalAdvance(QString::fromStdWString(list->GetItemText(i, 0))), list->GetColumnWidth(0))
            << i;
}

// Every drop-down list of the mouse page shows its longest item whole.
TEST_F(OptionFixture, MousePageListsShowTheirWholeItems)
{
    auto& dlg = Open();
    owner.window.ShowWindow(true);
    dlg.ShowWindow(true);
    auto& page = Page(8);
    for (const UINT id : {1180u, 1181u, 1182u, 1183u, 1184u, 1185u, 1186u, 1187u}) {
        auto* combo = qobject_cast<QComboBox*>(page.GetDlgItem(id)->GetWidget());
        ASSERT_NE(combo, nullptr) << id;
        ASSERT_GT(combo->count(), 0) << id;
        EXPECT_LE(combo->sizeHint().width(), combo->width()) << id;
    }
}

} // namespace
