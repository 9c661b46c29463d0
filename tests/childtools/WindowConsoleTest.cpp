// The debug console switched on while the main window runs: the next child
// run writes its verbose output into the terminal.
#include "MainWindow/Frame/TonvistaDlg.h"
#include "Settings/SystemProfile.h"
#include "TestResources.h"

#include "platform/ui/MessageBox.h"
#include "tests/support/MainWindowRun.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

using Dialog::CTonvistaDlg;

// Runs body with this process's standard output going into a file; returns what was written.
template <class Body>
std::string CaptureStdout(const std::string& path, Body body)
{
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 1);
    ::close(file);
    body();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WindowConsole, SwitchedOnMidSessionTheNextRunShowsTheChildsOutput)
{
    LoadAnalyserResourcesOnce();
    CSystemProfile::GetCurrent() = CSystemProfile();
    platform::ui::SetMessageBoxChooser([](const platform::ui::MessageBoxRequest&) { return IDOK; });
    const korvex_test::TempFolder folder;
    std::string output;
    EXPECT_TRUE(korvex_test::RunMainWindow([&](CTonvistaDlg& dlg) {
        dlg.GetChildTools().Initialise(KORVEX_BIN_DIR "/", folder.Path().string() + "/");
        ASSERT_FALSE(CSystemProfile::GetCurrent().System.EnableDebugConsole);
        CSystemProfile::GetCurrent().System.EnableDebugConsole = true;
        // As the tools fill the job: verbose while the console is on.
        CMorlapJob& job = dlg.GetChildTools().GetJob();
        job.verbose = true;
        job.Begin({});
        job.AddCommand("\"Generate 440 100 8000 16\"");
        job.AddOutput(1, false);
        output = CaptureStdout((folder.Path() / "stdout.txt").string(),
                               [&] { dlg.GetChildTools().RunEditJob("test", "<sine>"); });
    }));
    platform::ui::SetMessageBoxChooser({});
    CSystemProfile::GetCurrent() = CSystemProfile();
    EXPECT_NE(output.find("completed"), std::string::npos) << output;
}

} // namespace
