/*
 * Checks how command-line words are sorted into files, the forward flag, one ini path and a list
 * of extra ini files. Each table row holds a line of text, which Split turns into the argument
 * vector for Parse; the four results are then compared with the row.
 */
#include "Startup/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace {

struct ParseCase {
    const char* line; // split at blanks; the program name comes first
    std::vector<std::string> files;
    bool forward;
    // Empty when no -I got a value, as in "-I -f x.wav", where -f still counts as an option.
    std::optional<std::string> ini;
    std::vector<std::string> extra;
};

// Runs of blanks collapse, so no row can express an empty argument or a path with a space; ""
// gives the program name alone.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> args{"Korvex"};
    std::istringstream in(line);
    for (std::string word; in >> word;)
        args.push_back(word);
    return args;
}

TEST(CommandLine, ParseTable)
{
    // A repeated -I keeps the last path, while repeated -i options add up in order.
    const ParseCase cases[] = {
        {"", {}, false, std::nullopt, {}},
        {"-f a.wav b.wav", {"a.wav", "b.wav"}, true, std::nullopt, {}},
        {"a.wav", {"a.wav"}, false, std::nullopt, {}},
        {"/f x.wav", {"x.wav"}, true, std::nullopt, {}},
        {"-F x.wav", {"x.wav"}, false, std::nullopt, {}},
        {"-I my.ini -i a.ini -i b.ini c.wav", {"c.wav"}, false, "my.ini", {"a.ini", "b.ini"}},
        {"-i a.ini b.wav", {"b.wav"}, false, std::nullopt, {"a.ini"}},
        {"-I -f x.wav", {"x.wav"}, true, std::nullopt, {}},
        {"-I a.ini -I b.ini", {}, false, "b.ini", {}},
        {"x.wav -i", {"x.wav"}, false, std::nullopt, {}},
        // Ignored options, and an option letter followed by more characters.
        {"-fx - -- -Ix.ini -x y.wav", {"y.wav"}, false, std::nullopt, {}},
        // Absolute paths are values, in every place a value may stand.
        {"-f /home/u/a.wav /home/u/b.wav", {"/home/u/a.wav", "/home/u/b.wav"}, true, std::nullopt, {}},
        {"-I /etc/k.ini -i /tmp/x.ini /tmp/y.wav", {"/tmp/y.wav"}, false, "/etc/k.ini", {"/tmp/x.ini"}},
        {"/I /abs/k.ini /i /abs/e.ini", {}, false, "/abs/k.ini", {"/abs/e.ini"}},
        {"/F /x /fx /", {"/F", "/x", "/fx", "/"}, false, std::nullopt, {}},
        // Only the three exact "/" options are options, also right after -I.
        {"-I /i x.ini", {}, false, std::nullopt, {"x.ini"}},
        {"-I /f x.wav", {"x.wav"}, true, std::nullopt, {}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A new object for each row, so nothing parsed from one line carries over into the next.
        Startup::CommandLine cl;
        cl.Parse(Split(c.line));
        EXPECT_EQ(cl.Files, c.files);
        EXPECT_EQ(cl.Forward, c.forward);
        EXPECT_EQ(cl.IniPath, c.ini);
        EXPECT_EQ(cl.ExtraIniFiles, c.extra);
    }
}

} // namespace
