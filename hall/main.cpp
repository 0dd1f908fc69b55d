#include "hall/HallCommandLine.h"
#include "hall/HallWindow.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vexo-hall"));
    HallOptions options;
    QString error;
    if (!parseHallOptions(QApplication::arguments(), options, error)) {
        std::fprintf(stderr, "vexo-hall: %s\n%s", qPrintable(error), qPrintable(hallUsage()));
        return 2;
    }
    if (options.help) {
        std::fputs(qPrintable(hallUsage()), stdout);
        return 0;
    }
    HallWindow hall(options);
    if (!hall.startListening())
        return 1;
    hall.show();
    if (options.autoSeat)
        QTimer::singleShot(0, &hall, &HallWindow::seat);
    return app.exec();
}
