#include "app/MainForm.h"

#include <QApplication>
#include <QStringList>
#include <cstring>

int main(int argc, char** argv)
{
    // The embedded web view shares OpenGL contexts; this must be said before the application
    // exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    MainForm form;
    {
        // The hall passes the launch fields as one line; join whatever the shell split.
        QStringList parts = QCoreApplication::arguments();
        if (!parts.isEmpty())
            parts.removeFirst();
        form.CommandLine = parts.join(QLatin1Char(' '));
    }
    // The line carries the login credential: keep it out of the process's argument list.
    for (int i = 1; i < argc; ++i)
        std::memset(argv[i], 0, std::strlen(argv[i]));
    form.Form_Load();
    return app.exec();
}
