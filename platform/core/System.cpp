#include "platform/core/System.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

std::string GetModuleFileName()
{
    std::vector<char> buffer(4096);
    for (;;) {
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
    std::string folder;
    if (const char* env = std::getenv("TMPDIR"); env && env[0] == '/') {
        struct stat st {};
        if (::stat(env, &st) == 0 && S_ISDIR(st.st_mode))
            folder = env;
    }
    if (folder.empty())
        folder = "/tmp";
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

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

bool FreeLibrary(Module module)
{
    return module && ::dlclose(module) == 0;
}

std::string GetModuleFileName(Module module)
{
    struct link_map* map = nullptr;
    if (!module || ::dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return map->l_name;
}

OsVersionInfo GetVersion()
{
    return OsVersionInfo{10, 0, 19045, 2};
}

} // namespace platform
