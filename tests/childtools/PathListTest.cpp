// Path lists: splitting, dispatch order, and what opens as unsaved.
#include "ChildTools/PathList.h"

#include <gtest/gtest.h>

namespace {

// Puts all three kinds of call into one list, each with its kind in front, so a single comparison
// covers both the sorting by extension and the order of the passes.
struct RecordingTarget : Utils::IPathListTarget {
    void LoadIniIntoOptionPages(const std::string& path) override { calls.push_back("ini " + path); }
    bool OpenWaveFiles(const std::vector<std::string>& paths) override
    {
        for (const auto& p : paths)
            calls.push_back("wav " + p);
        // True means the user cancelled, not that the files opened.
        return cancelWaves;
    }
    void ImportMp3Files(const std::vector<std::string>& paths) override
    {
        for (const auto& p : paths)
            calls.push_back("mp3 " + p);
    }
    std::vector<std::string> calls;
    bool cancelWaves = false;
};

TEST(PathList, OpensInisThenWavesThenMp3s)
{
    struct Case {
        const char* list;
        std::vector<std::string> calls;
    };
    // Order within a kind follows the list, but the kinds follow the passes. Empty lines are
    // dropped, letter case in an extension is ignored, and a name without one counts as a wave.
    const Case cases[] = {
        {"a.wav\n\nb.MP3\n", {"wav a.wav", "mp3 b.MP3"}},
        {"b.mp3\na.wav", {"wav a.wav", "mp3 b.mp3"}},
        {"\nx.mp3\nset.INI\nnoext\n/d.ir/f", {"ini set.INI", "wav noext", "wav /d.ir/f", "mp3 x.mp3"}},
        {"/music.mp3/song", {"wav /music.mp3/song"}}, // the extension is the file name's
        {"\n\n", {}},
    };
    for (const Case& c : cases) {
        RecordingTarget target;
        Utils::OpenPathList(c.list, target);
        EXPECT_EQ(target.calls, c.calls) << c.list;
    }
}

TEST(PathList, CancelledWavePassSkipsTheMp3s)
{
    RecordingTarget target;
    target.cancelWaves = true;
    // The MP3 stands first in the list, yet only the wave is seen, since its pass runs earlier and
    // cancels.
    Utils::OpenPathList("a.mp3\nb.wav", target);
    EXPECT_EQ(target.calls, std::vector<std::string>{"wav b.wav"});
}

TEST(PathList, WorkRootIgnoresLetterCaseOverItsLength)
{
    const std::string root = "/tmp/$Korvex$";
    EXPECT_TRUE(Utils::IsUnderWorkRoot("/tmp/$Korvex$1A2C/tab.wav", root));
    EXPECT_TRUE(Utils::IsUnderWorkRoot("/TMP/$korvex$FF/x.wav", root));
    // Shorter than the root, so it cannot match.
    EXPECT_FALSE(Utils::IsUnderWorkRoot("/tmp/$Korve", root));
    EXPECT_FALSE(Utils::IsUnderWorkRoot("/home/a.wav", root));
    // An empty root matches nothing, although every path begins with it.
    EXPECT_FALSE(Utils::IsUnderWorkRoot("/home/a.wav", ""));
}

} // namespace
