/*
 * Wraps calls to the C library, the dynamic loader and /proc to tell where the program runs, who
 * runs it and which processes live. Failures come back as an empty string, null or false, so
 * callers test the result. The library functions share the loader's error state: ask
 * GetLibraryError right after a failed call, before another loader call on that thread replaces
 * the message.
 */
#include "platform/core/System.h"

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform {

std::string GetModuleFileName()
{
    std::vector<char> buffer(4096);
    for (;;) {
        // readlink cuts a long path silently and adds no terminator. A result that fills the
        // buffer may therefore be cut: 4096 bytes read into 4096 leads to another try with 8192.
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<std::size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetTempPath()
{
    std::string folder = GetEnvironmentVariable("TMPDIR");
    struct stat st {};
    if (folder.empty() || folder[0] != '/' || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        folder = "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

std::string GetEnvironmentVariable(const char* name)
{
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? std::string(value) : std::string();
}

unsigned GetUserId() { return static_cast<unsigned>(::getuid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

bool IsProcessAlive(DWORD pid)
{
    // kill gives 0 and negative ids a group meaning: 0 is the caller's own process group, and
    // 0xFFFFFFFF would become -1, every process it may signal.
    if (pid == 0 || pid > 0x7FFFFFFFu)
        return false;
    // EPERM: it exists but belongs to someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

ParentProcess::ParentProcess() : pid_(static_cast<long>(::getppid())) {}

bool ParentProcess::IsAlive() const { return static_cast<long>(::getppid()) == pid_; }

Module LoadLibrary(const std::string& name)
{
    if (name.empty())
        return nullptr;
    return ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* GetProcAddress(Module module, const char* name)
{
    if (!module || !name)
        return nullptr;
    return ::dlsym(module, name);
}

bool FreeLibrary(Module module) { return module && ::dlclose(module) == 0; }

std::string GetModuleFileName(Module module)
{
    struct link_map* map = nullptr;
    if (!module || ::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return map->l_name;
}

std::string GetLibraryError()
{
    const char* why = ::dlerror();
    return why ? std::string(why) : std::string();
}

OsVersionInfo GetVersion() { return OsVersionInfo{10, 0, 19045, 2}; }

} // namespace platform
