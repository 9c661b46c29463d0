/*
 * Shares memory, locks and signals between processes of one user through named POSIX shared-memory
 * objects. A wide name is turned into a file name, the object is made or opened under it, and its
 * contents are mapped as a plain view, a robust mutex or a futex word. The creator holds an
 * open-file-description lock while it has the object open, and other processes probe that lock to
 * tell a live name from a stale one. For mutexes and events a magic word is stored last, so an
 * opener rejects a half-made object.
 */
#include "platform/core/SharedMemory.h"

#include "platform/core/FileSystem.h"
#include "platform/core/TerminationSignals.h"
#include "platform/core/Utf8.h"

#include <atomic>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(std::endian::native == std::endian::little, "the shared layouts are little-endian");

namespace platform {
namespace {

constexpr std::uint32_t kMutexMagic = 0x584D564Bu; // "KVMX"
constexpr std::uint32_t kEventMagic = 0x5645564Bu; // "KVEV"
// How often an endless event wait looks whether its creator is still there.
constexpr long kCreatorCheckMs = 200;

std::string UserPrefix() { return "/korvex-" + std::to_string(static_cast<unsigned long>(geteuid())); }

// Group and other permission bits must all be clear: 0600 & 077 is 0, while 0640 & 077 is 040 and
// is refused.
bool IsOwnPrivateObject(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// True while some process holds the creator's lock on the object (or when
// that cannot be told: then the object is treated as alive).
bool HeldByCreator(int fd)
{
    // Asks whether a write lock on the whole file (length 0 means to the end) could be placed. A
    // creator's read lock conflicts and is reported in l_type; without a conflict the kernel sets
    // F_UNLCK. The struct is zeroed because OFD commands require l_pid to be 0.
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return true;
    return fl.l_type != F_UNLCK;
}

// An OFD lock belongs to the open file description, so the kernel drops it when the last
// descriptor for it closes, also when the process dies. A read lock is enough to block the write
// lock that HeldByCreator asks about.
bool TakeCreatorLock(int fd)
{
    struct flock fl {};
    fl.l_type = F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Serialises the creation and take-over of names among this user's
// processes, so that a name being created is never taken for stale.
class CreationLock {
public:
    CreationLock()
    {
        // The dot after the user id keeps this name apart from those of SharedObjectName, which
        // have a hyphen there.
        const std::string name = UserPrefix() + ".lock";
        fd_ = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        struct stat st {};
        if (fstat(fd_, &st) != 0 || !IsOwnPrivateObject(st)) {
            close(fd_);
            fd_ = -1;
            return;
        }
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~CreationLock()
    {
        if (fd_ >= 0)
            close(fd_); // drops the lock
    }
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Extends the object and never shrinks it: a target at or below `from` succeeds without a change.
// Going from 4096 to 12288 sets the length to 12288 and allocates 8192 bytes from offset 4096.
bool Reserve(int fd, std::uint64_t from, std::uint64_t to)
{
    if (to <= from)
        return true;
    if (to > static_cast<std::uint64_t>(LLONG_MAX))
        return false;
    if (ftruncate(fd, static_cast<off_t>(to)) != 0)
        return false;
    // Claims the memory now: a full file system fails here instead of
    // raising SIGBUS on the first touch of the page.
    int rc;
    do {
        rc = posix_fallocate(fd, static_cast<off_t>(from), static_cast<off_t>(to - from));
    } while (rc == EINTR);
    return rc == 0;
}

timespec ToTimespec(long ms)
{
    timespec ts{};
    ts.tv_sec = ms / 1000;
    ts.tv_nsec = (ms % 1000) * 1000000L;
    return ts;
}

long long NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

} // namespace

std::string SharedObjectName(std::wstring_view name)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (wchar_t wc : name) {
        const auto c = static_cast<char32_t>(static_cast<std::make_unsigned_t<wchar_t>>(wc));
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // Not a character: kept apart from every valid name by the "U".
            encoded += "%U";
            for (int shift = 28; shift >= 0; shift -= 4)
                encoded += hex[(c >> shift) & 0xF];
            continue;
        }
        std::string utf8;
        AppendUtf8(utf8, c);
        // Works on UTF-8 bytes, not characters: a space becomes %20 and U+00E9 becomes %C3%A9. The
        // percent sign itself becomes %25, so a name that contains "%20" is not confused with one
        // that contains a space.
        for (unsigned char b : utf8) {
            if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '.' || b == '_' ||
                b == '-' || b == '$') {
                encoded += static_cast<char>(b);
            } else {
                encoded += '%';
                encoded += hex[b >> 4];
                encoded += hex[b & 0xF];
            }
        }
    }
    std::string result = UserPrefix() + "-" + encoded;
    // The leading slash is not part of the file name, hence the minus 1. The hash covers the
    // escaped name and is written as 16 hex digits, which bounds the length.
    if (result.size() - 1 > NAME_MAX) {
        // "#" never appears unescaped, so a hashed name meets no plain one.
        std::uint64_t h = 0xCBF29CE484222325ull;
        for (unsigned char b : encoded) {
            h ^= b;
            h *= 0x100000001B3ull;
        }
        result = UserPrefix() + "-#";
        for (int shift = 60; shift >= 0; shift -= 4)
            result += hex[(h >> shift) & 0xF];
    }
    return result;
}

bool RemoveSharedObjectName(std::wstring_view name) { return shm_unlink(SharedObjectName(name).c_str()) == 0; }

int RemoveSharedObjectNames(const std::function<bool(std::string_view posixName)>& matches)
{
    // POSIX shared-memory objects are the files of /dev/shm on Linux.
    int removed = 0;
    for (const FolderEntry& entry : ListFolder("/dev/shm"))
        if (matches(entry.name) && shm_unlink(("/" + entry.name).c_str()) == 0)
            ++removed;
    return removed;
}

std::uint32_t PageSize()
{
    static const std::uint32_t size = [] {
        const long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::uint32_t>(s) : 4096u;
    }();
    return size;
}

// --- SharedObject ---------------------------------------------------------

bool SharedObject::CreatorGone() const
{
    // The creator is excluded first: its own lock does not conflict with a probe through the same
    // descriptor, so it would look gone.
    if (fd_ < 0 || creator_)
        return false;
    return !HeldByCreator(fd_);
}

CreateResult SharedObject::CreateObject(std::wstring_view name, std::uint64_t bytes)
{
    CloseObject();
    const std::string posix = SharedObjectName(name);
    int fd = -1;
    {
        // Held until this process holds the creator's lock on the new object,
        // so that nobody takes a name for stale while it is being made.
        CreationLock creation;
        if (!creation.Held())
            return CreateResult::Failed;
        // The first attempt may find a stale or just vanished name and go round once more. If the
        // name exists again on the second, the answer is AlreadyExists instead of an endless race.
        for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
            fd = shm_open(posix.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0)
                break;
            if (errno != EEXIST)
                return CreateResult::Failed;
            if (attempt == 1)
                return CreateResult::AlreadyExists;
            // The name exists: take it over only when its creator has gone.
            const int old = shm_open(posix.c_str(), O_RDONLY | O_CLOEXEC, 0);
            if (old < 0) {
                if (errno == ENOENT)
                    continue;
                return CreateResult::AlreadyExists;
            }
            struct stat st {};
            const bool stale = fstat(old, &st) == 0 && st.st_uid == geteuid() && !HeldByCreator(old);
            close(old);
            if (!stale)
                return CreateResult::AlreadyExists;
            shm_unlink(posix.c_str());
        }
        if (fd < 0)
            return CreateResult::Failed;
        // The umask can take bits away from the mode given to shm_open, so 0600 is set explicitly.
        // The creator's lock must be in place before CreationLock ends, or the next creator would
        // see an unlocked name and unlink it.
        if (fchmod(fd, 0600) != 0 || !TakeCreatorLock(fd)) {
            shm_unlink(posix.c_str());
            close(fd);
            return CreateResult::Failed;
        }
    }
    // Runs after the creation lock is dropped, so a long reservation does not hold up other
    // creators. On failure the name goes before the descriptor, while the creator's lock still
    // keeps others from taking it over.
    if (!Reserve(fd, 0, bytes)) {
        shm_unlink(posix.c_str());
        close(fd);
        return CreateResult::Failed;
    }
    fd_ = fd;
    creator_ = true;
    posixName_ = posix;
    // A console program ended by a signal takes the name along, as it takes
    // its temporary files.
    mark_ = MarkSharedObject(posix);
    return CreateResult::Created;
}

bool SharedObject::OpenObject(std::wstring_view name, bool writable)
{
    CloseObject();
    const std::string posix = SharedObjectName(name);
    const int fd = shm_open(posix.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct stat st {};
    // Checks the opened descriptor and not the name, so the answer holds for the very object that
    // gets used.
    if (fstat(fd, &st) != 0 || !IsOwnPrivateObject(st)) {
        close(fd);
        return false;
    }
    fd_ = fd;
    creator_ = false;
    posixName_ = posix;
    return true;
}

void SharedObject::CloseObject()
{
    if (fd_ < 0)
        return;
    if (creator_) {
        // Unlink only while the name still means this object.
        const int cur = shm_open(posixName_.c_str(), O_RDONLY | O_CLOEXEC, 0);
        // The name may have been removed and created anew by another process; device and inode
        // numbers tell the two objects apart. This must precede the close of fd_, which supplies
        // one side of the comparison.
        if (cur >= 0) {
            struct stat a {
            }, b{};
            if (fstat(fd_, &a) == 0 && fstat(cur, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
                shm_unlink(posixName_.c_str());
            close(cur);
        }
    }
    UnmarkTemporaryFile(mark_);
    mark_ = -1;
    close(fd_);
    fd_ = -1;
    creator_ = false;
    posixName_.clear();
}

std::int64_t SharedObject::ObjectSize() const
{
    struct stat st {};
    if (fd_ < 0 || fstat(fd_, &st) != 0)
        return -1;
    return st.st_size;
}

bool SharedObject::ResizeObject(std::uint64_t bytes)
{
    const std::int64_t now = ObjectSize();
    if (now < 0)
        return false;
    return Reserve(fd_, static_cast<std::uint64_t>(now), bytes);
}

// --- SharedMapping --------------------------------------------------------

CreateResult SharedMapping::Create(std::wstring_view name, std::uint64_t bytes, std::uint32_t sizeWord, bool writable)
{
    Close();
    if (bytes < sizeof(std::uint32_t) || bytes > static_cast<std::uint64_t>(SIZE_MAX / 2))
        return CreateResult::Failed;
    const CreateResult r = CreateObject(name, bytes);
    if (r != CreateResult::Created)
        return r;
    // creator_ is already set, so CloseObject on this and the next failure path also removes the
    // new name.
    if (pwrite(fd_, &sizeWord, sizeof sizeWord, 0) != static_cast<ssize_t>(sizeof sizeWord)) {
        CloseObject();
        return CreateResult::Failed;
    }
    void* view = mmap(nullptr, bytes, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) {
        CloseObject();
        return CreateResult::Failed;
    }
    view_ = view;
    viewSize_ = bytes;
    writable_ = writable;
    return CreateResult::Created;
}

bool SharedMapping::Open(std::wstring_view name, bool writable)
{
    Close();
    if (!OpenObject(name, writable))
        return false;
    // The view gets the size the object has now. An object its creator has not sized yet has 0
    // bytes and is refused here.
    const std::int64_t bytes = ObjectSize();
    if (bytes < static_cast<std::int64_t>(sizeof(std::uint32_t))) {
        CloseObject();
        return false;
    }
    // Not populated here: a reader that copies a large block in parallel
    // pieces maps its pages faster itself, several at a fault.
    void* view =
        mmap(nullptr, static_cast<std::size_t>(bytes), PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, fd_, 0);
    if (view == MAP_FAILED) {
        CloseObject();
        return false;
    }
    view_ = view;
    viewSize_ = static_cast<std::uint64_t>(bytes);
    writable_ = writable;
    return true;
}

bool SharedMapping::Grow(std::uint64_t bytes)
{
    if (!view_ || !creator_)
        return false;
    if (bytes <= viewSize_)
        return true;
    // The object grows before the view, since touching mapped pages beyond the end of the file
    // raises SIGBUS. If mremap fails, the old view and viewSize_ stay in force.
    if (bytes > static_cast<std::uint64_t>(SIZE_MAX / 2) || !ResizeObject(bytes))
        return false;
    void* view = mremap(view_, viewSize_, bytes, MREMAP_MAYMOVE);
    if (view == MAP_FAILED)
        return false;
    view_ = view;
    viewSize_ = bytes;
    return true;
}

bool SharedMapping::WriteAt(std::uint64_t offset, const void* bytes, std::uint64_t size)
{
    // Compares with the remaining room, as offset plus size could overflow: in a view of 100
    // bytes, offset 90 leaves 10, so a size of 20 is refused.
    if (!view_ || !writable_ || offset > viewSize_ || size > viewSize_ - offset)
        return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        // pwrite may write less than asked, so the loop moves on by what was written. Bytes
        // written before a failure stay in the object.
        const ssize_t n = pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::uint64_t>(n);
    }
    return true;
}

void SharedMapping::Close()
{
    if (view_)
        munmap(view_, viewSize_);
    view_ = nullptr;
    viewSize_ = 0;
    writable_ = true;
    CloseObject();
}

// --- SharedMutex ----------------------------------------------------------

struct SharedMutex::Shared {
    // Each process that opens the object reads this layout, so programs that share a mutex must
    // agree on it. The reserved word puts the mutex at offset 8.
    std::atomic<std::uint32_t> magic;
    std::uint32_t reserved;
    pthread_mutex_t mutex;
};

void* SharedObject::MapState(std::size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (p == MAP_FAILED) {
        CloseObject();
        return nullptr;
    }
    return p;
}

template <class T>
T* SharedObject::OpenState(std::wstring_view name, std::uint32_t magic)
{
    if (!OpenObject(name, true))
        return nullptr;
    // Without this check, reading the magic of an object that has no bytes yet would raise SIGBUS.
    if (ObjectSize() < static_cast<std::int64_t>(sizeof(T))) {
        CloseObject();
        return nullptr;
    }
    auto* state = static_cast<T*>(MapState(sizeof(T)));
    // Acquire pairs with the release store in Create: whoever sees the magic also sees the
    // initialised mutex or event state. Before that store the word is 0 and the open fails.
    if (state && state->magic.load(std::memory_order_acquire) != magic) {
        munmap(state, sizeof(T));
        CloseObject();
        return nullptr;
    }
    return state;
}

CreateResult SharedMutex::Create(std::wstring_view name)
{
    Close();
    const CreateResult r = CreateObject(name, sizeof(Shared));
    if (r != CreateResult::Created)
        return r;
    auto* shared = static_cast<Shared*>(MapState(sizeof(Shared)));
    if (!shared)
        return CreateResult::Failed;
    // Process-shared lets other processes lock it, robust reports a holder's death as EOWNERDEAD
    // instead of blocking for ever, and recursive lets the owner lock again, with one Release due
    // for each successful Wait.
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    const int rc = pthread_mutex_init(&shared->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    if (rc != 0) {
        munmap(shared, sizeof(Shared));
        CloseObject();
        return CreateResult::Failed;
    }
    shared->magic.store(kMutexMagic, std::memory_order_release);
    shared_ = shared;
    return CreateResult::Created;
}

bool SharedMutex::Open(std::wstring_view name)
{
    Close();
    shared_ = OpenState<Shared>(name, kMutexMagic);
    return shared_ != nullptr;
}

DWORD SharedMutex::Wait(DWORD milliseconds)
{
    if (!shared_)
        return WAIT_FAILED;
    int rc;
    if (milliseconds == INFINITE) {
        rc = pthread_mutex_lock(&shared_->mutex);
    } else if (milliseconds == 0) {
        rc = pthread_mutex_trylock(&shared_->mutex);
    } else {
        // The lock call takes an absolute time. Nanoseconds beyond a full second are carried: 0.8
        // s plus 300 ms gives 1100000000 ns, which becomes 1 s and 100000000 ns.
        timespec deadline{};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        const timespec add = ToTimespec(static_cast<long>(milliseconds));
        deadline.tv_sec += add.tv_sec;
        deadline.tv_nsec += add.tv_nsec;
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        rc = pthread_mutex_clocklock(&shared_->mutex, CLOCK_MONOTONIC, &deadline);
    }
    // EBUSY comes from trylock and ETIMEDOUT from clocklock. After EOWNERDEAD the mutex must be
    // marked consistent before it is unlocked; otherwise later lock calls fail with
    // ENOTRECOVERABLE.
    switch (rc) {
    case 0:
        return WAIT_OBJECT_0;
    case EOWNERDEAD:
        // The holder died: the mutex is ours now and usable again.
        pthread_mutex_consistent(&shared_->mutex);
        return WAIT_ABANDONED;
    case EBUSY:
    case ETIMEDOUT:
        return WAIT_TIMEOUT;
    default:
        return WAIT_FAILED;
    }
}

bool SharedMutex::Release() { return shared_ && pthread_mutex_unlock(&shared_->mutex) == 0; }

void SharedMutex::Close()
{
    if (shared_)
        munmap(shared_, sizeof(Shared));
    shared_ = nullptr;
    CloseObject();
}

// --- SharedEvent ----------------------------------------------------------

// A futex word rather than a process-shared condition variable: a waiter
// killed inside a condition wait can leave the variable blocking every later
// signal, while a futex forgets a dead waiter.
struct SharedEvent::Shared {
    std::atomic<std::uint32_t> magic;
    std::atomic<std::uint32_t> state; // 1 = signalled
};
// The futex call gets the address of the atomic as a plain 32-bit word, so the atomic must hold
// nothing else.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

CreateResult SharedEvent::Create(std::wstring_view name)
{
    Close();
    const CreateResult r = CreateObject(name, sizeof(Shared));
    if (r != CreateResult::Created)
        return r;
    auto* shared = static_cast<Shared*>(MapState(sizeof(Shared)));
    if (!shared)
        return CreateResult::Failed;
    shared->state.store(0, std::memory_order_relaxed);
    shared->magic.store(kEventMagic, std::memory_order_release);
    shared_ = shared;
    return CreateResult::Created;
}

bool SharedEvent::Open(std::wstring_view name)
{
    Close();
    shared_ = OpenState<Shared>(name, kEventMagic);
    return shared_ != nullptr;
}

bool SharedEvent::Set()
{
    if (!shared_)
        return false;
    // The store precedes the wake, so a woken waiter can find the 1. Two calls before a wait leave
    // a single signal. The private futex flag is absent because waiters may be in other processes.
    shared_->state.store(1, std::memory_order_release);
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&shared_->state), FUTEX_WAKE, 1, nullptr, nullptr, 0);
    return true;
}

bool SharedEvent::Reset()
{
    if (!shared_)
        return false;
    shared_->state.store(0, std::memory_order_release);
    return true;
}

DWORD SharedEvent::Wait(DWORD milliseconds)
{
    if (!shared_)
        return WAIT_FAILED;
    const bool endless = milliseconds == INFINITE;
    const long long deadline = endless ? 0 : NowMs() + milliseconds;
    for (;;) {
        std::uint32_t expected = 1;
        // The exchange from 1 to 0 tests and consumes in one step, so only one of several waiters
        // gets a signal.
        if (shared_->state.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            return WAIT_OBJECT_0;
        // Timed waits are sliced too: 500 ms is slept as about 200, 200 and 100. A wait of 0 ms
        // returns before any sleep, so it never reports WAIT_ABANDONED.
        long slice = kCreatorCheckMs;
        if (!endless) {
            const long long left = deadline - NowMs();
            if (left <= 0)
                return WAIT_TIMEOUT;
            if (left < slice)
                slice = static_cast<long>(left);
        }
        const timespec ts = ToTimespec(slice);
        // The kernel sleeps only if the word is still 0, so a Set since the exchange makes the
        // call return at once. A wake, a changed word or an interrupting signal just leads to
        // another round.
        const long rc =
            syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&shared_->state), FUTEX_WAIT, 0, &ts, nullptr, 0);
        // The creator may have set the event just before it went, so the word is tried once more.
        // In the creator itself CreatorGone is false, and an endless wait there goes on.
        if (rc != 0 && errno == ETIMEDOUT && CreatorGone()) {
            expected = 1;
            if (shared_->state.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
                return WAIT_OBJECT_0;
            return WAIT_ABANDONED;
        }
    }
}

void SharedEvent::Close()
{
    if (shared_)
        munmap(shared_, sizeof(Shared));
    shared_ = nullptr;
    CloseObject();
}

} // namespace platform
