// Each console program ended by SIGTERM, SIGINT, SIGHUP or SIGPIPE while it
// writes its output: it removes its temporary file before it ends, so its
// output folder holds what it held before, and it ends with the signal as
// its status.
#include "platform/core/SharedMemory.h"
#include "tests/dastrel/UffFixture.h"
#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The files of the folder with their text; a large one by its size only.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.file_size() > 1024) {
            out[e.path().filename().string()] = std::to_string(e.file_size()) + " bytes";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        out[e.path().filename().string()] = text.str();
    }
    return out;
}

// The name of the first hidden file made in the folder watched by `watch`
// while the child runs; empty when the child ended first.
std::string FirstHiddenFileMade(int watch, platform::Process& child)
{
    alignas(inotify_event) char events[4096];
    // Only a guard against a hang: the child either makes one or ends.
    for (int waited = 0; waited < 240000;) {
        pollfd p{watch, POLLIN, 0};
        if (::poll(&p, 1, 100) == 0) {
            waited += 100;
            if (child.Wait(0) == WAIT_OBJECT_0)
                return {};
            continue;
        }
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && e->name[0] == '.')
                return e->name;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    return {};
}

// Whether the process is stopped, as the kernel tells it.
bool Stopped(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'T';
}

// The names in /dev/shm of a block's shared objects (its mapping, mutex and
// events).
std::vector<std::string> SharedObjectsOf(const std::string& block)
{
    const std::string prefix = platform::SharedObjectName(std::wstring(block.begin(), block.end())).substr(1);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator("/dev/shm"))
        if (e.path().filename().string().rfind(prefix, 0) == 0)
            names.push_back(e.path().filename().string());
    return names;
}

class ConsoleSignal : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        inputs = std::make_unique<korvex_test::TempFolder>("console-signal-inputs");
        // A dataset long enough that its conversion is still writing when
        // the test looks.
        uff_fixture::Dataset d;
        d.values.resize(3'000'000);
        for (std::size_t i = 0; i < d.values.size(); ++i)
            d.values[i] = static_cast<double>(i % 100) / 100.0;
        std::ofstream(inputs->File("long.uff"), std::ios::binary) << uff_fixture::Render(d);
        // Twenty minutes of an MP3, where lame and sox are there.
        const std::string mp3 = korvex_test::ShellQuote(inputs->File("long.mp3"));
        mp3Made = std::system(("command -v lame >/dev/null && command -v sox >/dev/null && sox -n -r 8000 -c 1 -b 16 "
                               "-t wav - synth 1200 sine 440 2>/dev/null | lame --quiet -b 16 - " +
                               mp3)
                                  .c_str()) == 0;
    }
    static void TearDownTestSuite() { inputs.reset(); }

    static inline std::unique_ptr<korvex_test::TempFolder> inputs;
    static inline bool mp3Made = false;
};

} // namespace

TEST_F(ConsoleSignal, EndedWhileWritingLeavesTheOutputFolderAsItWas)
{
    // Morlap run by hand keeps the blocks it serialised until it ends: their
    // shared objects go with the temporary, however many there are (each
    // block holds four names).
    const std::string block = "korvex-signal-test-" + std::to_string(::getpid());
    std::vector<std::string> morlap = {"Generate 440 1000 44100 16"}, blocks;
    for (int i = 100; i < 120; ++i) { // of one width: no name begins another
        blocks.push_back(block + "-" + std::to_string(i));
        morlap.push_back("Serialize " + blocks.back());
    }
    morlap.insert(morlap.end(), {"Generate 440 50000000 44100 16", "Write OUT/out.wav"});
    const struct {
        const char* program;
        std::vector<std::string> args; // "OUT" stands for the output folder
        bool needsMp3;
        std::vector<std::string> blocks; // the shared-memory blocks it made
    } programs[] = {
        {"Morlap", morlap, false, blocks},
        {"Dastrel", {inputs->File("long.uff"), "OUT/out"}, false, {}},
        {"Quillet", {inputs->File("long.mp3"), "OUT/out.wav"}, true, {}},
    };
    for (const auto& p : programs) {
        if (p.needsMp3 && !mp3Made) {
            ADD_FAILURE() << p.program << ": lame and sox could not make the MP3 it reads";
            continue;
        }
        for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
            SCOPED_TRACE(std::string(p.program) + " " + strsignal(signal));
            korvex_test::TempFolder out("console-signal-out");
            // An older output and a file beside it stay as they are.
            std::ofstream(out.File("out.wav")) << "older output";
            std::ofstream(out.File("out_0.wav")) << "older output";
            std::ofstream(out.File("notes.txt")) << "left alone";
            const auto before = Contents(out.Path());
            std::vector<std::string> args = p.args;
            for (std::string& a : args)
                if (const std::size_t at = a.find("OUT"); at != std::string::npos)
                    a.replace(at, 3, out.Path().string());

            const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
            ASSERT_GE(watch, 0);
            ASSERT_GE(::inotify_add_watch(watch, out.Path().c_str(), IN_CREATE), 0);
            auto child =
                korvex_test::StartProgram(std::string(KORVEX_BIN_DIR) + "/" + p.program, args, out.Path().string());
            ASSERT_TRUE(child);
            const std::string temporary = FirstHiddenFileMade(watch, *child);
            ::close(watch);
            // Held still while the signal is sent, so that it comes while
            // the temporary is there whatever the machine's load.
            ASSERT_FALSE(temporary.empty()) << "no temporary was made\n" << child->Errors();
            ASSERT_TRUE(child->Kill(SIGSTOP));
            while (!Stopped(child->Id()))
                std::this_thread::yield();
            ASSERT_TRUE(fs::exists(out.Path() / temporary)) << "the output was finished before the signal";
            for (const std::string& b : p.blocks)
                ASSERT_EQ(SharedObjectsOf(b).size(), 4u) << b << " is not in /dev/shm";
            ASSERT_TRUE(child->Kill(signal));
            ASSERT_TRUE(child->Kill(SIGCONT));
            const korvex_test::ProgramRun r = korvex_test::FinishProgram(child.get());
            EXPECT_EQ(r.code, -1000 - signal) << r.err;
            EXPECT_EQ(Contents(out.Path()), before);
            for (const std::string& b : p.blocks) {
                const std::vector<std::string> left = SharedObjectsOf(b);
                EXPECT_EQ(left, std::vector<std::string>{}) << b;
                for (const std::string& name : left)
                    fs::remove(fs::path("/dev/shm") / name); // met by no later case
            }
        }
    }
}

// A reader of its output that has gone (`| head -c 0`, a pager quit at
// once): the first progress line after the temporary was made raises
// SIGPIPE, which ends the program with the temporary removed.
TEST_F(ConsoleSignal, AReaderOfItsOutputGoneLeavesTheOutputFolderAsItWas)
{
    if (!mp3Made)
        GTEST_FAIL() << "lame and sox could not make the MP3 Quillet reads";
    korvex_test::TempFolder out("console-pipe-out");
    std::ofstream(out.File("out.wav")) << "older output";
    const auto before = Contents(out.Path());
    const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, out.Path().c_str(), IN_CREATE), 0);

    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    ASSERT_EQ(posix_spawn_file_actions_init(&files), 0);
    ASSERT_EQ(posix_spawnattr_init(&attributes), 0);
    posix_spawn_file_actions_adddup2(&files, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Started as a shell starts the left side of a pipe: SIGPIPE default.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    const std::string program = std::string(KORVEX_BIN_DIR) + "/Quillet";
    const std::string input = inputs->File("long.mp3");
    const std::string output = out.File("out.wav");
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("-V"),
                            const_cast<char*>(input.c_str()), const_cast<char*>(output.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
    ::close(pipe[1]);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ASSERT_EQ(spawned, 0) << std::strerror(spawned);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);

    // It did make its temporary before the write that ended it.
    alignas(inotify_event) char events[4096];
    bool hiddenMade = false;
    for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(events + at);
            hiddenMade = hiddenMade || (e->len > 0 && e->name[0] == '.');
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    ::close(watch);
    EXPECT_TRUE(hiddenMade);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    EXPECT_EQ(Contents(out.Path()), before);
}
