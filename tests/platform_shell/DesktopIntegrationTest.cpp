// The entry points written into a temporary desktop: where they go, what the
// desktop's validator says of them, the mark that guards the user's own files,
// the open-with entry per extension, and the Send To script run for real.
#include "platform/shell/DesktopIntegration.h"

#include "platform/core/Process.h"
#include "platform/shell/DesktopEntry.h"
#include "tests/platform_shell/TempDesktop.h"
#include "tests/platform_shell/Validate.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace platform::shell;
using namespace shell_testing;

namespace {

class DesktopIntegration : public testing::Test {
protected:
    TempDesktop desktop;
    const std::string target = desktop.root + "/opt/my \"korvex\" $1/Korvex";

    std::string EntryKey(const std::string& path, const std::string& key)
    {
        const auto keys = ReadEntryKeys(ReadText(path));
        const auto found = keys.find(key);
        return found == keys.end() ? std::string("<none>") : found->second;
    }
};

TEST_F(DesktopIntegration, ItemsGoWhereTheEnvironmentSaysAndValidate)
{
    const std::string& r = desktop.root;
    WriteText(r + "/home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\n");
    const struct {
        Item item;
        std::string path;
        bool executable;
    } cases[] = {
        {Item::DesktopUser, r + "/home/デスクトップ/Korvex.desktop", true},
        {Item::ProgramsUser, r + "/home/.local/share/applications/Korvex.desktop", false},
        {Item::ProgramsAllUsers, r + "/system/usr/local/share/applications/Korvex.desktop", false},
        {Item::SendTo, r + "/home/.local/share/nautilus/scripts/Korvex", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ShortcutPath(c.item), c.path);
        ASSERT_TRUE(CreateShortcut(c.item, c.path, target));
        EXPECT_TRUE(IsMarked(c.path));
        struct stat st {};
        ASSERT_EQ(stat(c.path.c_str(), &st), 0);
        EXPECT_EQ((st.st_mode & S_IXUSR) != 0, c.executable);
        if (c.item != Item::SendTo) {
            EXPECT_EQ(ValidationProblems(c.path), "");
            EXPECT_EQ(UnescapeValue(EntryKey(c.path, "Icon")), desktop.root + "/opt/my \"korvex\" $1/korvex.png");
            EXPECT_EQ(EntryKey(c.path, "Name[ja]"), "Korvex");
        }
    }
    EXPECT_EQ(ShortcutPath(Item::DesktopUser, Release::Older), r + "/home/デスクトップ/Kor Vex.desktop");
    // The desktop of all users does not exist here.
    EXPECT_EQ(ShortcutPath(Item::DesktopAllUsers), "");
    EXPECT_FALSE(CreateShortcut(Item::DesktopAllUsers, ShortcutPath(Item::DesktopAllUsers), target));
    // A desktop entry under another suffix would never be read.
    EXPECT_FALSE(CreateShortcut(Item::ProgramsUser, r + "/apps/Korvex.DESKTOP", target));
    EXPECT_FALSE(Exists(r + "/apps/Korvex.DESKTOP"));
}

TEST_F(DesktopIntegration, OnlyMarkedFilesAreReplacedOrDeleted)
{
    const std::string path = ShortcutPath(Item::ProgramsUser);
    const std::string own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n";
    WriteText(path, own);
    EXPECT_FALSE(IsMarked(path));
    EXPECT_FALSE(DeleteShortcut(path));
    EXPECT_FALSE(CreateShortcut(Item::ProgramsUser, path, target));
    EXPECT_EQ(ReadText(path), own);
    // A mark as a comment or with another value is no mark.
    WriteText(path, own + "# X-Korvex-Belvane=true\n");
    EXPECT_FALSE(DeleteShortcut(path));
    WriteText(path, own + "X-Korvex-Belvane=false\n");
    EXPECT_FALSE(DeleteShortcut(path));
    EXPECT_TRUE(IsFile(path));

    const std::string script = ShortcutPath(Item::SendTo);
    WriteText(script, "#!/bin/sh\necho mine\n");
    EXPECT_FALSE(DeleteShortcut(script));
    EXPECT_TRUE(IsFile(script));

    const std::string menu = ShortcutPath(Item::ProgramsAllUsers);
    ASSERT_TRUE(CreateShortcut(Item::ProgramsAllUsers, menu, target));
    EXPECT_TRUE(DeleteShortcut(menu));
    EXPECT_FALSE(Exists(menu));
    EXPECT_TRUE(DeleteShortcut(menu)); // nothing left to delete
}

TEST_F(DesktopIntegration, NoSystemFolderToWriteMeansNoEntry)
{
    WriteText(desktop.root + "/system/usr", "");
    const std::string path = ShortcutPath(Item::ProgramsAllUsers);
    EXPECT_FALSE(CreateShortcut(Item::ProgramsAllUsers, path, target));
    EXPECT_FALSE(Exists(path));
}

TEST_F(DesktopIntegration, OpenWithEntryPerExtension)
{
    const std::string path = OpenWithEntryPath();
    EXPECT_FALSE(HasVerb(".wav"));
    ASSERT_TRUE(CreateVerb(".wav", target));
    EXPECT_TRUE(HasVerb(".wav"));
    EXPECT_FALSE(HasVerb(".mp3"));
    EXPECT_EQ(EntryKey(path, "MimeType"), "audio/x-wav;audio/vnd.wave;audio/wav;");
    EXPECT_EQ(EntryKey(path, "NoDisplay"), "true");
    EXPECT_EQ(EntryKey(path, "Name[ja]"), "Korvex で開く");
    ASSERT_TRUE(CreateVerb(".mp3", target));
    ASSERT_TRUE(CreateVerb(".mp3", target)); // twice adds nothing
    EXPECT_EQ(EntryKey(path, "MimeType"), "audio/x-wav;audio/vnd.wave;audio/wav;audio/mpeg;audio/mp3;audio/x-mp3;");
    EXPECT_EQ(ValidationProblems(path), "");
    const auto args = ExpandExecValue(EntryKey(path, "Exec"), {"/abs/a.wav"});
    ASSERT_TRUE(args);
    EXPECT_EQ(*args, (std::vector<std::string>{target, "/f", "/abs/a.wav"}));

    EXPECT_TRUE(DeleteVerb(".wav"));
    EXPECT_FALSE(HasVerb(".wav"));
    EXPECT_TRUE(HasVerb(".mp3"));
    EXPECT_EQ(ValidationProblems(path), "");
    EXPECT_TRUE(DeleteVerb(".mp3"));
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(DeleteVerb(".mp3"));

    // A type the database does not know gets no entry.
    EXPECT_FALSE(CreateVerb(".xyz", target));
    EXPECT_FALSE(Exists(path));
}

TEST_F(DesktopIntegration, OldVerbIsTheOldCaptionOnlyAndGoesAlone)
{
    const std::string path = OpenWithEntryPath();
    const std::string old = "[Desktop Entry]\nType=Application\nName=Kor Vex で開く\nExec=old %F\n"
                            "MimeType=audio/mpeg;\nNoDisplay=true\nX-Korvex-Belvane=true\n";
    WriteText(path, old);
    EXPECT_TRUE(HasOldVerb(".mp3"));
    EXPECT_FALSE(HasOldVerb(".wav"));
    EXPECT_TRUE(HasVerb(".mp3")); // the same entry name: it counts as there
    WriteText(path, "[Desktop Entry]\nName=KOR VEX\nMimeType=audio/mpeg;\nX-Korvex-Belvane=true\n");
    EXPECT_FALSE(HasOldVerb(".mp3"));

    // Removing the old entry leaves the current one.
    std::remove(path.c_str());
    ASSERT_TRUE(CreateVerb(".mp3", target));
    EXPECT_TRUE(DeleteOldVerb(".mp3"));
    EXPECT_TRUE(HasVerb(".mp3"));
    WriteText(path, old);
    EXPECT_TRUE(DeleteOldVerb(".mp3"));
    EXPECT_FALSE(Exists(path));
}

TEST_F(DesktopIntegration, UnmarkedOpenWithEntryStays)
{
    // Only the mark's exact value makes the entry ours; every other one is the
    // user's, kept byte for byte whatever is added or removed.
    const std::string path = OpenWithEntryPath();
    const std::string own = "[Desktop Entry]\nType=Application\nName=Mine\nExec=mine %F\nMimeType=audio/x-wav;\n";
    const std::string old = "[Desktop Entry]\nType=Application\nName=Kor Vex で開く\nExec=old %F\n"
                            "MimeType=audio/x-wav;audio/mpeg;\n";
    const std::string texts[] = {
        own,
        own + "X-Korvex-Belvane=false\n",
        own + "X-Korvex-Belvane=TRUE\n",
        own + "X-Korvex-Belvane=\n",
        own + "# X-Korvex-Belvane=true\n",
        own + "\n[Desktop Action more]\nX-Korvex-Belvane=true\n",
        old + "X-Korvex-Belvane=1\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        WriteText(path, text);
        EXPECT_TRUE(HasVerb(".wav"));
        EXPECT_FALSE(CreateVerb(".mp3", target));
        EXPECT_FALSE(DeleteVerb(".wav"));
        // Not ours, so never an old item to offer for removal.
        EXPECT_FALSE(HasOldVerb(".wav"));
        const bool oldCaption = text.rfind(old, 0) == 0;
        EXPECT_EQ(DeleteOldVerb(".wav"), !oldCaption); // refused for an old caption, else nothing to do
        EXPECT_EQ(ReadText(path), text);
    }
}

TEST_F(DesktopIntegration, SendToScriptStartsTheTargetWithAbsoluteFiles)
{
    // A stand-in analyser that writes its arguments, one per line.
    const std::string fake = desktop.root + "/bin dir/it's \"K\"";
    const std::string out = desktop.root + "/args.txt";
    WriteText(fake, "#!/bin/sh\nfor a do printf '%s\\n' \"$a\"; done > '" + out + "'\n");
    chmod(fake.c_str(), 0755);
    const std::string script = ShortcutPath(Item::SendTo);
    ASSERT_TRUE(CreateShortcut(Item::SendTo, script, fake));
    WriteText(desktop.root + "/music/a b.wav", "");

    platform::ProcessOptions options;
    options.workingFolder = desktop.root + "/music";
    auto child = platform::Process::Start({script, "a b.wav", "/abs/c.mp3", "-x $y"}, options);
    ASSERT_TRUE(child);
    child->Wait(30000);
    EXPECT_TRUE(child->Status().Succeeded());
    EXPECT_EQ(ReadText(out), "/f\n" + desktop.root + "/music/a b.wav\n/abs/c.mp3\n" + desktop.root + "/music/-x $y\n");
}

} // namespace
