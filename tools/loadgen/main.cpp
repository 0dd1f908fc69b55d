// tolvane-loadgen: opens many bot connections to a tolvane-server on loopback and reports its
// CPU, memory, the time from a play to its turn and the hands finished per second.
#include "tools/loadgen/LoadOptions.h"
#include "tools/loadgen/LoadRun.h"
#include "tools/loadgen/Namespace.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace tolvane::loadgen;
    QCoreApplication app(argc, argv);
    QString error;
    QString text;
    const std::optional<LoadOptions> options =
        LoadOptions::Parse(QCoreApplication::arguments(), &error, &text);
    if (!text.isEmpty()) {
        std::printf("%s", text.toLocal8Bit().constData());
        return 0;
    }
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
