#pragma once

#include "tests/support/TempFolder.h"
// Points the process-wide FFTW binding at a private copy of the installed
// library, so that its wisdom file goes to a temporary folder and never
// beside the system's library.

#include <dlfcn.h>
#include <link.h>

#include <filesystem>
#include <string>

#include "common/DSP/FFTW.h"

namespace dsptest {

// Full path of the installed FFTW library, empty when it is not installed.
inline std::string InstalledFFTWPath()
{
    void* module = ::dlopen(DSP::CFFTWLibrary::kDefaultFileName, RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return {};
    std::string path;
    struct link_map* map = nullptr;
    if (::dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        path = map->l_name;
    ::dlclose(module);
    return path;
}

// A fresh temporary folder, removed with the object.
class TempFolder : public korvex_test::TempFolder {
public:
    TempFolder() : korvex_test::TempFolder("korvex-dsp") {}
    std::string Path() const { return korvex_test::TempFolder::Path().string(); }
};

// Copies the installed library into folder; the copy's path, or empty.
inline std::string CopyFFTWInto(const std::string& folder)
{
    const std::string installed = InstalledFFTWPath();
    if (installed.empty() || folder.empty())
        return {};
    const std::string copy = folder + "/" + std::filesystem::path(installed).filename().string();
    std::error_code ec;
    std::filesystem::copy_file(installed, copy, std::filesystem::copy_options::overwrite_existing, ec);
    return ec ? std::string() : copy;
}

} // namespace dsptest
