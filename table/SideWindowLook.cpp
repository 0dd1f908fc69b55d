/*
 * Builds the shared frame of the side windows: a centred × close label, and a style sheet for the
 * ground colour, border, title strip and list boxes; a SideWindowTitle then takes the window and
 * its close control.
 */
#include "table/Namespace.h"
#include "table/SideWindowLook.h"

#include "platform/LabelControl.h"
#include "table/SideWindowTitle.h"

#include <QWidget>

namespace tolvane::table
{

platform::LabelControl* MakeTitleClose(QWidget* window, const QString& name)
{
    auto* close = new platform::LabelControl(window);
    close->setObjectName(name);
    close->SetCaption(QStringLiteral("×"));
    close->setAlignment(Qt::AlignCenter);
    close->setCursor(Qt::PointingHandCursor);
    close->setGeometry(0, 3, 18, SideWindowTitle::Height - 6);
    return close;
}

QLabel* DressSideWindow(QWidget* window, const QColor& ground, QWidget* close)
{
    // The sideClose rule in the style sheet matches this property, so only a control passed here
    // gets the light bold cross.
    if (close != nullptr)
        close->setProperty("sideClose", true);
    window->setAttribute(Qt::WA_StyledBackground);
    // #%1 is the window's object name, so the ground and border rule applies only when that name
    // is set before this call.
    window->setStyleSheet(
        QStringLiteral("#%1 { background: %2; border: 2px solid #964e1e; }\n"
                       "QLabel#Title { background: #4a2c1a; color: #ffe8a0; font-weight: bold; }\n"
                       "QListWidget { background: #fffdf6; border: 1px solid #d9c9a8;"
                       " color: #2a1c10; }\n"
                       "QLabel[sideClose=\"true\"] { color: #ffe8a0; font-weight: bold; }\n")
            .arg(window->objectName(), ground.name()));
    return new SideWindowTitle(window, close);
}

} // namespace tolvane::table
