// The Unix signals an operator sends, turned into Qt signals on the event loop (through a pipe
// the handler writes one byte to): SIGTERM and SIGINT stop, SIGHUP reloads, SIGUSR1 reports.
#pragma once

#include "server/ops/Namespace.h"

#include <QObject>

class QSocketNotifier;

namespace tolvane::server::ops
{

class ServerSignals : public QObject
{
    Q_OBJECT
public:
    explicit ServerSignals(QObject* parent = nullptr);
    ~ServerSignals() override;
    // Installs the handlers; false when the pipe cannot be made.
    bool install();

signals:
    void stopRequested(); // SIGTERM or SIGINT
    void reloadRequested();
    void reportRequested();

private:
    void onReadable();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tolvane::server::ops
