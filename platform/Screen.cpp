/*
 * Reports the screen size for layout. A valid TOLVANE_SCREEN override comes first, then the
 * primary screen, then 1024x768 when there is no screen at all.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QtGlobal>

namespace platform
{

QSize ScreenSize()
{
    const QString wanted = qEnvironmentVariable("TOLVANE_SCREEN").trimmed();
    if (!wanted.isEmpty()) {
        // One to five digits on each side: "800x600" gives QSize(800, 600), while "0x600" matches
        // but fails the positive check below.
        static const QRegularExpression form(QStringLiteral("^(\\d{1,5})[xX](\\d{1,5})$"));
        const QRegularExpressionMatch m = form.match(wanted);
        const int w = m.hasMatch() ? m.captured(1).toInt() : 0;
        const int h = m.hasMatch() ? m.captured(2).toInt() : 0;
        if (w > 0 && h > 0)
            return QSize(w, h);
        // The warning is given once per process, however often the size is asked for.
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning("TOLVANE_SCREEN=%s is not WIDTHxHEIGHT; using the real screen",
                     qPrintable(wanted));
        }
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->size();
    return QSize(1024, 768);
}

} // namespace platform
