#include "app/MainForm.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The hall passes the launch fields as one line; join whatever the shell split.
    QStringList parts = QCoreApplication::arguments();
    if (!parts.isEmpty())
        parts.removeFirst();
    const QString commandLine = parts.join(QLatin1Char(' '));

    MainForm form;
    form.CommandLine = commandLine;
    form.Form_Load();
    return app.exec();
}
