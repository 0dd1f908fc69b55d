#include "platform/WindowAlert.h"

#include <QApplication>
#include <QWidget>

namespace platform
{

namespace
{

AlertLog& Log()
{
    static AlertLog log;
    return log;
}

} // namespace

void AlertWindow(QWidget* window)
{
    if (window == nullptr || window->isActiveWindow())
        return;
    ++Log().count;
    Log().last = window;
    QApplication::alert(window, 0);
}

const AlertLog& Alerts()
{
    return Log();
}

} // namespace platform
