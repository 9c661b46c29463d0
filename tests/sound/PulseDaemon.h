// A private PulseAudio daemon for the device tests: its own runtime folder,
// a null sink, anonymous authentication on its own socket. The process's
// PULSE_SERVER points at it while it lives; it is stopped with SIGTERM.
#pragma once

#include "platform/core/Process.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace soundtest {

inline std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string full = dir + "/" + name;
        if (!dir.empty() && access(full.c_str(), X_OK) == 0) {
            return full;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

// Runs a program with arguments, its output discarded; its exit code, or -1
// when it did not start or did not exit.
inline int RunProgram(const std::vector<std::string>& args)
{
    const auto child = platform::Process::Start(args, {"", platform::ChildStream::Discard});
    if (!child || child->Wait(INFINITE) != WAIT_OBJECT_0 || child->Status().state != platform::ProcessState::Exited)
        return -1;
    return child->Status().code;
}

class PulseDaemon {
public:
    static constexpr const char* kSink = "korvex_test_sink";

    // Empty string on success, else why the daemon could not be had.
    std::string Start()
    {
        program_ = FindProgram("pulseaudio");
        if (program_.empty()) {
            return "pulseaudio is not installed";
        }
        folder_ = std::make_unique<korvex_test::TempFolder>("korvex-pulse");
        if (folder_->Path().empty()) {
            return "cannot make a runtime folder";
        }
        dir_ = folder_->Path().string();
        std::filesystem::create_directories(dir_ + "/pulse");
        socket_ = dir_ + "/pulse/native";
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", (dir_ + "/pulse").c_str(), 1);
        setenv("PULSE_STATE_PATH", (dir_ + "/state").c_str(), 1);
        setenv("HOME", dir_.c_str(), 1);
        std::vector<std::string> args = {program_,
                                         "-n",
                                         "--daemonize=no",
                                         "--exit-idle-time=-1",
                                         "--system=false",
                                         "--use-pid-file=false",
                                         "--disallow-exit=false",
                                         "--log-target=file:" + dir_ + "/log",
                                         std::string("-L module-null-sink sink_name=") + kSink +
                                             " rate=48000 channels=2",
                                         "-L module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
        // "-L" and its argument must be two words.
        std::vector<std::string> argv;
        for (auto& a : args) {
            if (a.rfind("-L ", 0) == 0) {
                argv.push_back("-L");
                argv.push_back(a.substr(3));
            } else {
                argv.push_back(a);
            }
        }
        daemon_ = platform::Process::Start(argv);
        if (!daemon_) {
            return "cannot start pulseaudio";
        }
        setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        // Generous: a loaded CI machine may take seconds to bring the daemon up.
        for (int i = 0; i < 600; ++i) {
            // With pactl at hand the server must answer; without, its socket must exist.
            const std::string pactl = FindProgram("pactl");
            if (std::filesystem::exists(socket_) &&
                (pactl.empty() || RunProgram({pactl, "--server=unix:" + socket_, "info"}) == 0)) {
                return {};
            }
            if (daemon_->Wait(0) == WAIT_OBJECT_0) {
                daemon_.reset();
                return "pulseaudio ended at start-up; see " + dir_ + "/log";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "pulseaudio did not come up";
    }

    bool Pactl(const std::vector<std::string>& more) const
    {
        std::vector<std::string> args = {FindProgram("pactl"), "--server=unix:" + socket_};
        args.insert(args.end(), more.begin(), more.end());
        return RunProgram(args) == 0;
    }

    void Stop()
    {
        if (daemon_) {
            daemon_->Kill(SIGTERM);
            daemon_->Wait(INFINITE);
            daemon_.reset();
        }
        folder_.reset();
        dir_.clear();
        unsetenv("PULSE_SERVER");
    }

    ~PulseDaemon() { Stop(); }

private:
    std::string program_, dir_, socket_;
    std::unique_ptr<korvex_test::TempFolder> folder_;
    std::unique_ptr<platform::Process> daemon_;
};

} // namespace soundtest
