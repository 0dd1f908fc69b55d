// A deadline that belongs to a QObject, where QTimer::singleShot(ms, context, f) would be: it
// goes with its context, and by itself once it has run.
#pragma once

#include "server/loop/Deadline.h"
#include "server/loop/Namespace.h"

#include <QObject>
#include <functional>

namespace tolvane::server::loop
{

class OneShot : public QObject
{
public:
    static void Start(Clock& clock, qint64 ms, QObject* context, std::function<void()> f);

private:
    OneShot(Clock& clock, QObject* context, std::function<void()> f);

    std::function<void()> f_;
    Deadline deadline_;
};

} // namespace tolvane::server::loop
