// Writes what the X server shows as a PNG file: screen_shot <file.png>.
// The server's root image is read in one piece; a reader that rebuilds the
// picture window by window (as xwd does for screens with several visuals)
// leaves windows that overlap others black.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: screen_shot <file.png>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        std::fprintf(stderr, "screen_shot: no screen\n");
        return 1;
    }
    const QImage shot = screen->grabWindow(0).toImage();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "screen_shot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
