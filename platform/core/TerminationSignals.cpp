#include "platform/core/TerminationSignals.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <new>

namespace platform {

namespace {

// The signals the analyser's loop takes.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Those that end a console program with its temporaries removed: the loop's,
// and SIGPIPE, a reader of its output gone (a pager quit, `| head`).
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGPIPE};

// Made once and kept: a handler may still run while an object goes away.
int g_pipe[2] = {-1, -1};

void OnSignal(int signal)
{
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// The marked temporaries, in storage of their own: a handler can neither
// allocate nor trust memory another thread may be freeing. A mark is taken
// (Free to Filling), its path written, then published (Marked); the handler
// reads only published paths.
enum MarkState : int { kFree, kFilling, kMarked };
struct Mark {
    std::atomic<int> state{kFree};
    bool sharedObject = false;
    char path[PATH_MAX];
};
// A run may hold any number of temporaries and blocks (each block with its
// mutex and events): when every mark is taken another chunk is linked, made
// where a mark is taken and never freed, so that a handler on any thread
// walks only published, living chunks.
constexpr int kChunkMarks = 64;
struct MarkChunk {
    Mark marks[kChunkMarks];
    std::atomic<MarkChunk*> next{nullptr};
};
MarkChunk g_marks;

void RemoveMarkedFiles()
{
    for (MarkChunk* c = &g_marks; c; c = c->next.load(std::memory_order_acquire))
        for (Mark& m : c->marks)
            if (m.state.load(std::memory_order_acquire) == kMarked) {
                // shm_unlink only builds the name on the stack and unlinks it.
                if (m.sharedObject)
                    ::shm_unlink(m.path);
                else
                    ::unlink(m.path);
            }
}

// The chunk after `c`, linked first when there is none yet; null when no
// memory is left for it.
MarkChunk* NextChunk(MarkChunk& c)
{
    MarkChunk* next = c.next.load(std::memory_order_acquire);
    if (next)
        return next;
    auto* made = new (std::nothrow) MarkChunk;
    if (!made)
        return nullptr;
    if (c.next.compare_exchange_strong(next, made, std::memory_order_acq_rel))
        return made;
    delete made; // another thread linked one first
    return next;
}

int TakeMark(const std::string& path, bool sharedObject)
{
    if (path.size() >= PATH_MAX)
        return -1;
    int index = 0;
    for (MarkChunk* c = &g_marks; c; c = NextChunk(*c))
        for (Mark& m : c->marks) {
            int expected = kFree;
            if (m.state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
                m.sharedObject = sharedObject;
                std::memcpy(m.path, path.c_str(), path.size() + 1);
                m.state.store(kMarked, std::memory_order_release);
                return index;
            }
            ++index;
        }
    return -1;
}

void EndBySignal(int s)
{
    RemoveMarkedFiles();
    // The signal is blocked while its handler runs: raised again with its
    // default action, it ends the program as soon as the handler returns.
    ::signal(s, SIG_DFL);
    ::raise(s);
}

// The signals, but those ignored when `keepIgnored`, end the program by
// EndBySignal from now on.
template <std::size_t N>
void SetEndBySignal(const int (&signals)[N], bool keepIgnored)
{
    struct sigaction action {};
    action.sa_handler = EndBySignal;
    sigemptyset(&action.sa_mask);
    // One signal's removal is not broken into by another's.
    for (const int s : kEndingSignals)
        sigaddset(&action.sa_mask, s);
    for (const int s : signals) {
        struct sigaction old {};
        if (!keepIgnored || (::sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN))
            ::sigaction(s, &action, nullptr);
    }
}

} // namespace

void EndOnTerminationSignals() { SetEndBySignal(kEndingSignals, true); }

int MarkTemporaryFile(const std::string& path) { return TakeMark(path, false); }

int MarkSharedObject(const std::string& posixName) { return TakeMark(posixName, true); }

void UnmarkTemporaryFile(int mark)
{
    if (mark < 0)
        return;
    MarkChunk* c = &g_marks;
    for (int chunk = mark / kChunkMarks; c && chunk > 0; --chunk)
        c = c->next.load(std::memory_order_acquire);
    if (c)
        c->marks[mark % kChunkMarks].state.store(kFree, std::memory_order_release);
}

CTerminationSignals::CTerminationSignals()
{
    // A program with a loop has no output stream to lose: where the reader
    // of its messages has gone, the writes fail and the program runs on.
    ::signal(SIGPIPE, SIG_IGN);
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

CTerminationSignals::~CTerminationSignals()
{
    // Their default action, with the temporaries of saves still under way
    // removed first.
    SetEndBySignal(kSignals, false);
}

int CTerminationSignals::Descriptor() const { return g_pipe[0]; }

CaughtSignal CTerminationSignals::Take()
{
    CaughtSignal caught = CaughtSignal::None;
    if (g_pipe[0] < 0)
        return caught;
    char bytes[16];
    for (ssize_t n; (n = ::read(g_pipe[0], bytes, sizeof bytes)) > 0;)
        for (ssize_t i = 0; i < n; ++i)
            caught = std::max(caught, bytes[i] == SIGINT ? CaughtSignal::Interrupt : CaughtSignal::End);
    return caught;
}

} // namespace platform
