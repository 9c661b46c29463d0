// The analyser's resources as the program reads them: the files compiled in
// under ":/Tonvista/res/" parse, the templates hold together, and the menu,
// tool bar and string table agree with the command table.
#include "res/AnalyserResources.h"
#include "Settings/CommandInfo.h"
#include "platform/core/Resource.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Window.h"
#include "ui/Dialog/FileDialogEx.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using platform::ui::DialogTemplate;
using platform::ui::MenuItemTemplate;
using platform::ui::ResourceFile;

namespace {

// Loads the compiled-in resources once and checks that their parts agree with each other and with
// the command table. Dialog tests look at geometry, ids and list items; menu and tool bar tests
// walk the command rows and look up the matching ids; the rest check strings, images and format
// texts. The loaded resources and the table are shared by the whole suite, so a test must leave
// them as it found them. The folder picker test also sets program-wide hooks and clears them
// before it ends.
constexpr UINT kMainDialog = 110, kMainMenu = 102, kIcon = 101, kToolBar = 124, kSettingsBar = 143;
constexpr UINT kExitCommand = 57665, kFirstRecentFile = 57616, kLastRecentFile = 57625;
constexpr UINT kHelpOffset = 1000;

class AnalyserResources : public ::testing::Test {
protected:
    // Runs once before the first test. The result of the load is stored instead of asserted here,
    // so that SetUp can report it for each test.
    static void SetUpTestSuite()
    {
        platform::ui::EnsureApplication();
        resources = new ResourceFile;
        loaded = Resources::LoadAnalyserResources(*resources, &error);
        commands = new CCommandInfoTable;
        commands->Build(true); // with the display-range command
    }
    static void TearDownTestSuite()
    {
        delete commands;
        delete resources;
    }
    // A fatal failure here skips the test body, so no test works on resources that failed to load,
    // and the loader's message is shown.
    void SetUp() override { ASSERT_TRUE(loaded) << error; }

    // The result can be null, so tests check it before reading through the pointer.
    static const std::string* String(UINT id) { return resources->FindString(id); }

    static ResourceFile* resources;
    static CCommandInfoTable* commands;
    static bool loaded;
    static std::string error;
};

ResourceFile* AnalyserResources::resources = nullptr;
CCommandInfoTable* AnalyserResources::commands = nullptr;
bool AnalyserResources::loaded = false;
std::string AnalyserResources::error;

// Walks the menu depth first. A popup adds its children's commands but not an id of its own, and
// separators add nothing. Repeated ids are kept, which lets a caller find duplicates by comparing
// sizes with a set.
void CollectCommands(const std::vector<MenuItemTemplate>& items, std::vector<UINT>& out)
{
    for (const MenuItemTemplate& item : items) {
        if (item.flags & MF_POPUP)
            CollectCommands(item.children, out);
        else if (!(item.flags & MF_SEPARATOR))
            out.push_back(item.id);
    }
}

// Both ends count, which makes ten ids, 57616 to 57625.
bool IsRecentFile(UINT id) { return id >= kFirstRecentFile && id <= kLastRecentFile; }

std::string Utf8(const std::wstring& s) { return QString::fromStdWString(s).toStdString(); }

// A drop-down list's template height includes its list; on the dialog it
// takes one line.
int ShownHeight(const platform::ui::ControlTemplate& c)
{
    // A combo box 100 units high counts as 14, while one of 12 stays 12; other controls keep their
    // full height.
    constexpr int kComboLine = 14;
    return c.className == "ComboBox" ? std::min(c.cy, kComboLine) : c.cy;
}

} // namespace

TEST_F(AnalyserResources, EveryControlLiesInsideItsDialogWithItsOwnId)
{
    // The loop below would pass without testing anything if no dialogs were loaded, so the two
    // main ones are required first.
    ASSERT_NE(resources->FindDialog(kMainDialog), nullptr);
    ASSERT_NE(resources->FindDialog(kSettingsBar), nullptr);
    for (const auto& [id, dialog] : resources->Dialogs()) {
        std::set<UINT> ids;
        for (const auto& c : dialog.controls) {
            SCOPED_TRACE(dialog.name + " control " + std::to_string(c.id));
            EXPECT_GE(c.x, 0);
            EXPECT_GE(c.y, 0);
            // A control may touch the right or bottom edge but not cross it: x 90 with width 10
            // fits a dialog 100 wide.
            EXPECT_LE(c.x + c.cx, dialog.cx);
            EXPECT_LE(c.y + ShownHeight(c), dialog.cy);
            // Controls with id 0xFFFF may share it; for the others, insert reports false on a
            // repeat.
            if (c.id != 0xFFFF) {
                EXPECT_TRUE(ids.insert(c.id).second) << "id given twice";
            }
        }
    }
}

// An up-down control takes the control made just before it as its buddy;
// the window finds each edit's spin at the next id.
TEST_F(AnalyserResources, EveryUpDownFollowsTheEditItSteps)
{
    for (UINT id : {kMainDialog, kSettingsBar}) {
        const DialogTemplate* dialog = resources->FindDialog(id);
        ASSERT_NE(dialog, nullptr) << id;
        for (std::size_t i = 0; i < dialog->controls.size(); ++i) {
            const auto& c = dialog->controls[i];
            if (c.className != "msctls_updown32")
                continue;
            SCOPED_TRACE(dialog->name + " up-down " + std::to_string(c.id));
            EXPECT_TRUE(c.style & UDS_AUTOBUDDY);
            // The index is unsigned, so i - 1 would wrap round for an up-down at the head of the
            // list. Stopping here prevents that read.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(dialog->controls[i - 1].className, "Edit");
            // An edit with id 1068, for example, needs its up-down at 1069.
            EXPECT_EQ(dialog->controls[i - 1].id + 1, c.id);
        }
    }
}

TEST_F(AnalyserResources, MainWindowHoldsThePanesControls)
{
    const DialogTemplate* d = resources->FindDialog(kMainDialog);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->caption, L"Korvex");
    std::set<UINT> ids;
    for (const auto& c : d->controls)
        ids.insert(c.id);
    // This range and the two checks after it name the ids that must exist. Further controls in the
    // template do not fail the test.
    for (UINT id = 1001; id <= 1021; ++id)
        EXPECT_TRUE(ids.count(id)) << id;
    for (UINT id : {1044u})
        EXPECT_TRUE(ids.count(id)) << id;
    for (UINT id = 1369; id <= 1378; ++id)
        EXPECT_TRUE(ids.count(id)) << id;
    // The pane frames carry sizes only; the tab control lies under everything.
    for (const auto& c : d->controls) {
        if (c.id == 1003 || c.id == 1012 || c.id == 1020) {
            EXPECT_FALSE(c.style & WS_VISIBLE) << c.id;
        }
    }
    EXPECT_EQ(d->controls.front().id, 1021u);
}

TEST_F(AnalyserResources, SettingsBarListsHoldTheirItemsInSettingOrder)
{
    const DialogTemplate* d = resources->FindDialog(kSettingsBar);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->style & WS_CHILD);
    struct Case {
        UINT id;
        std::vector<std::string> items;
    };
    // Order matters as well as content, since the lists are compared element by element. Index 4
    // of list 1396, for example, has to be 4096.
    const Case cases[] = {
        {1396, {"256", "512", "1024", "2048", "4096", "8192", "16384", "32768", "65536"}},
        {1074, {"方形窓", "ハニング窓", "ハミング窓", "ブラックマン窓", "フラットトップ窓"}},
        {1075, {"L のみ", "R のみ", "平均 (L+R)/2", "差 (L-R)/2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const platform::ui::ControlTemplate* found = nullptr;
        for (const auto& ctl : d->controls)
            if (ctl.id == c.id)
                found = &ctl;
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->className, "ComboBox");
        std::vector<std::string> items;
        // The template keeps a list's items as lines of one text. Reading by line drops the
        // newlines, and a newline at the very end adds no empty item.
        std::istringstream in(Utf8(found->text));
        for (std::string line; std::getline(in, line);)
            items.push_back(line);
        EXPECT_EQ(items, c.items);
    }
}

TEST_F(AnalyserResources, MenuHoldsEveryCommandOfTheTable)
{
    const auto* menu = resources->FindMenu(kMainMenu);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> inMenu;
    CollectCommands(menu->items, inMenu);
    const std::set<UINT> menuIds(inMenu.begin(), inMenu.end());
    // The set drops repeats, so the sizes differ as soon as one command occurs twice.
    EXPECT_EQ(menuIds.size(), inMenu.size()) << "a command given twice";
    for (const CCommandInfo& row : *commands) {
        // The exit command of the table is the dialog's cancel; the menu's is the application's exit.
        const UINT id = row.Id == IDCANCEL ? kExitCommand : row.Id;
        EXPECT_TRUE(menuIds.count(id)) << row.Key;
    }
    for (UINT id = kFirstRecentFile; id <= kLastRecentFile; ++id)
        EXPECT_TRUE(menuIds.count(id)) << id;
    // The lookups above show that nothing is absent from the menu; this total catches the reverse,
    // a menu command without a row in the table. The 10 stands for the recent-file ids.
    EXPECT_EQ(menuIds.size(), commands->size() + 10);
}

// Submenus are found by the start of their texts, at an expected position first.
TEST_F(AnalyserResources, SubmenusStartWithTheirNamingEntries)
{
    const auto* menu = resources->FindMenu(kMainMenu);
    ASSERT_NE(menu, nullptr);
    // Each pair is a string id and the position in the menu bar where a caption starting with that
    // string is expected.
    const std::pair<UINT, std::size_t> bar[] = {{146, 0}, {147, 1}, {148, 2}, {149, 3}, {150, 4}, {197, 5}};
    ASSERT_EQ(menu->items.size(), 6u);
    for (const auto& [stringId, position] : bar) {
        const std::string* name = String(stringId);
        ASSERT_NE(name, nullptr) << stringId;
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test; the caption may go on after the name.
        EXPECT_EQ(Utf8(menu->items[position].text).rfind(*name, 0), 0u) << stringId;
    }
    const auto& file = menu->items[0].children;
    // Entry 11 is read below, so at least twelve entries are needed.
    ASSERT_GT(file.size(), 11u);
    ASSERT_NE(String(208), nullptr);
    EXPECT_TRUE(file[11].flags & MF_POPUP);
    EXPECT_EQ(Utf8(file[11].text).rfind(*String(208), 0), 0u);
    EXPECT_EQ(file[11].children.size(), 10u);
}

// Every command has its tool tip at its id and its help text at id + 1000;
// the tips are the command names the option pages list.
TEST_F(AnalyserResources, EveryCommandHasItsTipAndHelpText)
{
    const auto* menu = resources->FindMenu(kMainMenu);
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> inMenu;
    CollectCommands(menu->items, inMenu);
    for (UINT id : inMenu) {
        if (IsRecentFile(id))
            continue; // their help text is the entry's path
        SCOPED_TRACE(id);
        // The exit command 57665, for example, has its help text at 58665.
        const std::string* help = String(id + kHelpOffset);
        ASSERT_NE(help, nullptr);
        EXPECT_FALSE(help->empty());
        // The exit command has no tip looked up under its menu id; string 198 is checked for its
        // name after the loop.
        if (id == kExitCommand)
            continue;
        const std::string* tip = String(id);
        ASSERT_NE(tip, nullptr);
        std::string name;
        // LoadOwnString is not handed the loaded resources, so this compares the entry in them
        // with the text the program gets for the same id.
        ASSERT_TRUE(platform::LoadOwnString(id, name));
        EXPECT_EQ(*tip, name);
    }
    std::string exitName;
    ASSERT_TRUE(platform::LoadOwnString(198, exitName));
    ASSERT_NE(String(198), nullptr);
    EXPECT_EQ(*String(198), exitName);
}

TEST_F(AnalyserResources, ToolBarHasOneButtonForEachBarCommandGroupedBySeparators)
{
    const auto* bar = resources->FindToolBar(kToolBar);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->buttonWidth, 16);
    EXPECT_EQ(bar->buttonHeight, 15);
    // 29 command buttons and 5 separators make 34. The image strip is checked for the same 29.
    ASSERT_EQ(bar->buttons.size(), 34u);
    std::size_t separators = 0;
    for (UINT id : bar->buttons)
        separators += id == platform::ui::ID_SEPARATOR;
    EXPECT_EQ(separators, 5u);

    // Buttons in table order, a separator exactly where the menu group changes.
    std::vector<UINT> expected;
    // No group has been seen yet, which keeps a separator from being put before the first button.
    // Rows in groups 0, 0, 1 give button, button, separator, button.
    int group = -1;
    for (const CCommandInfo& row : *commands) {
        // Skipped rows leave the group unchanged, so a group with no tool bar command cannot cause
        // two separators in a row.
        if (!row.ToolBarEnabled)
            continue;
        if (group >= 0 && row.Group != group)
            expected.push_back(platform::ui::ID_SEPARATOR);
        group = row.Group;
        expected.push_back(row.Id);
    }
    EXPECT_EQ(bar->buttons, expected);
    for (UINT id : bar->buttons) {
        if (id != platform::ui::ID_SEPARATOR) {
            EXPECT_NE(String(id), nullptr) << id;
            EXPECT_NE(String(id + kHelpOffset), nullptr) << id;
        }
    }
}

// One drawn image per button: none blank, no two alike.
TEST_F(AnalyserResources, ToolBarStripHoldsADistinctImageForEachButton)
{
    const auto* bar = resources->FindToolBar(kToolBar);
    ASSERT_NE(bar, nullptr);
    const QImage strip(QString::fromStdString(bar->image));
    ASSERT_FALSE(strip.isNull()) << bar->image;
    // Separators have no image, so the strip is 29 cells of 16 pixels, 464 in all.
    EXPECT_EQ(strip.width(), 29 * 16);
    EXPECT_EQ(strip.height(), 15);
    EXPECT_TRUE(strip.hasAlphaChannel());
    std::set<QByteArray> seen;
    for (int i = 0; i < strip.width() / 16; ++i) {
        // One fixed format of four bytes a pixel makes the cells comparable byte by byte, 960
        // bytes each.
        const QImage cell = strip.copy(i * 16, 0, 16, 15).convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 16; ++x)
                opaque += qAlpha(cell.pixel(x, y)) != 0;
        // Counts pixels that are not fully transparent; more than 16 of the 240 must be drawn.
        EXPECT_GT(opaque, 16) << "image " << i;
        // The byte array copies the pixels, which is necessary because the cell is gone after this
        // round while the set lives on.
        EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(cell.constBits()), cell.sizeInBytes())).second)
            << "image " << i << " repeats another";
    }
}

TEST_F(AnalyserResources, IconComesInItsSizes)
{
    const std::string* icon = resources->FindIcon(kIcon);
    ASSERT_NE(icon, nullptr);
    const QImage big(QString::fromStdString(*icon));
    EXPECT_EQ(big.size(), QSize(256, 256));
    // Keeps everything up to and including the last slash, so the smaller sizes are looked for
    // beside the big icon.
    const std::string folder = icon->substr(0, icon->rfind('/') + 1);
    for (int size : {48, 32, 16}) {
        const QImage small(QString::fromStdString(folder + "korvex-" + std::to_string(size) + ".png"));
        // An image that cannot be loaded has size 0 by 0, so an absent file fails here too.
        EXPECT_EQ(small.size(), QSize(size, size)) << size;
    }
}

// Texts the window formats must keep the conversions its code passes.
TEST_F(AnalyserResources, FormatEntriesHaveTheConversionsTheirCallersPass)
{
    // Each letter stands for one conversion, in the order the values are passed: "df" becomes
    // "%d%f". An empty string marks a text that takes no values.
    const std::pair<UINT, const char*> cases[] = {
        {38, "s"}, {117, "f"}, {118, "g"},  {119, "f"}, {120, "g"},  {121, "gg"}, {122, "g"},    {123, "gg"},
        {124, ""}, {131, "s"}, {132, "s"},  {133, ""},  {140, "gg"}, {144, "gg"}, {145, "dddd"}, {159, "f"},
        {160, ""}, {161, ""},  {200, "df"}, {201, "d"}, {210, "fs"}, {13, ""},    {14, ""},      {15, ""},
        {16, ""},  {18, ""},   {19, ""},    {27, ""},   {28, ""},    {29, ""},    {30, ""},      {39, ""},
        {134, ""}, {135, ""},  {136, ""},   {137, ""},  {138, ""},   {139, ""},   {141, ""},     {142, ""},
        {143, ""}, {151, ""},  {152, ""},   {153, ""},  {154, ""},   {155, ""},   {156, ""},     {157, ""},
        {158, ""}, {162, ""},  {163, ""},   {202, ""},  {203, ""},   {211, ""},   {212, ""},
    };
    for (const auto& [id, conversions] : cases) {
        const std::string* text = String(id);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_FALSE(text->empty()) << id;
        std::string expected;
        for (const char* c = conversions; *c; ++c)
            expected += std::string("%") + *c;
        EXPECT_TRUE(platform::ui::FormatMatches(*text, expected)) << id << ": " << *text;
    }
}

// The folder picker's title comes from the table, as every caller of the
// picker sees it.
TEST_F(AnalyserResources, FolderPickerIsTitledFromTheTable)
{
    platform::ui::SetResources(resources);
    // This start value tells a chooser that was never called from one that was given an empty
    // title.
    std::wstring title = L"(not asked)";
    platform::ui::SetFileDialogChooser([&](const platform::ui::FileDialogRequest& r) {
        title = r.title;
        // An empty optional means that nothing was chosen, so SelectFolder is expected to return
        // false.
        return std::optional<std::vector<std::string>>{};
    });
    std::string folder = "/";
    EXPECT_FALSE(Dialog::SelectFolder(folder, nullptr));
    // The chooser refers to the local title and the resources are deleted after the suite, so both
    // hooks must be cleared. The check above is non-fatal, so a failure there still reaches these
    // lines.
    platform::ui::SetFileDialogChooser(nullptr);
    platform::ui::SetResources(nullptr);
    EXPECT_EQ(title, L"フォルダ選択");
}

TEST_F(AnalyserResources, SettingsBarControlsHaveTips)
{
    for (UINT id : {1396u, 1068u, 1039u, 1074u, 1075u}) {
        const std::string* tip = String(id);
        ASSERT_NE(tip, nullptr) << id;
        // The line break has to be a carriage return and a line feed; a lone line feed fails.
        EXPECT_NE(tip->find("\r\n"), std::string::npos) << id << " keeps its line breaks";
    }
}

// The status bar's panes name their indicator entries; all three are there.
TEST_F(AnalyserResources, StatusBarPanesNameTheirIndicatorTexts)
{
    // The lookup takes two steps: the name gives a string id, and that string holds the ids of the
    // pane texts as numbers separated by white space.
    const auto panesId = resources->FindId("IDS_STATUS_PANES");
    ASSERT_TRUE(panesId.has_value());
    const std::string* panes = String(*panesId);
    ASSERT_NE(panes, nullptr);
    std::istringstream in(*panes);
    std::vector<UINT> ids;
    for (UINT id; in >> id;)
        ids.push_back(id);
    // Reading stops at the first thing that is not a number. Only a list read to its end sets eof,
    // so stray text such as the x in "1 2 x" is caught.
    EXPECT_TRUE(in.eof());
    ASSERT_EQ(ids.size(), 3u);
    for (UINT id : ids) {
        ASSERT_NE(String(id), nullptr) << id;
        EXPECT_EQ(*String(id), " ");
    }
}
