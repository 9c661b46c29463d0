// A private PulseAudio daemon for the device tests: its own runtime folder,
// a null sink, anonymous authentication on its own socket. The process's
// PULSE_SERVER points at it while it lives; it is stopped by its process id.
#pragma once


#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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

// Runs a program with arguments; returns its exit status (or -1).
inline int RunProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) {
        return -1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
        char tmpl[] = "/tmp/korvex-pulse-XXXXXX";
        if (!mkdtemp(tmpl)) {
            return "cannot make a runtime folder";
        }
        dir_ = tmpl;
        std::filesystem::create_directories(dir_ + "/pulse");
        socket_ = dir_ + "/pulse/native";
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        setenv("PULSE_RUNTIME_PATH", (dir_ + "/pulse").c_str(), 1);
        setenv("PULSE_STATE_PATH", (dir_ + "/state").c_str(), 1);
        setenv("HOME", dir_.c_str(), 1);
        std::vector<std::string> args = {program_, "-n", "--daemonize=no", "--exit-idle-time=-1",
                                         "--system=false", "--use-pid-file=false", "--disallow-exit=false",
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
        std::vector<char*> cargv;
        for (auto& a : argv) {
            cargv.push_back(a.data());
        }
        cargv.push_back(nullptr);
        if (posix_spawn(&pid_, program_.c_str(), nullptr, nullptr, cargv.data(), environ) != 0) {
            pid_ = 0;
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
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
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
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
        if (!dir_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
            dir_.clear();
        }
        unsetenv("PULSE_SERVER");
    }

    ~PulseDaemon() { Stop(); }

private:
    std::string program_, dir_, socket_;
    pid_t pid_ = 0;
};

} // namespace soundtest
