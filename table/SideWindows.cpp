#include "table/Namespace.h"
#include "table/SideWindows.h"

#include <QWidget>

namespace tolvane::table
{

QStringList HiddenBySideWindowKey()
{
    return {QStringLiteral("Information"), QStringLiteral("Talk"),    QStringLiteral("huifu"),
            QStringLiteral("VosSet"),      QStringLiteral("frmExit"), QStringLiteral("Hero"),
            QStringLiteral("Score"),       QStringLiteral("ChuPai")};
}

void HideSideWindows(QWidget& form)
{
    // Looked up by name so that a window added later (or not built) needs no change here.
    for (const QString& name : HiddenBySideWindowKey())
        for (QWidget* window : form.findChildren<QWidget*>(name, Qt::FindDirectChildrenOnly))
            if (window->isWindow())
                window->hide();
}

} // namespace tolvane::table
