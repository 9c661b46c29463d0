/*
 * Simulates dragging files out of a window, with mouse, keys and drop target all driven inside one
 * process, and checks a few related helpers. In the drag tests a press runs a callback that enters
 * a drag call which waits for input, and steps queued on the event loop beforehand supply the
 * moves, releases or keys that end the wait. An installed drag performer then plays the receiving
 * side and reports an effect back. Button state and cursor position are shared by the whole
 * process, so leftovers from one case would change the next.
 */
#include "TestSupport.h"

#include "common/GenericUtility/AppUtility.h"
#include "common/ui/GenericUtility/DragDropFile.h"
#include "common/ui/GenericUtility/GlobalText.h"
#include "common/ui/GenericUtility/RecentFiles.h"
#include "common/ui/GenericUtility/WaitCursor.h"
#include "platform/ui/DropFiles.h"
#include "platform/ui/Monitor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <deque>
#include <functional>

using testing_support::EnsureApp;

namespace {

// A window whose button press runs what the test puts there, as the tab
// strip starts a drag from its press handler.
class PressWindow : public CWnd {
public:
    // Good for one press only: Run empties it before the call, so it has to be set again ahead of
    // the next press.
    std::function<void()> onPress;
    // Null until the widget has a native window, so use it after the window has been created and
    // shown.
    QWindow* Native() const { return GetWidget()->windowHandle(); }

protected:
    void OnLButtonDown(UINT, POINT) override { Run(); }
    void OnRButtonDown(UINT, POINT) override { Run(); }

private:
    void Run()
    {
        // The member is emptied before f runs. A second press that arrives while f is still
        // waiting inside its drag call finds nothing to run and cannot start a nested drag.
        if (auto f = std::exchange(onPress, nullptr))
            f();
    }
};

class FileTarget : public CWnd {
public:
    std::vector<std::string> dropped;

protected:
    void OnDropFiles(HDROP drop) override
    {
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        for (UINT i = 0; i < DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0); ++i)
            dropped.push_back(DragQueryFileString(drop, i));
        // Ends the use of the handle, so the names have to be copied out before it.
        DragFinish(drop);
    }
};

// Runs the steps one after another from the event loop, each once the one
// before has been delivered.
void Script(std::deque<std::function<void()>> steps)
{
    if (steps.empty())
        return;
    // The zero timer fires only when an event loop next runs. Script therefore returns before the
    // first step, and can be called just ahead of a call that blocks and pumps events. The lambda
    // owns the queue, but what the steps capture by reference must still be alive when they run.
    QTimer::singleShot(0, [steps]() mutable {
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
        // The next step is queued only after this one has returned, so a step that runs an event
        // loop of its own holds back those behind it.
        Script(std::move(steps));
    });
}

// Holds a source window at 100 to 300 both ways, a target window from x 500 to 600, and a path
// whose file does not exist until WriteFile makes it. The point 790,590 lies outside both windows,
// which is how the tests place the pointer over something else.
class DragFixture : public ::testing::Test {
public:
    void SetUp() override
    {
        EnsureApp();
        source.Create(nullptr, RECT{100, 100, 300, 300});
        source.ShowWindow(true);
        target.Create(nullptr, RECT{500, 100, 600, 200});
        target.ShowWindow(true);
        DragAcceptFiles(&target, true);
        platform::ui::PumpEvents();
        // A failed ASSERT in SetUp skips the test body, so no test sends mouse events to a window
        // that is not yet on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(source.Native()));
        ASSERT_TRUE(dir.isValid());
        // The space in the name makes the path and its URL differ, as the URL has %20 there, so
        // mixing up the two forms shows.
        path = dir.filePath("take 1.wav").toStdString();
    }
    void TearDown() override { QCursor::setPos(790, 590); }

    // Where a client point of the source window is on the screen.
    POINT Screen(int x, int y) const
    {
        POINT p{x, y};
        source.ClientToScreen(&p);
        return p;
    }
    void Move(int x, int y) { QTest::mouseMove(source.Native(), QPoint(x, y)); }
    // As the caller makes the file at the drop; false when it cannot.
    bool WriteFile()
    {
        // Counts attempts, not successes: an unwritable case still ends with 1.
        ++writes;
        if (unwritable)
            return false;
        QFile f(QString::fromStdString(path));
        // A short write counts as failure too. The file closes when f goes out of scope.
        return f.open(QIODevice::WriteOnly) && f.write("RIFF") == 4;
    }

    PressWindow source;
    FileTarget target;
    QTemporaryDir dir;
    std::string path;
    int writes = 0;
    bool unwritable = false;
};

} // namespace

TEST_F(DragFixture, BeginDragWaitsForThePointerToLeaveTheRectangle)
{
    struct Case {
        const char* what;
        Qt::MouseButton button;
        std::function<void(DragFixture&)> steps;
        bool started;
    } cases[] = {
        {"leaves the rectangle", Qt::LeftButton,
         [](DragFixture& f) {
             Script({[&f] { f.Move(55, 55); }, [&f] { f.Move(75, 50); }});
         },
         true},
        {"still inside, then released", Qt::LeftButton,
         [](DragFixture& f) {
             // 69,31 is one pixel within the right and top edges of the start rectangle, so it
             // must not start the drag.
             Script({[&f] { f.Move(60, 60); }, [&f] { f.Move(69, 31); },
                     [&f] { QTest::mouseRelease(f.source.Native(), Qt::LeftButton, {}, QPoint(60, 60)); }});
         },
         false},
        {"the other button", Qt::LeftButton,
         [](DragFixture& f) {
             // The left button is still down at this point; pressing the right one as well ends
             // the wait without a drag.
             Script({[&f] { QTest::mousePress(f.source.Native(), Qt::RightButton, {}, QPoint(50, 50)); }});
         },
         false},
        {"escape", Qt::LeftButton,
         [](DragFixture& f) { Script({[&f] { QTest::keyClick(f.source.Native(), Qt::Key_Escape); }}); }, false},
        {"right button drags too", Qt::RightButton, [](DragFixture& f) { Script({[&f] { f.Move(50, 20); }}); }, true},
    };
    for (const auto& c : cases) {
        COleDropSource drop;
        const POINT at = Screen(50, 50);
        // Reaches 20 pixels each way from the press at 50,50, so 30 to 70 in client coordinates.
        // The move to 55,55 stays inside, while 75,50 and 50,20 leave it.
        drop.m_rectStartDrag = RECT{at.x - 20, at.y - 20, at.x + 20, at.y + 20};
        // Starts as the opposite of the expected value, so a callback that did not run fails the
        // case.
        bool started = !c.started;
        source.onPress = [&] {
            // The steps are queued first because OnBeginDrag returns only once one of them has
            // ended its wait.
            c.steps(*this);
            started = drop.OnBeginDrag(&source);
        };
        // The checks below count on the handler, and the wait inside it, being finished when this
        // returns.
        QTest::mousePress(source.Native(), c.button, {}, QPoint(50, 50));
        EXPECT_EQ(started, c.started) << c.what;
        EXPECT_EQ(drop.m_bDragStarted, c.started) << c.what;
        EXPECT_EQ(drop.m_dwButtonDrop, c.button == Qt::LeftButton ? MK_LBUTTON : MK_RBUTTON) << c.what;
        // The mouse capture has to be given up however the wait ended.
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << c.what;
        // Whatever is still held goes up before the next case.
        for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton})
            if (QGuiApplication::mouseButtons() & b)
                QTest::mouseRelease(source.Native(), b, {}, QPoint(50, 50));
        QTest::qWait(0);
    }
}

// Escape or the cancel button wins even with the drop button held; otherwise the drag goes on
// while the drop button is down and drops once it is up. Modifier keys do not count: shift with
// the button held goes on, and control alone is still a drop.
TEST(DropSource, DecisionsByKeyState)
{
    COleDropSource s;
    s.m_dwButtonDrop = MK_LBUTTON;
    s.m_dwButtonCancel = MK_RBUTTON;
    struct Case {
        bool escape;
        DWORD keys;
        HRESULT result;
    } cases[] = {
        {false, MK_LBUTTON, S_OK},
        {false, MK_LBUTTON | MK_SHIFT, S_OK},
        {false, 0, DRAGDROP_S_DROP},
        {false, MK_CONTROL, DRAGDROP_S_DROP},
        {false, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
        {true, MK_LBUTTON, DRAGDROP_S_CANCEL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.QueryContinueDrag(c.escape, c.keys), c.result) << c.escape << " " << c.keys;
}

TEST_F(DragFixture, TheFileIsWrittenOnceWhenATargetFirstAsks)
{
    COleDataSource data;
    data.CacheFiles({path});
    GenericUtility::COleDropSourceEx drop([this] { return WriteFile(); });
    // The data is produced on reading: the button state and pointer position at that moment decide
    // between a look, a drop and a refusal. The object is declared last and so is destroyed before
    // the data and drop source it was made from.
    std::unique_ptr<QMimeData> mime = data.CreateMimeData(&drop);
    ASSERT_TRUE(mime->hasUrls());

    // While the button is down, a target only looks: the names, nothing written.
    QTest::mousePress(source.Native(), Qt::LeftButton, {}, QPoint(10, 10));
    QCursor::setPos(790, 590); // over no window of ours
    EXPECT_EQ(platform::ui::DroppedFileNames(*mime), std::vector<std::string>{path});
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(data.WasRendered());
    // From here on, with no button down, a read counts as the drop.
    QTest::mouseRelease(source.Native(), Qt::LeftButton, {}, QPoint(10, 10));

    // At the drop the file is written, and only the first time it is asked for.
    QCursor::setPos(790, 590);
    EXPECT_EQ(platform::ui::DroppedFileNames(*mime), std::vector<std::string>{path});
    // The list is percent-encoded and its lines end in a line break, hence the trim and the
    // encoded URL.
    EXPECT_EQ(mime->data("text/uri-list").trimmed(), QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded());
    EXPECT_EQ(platform::ui::DroppedFileNames(*mime).size(), 1u);
    // Three reads since the release, by two routes, have led to a single write.
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path)));
    EXPECT_TRUE(data.WasRendered());
}

TEST_F(DragFixture, ADropOverOurOwnWindowIsRefusedForGood)
{
    COleDataSource data;
    data.CacheFiles({path});
    GenericUtility::COleDropSourceEx drop([this] { return WriteFile(); });
    std::unique_ptr<QMimeData> mime = data.CreateMimeData(&drop);
    const POINT over = Screen(20, 20);
    // No button is held in this test, so the first read already counts as the drop, and the
    // pointer lies in the source window.
    QCursor::setPos(over.x, over.y);
    EXPECT_TRUE(platform::ui::DroppedFileNames(*mime).empty());
    // Moving away shows that the refusal is remembered, not worked out afresh from the pointer.
    QCursor::setPos(790, 590);
    EXPECT_TRUE(platform::ui::DroppedFileNames(*mime).empty()); // the drop was cancelled
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(data.WasRendered());
}

namespace {

// Plays the person and the target of a drag that has started.
struct Performer {
    DragFixture& f;
    // What the receiving side saw. It stays an empty string when the drag does not start, which
    // the escape case checks.
    std::string outcome;
    // Carries the drag onto a window of this process and drops it there, as
    // Qt delivers an in-process drop: enter, buttons up, drop.
    DROPEFFECT OntoTarget(QMimeData& data, DROPEFFECT)
    {
        QWidget* w = f.target.GetWidget();
        const QPoint at(30, 30);
        QCursor::setPos(w->mapToGlobal(at));
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &enter);
        // Must come between the two events: with the button still down, reading the names during
        // the drop would count as only looking.
        QTest::mouseRelease(f.source.Native(), Qt::LeftButton, {}, QPoint(50, 50));
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &drop);
        outcome = drop.isAccepted() ? "taken" : "refused";
        // The accept flag the target leaves on the event decides the effect reported to the drag's
        // caller.
        return drop.isAccepted() ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    // Drops onto another program, which asks for the data (twice, as some do).
    DROPEFFECT Elsewhere(QMimeData& data, DROPEFFECT)
    {
        QCursor::setPos(790, 590);
        QTest::mouseRelease(f.source.Native(), Qt::LeftButton, {}, QPoint(50, 50));
        const auto first = platform::ui::DroppedFileNames(data);
        const auto second = platform::ui::DroppedFileNames(data);
        outcome = first.empty() ? "empty" : first.front();
        // A copy is reported only if both reads gave the same non-empty list, so a file that
        // cannot be made ends as no effect.
        return !first.empty() && first == second ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    // Drops onto another program that takes the drop and asks for the data
    // only once the drag has ended here, as one does on X.
    DROPEFFECT AsksAfterTheDrag(QMimeData&, DROPEFFECT)
    {
        QCursor::setPos(790, 590);
        QTest::mouseRelease(f.source.Native(), Qt::LeftButton, {}, QPoint(50, 50));
        outcome = "asks later";
        // Reports a copy without having read anything, so the write these cases expect has to come
        // from the dragging side.
        return DROPEFFECT_COPY;
    }
};

// Takes the performer away at the end of the scope, as it refers to locals of the case. It resets
// to none rather than to an earlier one, so these scopes must not be nested.
struct PerformerScope {
    explicit PerformerScope(platform::ui::DragPerformer p) { platform::ui::SetDragPerformer(std::move(p)); }
    ~PerformerScope() { platform::ui::SetDragPerformer(nullptr); }
};

} // namespace

TEST_F(DragFixture, DragDropFile)
{
    enum class Onto { Elsewhere, OwnWindow, AskingLater };
    struct Case {
        const char* what;
        bool escapeFirst;
        Onto onto;
        bool unwritable;
        bool result;
        int writes;
        // Null stands for the file's path, which is known only at run time.
        const char* outcome;
    } cases[] = {
        {"onto another program: written once", false, Onto::Elsewhere, false, true, 1, nullptr},
        {"onto another program that asks after the drag: written at the drop", false, Onto::AskingLater, false, true, 1,
         "asks later"},
        {"onto our own window: refused, nothing written", false, Onto::OwnWindow, false, false, 0, "refused"},
        {"escape before the drag starts", true, Onto::Elsewhere, false, false, 0, ""},
        {"onto another program, the file cannot be made: refused, no name handed over", false, Onto::Elsewhere, true,
         false, 1, "empty"},
        {"the same onto one that asks after the drag", false, Onto::AskingLater, true, false, 1, "asks later"},
    };
    for (const auto& c : cases) {
        writes = 0;
        unwritable = c.unwritable;
        // Without this, a file written by an earlier case would satisfy the existence check below.
        QFile::remove(QString::fromStdString(path));
        Performer performer{*this, ""};
        PerformerScope scope([&](QMimeData& data, DROPEFFECT allowed) {
            switch (c.onto) {
            case Onto::OwnWindow:
                return performer.OntoTarget(data, allowed);
            case Onto::AskingLater:
                return performer.AsksAfterTheDrag(data, allowed);
            default:
                return performer.Elsewhere(data, allowed);
            }
        });
        const POINT press = Screen(50, 50);
        QCursor::setPos(press.x, press.y);
        bool result = !c.result;
        source.onPress = [&] {
            if (c.escapeFirst)
                Script({[this] { QTest::keyClick(source.Native(), Qt::Key_Escape); }});
            else
                Script({[this] { Move(60, 90); }}); // out of the start rectangle: the drag starts
            result = GenericUtility::DragDropFile(path, [this] { return WriteFile(); });
        };
        QTest::mousePress(source.Native(), Qt::LeftButton, {}, QPoint(50, 50));
        // The performer releases the button itself, but with escape pressed first it is not called
        // and the button is still down here.
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            QTest::mouseRelease(source.Native(), Qt::LeftButton, {}, QPoint(50, 50));
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(writes, c.writes) << c.what;
        // In the unwritable cases one attempt is counted, yet no file may exist.
        EXPECT_EQ(QFile::exists(QString::fromStdString(path)), c.writes > 0 && !c.unwritable) << c.what;
        EXPECT_EQ(performer.outcome, c.outcome ? std::string(c.outcome) : path) << c.what;
        // The list is not cleared between cases. The own-window case does send the target a drop
        // event, and still no name may reach it.
        EXPECT_TRUE(target.dropped.empty()) << c.what;
    }
}

// A program busy as the person pressed and carried the pointer on reads the
// press late: the pointer is already at its end, and the moves between come
// merged into one there. The drag starts round the press, at that move.
TEST_F(DragFixture, APressReadLateStartsTheDragAtTheMoveThePointerMadeMeanwhile)
{
    const struct {
        const char* what;
        QPoint now; // client coordinates of the source
    } cases[] = {
        {"still over the program's window, 40 pixels on", {60, 90}},
        {"over another program by now", {400, 400}},
    };
    for (const auto& c : cases) {
        writes = 0;
        QFile::remove(QString::fromStdString(path));
        Performer performer{*this, ""};
        PerformerScope scope([&](QMimeData& data, DROPEFFECT allowed) { return performer.Elsewhere(data, allowed); });
        // Set before the press is delivered, so the pointer is already away from 50,50 when the
        // handler runs.
        QCursor::setPos(source.Native()->mapToGlobal(c.now));
        bool result = false;
        source.onPress = [&] {
            // A drag that never starts ends at the release: a failure, not a hang.
            Script({[&] { Move(c.now.x(), c.now.y()); },
                    [&] {
                        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
                            QTest::mouseRelease(source.Native(), Qt::LeftButton, {}, c.now);
                    }});
            result = GenericUtility::DragDropFile(path, [this] { return WriteFile(); });
        };
        QTest::mousePress(source.Native(), Qt::LeftButton, {}, QPoint(50, 50));
        // Runs the release step if it is still queued. Left over, it would fire during the next
        // case and could release that press too early.
        QTest::qWait(0);
        EXPECT_TRUE(result) << c.what;
        EXPECT_EQ(writes, 1) << c.what;
        EXPECT_EQ(performer.outcome, path) << c.what;
    }
}

TEST_F(DragFixture, APlainDragDeliversTheFilesToAWindowThatTakesThem)
{
    Performer performer{*this, ""};
    PerformerScope scope([&](QMimeData& data, DROPEFFECT allowed) { return performer.OntoTarget(data, allowed); });
    DROPEFFECT effect = DROPEFFECT_NONE;
    COleDataSource data;
    data.CacheFiles({path, "/tmp/second.wav"});
    // No drop source is passed, so the refusal over our own windows does not apply. The test
    // writes neither file: only names travel.
    source.onPress = [&] { effect = data.DoDragDrop(DROPEFFECT_COPY, nullptr, nullptr); };
    QTest::mousePress(source.Native(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(performer.outcome, "taken");
    EXPECT_EQ(target.dropped, (std::vector<std::string>{path, "/tmp/second.wav"}));
    EXPECT_TRUE(data.WasRendered());
}

TEST(GlobalText, BlockHoldsTheTextAndItsNul)
{
    // The size is in bytes, not characters: the empty text needs 1, "A4" needs 3, and the three
    // Japanese characters need 10 in UTF-8.
    for (const std::string& text : {std::string(), std::string("A4"), std::string("周波数")}) {
        HGLOBAL h = GenericUtility::AllocGlobalText(text);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GlobalSize(h), text.size() + 1);
        {
            // The inner scope ends the lock before the block is handed to its owner below.
            GenericUtility::CGlobalLock lock(h);
            EXPECT_EQ(std::memcmp(lock.pointer, text.c_str(), text.size() + 1), 0);
        }
        GenericUtility::CGlobalMemory owner(h);
    }
}

TEST(DragStart, RectangleAroundThePointer)
{
    EnsureApp();
    QCursor::setPos(400, 300);
    RECT r;
    GenericUtility::GetDragStartRect(r);
    // 20 pixels each way from 400,300, the same reach as the rectangle built by hand for
    // OnBeginDrag above.
    EXPECT_EQ(r.left, 380);
    EXPECT_EQ(r.top, 280);
    EXPECT_EQ(r.right, 420);
    EXPECT_EQ(r.bottom, 320);
}

TEST(WaitCursor, ShownWhileAGuardLives)
{
    EnsureApp();
    GenericUtility::InstallWaitCursor();
    {
        GenericUtility::CWaitCursorGuard outer(true);
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            GenericUtility::CWaitCursorGuard inner(true);
            // A guard made with false must not show the cursor, nor take it down when it ends.
            GenericUtility::CWaitCursorGuard off(false);
        }
        EXPECT_NE(QApplication::overrideCursor(), nullptr); // the outer one still shows it
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The hooks outlast the guards, so they are cleared here for the tests that follow.
    GenericUtility::CWaitCursorGuard::SetHooks(nullptr, nullptr);
}

TEST(RecentFiles, CommandIdsAndTheProgramsProfile)
{
    QTemporaryDir dir;
    const std::string ini = dir.filePath("Korvex.ini").toStdString();
    {
        QFile f(QString::fromStdString(ini));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[RecentFileList]\nFile1=/recent/a.wav\nFile2=/recent/b.wav\n");
    }
    // Must precede the first lookup, since the names are read from the file this callback points
    // to.
    GenericUtility::SetRecentFileProfile([ini] { return ini; });
    struct Case {
        UINT id;
        const char* name;
    } cases[] = {{57615, ""}, {57616, "/recent/a.wav"}, {57617, "/recent/b.wav"}, {57618, ""}, {57625, ""},
                 {57626, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(GenericUtility::GetRecentFileName(c.id), c.name) << c.id;
    // A new name goes to the front and the others move down one, so b.wav goes from File2 to
    // File3.
    GenericUtility::GetRecentFileList().Add("/recent/c.wav");
    ASSERT_TRUE(GenericUtility::WriteRecentFileList());
    // A fresh reader on the same path shows that the list reached the file, not just memory.
    EXPECT_EQ(platform::CIniFile(ini).GetString("RecentFileList", "File1", ""), "/recent/c.wav");
    EXPECT_EQ(platform::CIniFile(ini).GetString("RecentFileList", "File3", ""), "/recent/b.wav");
    // The profile names a file in a temporary directory that is removed when this test ends.
    GenericUtility::SetRecentFileProfile(nullptr);
}
