// Visual styles: the process-wide switch to the plain built-in style, and the
// start-up setting that asks for it. A binary of its own, since the style is
// the whole process's.
#include "platform/ui/VisualStyle.h"
#include "Settings/SystemProfile.h"
#include "Startup/WindowEnvironment.h"
#include "platform/ui/Controls.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr DWORD kAll = STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT;

QString StyleOf(CWnd& w) { return w.GetWidget()->style()->name().toLower(); }

class VisualStyleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::ui::EnsureApplication();
        desktop = QApplication::style()->name().toLower();
        ASSERT_NE(desktop, "windows") << "the test needs a desktop style other than the plain one";
        parent.Create(nullptr, RECT{0, 0, 200, 100});
        ASSERT_TRUE(button.Create(L"OK", WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 10, 90, 34}, &parent, 1));
    }
    void TearDown() override
    {
        SetThemeAppProperties(kAll);
        parent.DestroyWindow();
    }
    QString desktop;
    CWnd parent;
    CButton button;
};

// Windows already open change with the switch, and the desktop's style comes back.
TEST_F(VisualStyleFixture, OffDrawsEveryWindowInThePlainStyleAndOnBringsTheDesktopsBack)
{
    EXPECT_TRUE(IsAppThemed());
    SetThemeAppProperties(0);
    EXPECT_FALSE(IsAppThemed());
    EXPECT_EQ(GetThemeAppProperties(), 0u);
    EXPECT_EQ(QApplication::style()->name().toLower(), "windows");
    EXPECT_EQ(StyleOf(button), "windows");
    CButton later;
    ASSERT_TRUE(later.Create(L"Later", WS_VISIBLE | BS_PUSHBUTTON, RECT{10, 40, 90, 64}, &parent, 2));
    EXPECT_EQ(StyleOf(later), "windows");
    // Only the controls' flag decides the look.
    SetThemeAppProperties(STAP_ALLOW_NONCLIENT);
    EXPECT_EQ(StyleOf(button), "windows");
    SetThemeAppProperties(kAll);
    EXPECT_TRUE(IsAppThemed());
    EXPECT_EQ(StyleOf(button), desktop);
    EXPECT_EQ(StyleOf(later), desktop);
}

TEST_F(VisualStyleFixture, TheStartUpSettingSwitchesOnlyWhenItIsOff)
{
    const struct {
        bool enabled;
        const char* style; // empty: the desktop's
    } cases[] = {{true, ""}, {false, "windows"}};
    for (const auto& c : cases) {
        SetThemeAppProperties(kAll);
        CSystemProfile profile;
        profile.System.EnableVisualStyle = c.enabled;
        Startup::ApplyVisualStyleSetting(profile);
        EXPECT_EQ(StyleOf(button), *c.style ? QString(c.style) : desktop) << c.enabled;
        EXPECT_EQ(IsAppThemed(), c.enabled);
    }
}

} // namespace
