/*
 * Sorts the arguments in one pass, with a pending state that remembers which option still waits
 * for its value. AbsoluteName then ties a relative name to the current folder.
 */
#include "Startup/CommandLine.h"

#include <filesystem>

namespace Startup {

namespace {

bool IsOption(const std::string& arg)
{
    if (arg.empty())
        return false;
    // Covers a lone "-" too, which Parse then ignores.
    if (arg[0] == '-')
        return true;
    return arg == "/f" || arg == "/I" || arg == "/i";
}

} // namespace

void CommandLine::Parse(const std::vector<std::string>& args)
{
    enum class Pending { None, IniPath, ExtraIni } pending = Pending::None;
    for (std::size_t k = 1; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (IsOption(arg)) {
            // An option cancels the wait of the one before: in "-I -f a.ini" the name goes to
            // Files and IniPath stays unset.
            pending = Pending::None;
            if (arg.size() != 2)
                continue;
            if (arg[1] == 'f')
                Forward = true;
            else if (arg[1] == 'I')
                pending = Pending::IniPath;
            else if (arg[1] == 'i')
                pending = Pending::ExtraIni;
            continue;
        }
        if (pending == Pending::IniPath)
            IniPath = arg;
        else if (pending == Pending::ExtraIni)
            ExtraIniFiles.push_back(arg);
        else
            Files.push_back(arg);
        pending = Pending::None;
    }
}

std::string AbsoluteName(const std::string& name)
{
    if (!name.empty() && name[0] == '/')
        return name;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::current_path(ec);
    if (ec)
        return name;
    return folder.string() + "/" + name;
}

} // namespace Startup
