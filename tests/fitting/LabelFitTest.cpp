// Lays out every dialog template of the analyser and of Belvane with the
// window layer, as the programs do, and measures each control's text in the
// dialog font against its box: a check box or radio button with its box and
// spacing, a push button with its margins, a group box with its title's
// indent, a label on one line or wrapped over the lines its box holds.
#include "ShownTemplate.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "res/AnalyserResources.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using fitting_test::ShownTemplate;
using platform::ui::ControlTemplate;
using platform::ui::DialogTemplate;
using platform::ui::ResourceFile;

namespace {

// What a control's text needs and what its box gives, in pixels, along the
// one direction that can fall short.
struct Fit {
    const char* along;
    int needed;
    int given;
};

std::optional<Fit> Measure(QWidget* w)
{
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        if (b->text().isEmpty())
            return std::nullopt;
        // Clear of the frame by half the style's label margin on each side:
        // a text that reaches the frame reads as cut, while square symbol
        // buttons have no room for the margin a new layout would give.
        const QStyle* style = b->style();
        const int margins = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) / 2 +
                                 style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
        const int text = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
        return Fit{"wide", text + margins, b->width()};
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        if (b->text().isEmpty())
            return std::nullopt;
        return Fit{"wide", b->sizeHint().width(), b->width()};
    }
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->title().isEmpty())
            return std::nullopt;
        return Fit{"wide", g->minimumSizeHint().width(), g->width()};
    }
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty())
            return std::nullopt;
        if (l->wordWrap())
            return Fit{"high", l->heightForWidth(l->width()), l->height()};
        return Fit{"wide", l->sizeHint().width(), l->width()};
    }
    return std::nullopt;
}

// The controls of one template whose text does not fit, one line each.
std::string CutControls(const std::string& where, const DialogTemplate& t)
{
    const ShownTemplate shown(t);
    if (!shown.shown)
        return where + ": no window\n";
    const QList<QWidget*>& made = shown.made;
    std::ostringstream out;
    // The layer makes one widget per control it knows, in template order.
    const auto known = std::count_if(t.controls.begin(), t.controls.end(), [](const ControlTemplate& c) {
        return platform::ui::FindControlClass(c.className) != nullptr;
    });
    if (known != made.size())
        return where + ": " + std::to_string(made.size()) + " widgets for " + std::to_string(known) + " controls\n";
    qsizetype next = 0;
    for (const ControlTemplate& c : t.controls) {
        if (!platform::ui::FindControlClass(c.className))
            continue;
        const std::optional<Fit> fit = Measure(made[next++]);
        if (fit && fit->needed > fit->given)
            out << where << " control " << c.id << " \"" << QString::fromStdWString(c.text).toStdString()
                << "\": needs " << fit->needed << " px " << fit->along << ", has " << fit->given << "\n";
    }
    return out.str();
}

std::string CutControlsOf(const std::string& program, const ResourceFile& resources)
{
    std::string cut;
    for (const auto& [id, t] : resources.Dialogs())
        cut += CutControls(program + " dialog " + std::to_string(id), t);
    return cut;
}

// The labels of one template whose text runs up to a control after it in the
// same row, closer than the gap that keeps the two apart: the text then reads
// as touching that control's frame.
std::string TouchingLabels(const std::string& where, const DialogTemplate& t)
{
    constexpr int kGapDlu = 2;
    const int gap =
        platform::ui::DialogUnitsToPixels(0, 0, kGapDlu, 0, platform::ui::DialogBaseUnits(t.fontFace, t.pointSize))
            .right;
    const ShownTemplate shown(t);
    if (!shown.shown)
        return where + ": no window\n";
    const QList<QWidget*>& made = shown.made;
    std::ostringstream out;
    for (QWidget* w : made) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label || label->text().isEmpty() || label->wordWrap() || !(label->alignment() & Qt::AlignLeft))
            continue;
        const QRect box = label->geometry();
        const int textEnd = box.left() + label->sizeHint().width();
        for (QWidget* other : made) {
            const QRect o = other->geometry();
            const bool sameRow = o.top() < box.bottom() && box.top() < o.bottom();
            if (other == w || qobject_cast<QGroupBox*>(other) || !sameRow || o.left() <= box.left())
                continue;
            if (o.left() - textEnd < gap)
                out << where << " \"" << label->text().toStdString() << "\" ends " << o.left() - textEnd
                    << " px before the control at x " << o.left() << "\n";
        }
    }
    return out.str();
}

TEST(LabelFit, EveryAnalyserTextFitsItsControl)
{
    platform::ui::EnsureApplication();
    ResourceFile resources;
    std::string error;
    ASSERT_TRUE(Resources::LoadAnalyserResources(resources, &error)) << error;
    ASSERT_FALSE(resources.Dialogs().empty());
    const std::string cut = CutControlsOf("Korvex", resources);
    EXPECT_TRUE(cut.empty()) << cut;
}

TEST(LabelFit, EveryAnalyserLabelLeavesAGapBeforeTheNextControl)
{
    platform::ui::EnsureApplication();
    ResourceFile resources;
    std::string error;
    ASSERT_TRUE(Resources::LoadAnalyserResources(resources, &error)) << error;
    std::string touching;
    for (const auto& [id, t] : resources.Dialogs())
        touching += TouchingLabels("Korvex dialog " + std::to_string(id), t);
    EXPECT_TRUE(touching.empty()) << touching;
}

TEST(LabelFit, EveryBelvaneTextFitsItsControl)
{
    platform::ui::EnsureApplication();
    ResourceFile resources;
    std::string error;
    ASSERT_TRUE(resources.Load(":/Belvane/res/Belvane.krc", &error)) << error;
    ASSERT_FALSE(resources.Dialogs().empty());
    const std::string cut = CutControlsOf("Belvane", resources);
    EXPECT_TRUE(cut.empty()) << cut;
}

} // namespace
