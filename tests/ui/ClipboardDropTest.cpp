/*
 * Checks three linked pieces of the platform layer: movable memory blocks, the clipboard that
 * takes such blocks or a bitmap, and file drops that reach a window as a handle. Ownership is the
 * common thread: a block or bitmap given to the clipboard leaves its giver, and a drop handle
 * stops answering once it is finished. The clipboard tests must open before they read or write and
 * close before the next opener. The drop tests send Qt drag events to a window's widget, or call
 * the delivery function directly, and compare what the window's handler recorded.
 */
#include "TestSupport.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/DropFiles.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <cstring>

using testing_support::EnsureApp;

namespace {

// The size is passed explicitly so that a block can hold an embedded NUL or end without one. The
// caller owns the result until the clipboard accepts it.
HGLOBAL Block(const char* bytes, size_t size)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(h), bytes, size);
    GlobalUnlock(h);
    return h;
}

// Opens the clipboard itself, so the caller must have closed it first. An absent text and an empty
// one both come back as "". The block is read up to its first NUL and is not freed here, as it
// stays the clipboard's.
std::string ClipboardText()
{
    EXPECT_TRUE(OpenClipboard(nullptr));
    std::string text;
    if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
}

} // namespace

TEST(GlobalMemory, StaleHandlesAreRefused)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 4u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0] | p[1] | p[2] | p[3], 0); // zeroed
    // False is the success answer here: the last lock is gone and the block is no longer locked.
    EXPECT_FALSE(GlobalUnlock(h));
    // Null means freed; a refused free hands the same handle back, as the last check of this test
    // expects.
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h); // a second free is refused, not a double delete
}

TEST(Clipboard, TextRoundTripsAsUtf8)
{
    EnsureApp();
    // Lengths count bytes, not characters: the Japanese text is 9 + 1 + 12 = 22 bytes of UTF-8,
    // and its NUL makes 23.
    struct Case {
        std::string bytes; // what the block holds, NUL included where there is one
        std::string read;
    } cases[] = {
        {std::string("plain\0", 6), "plain"},
        {std::string("日本語 テキスト\0", 23), "日本語 テキスト"},
        {std::string("cut\0here", 8), "cut"},
        {std::string("no terminator", 13), "no terminator"}, // ends with the block
        {std::string("\xff bad\0", 6), "\xef\xbf\xbd bad"},  // not UTF-8: the substitute
        {std::string("\0", 1), ""},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        HGLOBAL h = Block(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
        EXPECT_EQ(GlobalSize(h), 0u) << "the clipboard owns (and has freed) the block";
        CloseClipboard();
        EXPECT_EQ(ClipboardText(), c.read) << c.bytes;
    }
}

TEST(Clipboard, OpenRulesAndBitmaps)
{
    EnsureApp();
    // Size 2 takes in the literal's own NUL after the "x".
    HGLOBAL h = Block("x", 2);
    EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr); // not open: the caller keeps the block
    EXPECT_EQ(GlobalSize(h), 2u);
    GlobalFree(h);

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)); // one opener at a time
    EmptyClipboard();
    CBitmap bitmap;
    void* bits = nullptr;
    ASSERT_TRUE(bitmap.CreateDIBSection(3, 2, &bits));
    // Word 4 is 1 * 3 + 1 in a bitmap three pixels wide: column 1 of the second row, read back
    // below as pixel (1, 1).
    static_cast<std::uint32_t*>(bits)[4] = 0x00123456; // DIB words leave the top byte 0
    EXPECT_TRUE(SetClipboardData(CF_BITMAP, &bitmap));
    EXPECT_FALSE(bitmap.IsCreated()) << "the handle went to the clipboard";
    EXPECT_FALSE(SetClipboardData(CF_BITMAP, &bitmap)); // nothing left to give
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);      // emptied: no text with the bitmap
    CBitmap back;
    ASSERT_TRUE(GetClipboardBitmap(back));
    EXPECT_EQ(back.GetSize().cx, 3);
    // The mask drops the alpha byte that Qt returns with the colour.
    EXPECT_EQ(back.GetImage().pixel(1, 1) & 0xFFFFFF, 0x123456u);
    EXPECT_TRUE(CloseClipboard());
    // Asking which formats are there works with the clipboard closed, unlike fetching the bitmap
    // below.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(GetClipboardBitmap(back)); // closed
}

namespace {

// Records what each drop delivers, so that a test can look at it after the handler has returned.
class DropTarget : public CWnd {
public:
    std::vector<std::string> names;
    std::vector<std::wstring> wideNames;
    POINT point{-1, -1};
    // Kept past the handler only to show that the handle no longer answers.
    HDROP seen = nullptr;
    // When false, the handler leaves the handle unfinished, and its release falls to the layer.
    bool finish = true;

protected:
    void OnDropFiles(HDROP drop) override
    {
        seen = drop;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT n = DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            names.push_back(DragQueryFileString(drop, i));
            // The reported length leaves out the NUL, so the buffer gets one more place, and the
            // resize below trims it again: "/tmp/b.wav" reports 10, is read into 11 and ends as
            // 10.
            std::wstring w(DragQueryFile(drop, i, nullptr, 0) + 1, L'\0');
            w.resize(DragQueryFile(drop, i, w.data(), static_cast<UINT>(w.size())));
            wideNames.push_back(w);
        }
        DragQueryPoint(drop, &point);
        if (finish)
            DragFinish(drop);
    }
};

// The caller owns the returned data; the tests hold it in a unique_ptr that outlives the events
// pointing to it.
QMimeData* Uris(const QStringList& uris)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& u : uris)
        urls << QUrl(u);
    data->setUrls(urls);
    return data;
}

} // namespace

TEST(DropFiles, NamesOfAnyLengthInDropOrder)
{
    EnsureApp();
    DropTarget w;
    w.Create(nullptr, RECT{0, 0, 100, 80});
    DragAcceptFiles(&w, true);
    // 5 + 400 + 4 = 409 characters, all ASCII, so the byte length can be compared with the wide
    // length below.
    const std::string longName = "/tmp/" + std::string(400, 'n') + ".wav";
    const std::string tricky = "/tmp/with \"quote\" & 日本.wav";
    // The web address sits between local files to show that it is left out without disturbing the
    // order: the long name becomes index 1.
    std::unique_ptr<QMimeData> data(
        Uris({QUrl::fromLocalFile("/tmp/b.wav").toString(), "https://example.org/not-a-file.wav",
              QUrl::fromLocalFile(QString::fromStdString(longName)).toString(),
              QUrl::fromLocalFile(QString::fromStdString(tricky)).toString()}));
    // As a drag arrives: it enters (the target is chosen), then drops.
    QDragEnterEvent enter(QPoint(10, 30), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.GetWidget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(w.names.empty()); // nothing dropped yet
    QDropEvent drop(QPointF(12, 34), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w.GetWidget(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(w.names, (std::vector<std::string>{"/tmp/b.wav", longName, tricky}));
    ASSERT_EQ(w.wideNames.size(), 3u);
    EXPECT_EQ(w.wideNames[1].size(), longName.size()); // beyond 260 characters, whole
    EXPECT_EQ(w.point.x, 12);
    EXPECT_EQ(w.point.y, 34);
    // Finished by the handler: the handle is gone.
    EXPECT_EQ(DragQueryFile(w.seen, 0xFFFFFFFF, nullptr, 0), 0u);
    EXPECT_EQ(DragQueryFileString(w.seen, 0), "");
}

TEST(DropFiles, RefusedWithoutAcceptanceOrFiles)
{
    EnsureApp();
    struct Case {
        const char* what;
        bool accept;
        QStringList uris;
    } cases[] = {
        {"window not accepting", false, {"file:///tmp/a.wav"}},
        {"no local file", true, {"https://example.org/a.wav"}},
        {"no url", true, {}},
    };
    // A fresh window for each case keeps names from one out of the next. The drop is sent even
    // though the enter was refused, so the drop has to be turned down by itself.
    for (const auto& c : cases) {
        DropTarget w;
        w.Create(nullptr, RECT{0, 0, 50, 50});
        DragAcceptFiles(&w, c.accept);
        std::unique_ptr<QMimeData> data(Uris(c.uris));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.GetWidget(), &enter);
        EXPECT_FALSE(enter.isAccepted()) << c.what;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.GetWidget(), &drop);
        EXPECT_TRUE(w.names.empty()) << c.what;
    }
}

TEST(DropFiles, UnfinishedDropIsReleasedAndShortBuffersGetNothing)
{
    EnsureApp();
    DropTarget w;
    w.finish = false;
    w.Create(nullptr, RECT{0, 0, 50, 50});
    const std::string name = "/tmp/abcdef.wav";
    ASSERT_TRUE(platform::ui::DeliverDroppedFiles(&w, {name}, POINT{1, 2}));
    EXPECT_EQ(w.names, std::vector<std::string>{name});
    // The layer released it after the message.
    EXPECT_EQ(DragQueryFile(w.seen, 0xFFFFFFFF, nullptr, 0), 0u);
    DragFinish(w.seen); // harmless now

    // A cut name would name another file: a buffer too small gets nothing.
    class Probe : public CWnd {
    public:
        // Starts at a value the call should not return, so that the 0 checked below must come from
        // the handler.
        UINT got = 99;
        // The name has 15 characters and needs 16 places with its NUL; these 8 are too few. The x
        // filling shows that the first place was really overwritten.
        std::wstring buffer = std::wstring(8, L'x');

    protected:
        void OnDropFiles(HDROP drop) override { got = DragQueryFile(drop, 0, buffer.data(), 8); }
    } probe;
    probe.Create(nullptr, RECT{0, 0, 10, 10});
    platform::ui::DeliverDroppedFiles(&probe, {name}, POINT{0, 0});
    EXPECT_EQ(probe.got, 0u);
    EXPECT_EQ(probe.buffer[0], L'\0');
    // An empty list of files is not delivered at all, and the call says so.
    EXPECT_FALSE(platform::ui::DeliverDroppedFiles(&probe, {}, POINT{0, 0}));
}
