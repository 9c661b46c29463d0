// Another program's window that takes file drops, as a file manager's does:
// drop_target <x> <y> <width> <height> shows such a window there and writes
// on standard output, one line each:
//   "over"                  when a drag offering URIs first moves over it,
//                           after the window has answered that it takes them;
//   "leave"                 when that drag leaves or is cancelled;
//   "drop <bytes> <where>"  for each URI of a drop: the local file and the
//                           size it has at that moment (-1: none), or the
//                           URI itself when it names no local file;
//   "drop nothing"          for a drop that carries no URI.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

void Say(const QByteArray& line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

class Target : public QWidget {
public:
    Target() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        if (e->mimeData()->hasUrls())
            e->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (!e->mimeData()->hasUrls())
            return;
        e->acceptProposedAction();
        if (!over) {
            over = true;
            // Said from the event loop, once the answer has gone to the source.
            QTimer::singleShot(0, [] { Say("over"); });
        }
    }
    void dragLeaveEvent(QDragLeaveEvent*) override
    {
        over = false;
        Say("leave");
    }
    void dropEvent(QDropEvent* e) override
    {
        over = false;
        const QList<QUrl> urls = e->mimeData()->urls();
        if (urls.isEmpty())
            Say("drop nothing");
        for (const QUrl& url : urls) {
            const QFileInfo file(url.toLocalFile());
            const qint64 bytes = url.isLocalFile() && file.exists() ? file.size() : -1;
            Say("drop " + QByteArray::number(bytes) + " " +
                (url.isLocalFile() ? url.toLocalFile().toUtf8() : url.toEncoded()));
        }
        e->acceptProposedAction();
    }

private:
    bool over = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 5)
        return 2;
    Target target;
    target.setWindowTitle(QStringLiteral("drop target"));
    target.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    target.show();
    return app.exec();
}
