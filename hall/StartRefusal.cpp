#include "hall/StartRefusal.h"

#include "hall/HallCommandLine.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <cstdio>
#include <memory>

namespace tolvane::hall
{

namespace
{

bool WindowsPossible()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

int RefuseStart(int& argc, char** argv, const QString& text, int code)
{
    std::fprintf(stderr, "vexo-hall: %s\n", text.toLocal8Bit().constData());
    if (!QApplication::instance() && !WindowsPossible())
        return code;
    std::unique_ptr<QApplication> app;
    if (!QApplication::instance())
        app = std::make_unique<QApplication>(argc, argv);
    // Said on stdout too, so that whoever started the hall can tell the window is up.
    std::fprintf(stdout, "hall: refusal shown: %s\n", text.toUtf8().constData());
    std::fflush(stdout);
    QMessageBox box(QMessageBox::Critical, HallWindowCaption, text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("startRefusal"));
    box.exec();
    return code;
}

bool RaiseRunningHall()
{
    // Of two halls started together the other may hold the caption a moment before it answers.
    for (int attempt = 0; attempt < 15; ++attempt) {
        if (const WindowHandle hall = FindWindowA(HallWindowCaption))
            return PostMessageA(hall, WM_SYSCOMMAND, SC_RESTORE, 0);
        QThread::msleep(100);
    }
    return false;
}

} // namespace tolvane::hall
