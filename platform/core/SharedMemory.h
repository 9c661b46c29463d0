// Named objects shared between processes: file mappings, mutexes and
// auto-reset events, addressed by the wide names the programs agree on.
//
// Each object is a POSIX shared-memory object of its own, mode 0600, reachable
// only by the same user. The process that created an object unlinks its name
// when it closes it, or when a signal ends it (EndOnTerminationSignals);
// objects already opened stay usable until closed. The
// creator also holds an open-file-description read lock on each object it
// made, so that other processes can tell whether the creator is still alive:
// a name whose creator died is stale and a later Create takes it over, and a
// wait on an event whose creator died cannot hang.
#pragma once

#include "platform/core/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The POSIX name of a shared object: "/korvex-<uid>-" followed by the UTF-8
// bytes of the name with everything but letters, digits and ._-$ escaped as
// %XX; names beyond the file-name limit become a hash. Distinct names map to
// distinct POSIX names; the user id keeps users apart.
std::string SharedObjectName(std::wstring_view name);

// The system's page size.
std::uint32_t PageSize();

// Removes a shared object's name, whoever created it; objects already open stay
// usable until closed. False when there was no such name.
bool RemoveSharedObjectName(std::wstring_view name);

// Removes every name of this user whose POSIX name (without the leading "/")
// `matches` accepts; the number removed.
int RemoveSharedObjectNames(const std::function<bool(std::string_view posixName)>& matches);

enum class CreateResult { Created, AlreadyExists, Failed };

// Base of the three kinds: one shared object, its descriptor and creator
// state. Not copyable; closing unlinks the name when this object created it.
class SharedObject {
public:
    SharedObject() = default;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;
    ~SharedObject() { CloseObject(); }

    bool IsOpen() const { return fd_ >= 0; }
    bool IsCreator() const { return creator_; }
    // False while the process that created the object still holds it open.
    // Also false for objects this process created.
    bool CreatorGone() const;

protected:
    // Makes a new object of `bytes` bytes (zero-filled and backed by memory
    // reserved now, so a full file system is an error here and not a fault
    // later). A name whose creator has gone is taken over.
    CreateResult CreateObject(std::wstring_view name, std::uint64_t bytes);
    // Opens an existing object of this user; fails for objects of others or
    // with access for others.
    bool OpenObject(std::wstring_view name, bool writable);
    void CloseObject();
    // Current size of the object in bytes (-1 on failure).
    std::int64_t ObjectSize() const;
    bool ResizeObject(std::uint64_t bytes);
    // The first `bytes` bytes of the object, mapped shared and writable; null,
    // with the object closed, on failure.
    void* MapState(std::size_t bytes);
    // Opens an existing object whose state record T carries `magic`, so that
    // an object of another kind under the same name is never taken for one.
    template <class T>
    T* OpenState(std::wstring_view name, std::uint32_t magic);

    int fd_ = -1;
    bool creator_ = false;
    std::string posixName_;
    int mark_ = -1; // the name's removal when a signal ends the program
};

// A named file mapping with its whole view mapped into this process.
class SharedMapping : public SharedObject {
public:
    ~SharedMapping() { Close(); }
    // Creates a mapping of `bytes` bytes (at least 1) and maps it, writable or
    // read-only. The first four bytes are set to `sizeWord` before the view is
    // mapped, so a read-only creator works too.
    CreateResult Create(std::wstring_view name, std::uint64_t bytes, std::uint32_t sizeWord, bool writable);
    bool Open(std::wstring_view name, bool writable);
    // Creator only: grows the object (never shrinks it) and maps the new size.
    // The view may move. Other processes keep the size they mapped.
    bool Grow(std::uint64_t bytes);
    void Close();

    // Copies bytes into the object at offset through the file rather than
    // the view: large copies into fresh pages skip the page faults. The view
    // sees the bytes at once. False beyond the view or when read-only.
    bool WriteAt(std::uint64_t offset, const void* bytes, std::uint64_t size);

    void* View() const { return view_; }
    std::uint64_t ViewSize() const { return viewSize_; }
    bool IsWritable() const { return writable_; }

private:
    void* view_ = nullptr;
    std::uint64_t viewSize_ = 0;
    bool writable_ = true;
};

// A named, recursive, robust mutex. A thread that dies holding it does not
// block the others: the next waiter gets WAIT_ABANDONED and owns it, and the
// mutex is usable again.
class SharedMutex : public SharedObject {
public:
    ~SharedMutex() { Close(); }
    CreateResult Create(std::wstring_view name);
    bool Open(std::wstring_view name);
    // WAIT_OBJECT_0 or WAIT_ABANDONED (both: the caller owns the mutex),
    // WAIT_TIMEOUT or WAIT_FAILED. INFINITE waits without limit.
    DWORD Wait(DWORD milliseconds);
    // Drops one ownership of the calling thread; false when it owns none.
    bool Release();
    void Close();

private:
    struct Shared;
    Shared* shared_ = nullptr;
};

// A named auto-reset event: Set releases one wait (or the next one when
// nobody waits); a successful wait, also one of 0 ms, consumes the signal.
class SharedEvent : public SharedObject {
public:
    ~SharedEvent() { Close(); }
    CreateResult Create(std::wstring_view name);
    bool Open(std::wstring_view name);
    bool Set();
    bool Reset();
    // WAIT_OBJECT_0 when signalled, WAIT_TIMEOUT, WAIT_FAILED; WAIT_ABANDONED
    // when the process that created the event has gone and it is not
    // signalled, so nobody is left to set it.
    DWORD Wait(DWORD milliseconds);
    void Close();

private:
    struct Shared;
    Shared* shared_ = nullptr;
};

} // namespace platform
