#include "TolvaneVersion.h"
#include "app/MainForm.h"
#include "platform/CaretBlink.h"
#include "platform/QtTranslations.h"
#include "platform/TlsTrust.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>

using namespace tolvane::app;

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) { // before any display is needed
        std::printf("tolvane %s\n", TOLVANE_VERSION);
        return 0;
    }
    // A hall that connects in TLS says so in an argument before the launch line, never inside
    // it: a launch line alone always means plain TCP.
    std::optional<platform::TlsTrust> tls;
    int first = 1;
    if (argc >= 3 && std::strncmp(argv[1], "--tls=", 6) == 0) {
        tls = platform::TlsTrust::Parse(QString::fromLatin1(argv[1] + 6));
        if (!tls) {
            std::fprintf(stderr, "tolvane: --tls= takes system or sha256//BASE64\n");
            return 2;
        }
        first = 2;
    }
    // The hall passes the launch fields as one line, which carries the login credential: it is
    // copied and blanked in the process's argument list before anything else runs. Whatever the
    // shell split is joined again.
    QStringList parts;
    for (int i = first; i < argc; ++i) {
        parts << QString::fromLocal8Bit(argv[i]);
        std::memset(argv[i], 0, std::strlen(argv[i]));
    }
    // No shared OpenGL contexts asked for here: that would load the GL driver at every start.
    // The web engine module sets them up itself when a page is first shown.
    QApplication app(argc, argv);
    platform::LoadQtChineseTranslation();
    const platform::CaretBlink caret;
    MainForm form;
    form.CommandLine = parts.join(QLatin1Char(' '));
    form.Tls = tls;
    form.Form_Load();
    return app.exec();
}
