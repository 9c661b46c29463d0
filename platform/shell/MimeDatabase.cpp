/*
 * Turns a file extension into a list of MIME type names by reading the glob and alias files of
 * each mime folder. Folders are walked from highest precedence to lowest, and a set of type names
 * carried along the walk keeps lower folders from adding globs for types already settled above.
 * Aliases are gathered from all the folders and applied only after the matches have been sorted by
 * weight. A database file that cannot be read counts as having no lines, so the other files still
 * give what they hold.
 */
#include "platform/shell/MimeDatabase.h"

#include "platform/core/FileReader.h"
#include "platform/shell/ShellFolders.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace platform::shell {

namespace {

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 text pass through untouched.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return out;
}

struct Glob {
    int weight = 50;
    std::string type;
    std::string pattern;
    bool caseSensitive = false;
};

// Empty fields in the middle are kept, so positions stay fixed, but getline yields nothing after a
// final colon: "50:audio/x-wav:*.wav:" gives three fields, not four.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ':');)
        fields.push_back(field);
    return fields;
}

// A file of the database as text. Read as the desktop entries are: regular
// files only and no more than a list can hold, so that a FIFO, a device or
// an endless stream in its place reads as no file, at once.
bool ReadDatabaseFile(const std::string& path, std::istringstream& in)
{
    std::string text;
    if (ReadWholeFile(path, kMaxSettingsFileBytes, text) != ReadFileResult::Read)
        return false;
    in.str(std::move(text));
    return true;
}

// The globs of one mime folder: globs2 ("weight:type:glob[:flags]"), else
// the older globs ("type:glob", weight 50).
std::vector<Glob> ReadGlobs(const std::string& folder)
{
    std::vector<Glob> globs;
    std::istringstream in;
    const bool weighted = ReadDatabaseFile(folder + "/globs2", in);
    // The older file is tried only when globs2 could not be read; the two are never merged.
    if (!weighted && !ReadDatabaseFile(folder + "/globs", in))
        return globs;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> f = Fields(line);
        Glob g;
        if (weighted) {
            if (f.size() < 3)
                continue;
            // Text that is no number gives 0, which sorts behind the default 50.
            g.weight = std::atoi(f[0].c_str());
            g.type = f[1];
            g.pattern = f[2];
            g.caseSensitive = f.size() > 3 && f[3].find("cs") != std::string::npos;
        } else {
            if (f.size() < 2)
                continue;
            g.type = f[0];
            g.pattern = f[1];
        }
        globs.push_back(g);
    }
    return globs;
}

std::vector<std::pair<std::string, std::string>> ReadAliases(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> aliases;
    std::istringstream in;
    if (!ReadDatabaseFile(folder + "/aliases", in))
        return aliases;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string alias, canonical;
        if (line.empty() || line[0] == '#' || !(words >> alias >> canonical))
            continue;
        aliases.emplace_back(alias, canonical);
    }
    return aliases;
}

} // namespace

std::vector<std::string> MimeTypesForExtension(std::string_view extension, const std::vector<std::string>& mimeFolders)
{
    // Patterns are compared whole, not expanded: ".gz" looks for "*.gz" and does not find
    // "*.tar.gz".
    const std::string wanted = "*" + std::string(extension);
    struct Match {
        int weight;
        std::size_t order;
        std::string type;
    };
    std::vector<Match> matches;
    std::set<std::string> withoutGlobs; // types a folder of higher precedence took the globs from
    std::vector<std::pair<std::string, std::string>> aliases;
    for (const std::string& folder : mimeFolders) {
        std::set<std::string> clearedHere;
        for (const Glob& g : ReadGlobs(folder)) {
            if (withoutGlobs.count(g.type))
                continue;
            if (g.pattern == "__NOGLOBS__") {
                // Held back until the folder is finished, so the marker silences the folders below
                // while globs of this same folder still count, whichever line comes first.
                clearedHere.insert(g.type);
                continue;
            }
            const bool same = g.caseSensitive ? g.pattern == wanted : Lower(g.pattern) == Lower(wanted);
            if (same)
                matches.push_back({g.weight, matches.size(), g.type});
        }
        // A folder's own types replace those of the folders below it.
        for (const Match& m : matches)
            withoutGlobs.insert(m.type);
        withoutGlobs.insert(clearedHere.begin(), clearedHere.end());
        const auto more = ReadAliases(folder);
        aliases.insert(aliases.end(), more.begin(), more.end());
    }
    // Stable, so equal weights keep the order found: higher folders first, then file order.
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.weight > b.weight; });

    std::vector<std::string> types;
    auto add = [&types](const std::string& type) {
        if (std::find(types.begin(), types.end(), type) == types.end())
            types.push_back(type);
    };
    for (const Match& m : matches) {
        add(m.type);
        // A type that is no alias is its own canonical type. When an alias is listed more than
        // once the first entry counts, which comes from the folder of highest precedence.
        std::string canonical = m.type;
        for (const auto& [alias, target] : aliases)
            if (alias == m.type) {
                canonical = target;
                break;
            }
        // With a match on audio/x-wav and the alias line "audio/x-wav audio/wav", the list becomes
        // audio/x-wav, audio/wav, then the other aliases of audio/wav.
        add(canonical);
        for (const auto& [alias, target] : aliases)
            if (target == canonical)
                add(alias);
    }
    return types;
}

std::vector<std::string> MimeTypesForExtension(std::string_view extension)
{
    std::vector<std::string> folders{DataHome() + "/mime"};
    for (const std::string& dir : DataDirs())
        folders.push_back(dir + "/mime");
    return MimeTypesForExtension(extension, folders);
}

} // namespace platform::shell
