// What every fuzz target shares: a private home and window-message directory, the offscreen
// platform, no sound, and one application object for the whole run.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

inline void PrepareFuzzEnvironment()
{
    static QTemporaryDir dir;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TOLVANE_NO_SOUND", "1", 1);
    setenv("TOLVANE_SCREEN", "1024x768", 1);
    setenv("TOLVANE_HOME", dir.path().toUtf8().constData(), 1);
    setenv("TOLVANE_IPC_DIR", dir.path().toUtf8().constData(), 1);
    // Qt's own warnings about odd input are expected here, and slow the run down.
    setenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false", 1);
}

inline QCoreApplication& FuzzApplication(int* argc, char*** argv)
{
    static QApplication app(*argc, *argv);
    return app;
}
