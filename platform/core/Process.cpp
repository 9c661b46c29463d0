#include "platform/core/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// Without a process descriptor to wait on, the end is looked for this often.
constexpr int kReapPollMilliseconds = 10;

void CloseFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Connects one standard stream of the child; a captured one gets a pipe whose
// read end stays with the parent, non-blocking and closed on exec.
bool Connect(posix_spawn_file_actions_t& actions, ChildStream how, int target, int& readEnd, int& writeEnd)
{
    switch (how) {
    case ChildStream::Inherit:
        return true;
    case ChildStream::Discard:
        return posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0) == 0;
    case ChildStream::Capture: {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        readEnd = fds[0];
        writeEnd = fds[1];
        ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK);
        // dup2 clears close-on-exec on the copy, so only the standard stream
        // stays open in the child.
        return posix_spawn_file_actions_adddup2(&actions, writeEnd, target) == 0;
    }
    }
    return false;
}

class FileActions {
public:
    FileActions() { m_ok = posix_spawn_file_actions_init(&m_actions) == 0; }
    ~FileActions()
    {
        if (m_ok)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;

    bool ok() const { return m_ok; }
    posix_spawn_file_actions_t& get() { return m_actions; }

private:
    posix_spawn_file_actions_t m_actions;
    bool m_ok = false;
};

bool SharesOutput(const ProcessOptions& options)
{
    return options.output == ChildStream::Inherit || options.errors == ChildStream::Inherit;
}

bool SigpipeIgnored()
{
    struct sigaction current {};
    return ::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

std::unique_ptr<Process> Process::Start(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    if (argv.empty() || argv[0].empty()) {
        errno = EINVAL;
        return nullptr;
    }
    std::unique_ptr<Process> process(new Process);
    FileActions actions;
    int outWrite = -1, errWrite = -1;
    bool ok = actions.ok() &&
              posix_spawn_file_actions_addopen(&actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
              Connect(actions.get(), options.output, STDOUT_FILENO, process->m_outPipe, outWrite) &&
              Connect(actions.get(), options.errors, STDERR_FILENO, process->m_errPipe, errWrite) &&
              // Descriptors opened without close-on-exec, here or by a library,
              // must not leak into the child either.
              posix_spawn_file_actions_addclosefrom_np(&actions.get(), STDERR_FILENO + 1) == 0 &&
              (options.workingFolder.empty() ||
               posix_spawn_file_actions_addchdir_np(&actions.get(), options.workingFolder.c_str()) == 0);
    int error = ok ? 0 : (errno ? errno : ENOMEM);
    if (ok) {
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const bool search = argv[0].find('/') == std::string::npos;
        // A child starts with SIGPIPE at its default, also where this process
        // ignores it (the analyser does): a console program ended by a lost
        // reader removes its temporaries and ends as a shell's child would.
        // Not so a child handed this process's own output: what it writes
        // there is this process's messages, and a reader of them gone ends
        // neither (an analyser run `| head -c 0` with its debug console on
        // lost every import). An ignored signal stays so across exec.
        posix_spawnattr_t attributes;
        sigset_t defaults;
        sigemptyset(&defaults);
        if (!(SharesOutput(options) && SigpipeIgnored()))
            sigaddset(&defaults, SIGPIPE);
        const bool attributed = posix_spawnattr_init(&attributes) == 0;
        if (attributed) {
            posix_spawnattr_setsigdefault(&attributes, &defaults);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        }
        const posix_spawnattr_t* attr = attributed ? &attributes : nullptr;
        // The C library reports a failed chdir or exec as the result here.
        error = search ? posix_spawnp(&process->m_pid, argv[0].c_str(), &actions.get(), attr, args.data(), environ)
                       : posix_spawn(&process->m_pid, argv[0].c_str(), &actions.get(), attr, args.data(), environ);
        if (attributed)
            posix_spawnattr_destroy(&attributes);
    }
    CloseFd(outWrite);
    CloseFd(errWrite);
    if (error != 0) {
        process->m_pid = -1;
        errno = error;
        return nullptr;
    }
    // Close-on-exec by itself. Called directly, as the C library's wrapper
    // is missing or undeclared for C++ in some versions.
    process->m_pidfd = static_cast<int>(::syscall(SYS_pidfd_open, process->m_pid, 0));
    return process;
}

Process::~Process()
{
    if (m_pid > 0 && m_status.state == ProcessState::Running) {
        ::kill(m_pid, SIGKILL);
        int status = 0;
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    CloseFd(m_pidfd);
    CloseFd(m_outPipe);
    CloseFd(m_errPipe);
}

void Process::Detach()
{
    if (m_pid > 0 && m_status.state == ProcessState::Running) {
        std::thread([pid = m_pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    m_pid = -1;
    CloseFd(m_pidfd);
    CloseFd(m_outPipe);
    CloseFd(m_errPipe);
}

DWORD Process::Wait(DWORD milliseconds)
{
    if (m_status.state != ProcessState::Running || m_pid <= 0)
        return WAIT_OBJECT_0;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        int left = -1;
        if (milliseconds != INFINITE) {
            const auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = static_cast<int>(std::clamp<long long>(rest, 0, 1 << 30));
        }
        ReadCaptured(left);
        if (Reap()) {
            // Whatever the child wrote is in the pipes now; a grandchild
            // holding them open must not keep the wait going.
            while (ReadPipe(m_outPipe, m_output)) {
            }
            while (ReadPipe(m_errPipe, m_errors)) {
            }
            return WAIT_OBJECT_0;
        }
        if (left == 0)
            return WAIT_TIMEOUT;
    }
}

bool Process::Kill(int signal)
{
    // An unreaped child keeps its id, so the signal cannot reach another
    // process that took the id over.
    if (m_status.state != ProcessState::Running || m_pid <= 0 || Reap())
        return false;
    return ::kill(m_pid, signal) == 0;
}

bool Process::Reap()
{
    if (m_status.state != ProcessState::Running)
        return true;
    int status = 0;
    pid_t r;
    do
        r = ::waitpid(m_pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r != m_pid)
        return false;
    if (WIFSIGNALED(status))
        m_status = {ProcessState::Signalled, WTERMSIG(status)};
    else
        m_status = {ProcessState::Exited, WEXITSTATUS(status)};
    CloseFd(m_pidfd);
    return true;
}

// Waits up to the time given (-1: no limit) for the child's end or captured
// output, and reads what arrived.
void Process::ReadCaptured(int milliseconds)
{
    pollfd fds[3];
    nfds_t count = 0;
    if (m_pidfd >= 0)
        fds[count++] = {m_pidfd, POLLIN, 0};
    else if (milliseconds < 0 || milliseconds > kReapPollMilliseconds)
        milliseconds = kReapPollMilliseconds;
    for (int fd : {m_outPipe, m_errPipe})
        if (fd >= 0)
            fds[count++] = {fd, POLLIN, 0};
    if (::poll(fds, count, milliseconds) <= 0)
        return;
    for (nfds_t i = 0; i < count; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        if (fds[i].fd == m_outPipe)
            ReadPipe(m_outPipe, m_output);
        else if (fds[i].fd == m_errPipe)
            ReadPipe(m_errPipe, m_errors);
    }
}

// Reads once; closes the pipe at its end. True when bytes came.
bool Process::ReadPipe(int& fd, std::string& into)
{
    if (fd < 0)
        return false;
    char buffer[65536];
    ssize_t n;
    do
        n = ::read(fd, buffer, sizeof buffer);
    while (n < 0 && errno == EINTR);
    if (n > 0) {
        into.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    if (n == 0 || errno != EAGAIN)
        CloseFd(fd);
    return false;
}

std::vector<std::string> SplitCommandLine(std::string_view line)
{
    std::vector<std::string> args;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    while (i < line.size() && blank(line[i]))
        ++i;
    if (i == line.size())
        return args;

    // The program: quotes only group, so a path's backslashes stay as written.
    std::string program;
    bool quoted = false;
    for (; i < line.size() && (quoted || !blank(line[i])); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else
            program += line[i];
    }
    args.push_back(std::move(program));

    for (;;) {
        while (i < line.size() && blank(line[i]))
            ++i;
        if (i == line.size())
            return args;
        std::string arg;
        quoted = false;
        while (i < line.size() && (quoted || !blank(line[i]))) {
            std::size_t backslashes = 0;
            while (i < line.size() && line[i] == '\\') {
                ++backslashes;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                arg.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    arg += '"';
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"'; // "" inside quotes: a quote, still quoted
                    ++i;
                } else {
                    quoted = !quoted;
                }
                ++i;
            } else {
                arg.append(backslashes, '\\');
                if (i < line.size() && (quoted || !blank(line[i])))
                    arg += line[i++];
            }
        }
        args.push_back(std::move(arg));
    }
}

} // namespace platform
