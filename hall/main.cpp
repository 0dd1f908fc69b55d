#include "hall/HallCommandLine.h"
#include "hall/HallWindow.h"
#include "hall/StartRefusal.h"
#include "platform/QtTranslations.h"

#include <QApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QTimer>
#include <cstdio>

using namespace tolvane::hall;

int main(int argc, char** argv)
{
    // The command line is read before any window system is asked for, so --help, --version and
    // a wrong option answer without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    BlankSecretArguments(argc, argv);
    HallOptions options;
    QString error;
    if (!ParseHallOptions(arguments, options, error)) {
        std::fputs(HallUsage().toLocal8Bit().constData(), stderr);
        return RefuseStart(argc, argv, error, 2);
    }
    if (!options.printOnly.isEmpty()) {
        std::fputs(options.printOnly.toLocal8Bit().constData(), stdout);
        return 0;
    }
    for (const QString& warning : options.warnings)
        std::fprintf(stderr, "vexo-hall: warning: %s\n", warning.toLocal8Bit().constData());
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    if (!LoadHallSecrets(options, QProcessEnvironment::systemEnvironment(), input, error))
        return RefuseStart(argc, argv, error, 2);
    QApplication app(argc, argv);
    platform::LoadQtChineseTranslation();
    QApplication::setApplicationName(QStringLiteral("vexo-hall"));
    // The menu entry that starts the hall, so that a Wayland desktop shows its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tolvane.Tolvane"));
    HallWindow hall(options);
    QObject::connect(&hall, &HallWindow::quitting, &app, &QCoreApplication::quit);
    if (!hall.startListening()) {
        // A second start means "show me the hall": the one running comes to the front.
        if (hall.anotherHall() && RaiseRunningHall()) {
            std::puts("hall: brought the running hall to the front");
            return 0;
        }
        return RefuseStart(argc, argv, hall.listenRefusal(), 1);
    }
    hall.show();
    if (options.autoSeat)
        QTimer::singleShot(0, &hall, &HallWindow::seat);
    if (options.autoWatch)
        QTimer::singleShot(0, &hall, &HallWindow::autoWatch);
    return app.exec();
}
