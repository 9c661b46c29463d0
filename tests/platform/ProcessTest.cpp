// Child processes: arguments as given, only the standard descriptors, the
// end told apart as exit code or signal, waits that time out and kills.
#include "platform/core/Process.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ChildStream;
using platform::Process;
using platform::ProcessOptions;
using platform::ProcessState;

namespace {

// The order is working folder, standard output, standard error.
const ProcessOptions kCapture{"", ChildStream::Capture, ChildStream::Capture};

// The shell is the direct child, so $$ in a script is the process that the returned object
// watches.
std::unique_ptr<Process> Shell(const std::string& script, const ProcessOptions& options = kCapture)
{
    return Process::Start({"/bin/sh", "-c", script}, options);
}

// Runs to the end; the test fails instead of hanging when it does not end.
void Finish(Process& p)
{
    // Two minutes is the limit. After the kill, the second wait collects the child, and
    // ADD_FAILURE does not leave the caller, so its remaining checks still run.
    if (p.Wait(120000) != WAIT_OBJECT_0) {
        p.Kill();
        p.Wait(INFINITE);
        ADD_FAILURE() << "the child did not end";
    }
}

} // namespace

TEST(SplitCommandLine, FollowsTheRuntimeRules)
{
    // The texts are C++ literals, so each backslash of the command line is written twice.
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // Backslashes matter only in front of a quote. Three of them and a quote give one backslash
    // and a literal quote, as in a\"b; four and a quote give two backslashes, and the quote then
    // opens a group, so "b c" stays in the same argument.
    const Case cases[] = {
        {"", {}},
        {" \t ", {}},
        {"p", {"p"}},
        {"p \"abc\" d e", {"p", "abc", "d", "e"}},
        {"p a\\\\b d\"e f\"g h", {"p", "a\\\\b", "de fg", "h"}},
        {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
        {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
        {"p a\"b\"\" c d", {"p", "ab\" c d"}},
        {"p \"\" x \"\"", {"p", "", "x", ""}}, // empty arguments are kept
        {"p \"\"\"\"", {"p", "\""}},           // "" inside quotes is one quote
        {"p \"\"\"", {"p", "\""}},             // ... and the quotes stay open
        {"p \\\"", {"p", "\""}},               // an escaped quote outside quotes
        {"p \\\\\\", {"p", "\\\\\\"}},         // backslashes at the end stay
        {"p \"a b", {"p", "a b"}},             // unclosed: the rest is the argument
        {"p\ta\t\tb  ", {"p", "a", "b"}},      // tabs separate, trailing blanks do not count
        {"p \"Write \\\"a b.wav\\\"\"", {"p", "Write \"a b.wav\""}},
        // The program: backslashes are literal, quotes only group.
        {"\"C:\\Program Files\\x.exe\" -e1", {"C:\\Program Files\\x.exe", "-e1"}},
        {"C:\\dir\\\"x y\"\\m.exe z", {"C:\\dir\\x y\\m.exe", "z"}},
        {"  /opt/k/Morlap \"Generate 0 1 8000 16\"", {"/opt/k/Morlap", "Generate 0 1 8000 16"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::SplitCommandLine(c.line), c.args) << "[" << c.line << "]";
}

TEST(Process, ExitCodeOrSignal)
{
    // The meaning of code depends on state: the exit status for Exited, the signal number for
    // Signalled.
    struct Case {
        const char* script;
        ProcessState state;
        int code;
    };
    // 255 is the largest status a process can hand to its parent this way. The kill lines make the
    // shell signal itself, so no second process is involved.
    const Case cases[] = {
        {"exit 0", ProcessState::Exited, 0},
        {"exit 3", ProcessState::Exited, 3},
        {"exit 255", ProcessState::Exited, 255},
        {"kill -9 $$", ProcessState::Signalled, SIGKILL},
        {"kill -TERM $$", ProcessState::Signalled, SIGTERM},
        {"kill -SEGV $$", ProcessState::Signalled, SIGSEGV},
    };
    for (const Case& c : cases) {
        auto p = Shell(c.script);
        ASSERT_TRUE(p) << c.script;
        Finish(*p);
        EXPECT_EQ(p->Status().state, c.state) << c.script;
        EXPECT_EQ(p->Status().code, c.code) << c.script;
        EXPECT_EQ(p->Status().Succeeded(), c.state == ProcessState::Exited && c.code == 0) << c.script;
    }
}

// A child starts with SIGPIPE at its default also where the parent ignores
// it (the analyser does): a lost reader ends it as a shell's child. One that
// writes into the parent's own streams takes the parent's stance instead: a
// reader of them gone ends neither.
TEST(Process, AChildTakesSigpipeAsItsOutputAsks)
{
    // A single inherited stream is enough for the child to take the parent's stance; the last case
    // shows that inheriting does not by itself mean ignoring.
    const struct {
        const char* how;
        bool parentIgnores;
        ChildStream output, errors;
        bool endedBySigpipe;
    } cases[] = {
        {"captured", true, ChildStream::Capture, ChildStream::Capture, true},
        {"discarded", true, ChildStream::Discard, ChildStream::Discard, true},
        {"the parent's output", true, ChildStream::Inherit, ChildStream::Discard, false},
        {"the parent's errors", true, ChildStream::Discard, ChildStream::Inherit, false},
        {"the parent's, which takes SIGPIPE", false, ChildStream::Inherit, ChildStream::Inherit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        struct sigaction set {
        }, previous{};
        // The disposition has to be in place when Start runs, and it is put back right after,
        // before any assertion can leave the loop body.
        set.sa_handler = c.parentIgnores ? SIG_IGN : SIG_DFL;
        ASSERT_EQ(::sigaction(SIGPIPE, &set, &previous), 0);
        // The shell sends itself the signal, so no reader has to go away. Where SIGPIPE is
        // ignored, the kill has no effect and the script ends with 0.
        auto p = Shell("kill -PIPE $$", {"", c.output, c.errors});
        ::sigaction(SIGPIPE, &previous, nullptr);
        ASSERT_TRUE(p);
        Finish(*p);
        if (c.endedBySigpipe) {
            EXPECT_EQ(p->Status().state, ProcessState::Signalled);
            EXPECT_EQ(p->Status().code, SIGPIPE);
        } else {
            EXPECT_TRUE(p->Status().Succeeded());
        }
    }
}

TEST(Process, ArgumentsReachTheChildAsGivenWithoutAShell)
{
    // A shell would change or act on several of these: it would expand $HOME and *, and run the
    // part after the semicolon.
    const std::vector<std::string> args = {"$HOME", "a b", "", "'q'\"", "x; exit 7", "*", "\\"};
    // printf repeats its format until the arguments are used up, so each one comes back in its own
    // brackets, the empty one as [].
    std::vector<std::string> argv = {"printf", "[%s]"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto p = Process::Start(argv, kCapture);
    ASSERT_TRUE(p);
    Finish(*p);
    EXPECT_TRUE(p->Status().Succeeded()) << p->Errors();
    std::string expected;
    for (const std::string& a : args)
        expected += "[" + a + "]";
    EXPECT_EQ(p->Output(), expected);
}

TEST(Process, WaitTimesOutAndKillEndsTheChild)
{
    auto p = Process::Start({"sleep", "1000"}, kCapture);
    ASSERT_TRUE(p);
    // A wait of 0 only polls. Neither timeout disturbs the child, which still counts as running
    // afterwards.
    EXPECT_EQ(p->Wait(0), WAIT_TIMEOUT);
    EXPECT_EQ(p->Wait(50), WAIT_TIMEOUT);
    EXPECT_EQ(p->Status().state, ProcessState::Running);
    EXPECT_FALSE(p->Status().Succeeded());
    EXPECT_TRUE(p->Kill());
    // Kill only sends the signal; the end is known once a wait has seen it, so Finish comes before
    // the status checks.
    Finish(*p);
    EXPECT_EQ(p->Status().state, ProcessState::Signalled);
    EXPECT_EQ(p->Status().code, SIGKILL);
    EXPECT_FALSE(p->Kill()) << "nothing left to kill";
    // The end is remembered: further waits succeed at once.
    EXPECT_EQ(p->Wait(0), WAIT_OBJECT_0);
}

TEST(Process, DestroyingARunningChildKillsAndReapsIt)
{
    // Kept outside the block because the object is gone when the process is looked up again.
    pid_t pid = -1;
    {
        auto p = Process::Start({"sleep", "1000"});
        ASSERT_TRUE(p);
        pid = p->Id();
        // Signal 0 delivers nothing and only asks whether the process exists. A zombie would still
        // be found, so ESRCH below proves that the child was also reaped.
        ASSERT_EQ(::kill(pid, 0), 0);
    }
    errno = 0;
    EXPECT_EQ(::kill(pid, 0), -1) << "no process, not even a zombie";
    EXPECT_EQ(errno, ESRCH);
}

TEST(Process, ADetachedChildOutlivesItsObjectAndIsReaped)
{
    korvex_test::TempFolder folder;
    const std::string mark = folder.Path().string() + "/mark";
    pid_t pid = -1;
    {
        // With sh -c, the first argument after the script becomes $0, so the path needs no
        // quoting. The short sleep lets the object go away before the file is written.
        auto p = Process::Start({"/bin/sh", "-c", "sleep 0.2; echo done > \"$0\"", mark});
        ASSERT_TRUE(p);
        pid = p->Id();
        p->Detach();
        // After Detach the object no longer follows the child: a wait returns at once although the
        // script is still asleep, and Kill refuses.
        EXPECT_EQ(p->Wait(0), WAIT_OBJECT_0);
        EXPECT_FALSE(p->Kill());
    }
    // Not killed: the child finishes its work; then no zombie stays behind.
    bool written = false, gone = false;
    // Polls every 10 ms for at most 6000 rounds, about a minute, and stops as soon as the file
    // exists and the process is gone.
    for (int i = 0; i < 6000 && !(written && gone); ++i) {
        written = std::ifstream(mark).good();
        gone = ::kill(pid, 0) == -1 && errno == ESRCH;
        ::usleep(10000);
    }
    EXPECT_TRUE(written);
    EXPECT_TRUE(gone);
}

TEST(Process, OnlyTheStandardDescriptorsAreInherited)
{
    // Opened the way careless code does: without close-on-exec.
    const int file = ::open("/dev/null", O_RDONLY);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_GE(file, 0);
    // The script exits with 1 when the number is open in the shell itself, so a leaked descriptor
    // shows up as a failed run.
    for (int fd : {file, fds[0], fds[1]}) {
        auto p = Shell("[ -e /proc/$$/fd/" + std::to_string(fd) + " ] && exit 1; exit 0");
        ASSERT_TRUE(p);
        Finish(*p);
        EXPECT_TRUE(p->Status().Succeeded()) << "descriptor " << fd << " reached the child";
    }
    ::close(file);
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST(Process, StandardStreamsGoWhereAsked)
{
    auto both = Shell("echo out; echo err >&2; readlink /proc/$$/fd/0");
    ASSERT_TRUE(both);
    Finish(*both);
    EXPECT_EQ(both->Output(), "out\n/dev/null\n") << "standard input is /dev/null";
    EXPECT_EQ(both->Errors(), "err\n");

    // Inside $( ) the output is a pipe, but $$ still names the outer shell, so readlink reports
    // where that shell's own output goes. The answer takes the error stream, the only one captured
    // here.
    auto discarded = Shell("echo lost; x=$(readlink /proc/$$/fd/1); echo \"$x\" >&2",
                           {"", ChildStream::Discard, ChildStream::Capture});
    ASSERT_TRUE(discarded);
    Finish(*discarded);
    EXPECT_EQ(discarded->Output(), "");
    EXPECT_EQ(discarded->Errors(), "/dev/null\n");

    // Much on both streams at once: a parent reading one pipe to its end
    // before the other would leave the child blocked on a full pipe.
    auto much = Shell("head -c 1000000 /dev/zero >&2; head -c 700000 /dev/zero");
    ASSERT_TRUE(much);
    Finish(*much);
    EXPECT_TRUE(much->Status().Succeeded());
    EXPECT_EQ(much->Errors().size(), 1000000u);
    EXPECT_EQ(much->Output().size(), 700000u);
}

TEST(Process, AGrandchildHoldingTheOutputDoesNotKeepTheWaitGoing)
{
    // The background sleep inherits the captured output and keeps the pipe open for 1000 seconds.
    // A wait that read to the end of the pipe would last that long, so the shell's own end has to
    // be enough.
    auto p = Shell("sleep 1000 & echo $!", {"", ChildStream::Capture, ChildStream::Discard});
    ASSERT_TRUE(p);
    Finish(*p);
    EXPECT_TRUE(p->Status().Succeeded());
    // atoi gives 0 when there are no digits, and kill with 0 would signal the test's whole process
    // group; the assertion stops that.
    const pid_t grandchild = std::atoi(p->Output().c_str());
    ASSERT_GT(grandchild, 0) << p->Output();
    ::kill(grandchild, SIGKILL);
}

TEST(Process, WorkingFolderAndStartFailures)
{
    korvex_test::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    auto pwd = Process::Start({"/bin/pwd"}, {folder.Path().string(), ChildStream::Capture, ChildStream::Capture});
    ASSERT_TRUE(pwd);
    Finish(*pwd);
    EXPECT_EQ(pwd->Output(), folder.Path().string() + "\n");

    // The script itself is valid but gets no execute permission, so starting it fails with EACCES
    // and not ENOENT.
    const std::string script = folder.File("script");
    std::ofstream(script) << "#!/bin/sh\nexit 0\n";
    ::chmod(script.c_str(), 0600);
    struct Case {
        std::vector<std::string> argv;
        std::string folder;
        int error;
    };
    // Start reports failures of the child's side too: a missing program and a missing working
    // folder both arrive as ENOENT in the parent.
    const Case cases[] = {
        {{}, "", EINVAL},
        {{""}, "", EINVAL},
        {{folder.File("missing")}, "", ENOENT},
        {{"korvex-no-such-program"}, "", ENOENT},
        {{script}, "", EACCES},
        {{"/bin/true"}, folder.File("missing"), ENOENT},
    };
    for (const Case& c : cases) {
        // Cleared so that a value left by the previous case cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(Process::Start(c.argv, {c.folder}), nullptr) << c.argv.size() << " " << c.folder;
        EXPECT_EQ(errno, c.error) << (c.argv.empty() ? "" : c.argv[0]);
    }
}
