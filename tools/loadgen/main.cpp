// tolvane-loadgen: opens many bot connections to a tolvane-server on loopback and reports its
// CPU, memory, the time from a play to its turn and the hands finished per second.
#include "tools/loadgen/LoadOptions.h"
#include "tools/loadgen/LoadRun.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--help"))) {
        std::printf("%s", LoadOptions::Help().toLocal8Bit().constData());
        return 0;
    }
    QString error;
    const std::optional<LoadOptions> options = LoadOptions::Parse(arguments, &error);
    if (!options) {
        std::fprintf(stderr, "tolvane-loadgen: %s\n%s", error.toLocal8Bit().constData(),
                     LoadOptions::Help().toLocal8Bit().constData());
        return 2;
    }
    LoadRun run(*options);
    QObject::connect(&run, &LoadRun::finished, &app, &QCoreApplication::exit, Qt::QueuedConnection);
    if (!run.start(&error)) {
        std::fprintf(stderr, "tolvane-loadgen: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return app.exec();
}
