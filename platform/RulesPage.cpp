/*
 * Finds the rules page through DataPath and shows it in a dialog holding a text browser. A static
 * guarded pointer remembers the open dialog until it is closed and deleted.
 */
#include "platform/RulesPage.h"

#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"

#include <QDialog>
#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace platform
{

QString RulesPagePath()
{
    // Resolve drops the leading backslash, and a copy under TOLVANE_HOME wins over the shipped
    // one.
    const QString path = DataPath(QStringLiteral("\\rules.html"));
    return QFile::exists(path) ? path : QString();
}

QWidget* ShowRulesPage(QWidget* parent)
{
    // WA_DeleteOnClose deletes the dialog when it closes, and the QPointer then reads null, so a
    // closed page is built anew on the next call.
    static QPointer<QDialog> shown;
    if (shown) {
        shown->show();
        shown->raise();
        shown->activateWindow();
        return shown;
    }
    const QString path = RulesPagePath();
    if (path.isEmpty()) {
        ShowMessageBox(parent, QStringLiteral("找不到游戏规则页面，请重新安装游戏。"),
                       QStringLiteral("游戏规则"));
        return nullptr;
    }
    auto* window = new QDialog(parent);
    window->setObjectName(QStringLiteral("rulesPage"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("游戏规则"));
    window->resize(640, 680);
    auto* text = new QTextBrowser(window);
    text->setObjectName(QStringLiteral("rulesText"));
    text->setOpenExternalLinks(true);
    text->setSource(QUrl::fromLocalFile(path));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text);
    window->show();
    shown = window;
    return window;
}

} // namespace platform
