// The test-signal dialog: fields by type, limits, names and sizes.
#include "Tools/SineWaveDlg.h"

#include "DialogFixture.h"

#include <gtest/gtest.h>

namespace {

using Dialog::CSineWaveDlg;
using Dialog::TestSignalType;

// Operates the test-signal dialog through its controls, addressed by number, and checks how they
// react to each other. Choosing a type in 1188 decides which fields are shown or enabled, and
// typing a value corrects it to its limits and rewrites the name in 1203. The checks run inside
// the driver while the dialog is open; the values, the name and the result code are read after it
// has closed.
class SineWaveDlgTest : public morlaptools_test::DialogFixture {};

TEST_F(SineWaveDlgTest, DefaultsAndTheFieldsEachTypeShows)
{
    CSineWaveDlg dialog(&owner);
    const INT_PTR result = Run(dialog, [&](CDialog& d) {
        EXPECT_EQ(Text(d, 1203), L"<正弦波 440Hz>");
        EXPECT_EQ(Text(d, 1189), L"440");
        // 44100 samples of 2 bytes are 88200 bytes a second, and divided by 1024 that is 86.1.
        EXPECT_EQ(Text(d, 1025), L"86.1 (KB/s)");
        EXPECT_TRUE(Visible(d, 1192));
        EXPECT_FALSE(Enabled(d, 1192));
        Choose(d, 1188, 7);
        // The impulse swaps the frequency field for its own fields, while the sine merely disabled
        // the sweep field and the noise below merely disables the frequency.
        EXPECT_FALSE(Visible(d, 1189));
        EXPECT_TRUE(Visible(d, 1324));
        EXPECT_TRUE(Visible(d, 1204));
        EXPECT_EQ(Text(d, 1327), L"インパルス幅(&W):");
        EXPECT_EQ(Text(d, 1191), L"(s)");
        EXPECT_EQ(Text(d, 1203), L"<インパルス 0.001s幅>");
        Choose(d, 1188, 2);
        EXPECT_TRUE(Visible(d, 1194));
        EXPECT_FALSE(Visible(d, 1192));
        EXPECT_EQ(Text(d, 1196), L"(倍/s)");
        Choose(d, 1188, 9);
        EXPECT_TRUE(Visible(d, 1189));
        EXPECT_FALSE(Enabled(d, 1189));
        EXPECT_EQ(Text(d, 1203), L"<ピンクノイズ>");
        Click(d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.values.type, TestSignalType::PinkNoise);
    EXPECT_EQ(dialog.name, L"<ピンクノイズ>");
}

TEST_F(SineWaveDlgTest, ValuesAreLimitedAndTheNameFollowsThem)
{
    CSineWaveDlg dialog(&owner);
    Run(dialog, [&](CDialog& d) {
        // The rate comes first because it sets the limit: at 8000 Hz the frequency may reach half
        // of it, so 20000 becomes 4000.
        Choose(d, 1201, 0);
        Type(d, 1189, L"20000");
        EXPECT_EQ(Text(d, 1189), L"4000");
        EXPECT_EQ(Text(d, 1203), L"<正弦波 4000Hz>");
        Type(d, 1197, L"0.0001");
        EXPECT_EQ(Text(d, 1197), L"0.001");
        Choose(d, 1188, 1);
        Type(d, 1192, L"-9000");
        EXPECT_EQ(Text(d, 1192), L"-4000");
        // The name is built from the corrected values, not from the typed ones.
        EXPECT_EQ(Text(d, 1203), L"<チャープ波 4000Hz (-4000Hz/s)>");
        // A name typed last stands.
        Type(d, 1203, L"mine");
        Click(d, IDOK);
    });
    EXPECT_EQ(dialog.name, L"mine");
    EXPECT_EQ(dialog.GetSampleRate(), 8000u);
    EXPECT_EQ(dialog.values.frequency, 4000u);
    // Values persist into the next opening.
    Run(dialog, [&](CDialog& d) {
        EXPECT_EQ(Text(d, 1189), L"4000");
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(1188))->GetCurSel(), 1);
    });
}

} // namespace
