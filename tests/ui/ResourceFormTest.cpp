// The resource form beyond dialogs: string tables, accelerator tables, tool
// bars and icons, files read from Qt resources, several files in one set.
#include "TestSupport.h"

#include "platform/core/Resource.h"
#include "platform/ui/Resource.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <string>

using testing_support::EnsureApp;
using namespace platform::ui;

namespace {

// These must agree with the numbers in the compiled-in files, since the lookups go by number and
// not by name.
constexpr UINT IDR_MAINFRAME = 128, ID_FILE_OPEN = 0xE101, ID_FILE_SAVE = 0xE103, ID_PLAY = 32771;

// The ":/" prefix names Qt resources, so the files are found whatever the working directory is.
const char* kBars = ":/tests/ui/res/Bars.krc";
const char* kDialogs = ":/tests/ui/res/Dialogs.krc";

// Reads both files into one set. The checks are EXPECT because ASSERT cannot be used in a function
// that returns a value; after a failed load the tests go on with what was read.
ResourceFile LoadBoth()
{
    ResourceFile r;
    std::string error;
    EXPECT_TRUE(r.Load(kBars, &error)) << error;
    EXPECT_TRUE(r.Load(kDialogs, &error)) << error;
    return r;
}

} // namespace

TEST(ResourceForm, CompiledInFilesGiveEveryKindOfResource)
{
    EnsureApp();
    const ResourceFile r = LoadBoth();

    // ASSERT ends the test here if the id is missing, before the next line dereferences the
    // pointer.
    ASSERT_NE(r.FindString(ID_PLAY), nullptr);
    EXPECT_EQ(*r.FindString(ID_PLAY), "再生します\n再生");
    EXPECT_EQ(*r.FindString(1), "Korvex") << "the second file adds to the table";
    // An id that no file gives yields null, not an empty string.
    EXPECT_EQ(r.FindString(2), nullptr);

    const std::vector<ACCEL>* keys = r.FindAccelerators(IDR_MAINFRAME);
    ASSERT_NE(keys, nullptr);
    // Asserted because the loop below indexes four entries.
    ASSERT_EQ(keys->size(), 4u);
    // The entries are expected in this order. Function and keypad key codes are consecutive, so
    // VK_F1 + 4 is F5 and VK_NUMPAD0 + 7 is keypad 7. The last entry has no FVIRTKEY, so its key
    // is a character and not a key code.
    const struct {
        BYTE fVirt;
        WORD key;
        WORD cmd;
    } expected[] = {
        {FVIRTKEY | FCONTROL, 'O', ID_FILE_OPEN},
        {FVIRTKEY | FCONTROL | FSHIFT | FALT, VK_F1 + 4, ID_PLAY},
        {FVIRTKEY, VK_NUMPAD0 + 7, ID_PLAY},
        {0, 's', ID_FILE_SAVE}, // a character entry keeps its case
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((*keys)[i].fVirt, expected[i].fVirt) << i;
        EXPECT_EQ((*keys)[i].key, expected[i].key) << i;
        EXPECT_EQ((*keys)[i].cmd, expected[i].cmd) << i;
    }

    const ToolBarTemplate* bar = r.FindToolBar(IDR_MAINFRAME);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->buttonWidth, 16);
    EXPECT_EQ(bar->buttonHeight, 15);
    EXPECT_EQ(bar->image, ":/tests/ui/res/toolbar.png") << "relative to the file";
    // A separator takes a place in the button list as ID_SEPARATOR but has no picture: the strip
    // is 48 pixels wide, which is 3 buttons of 16, for 4 entries.
    EXPECT_EQ(bar->buttons, (std::vector<UINT>{ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_PLAY}));
    EXPECT_EQ(QImage(QString::fromStdString(bar->image)).width(), 48);

    ASSERT_NE(r.FindIcon(IDR_MAINFRAME), nullptr);
    // FindIcon gives a path, so the image is opened here to show that the path leads to a readable
    // picture.
    EXPECT_FALSE(QImage(QString::fromStdString(*r.FindIcon(IDR_MAINFRAME))).isNull());
    ASSERT_NE(r.FindDialog(100), nullptr);
    EXPECT_EQ(r.FindToolBar(IDR_MAINFRAME + 1), nullptr);

    // LoadString has no ResourceFile argument; registering is what lets it find the strings of r.
    r.RegisterStrings();
    std::string text;
    EXPECT_TRUE(platform::LoadString(ID_FILE_OPEN, text));
    EXPECT_EQ(text, "Opens a file\nOpen");
}

// One ResourceFile takes a good file and then several failing ones, so the test also shows that a
// failed load leaves the earlier contents in place.
TEST(ResourceForm, FilesOnDiskResolveImagesBesideThemAndNameTheFileInErrors)
{
    EnsureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The copy gets a new name that is found only if the path is resolved against the .krc file's
    // folder.
    ASSERT_TRUE(QFile::copy(":/tests/ui/res/toolbar.png", dir.filePath("strip.png")));
    // The QFile closes as the lambda returns, so the text is on disk before Load reads it. The
    // full path is returned because the error messages begin with it.
    const auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return dir.filePath(name).toStdString();
    };
    const std::string good = write("a.krc", "toolbar 5 16 15 \"strip.png\"\n button 1\n button 2\n button 3\nend\n");
    // Four buttons on a strip of three images, an icon that is not there.
    const std::string narrow = write("b.krc", "toolbar 6 16 15 \"strip.png\"\n button 1\n button 2\n button 3\n"
                                              " separator\n button 4\nend\n");
    const std::string missing = write("c.krc", "\n\nicon 7 \"nothing.png\"\n");

    ResourceFile r;
    std::string error;
    ASSERT_TRUE(r.Load(good, &error)) << error;
    EXPECT_EQ(r.FindToolBar(5)->image, dir.filePath("strip.png").toStdString());
    EXPECT_FALSE(r.Load(narrow, &error));
    EXPECT_EQ(error, narrow + " line 7: toolbar 6: 48x15 image holds 3 buttons, not 4");
    EXPECT_FALSE(r.Load(missing, &error));
    EXPECT_EQ(error, missing + " line 3: icon 7: no image " + dir.filePath("nothing.png").toStdString());
    EXPECT_FALSE(r.Load(dir.filePath("none.krc").toStdString(), &error));
    // Just the file name and the colon are checked, not the wording of the reason after them.
    EXPECT_NE(error.find("none.krc: "), std::string::npos) << error;
    // The same file again: every id in it collides with the first reading.
    EXPECT_FALSE(r.Load(good, &error));
    EXPECT_EQ(error, good + " line 1: toolbar 5 given twice");
}

// Name order decides which file a clash is blamed on; other files are no
// resources.
TEST(ResourceForm, AFolderGivesItsResourceFilesInNameOrder)
{
    EnsureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const char* name, const char* text) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const std::string folder = dir.path().toStdString();
    ResourceFile r;
    std::string error;
    // A folder without resource files is an error, not an empty set.
    EXPECT_FALSE(r.LoadFolder(folder, &error));
    EXPECT_EQ(error, folder + ": no resource files");

    // This text is no valid statement, so the load below would fail if the file were read.
    write("notes.txt", "not a resource\n");
    // Written before a.krc, so that the order of writing differs from the order of names.
    write("b.krc", "stringtable\n  string 1 \"second\"\nend\n");
    write("a.krc", "stringtable\n  string 2 \"first\"\nend\n");
    ASSERT_TRUE(r.LoadFolder(folder, &error)) << error;
    EXPECT_EQ(*r.FindString(1), "second");
    EXPECT_EQ(*r.FindString(2), "first");

    write("c.krc", "stringtable\n  string 1 \"again\"\nend\n");
    // A fresh set is needed: r already holds strings 1 and 2, so the clash would come at a.krc
    // instead of c.krc.
    ResourceFile clash;
    EXPECT_FALSE(clash.LoadFolder(folder, &error));
    // rfind from position 0 finds the path only at the very start, so this checks that the message
    // begins with c.krc's path.
    EXPECT_EQ(error.rfind(dir.filePath("c.krc").toStdString(), 0), 0u) << error;
    EXPECT_EQ(*clash.FindString(2), "first") << "the files before it stay read";
}

// Parse gets text and no file, so these messages start with the line number and no path.
TEST(ResourceForm, ParseErrorsNameTheLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        // String tables.
        {"stringtable\n string 5 \"a\"\n string 5 \"b\"\nend\n", "line 3: string 5 given twice"},
        {"stringtable\n string X \"a\"\nend\n", "line 2: unknown id X"},
        {"stringtable\n string 5 a\nend\n", "line 2: a string table holds lines: string ID \"text\""},
        {"stringtable 3\nend\n", "line 1: stringtable takes nothing after it"},
        {"stringtable\n string 5 \"a\"\n", "line 2: stringtable has no end"},
        // Accelerators.
        {"accelerators 9\n key VK_F25 1 VIRTKEY\nend\n", "line 2: unknown key VK_F25"},
        {"accelerators 9\n key VK_F0 1 VIRTKEY\nend\n", "line 2: unknown key VK_F0"},
        {"accelerators 9\n key VK_F05 1 VIRTKEY\nend\n", "line 2: unknown key VK_F05"},
        {"accelerators 9\n key \"AB\" 1 VIRTKEY\nend\n", "line 2: unknown key \"AB\""},
        {"accelerators 9\n key \"A\" 1 VIRTKEY|CTRL\nend\n", "line 2: unknown flag in VIRTKEY|CTRL"},
        {"accelerators 9\n key \"A\" 1 VIRTKEY|\nend\n", "line 2: unknown flag in VIRTKEY|"},
        {"accelerators 9\n key \"A\" 1 VIRTKEY\n key \"a\" 2 VIRTKEY\nend\n", "line 3: key \"a\" given twice"},
        {"accelerators 9\n key \"A\" ID_NOPE VIRTKEY\nend\n", "line 2: unknown id ID_NOPE"},
        {"accelerators 9\n button 1\nend\n", "line 2: an accelerator table holds lines: key KEY ID FLAGS"},
        {"accelerators\nend\n", "line 1: accelerators needs a known id"},
        {"accelerators 9\nend\naccelerators 9\nend\n", "line 3: accelerators 9 given twice"},
        // Tool bars.
        {"toolbar 3 16 0 \"a.png\"\nend\n", "line 1: toolbar needs an id, the button width and height and an image"},
        {"toolbar 3 16 15 a.png\nend\n", "line 1: toolbar needs an id, the button width and height and an image"},
        {"toolbar 3 16 15 \"a.png\"\n button ID_X\nend\n", "line 2: unknown id ID_X"},
        {"toolbar 3 16 15 \"a.png\"\n key \"A\" 1\nend\n", "line 2: a toolbar holds lines: button ID, separator"},
        {"toolbar 3 16 15 \"a.png\"\n button 1\n", "line 2: toolbar has no end"},
        // Icons, ids and blocks.
        {"icon 3\n", "line 1: icon needs an id and an image"},
        {"icon 3 \"a.png\"\nicon 3 \"b.png\"\n", "line 2: icon 3 given twice"},
        {"id A 1\nid A 2\n", "line 2: id A given twice with different numbers"},
        {"string 5 \"a\"\n", "line 1: unknown statement 'string'"},
        {"menu 4\n item \"a\" 1\n", "line 2: menu has no end"},
    };
    for (const auto& c : cases) {
        // A new set for each case, since the cases reuse ids such as 5 and 9 and would otherwise
        // clash with one another.
        ResourceFile r;
        std::string error;
        EXPECT_FALSE(r.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // A name given again with its own number is no collision: files may share names.
    ResourceFile r;
    // B shares the number 1 with A, which is allowed: a name must keep to one number, but a number
    // may have several names.
    EXPECT_TRUE(r.Parse("id A 1\nid A 1\nid B 1\n"));
}
