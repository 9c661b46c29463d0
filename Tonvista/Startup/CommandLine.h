// The analyser's command line: files to open, -f (hand them to a running
// instance), -I (the INI file), -i (further INI files read over it).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Startup {

struct CommandLine {
    std::vector<std::string> Files;         // neither options nor their values, in order
    bool Forward = false;                   // -f
    std::optional<std::string> IniPath;     // the value of the last -I
    std::vector<std::string> ExtraIniFiles; // the values of -i, in order

    // args[0], the program, is skipped. Options are "-f", "-I" and "-i",
    // case-sensitive; anything else starting with '-' is ignored. Of the
    // arguments starting with '/' only "/f", "/I" and "/i" are options:
    // every absolute path starts with '/'. An option's value is the one
    // argument right after it, unless that is an option itself.
    void Parse(const std::vector<std::string>& args);
};

// The name made absolute against the working folder; unchanged when it is
// absolute already or the working folder cannot be told.
std::string AbsoluteName(const std::string& name);

} // namespace Startup
