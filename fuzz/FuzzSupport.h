// What every fuzz target shares: a private home and window-message directory, the offscreen
// platform, no sound, and one application object for the whole run.
#pragma once

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

inline void PrepareFuzzEnvironment()
{
    // In memory where there is /dev/shm: a hand record is synced to disk, and a busy disk turns
    // that into a timeout that says nothing about the code.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tolvane-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tolvane-fuzz-XXXXXX"));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("TOLVANE_NO_SOUND", "1", 1);
    setenv("TOLVANE_SCREEN", "1024x768", 1);
    setenv("TOLVANE_HOME", dir.path().toUtf8().constData(), 1);
    setenv("TOLVANE_IPC_DIR", dir.path().toUtf8().constData(), 1);
    // Qt's own warnings about odd input are expected here, and slow the run down.
    setenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false", 1);
}

// Never destroyed: the fuzzer ends the process with exit(), and tearing Qt's GUI down from the
// exit handlers crashes in its OpenGL cleanup.
inline QCoreApplication& FuzzApplication(int* argc, char*** argv)
{
    static QApplication* app = new QApplication(*argc, *argv);
    return *app;
}
