#include "hall/HallCommandLine.h"
#include "hall/HallWindow.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    // The command line is read before any window system is asked for, so --help and a wrong
    // option answer without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    HallOptions options;
    QString error;
    if (!ParseHallOptions(arguments, options, error)) {
        std::fprintf(stderr, "vexo-hall: %s\n%s", error.toLocal8Bit().constData(),
                     HallUsage().toLocal8Bit().constData());
        return 2;
    }
    if (options.help) {
        std::fputs(HallUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vexo-hall"));
    // The menu entry that starts the hall, so that a Wayland desktop shows its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tolvane.Tolvane"));
    HallWindow hall(options);
    if (!hall.startListening())
        return 1;
    hall.show();
    if (options.autoSeat)
        QTimer::singleShot(0, &hall, &HallWindow::seat);
    return app.exec();
}
