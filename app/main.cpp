#include "TolvaneVersion.h"
#include "app/MainForm.h"
#include "platform/CaretBlink.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) { // before any display is needed
        std::printf("tolvane %s\n", TOLVANE_VERSION);
        return 0;
    }
    // No shared OpenGL contexts asked for here: that would load the GL driver at every start.
    // The web engine module sets them up itself when a page is first shown.
    QApplication app(argc, argv);
    const platform::CaretBlink caret;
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
